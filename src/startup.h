// The shell's spine: the setup step and the two callbacks that live as long as the process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace kovra::config {
struct WindowConfig;
}

namespace kovra {

class App;
enum class RunEvent;

// Runs once on the UI thread when the event loop is ready (after the configured windows exist).
// The error text when start-up must end.
std::optional<std::string> app_setup(const App& app);

void on_run_event(const App& app, RunEvent event);

void on_second_instance(const App& app, const std::vector<std::string>& args, const std::string& cwd);

// A window of the compiled-in configuration, on its page in the compiled-in assets.
platform::WindowOptions configured_window(const config::WindowConfig& w);

// Thrown out of app_setup when the server cannot be prepared or started: start-up ends at once.
struct StartupAbort {
  std::string message;
};

}  // namespace kovra
