/*
 * Counts the live holders under a mutex, so that overlapping holds change the process's mask once
 * and restore it once.
 */
#include "platform/posix/file_mask.h"

#include <sys/stat.h>

#include <mutex>

namespace kovra::platform {

namespace {

std::mutex g_mutex;
int g_holders = 0;
mode_t g_previous = 0;

}  // namespace

PrivateFileMask::PrivateFileMask() {
  std::lock_guard lock(g_mutex);
  // Only the first holder saves the mask; a second would save 077 as the user's own.
  if (g_holders++ == 0) g_previous = ::umask(077);
}

PrivateFileMask::~PrivateFileMask() {
  std::lock_guard lock(g_mutex);
  if (--g_holders == 0) ::umask(g_previous);
}

}  // namespace kovra::platform
