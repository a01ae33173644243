// Native message boxes that never make their caller wait.
#pragma once

#include <functional>
#include <string>

namespace kovra::platform {

// An information box with one OK button and no owner window. Runs on the UI thread and returns at once;
// the box lives until the user presses OK.
void show_message_box(const std::string& title, const std::string& text);

// A question with two custom buttons in the roles of OK and Cancel, the information kind, no owner window.
struct PromptOptions {
  std::string title;
  std::string text;
  std::string ok_label;
  std::string cancel_label;
};
// Runs on the UI thread and returns at once; `on_answer` is called once, later, with true only for the OK
// button (the Cancel button and closing the box give false).
void show_prompt(const PromptOptions& options, std::function<void(bool accepted)> on_answer);

}  // namespace kovra::platform
