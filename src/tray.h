// The tray icon and its menu: the way back to the hidden cashier window, the data folder, a backup, an
// update check, the pages' developer tools and a clean exit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray.h"

namespace kovra {

class App;

// The update check the tray starts ("Periksa pembaruan"); the updater registers it as managed state.
// Without it the item does nothing.
struct TrayUpdateCheck {
  std::function<void(const App&)> check_for_updates;  // runs on a thread of its own
};

// The menu for an edition: "periksa-pembaruan" only when updates are allowed.
std::vector<platform::TrayMenuItem> tray_menu(bool updates_allowed);

// Builds the tray; the error text when it cannot be built.
std::optional<std::string> build_tray(const App& app);

// What a menu item does, by exact id; unknown ids do nothing. Runs on the UI thread and returns at once.
void on_tray_menu_event(const App& app, const std::string& id);

inline constexpr const char* kOnlineBackupText =
    "Edisi ini menyimpan data di cloud, jadi tidak ada database di PC ini yang bisa disalin.\n\n"
    "Buka Pengaturan \xE2\x86\x92 Backup Data di aplikasi untuk menyimpan seluruh tabel sebagai satu berkas .zip, "
    "lalu salin berkas itu ke flashdisk atau penyimpanan awan Anda sendiri.";

}  // namespace kovra
