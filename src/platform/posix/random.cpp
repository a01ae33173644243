/*
 * Fills a buffer with random bytes from the kernel, continuing after short reads.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

namespace kovra::platform {

bool random_bytes(void* out, std::size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::getrandom(p + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    // On false the buffer may be only partly filled.
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace kovra::platform
