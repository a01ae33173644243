/*
 * Draws random bytes from the kernel and computes SHA-256 digests with libsodium.
 */
#include "platform/crypto.h"

#include <sodium.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kovra::platform {

std::vector<std::uint8_t> random_bytes(std::size_t count) {
  std::vector<std::uint8_t> out(count, 0);
  std::size_t filled = 0;
  // getrandom may give fewer bytes than asked: with 300 wanted and 256 given, the next pass asks
  // for 44.
  while (filled < count) {
    ssize_t n = getrandom(out.data() + filled, count - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fputs("the system's random generator failed\n", stderr);
      // Returning instead would hand out the unfilled zeros as random bytes.
      std::abort();
    }
    filled += static_cast<std::size_t>(n);
  }
  return out;
}

std::array<std::uint8_t, 32> sha256(std::string_view data) {
  std::array<std::uint8_t, 32> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return digest;
}

}  // namespace kovra::platform
