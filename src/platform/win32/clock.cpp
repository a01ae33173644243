/*
 * Reads the system's wall clock in local time, cut to whole seconds.
 */
#include "platform/clock.h"

#include <windows.h>

namespace kovra::platform {

LocalTime local_time() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace kovra::platform
