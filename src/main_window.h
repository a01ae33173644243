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

// Re-shows "main" or builds it. Runs its work on the UI thread; never fails towards the caller. A main
// window whose page was unloaded because the server ended gets its address loaded again while a server of
// ours runs; without one it stays hidden and the splash (the failure screen) is shown instead.
void open_main_window(const App& app);

// The address a main window without a page shows (the server ended; nothing of the cashier pages runs).
inline constexpr const char* kUnloadedPage = "about:blank";

// Unloads the page of "main" and hides the window: no request of the cashier pages may reach whatever
// binds the port the server left. UI thread.
void unload_main_window();

// Whether "main" exists with its page loaded. UI thread.
bool main_window_has_page();

// What a request to bring the main window back does, by its state.
enum class MainWindowStep { Build, Show, Reload, ShowSplash };
MainWindowStep main_window_step(bool exists, bool has_page, bool server_running);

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
