/*
 * Fills in the tray's options and turns a picked item's id into work elsewhere in the program. The
 * ids listed in the menu and those compared in the event handler are the same literals, so a
 * renamed id has to change in both places or its click falls through the branches. A click is
 * journaled before it is acted on.
 */
#include "tray.h"

#include <thread>

#include "app.h"
#include "backup.h"
#include "editions.h"
#include "kovra_config/app_config.hpp"
#include "main_window.h"
#include "messages.h"
#include "platform/opener.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/window.h"

namespace kovra {

std::vector<platform::TrayMenuItem> tray_menu(bool updates_allowed) {
  std::vector<platform::TrayMenuItem> items = {
      {"buka", "Buka aplikasi", true},
      {"folder", "Buka folder data", true},
      {"backup", "Backup sekarang", true},
  };
  if (updates_allowed) items.push_back({"periksa-pembaruan", "Periksa pembaruan", true});
  items.push_back({"devtools", "Alat pengembang", true});
  items.push_back({"keluar", "Keluar", true});
  return items;
}

std::optional<std::string> build_tray(const App& app) {
  platform::TrayOptions options;
  // Decided once: the menu never changes after this.
  options.items = tray_menu(updates_allowed(app));
  const config::WindowIcon& icon = app.context().default_window_icon;
  // An empty pixel buffer leaves the icon option unset instead of handing on an image without
  // pixels.
  if (!icon.rgba.empty()) options.icon = platform::TrayIcon{icon.width, icon.height, icon.rgba};
  options.tooltip = "Kovra PoS";
  // The callback holds its own copy of `app`, because it runs long after this call has returned.
  options.on_menu_item = [app](const std::string& id) { on_tray_menu_event(app, id); };
  return platform::create_tray(options);
}

void on_tray_menu_event(const App& app, const std::string& id) {
  platform::journal("tray", {{"item", id}});
  if (id == "buka") {
    open_main_window(app);
  } else if (id == "folder") {
    if (std::optional<std::filesystem::path> dir = data_dir()) {
      platform::journal("open_folder", {{"path", platform::path_utf8(*dir)}});
      (void)platform::open_folder(*dir);
    }
  } else if (id == "backup") {
    // The online edition has no local database to copy, so no backup process is started; the user
    // gets the window and a text that points to the backup inside the application.
    if (is_online_edition(app)) {
      open_main_window(app);
      show_message(app, "Backup", kOnlineBackupText);
      return;
    }
    std::optional<std::filesystem::path> folder = platform::program_folder();
    if (!folder) {
      show_message(app, "Backup gagal", "Komponen aplikasi tidak ditemukan.");
      return;
    }
    run_backup(app, platform::SpawnOptions{*folder / platform::executable_file_name("qiro"), {}});
  } else if (id == "periksa-pembaruan") {
    // The detached thread gets copies of the function and the app, so it doesn't depend on
    // `check`, which ends with this block. The check waits on the network and would otherwise hold
    // up the thread that serves the menu.
    if (auto check = app.state<TrayUpdateCheck>(); check && check->check_for_updates)
      std::thread([app, run = check->check_for_updates] { run(app); }).detach();
  } else if (id == "devtools") {
    if (platform::window_exists("main")) platform::journal("devtools", {{"opened", platform::window_open_devtools("main")}});
  } else if (id == "keluar") {
    app.request_exit(0);
  }
}

}  // namespace kovra
