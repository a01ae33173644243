// SHA-256, for the PKCE code challenge of the Google sign-in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kovra::platform {

std::array<std::uint8_t, 32> sha256(std::string_view data);

}  // namespace kovra::platform
