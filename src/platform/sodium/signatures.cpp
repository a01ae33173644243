// libsodium backs the signature check on every platform; the Windows build links its static library.
#include "platform/signatures.h"

#include <sodium.h>

#include <cstdlib>

namespace kovra::platform {

namespace {
void ready() {
  static const int rc = sodium_init();
  // sodium_init answers 1 when already initialised; -1 means the library cannot work at all.
  if (rc < 0) std::abort();
}
}  // namespace

bool ed25519_verify(const std::array<std::uint8_t, 64>& signature, std::string_view message,
                    const std::array<std::uint8_t, 32>& public_key) {
  ready();
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), public_key.data()) == 0;
}

std::array<std::uint8_t, 64> blake2b_512(std::string_view message) {
  ready();
  std::array<std::uint8_t, 64> out{};
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                     nullptr, 0);
  return out;
}

}  // namespace kovra::platform
