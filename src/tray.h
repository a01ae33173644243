// The tray icon and its menu.
#pragma once

#include <optional>
#include <string>

namespace kovra {

class App;

// Builds the tray; the error text when it cannot be built.
std::optional<std::string> build_tray(const App& app);

}  // namespace kovra
