#include "platform/display.h"

#include <windows.h>

namespace kovra::platform {

namespace {
bool g_held = false;
}

// The thread's execution state: the display and the system stay on while held. UI thread.
void set_keep_awake(bool on) {
  if (on == g_held) return;
  g_held = on;
  SetThreadExecutionState(on ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) : ES_CONTINUOUS);
}

bool keep_awake_held() { return g_held; }

}  // namespace kovra::platform
