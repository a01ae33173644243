#pragma once

namespace kovra {

// The page command "display_mode" {keepAwake: bool}: the kitchen print hub keeps the display awake while
// it is on and releases it after.
void register_display_commands();

}  // namespace kovra
