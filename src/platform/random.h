// Bytes from the operating system's cryptographic random generator.
#pragma once

#include <cstddef>

namespace kovra::platform {

// Fills `out` with `n` random bytes; false when the generator could not be read (nothing usable in `out`).
bool random_bytes(void* out, std::size_t n);

}  // namespace kovra::platform
