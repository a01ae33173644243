/*
 * Opens, restores, hides and unloads the cashier window. Each request to open it runs on the UI
 * thread, where main_window_step picks one action from whether the window exists, whether it has a
 * page and whether a server port is granted, and open_main_window carries it out. A close request
 * is turned into a hide, so the page survives for the next request. unload_main_window puts the
 * blank page in instead, and main_window_has_page later recognises it, which leads to a reload or
 * to the splash.
 */
#include "main_window.h"

#include "app.h"
#include "editions.h"
#include "events.h"
#include "gateway_hooks.h"
#include "kovra_config/app_config.hpp"
#include "platform/system.h"
#include "server.h"

namespace kovra {

// The build counts only beside a non-empty sku: version 1.2.0 with sku "Pro" and build "7" gives
// "Kovra PoS 1.2.0 · Pro · 7", but without the sku just "Kovra PoS 1.2.0".
std::string main_window_title(const std::string& version, const std::optional<nlohmann::json>& sku) {
  std::string title = "Kovra PoS " + version;
  auto edition = sku_member(sku, "sku");
  if (edition && !edition->empty()) {
    title += " \u00B7 " + *edition;
    auto build = sku_member(sku, "build");
    if (build && !build->empty()) title += " \u00B7 " + *build;
  }
  return title;
}

std::string local_main_url(std::uint16_t port, bool has_kasir_build) {
  return "http://127.0.0.1:" + std::to_string(port) + (has_kasir_build ? "/kasir/" : "/store/login");
}

platform::WindowOptions main_window_options(bool online, std::uint16_t port, bool has_kasir_build,
                                            const std::string& title) {
  platform::WindowOptions o;
  o.label = "main";
  if (online) {
    o.url = "kasir/";
    o.asset = true;
  } else {
    o.url = local_main_url(port, has_kasir_build);
  }
  o.title = title;
  o.width = 1280;
  o.height = 800;
  o.min_width = 1024;
  o.min_height = 640;
  o.maximized = true;
  o.decorations = online;
  // The cashier's window stays on its pages: a frame inside them cannot send it to another address.
  o.keep_origin = true;
  // The splash's web process has been starting since the splash was built: the cashier pages load in it at
  // once instead of launching a second process after readiness. It outlives the splash window's close.
  o.share_process_with = "splash";
  return o;
}

void on_main_window_event(const App&, platform::WindowEvent& event) {
  if (event.kind != platform::WindowEventKind::CloseRequested) return;
  event.prevent_close = true;
  (void)platform::window_hide("main");
}

MainWindowStep main_window_step(bool exists, bool has_page, bool server_running) {
  if (!exists) return MainWindowStep::Build;
  if (has_page) return MainWindowStep::Show;
  return server_running ? MainWindowStep::Reload : MainWindowStep::ShowSplash;
}

bool main_window_has_page() {
  return platform::window_exists("main") && platform::window_url("main") != kUnloadedPage;
}

void unload_main_window() {
  if (!platform::window_exists("main")) return;
  (void)platform::window_load("main", kUnloadedPage);
  (void)platform::window_close("main");  // refused by its handler, which hides it
}

void open_main_window(const App& app) {
  app.run_on_ui([app]() {
    const bool exists = platform::window_exists("main");
    const MainWindowStep step = main_window_step(exists, main_window_has_page(), granted_server_port(app).has_value());
    if (step == MainWindowStep::ShowSplash) {
      if (platform::window_exists("splash")) {
        (void)platform::window_show("splash");
        (void)platform::window_focus("splash");
      }
      return;
    }
    // 3000 stands only when no ServerPort state is managed; otherwise the port is copied under its
    // lock, which is released before any window work.
    std::uint16_t port = 3000;
    if (auto state = app.state<ServerPort>()) {
      std::lock_guard lock(state->mutex);
      port = state->port;
    }
    bool online = is_online_edition(app);
    auto folder = platform::program_folder();
    bool has_kasir = folder && platform::entry_exists(*folder / "build" / "kasir" / "index.html");
    if (step == MainWindowStep::Reload) {
      // Only the address is used from these options, so the title can stay empty. An asset address
      // such as "kasir/" is relative and needs the base in front.
      platform::WindowOptions o = main_window_options(online, port, has_kasir, "");
      (void)platform::window_load("main", o.asset ? std::string(config::kAssetBaseUrl) + o.url : o.url);
      // A server started again (after an update that could not install) is ready: its splash is done.
      if (platform::window_exists("splash")) (void)platform::window_close("splash");
    }
    if (step != MainWindowStep::Build) {
      (void)platform::window_unminimize("main");
      (void)platform::window_show("main");
      (void)platform::window_focus("main");
      return;
    }
    auto title = main_window_title(app.context().package.version.text, read_sku_json(app));
    // A returned error ends the job here, with the splash still up. On success the splash closes
    // last, so the main window is already there and the last-window handler has no reason to end
    // the application.
    if (platform::build_window(main_window_options(online, port, has_kasir, title))) return;
    platform::window_set_event_handler("main", [app](platform::WindowEvent& e) { on_main_window_event(app, e); });
    if (platform::window_exists("splash")) (void)platform::window_close("splash");
  });
}

void boot_sequence(const App& app) {
  // Sent before open_main_window is asked for, because a successful build there closes the splash
  // that shows this text.
  app.run_on_ui([app]() {
    if (platform::window_exists("splash")) emit_event(app, "boot-log", kOpeningText);
  });
  open_main_window(app);
  start_gateway_at_boot(app);
}

}  // namespace kovra
