#include "startup.h"

#include "app.h"
#include "editions.h"
#include "gateway_hooks.h"
#include "kovra_config/app_config.hpp"
#include "main_window.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "server.h"
#include "tray.h"
#include "updates_hooks.h"

#include <thread>

namespace kovra {

platform::WindowOptions configured_window(const config::WindowConfig& w) {
  platform::WindowOptions o;
  o.label = w.label;
  o.url = w.page;
  o.asset = true;
  o.title = w.title;
  o.width = w.width;
  o.height = w.height;
  o.min_width = w.min_width;
  o.min_height = w.min_height;
  o.maximized = w.maximized;
  o.resizable = w.resizable;
  o.decorations = w.decorations;
  o.centered = w.center;
  o.visible = w.visible;
  o.focus = w.focus;
  return o;
}

std::optional<std::string> app_setup(const App& app) {
  app.manage(std::make_shared<SidecarChild>());
  app.manage(std::make_shared<ServerPort>());
  // The store's data is the user's alone: the folder is made 0700 before the server or a gateway writes in
  // it, and what earlier versions left looser is tightened (folders 0700, files without group or other
  // rights).
  if (std::optional<std::filesystem::path> dir = data_dir()) (void)platform::make_private_folder(*dir);

  if (is_online_edition(app)) {
    if (auto err = build_tray(app)) return err;
    std::thread([app]() { boot_sequence(app); }).detach();
    return std::nullopt;
  }

  // The server must be running before anything else: without it start-up ends here. It was started as the
  // toolkit came up (begin_server_start); what it wrote meanwhile reaches the splash now, in order.
  if (auto err = finish_server_start(app)) throw StartupAbort{*err};
  if (auto err = build_tray(app)) return err;
  if (updater_active(app)) start_daily_update(app);
  return std::nullopt;
}

void on_run_event(const App& app, RunEvent event) {
  switch (event) {
    case RunEvent::Exit:
      stop_gateway(app);
      stop_server(app);
      break;
    case RunEvent::ExitRequested:
      stop_server(app);
      break;
    default:
      break;
  }
}

void on_second_instance(const App& app, const std::vector<std::string>&, const std::string&) {
  app.run_on_ui([]() {
    platform::journal("second-instance", {});
    // A main window whose page went with the server is no use; the splash tells the user why.
    if (main_window_has_page()) {
      (void)platform::window_unminimize("main");
      (void)platform::window_show("main");
      (void)platform::window_focus("main");
    } else if (platform::window_exists("splash")) {
      (void)platform::window_show("splash");
      (void)platform::window_focus("splash");
    }
  });
}

}  // namespace kovra
