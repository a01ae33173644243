// The shell's compiled-in configuration: who it is, the one window the platform layer creates by itself,
// the content security policy of the compiled-in pages and the updater settings. Nothing here reads files,
// the environment or the registry; the edition and the Google client are run-time inputs read elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kovra_config/assets.hpp"
#include "kovra_config/capabilities.hpp"

namespace kovra::config {

struct SemVer {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  std::string text;  // "0.14.0": what the window title and the update checks show
};

struct PackageInfo {
  std::string name;         // product name
  SemVer version;
  std::string description;
  std::string package_name;  // the executable's package name
};

// A window the platform layer builds from configuration when its event loop starts.
struct WindowConfig {
  std::string label;
  std::string title;
  std::string page;  // a path inside the asset table, resolved against kAssetBaseUrl
  double width = 0;  // inner size, logical pixels
  double height = 0;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;       // takes focus at creation
  bool focusable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool content_protected = false;
  bool visible_on_all_workspaces = false;
  std::optional<std::string> theme;  // none: follow the system
  bool drag_drop_enabled = true;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
};

struct WindowsUpdaterSettings {
  std::string install_mode;  // "passive"
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a minisign public-key file (comment line + key line), 152 characters
  WindowsUpdaterSettings windows;
};

// Settings of the platform modules, keyed by module name. Only the updater has any.
struct PluginSection {
  std::optional<UpdaterConfig> updater;

  bool contains(std::string_view key) const { return key == "updater" && updater.has_value(); }
  bool empty() const { return !updater.has_value(); }
};

struct AppConfig {
  std::string product_name;
  SemVer version;
  std::string identifier;
  std::vector<WindowConfig> windows;  // exactly one: "splash"
  std::string csp;                    // the policy text as configured, without page hashes
  std::vector<std::string> csp_directives_kept_verbatim;  // never receive page hashes ("style-src")
  std::string frontend_dist;          // the page folder, relative to the shell's source folder
  std::vector<std::string> icons;
  PluginSection plugins;

  const WindowConfig* window(std::string_view label) const;
};

// 32 x 32 RGBA pixels for every window that sets no icon of its own.
struct WindowIcon {
  std::uint32_t width = 32;
  std::uint32_t height = 32;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row from the top
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  const AssetTable* assets = nullptr;
  const CapabilitySet* capabilities = nullptr;
  WindowIcon default_window_icon;
};

// The maker's cloud service as an origin ("https://" and the web host build setting): the WhatsApp
// gateway's webhook base when QIRO_CLOUD_URL is not set.
std::string cloud_origin();

// Builds the context. Start-up runs this once, on the configuration thread, and joins it. It throws only
// if the compiled-in values are inconsistent (a broken build), which start-up turns into exit code 101.
AppContext build_app_context();

// The pieces on their own, for code and tests that need only one of them.
AppConfig build_app_config();
PackageInfo package_info();
WindowIcon default_window_icon();

// Parses "major.minor.patch"; nullopt for anything else.
std::optional<SemVer> parse_semver(std::string_view text);

}  // namespace kovra::config
