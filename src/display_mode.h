#pragma once

namespace kovra {

// The page command "display_mode" {keepAwake: bool, fullscreen?: bool}: the kitchen print hub keeps the display
// awake while it is on and releases it after; the store display also puts the main window full screen.
void register_display_commands();

}  // namespace kovra
