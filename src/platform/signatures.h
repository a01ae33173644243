// The two primitives update packages are checked with: Ed25519 signature verification and BLAKE2b-512.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kovra::platform {

// Whether `signature` is a valid Ed25519 signature of `message` by `public_key`.
bool ed25519_verify(const std::array<std::uint8_t, 64>& signature, std::string_view message,
                    const std::array<std::uint8_t, 32>& public_key);

// BLAKE2b with a 64-byte digest and no key, as minisign prehashes a file.
std::array<std::uint8_t, 64> blake2b_512(std::string_view message);

}  // namespace kovra::platform
