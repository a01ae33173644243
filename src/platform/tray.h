// The tray icon with its menu (a StatusNotifier item through libayatana-appindicator on Linux, the
// notification area on Windows). Created once on the UI thread; it lives until the process ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::platform {

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TrayIcon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row from the top
};

struct TrayOptions {
  std::optional<TrayIcon> icon;  // none: no icon is set
  std::string tooltip;
  std::vector<TrayMenuItem> items;  // plain items in this order, no separators
  std::function<void(const std::string& id)> on_menu_item;  // runs on the UI thread
};

// Creates the tray; the error text when the icon or the menu cannot be made.
std::optional<std::string> create_tray(const TrayOptions& options);

// The menu as created (for the test control channel); empty before create_tray.
std::vector<TrayMenuItem> tray_menu_items();
// Activates a menu item as a click would; false when the menu has no such item.
bool tray_activate(const std::string& id);

}  // namespace kovra::platform
