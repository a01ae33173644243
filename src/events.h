// Events from the shell to the pages.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kovra {

class App;

// Emits to every window; a window whose page has not yet listened keeps the event until it does.
// Runs on the UI thread.
void emit_event(const App& app, const std::string& event, const nlohmann::json& payload);

}  // namespace kovra
