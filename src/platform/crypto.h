// The operating system's random generator and SHA-256.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kovra::platform {

// `count` bytes from the system's generator (getrandom on Linux, BCryptGenRandom on Windows). A generator
// that cannot answer ends the process: secrets are never made from anything weaker.
std::vector<std::uint8_t> random_bytes(std::size_t count);

std::array<std::uint8_t, 32> sha256(std::string_view data);

}  // namespace kovra::platform
