/*
 * Computes SHA-256 with libsodium over the view's full length, so embedded zero bytes count too.
 */
#include "platform/digest.h"

#include <sodium.h>

namespace kovra::platform {

std::array<std::uint8_t, 32> sha256(std::string_view data) {
  std::array<std::uint8_t, 32> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return digest;
}

}  // namespace kovra::platform
