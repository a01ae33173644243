/*
 * Hands a copy of the title and text to the UI thread's message box.
 */
#include "messages.h"

#include "app.h"
#include "platform/dialogs.h"

namespace kovra {

void show_message(const App& app, const std::string& title, const std::string& text) {
  app.run_on_ui([title, text]() { platform::show_message_box(title, text); });
}

}  // namespace kovra
