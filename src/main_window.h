// The cashier window "main": opening it (or bringing it back), its title and address, its close handling,
// and the online edition's boot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/window.h"

namespace kovra {

class App;

// Re-shows "main" or builds it. Runs its work on the UI thread; never fails towards the caller.
void open_main_window(const App& app);

// The online edition's boot: opening text to the splash, the main window, the gateway when configured.
void boot_sequence(const App& app);

// Closing "main" hides it.
void on_main_window_event(const App& app, platform::WindowEvent& event);

// "Kovra PoS <version>[ · <sku>[ · <build>]]"
std::string main_window_title(const std::string& version, const std::optional<nlohmann::json>& sku);
// "http://127.0.0.1:<port>/kasir/" or ".../store/login".
std::string local_main_url(std::uint16_t port, bool has_kasir_build);
// Every setting of the main window for an edition.
platform::WindowOptions main_window_options(bool online, std::uint16_t port, bool has_kasir_build,
                                            const std::string& title);

inline constexpr const char* kOpeningText = "Membuka aplikasi\u2026";

}  // namespace kovra
