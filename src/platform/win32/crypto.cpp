// Randomness and SHA-256 through the system's CNG primitives (bcrypt).
#include "platform/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace kovra::platform {

// Fills the buffer in pieces, because the system call takes a 32-bit length. A count of 0 returns
// an empty vector without calling it. On failure the process ends, so no caller can go on with
// bytes that are still zero.
std::vector<std::uint8_t> random_bytes(std::size_t count) {
  std::vector<std::uint8_t> out(count, 0);
  std::size_t filled = 0;
  while (filled < count) {
    ULONG chunk = count - filled > 0x7fffffff ? 0x7fffffff : static_cast<ULONG>(count - filled);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out.data() + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      std::fputs("the system's random generator failed\n", stderr);
      std::abort();
    }
    filled += chunk;
  }
  return out;
}

std::array<std::uint8_t, 32> sha256(std::string_view data) {
  std::array<std::uint8_t, 32> digest{};
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) std::abort();
  // The one-shot call hashes without a key; the cast is there because its input parameter is not
  // const.
  NTSTATUS st = BCryptHash(alg, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                           static_cast<ULONG>(data.size()), digest.data(), static_cast<ULONG>(digest.size()));
  // Closed before the status is looked at, since the hash no longer needs it.
  BCryptCloseAlgorithmProvider(alg, 0);
  if (!BCRYPT_SUCCESS(st)) std::abort();
  return digest;
}

}  // namespace kovra::platform
