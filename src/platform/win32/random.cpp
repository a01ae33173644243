// The system's preferred generator through BCryptGenRandom (ProcessPrng underneath).
#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>

namespace kovra::platform {

bool random_bytes(void* out, std::size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    ULONG chunk = n > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(n);
    if (BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) return false;
    p += chunk;
    n -= chunk;
  }
  return true;
}

}  // namespace kovra::platform
