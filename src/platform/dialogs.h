// Native message boxes that never make their caller wait.
#pragma once

#include <string>

namespace kovra::platform {

// An information box with one OK button and no owner window. Runs on the UI thread and returns at once;
// the box lives until the user presses OK.
void show_message_box(const std::string& title, const std::string& text);

}  // namespace kovra::platform
