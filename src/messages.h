// The shell's one way to tell the user something from code without a page: a native message box.
#pragma once

#include <string>

namespace kovra {

class App;

// Information box with one OK button and no owner window. Returns at once from any thread; the box is
// shown when the UI thread takes the job, and dropped when the application is already ending.
void show_message(const App& app, const std::string& title, const std::string& text);

}  // namespace kovra
