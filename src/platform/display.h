// What the display does while a screen of the pages needs it: kept awake (no idle blanking, no idle
// suspend) until released.
#pragma once

namespace kovra::platform {

// Holds (true) or releases (false) the session's idle inhibition for this process; a second hold or a
// release without a hold does nothing. Journals {"keepAwake", "inhibited"} when test hooks are on. UI thread.
void set_keep_awake(bool on);
bool keep_awake_held();

}  // namespace kovra::platform
