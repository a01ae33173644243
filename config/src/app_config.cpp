/*
 * Assembles the shell's configuration from the constants below and the host names and updater key
 * of the build settings, without any run-time input. build_app_context calls the separate builders
 * and joins their results with pointers to the asset table and the capability set. The version
 * text is parsed by both build_app_config and package_info, and either throws std::logic_error if
 * it is malformed.
 */
#include "kovra_config/app_config.hpp"

#include <charconv>
#include <stdexcept>

#include "build_settings.hpp"

namespace kovra::config {
namespace {

constexpr std::string_view kProductName = "Kovra PoS";
constexpr std::string_view kVersion = "0.14.0";
constexpr std::string_view kIdentifier = "id.kovrapos.qiro.desktop";
constexpr std::string_view kPackageName = "qiro-desktop";
constexpr std::string_view kDescription = "Shell desktop Kovra PoS (K47 \u2014 edisi offline)";

WindowConfig splash_window() {
  WindowConfig w;
  w.label = "splash";
  w.title = std::string(kProductName);
  w.page = "splash.html";
  w.width = 420;
  w.height = 260;
  w.center = true;
  w.resizable = false;
  w.decorations = false;
  return w;
}

std::string content_security_policy() {
  // connect-src has to stay the last directive, since the hosts appended below extend whichever
  // one ends the string. Each of them brings its own leading space.
  std::string csp =
      "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self' ipc:";
  csp += " http://" + std::string(kIpcHost);
  csp += " http://127.0.0.1:*";
  csp += " https://" + std::string(kWebHost);
  return csp;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  v.text = std::string(text);
  // The parts are filled in order: for "0.14.0" the passes store 0, 14 and 0, each stopping at the
  // dot that the next pass consumes.
  std::uint32_t* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    if (*p == '0' && p + 1 != end && p[1] >= '0' && p[1] <= '9') return std::nullopt;  // no leading zeros
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    // Reached when a number exceeds 32 bits, such as 4294967296.
    if (ec != std::errc{}) return std::nullopt;
    p = next;
  }
  if (p != end) return std::nullopt;
  return v;
}

// The result points into the windows vector, so it must not be kept across changes to that vector.
const WindowConfig* AppConfig::window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

AppConfig build_app_config() {
  auto version = parse_semver(kVersion);
  if (!version) throw std::logic_error("compiled-in version is not a semantic version");

  AppConfig c;
  c.product_name = std::string(kProductName);
  c.version = *version;
  c.identifier = std::string(kIdentifier);
  c.windows.push_back(splash_window());
  c.csp = content_security_policy();
  // A hash in style-src would make browsers ignore its 'unsafe-inline' and block the inline
  // styles.
  c.csp_directives_kept_verbatim = {"style-src"};
  c.frontend_dist = "../splash";
  c.icons = {"icons/32x32.png",      "icons/64x64.png", "icons/128x128.png",
             "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
  c.plugins.updater = UpdaterConfig{
      .endpoints = {"https://" + std::string(kWebHost) + "/unduh/desktop/latest.json"},
      .pubkey = std::string(kUpdaterPubkey),
      .windows = {.install_mode = "passive"},
  };
  return c;
}

PackageInfo package_info() {
  auto version = parse_semver(kVersion);
  if (!version) throw std::logic_error("compiled-in version is not a semantic version");
  return PackageInfo{std::string(kProductName), *version, std::string(kDescription), std::string(kPackageName)};
}

WindowIcon default_window_icon() {
  // A rounded dark tile with a sky-blue bar, the splash page's colours, drawn rather than decoded so the
  // configuration stays free of image libraries.
  WindowIcon icon;
  // Zero fill leaves the pixels skipped at the corners fully transparent.
  icon.rgba.assign(static_cast<std::size_t>(icon.width) * icon.height * 4, 0);
  const int n = static_cast<int>(icon.width);
  const int radius = 6;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Distance into a corner zone: x = 0 gives 6, x = 5 gives 1, 6 to 25 give 0, 26 gives 1 and
      // 31 gives 6. Pixel (1,1) has 25 + 25 = 50 > 36 and is skipped, while (2,2) has 32 and is
      // drawn.
      const int dx = x < radius ? radius - x : (x >= n - radius ? x - (n - radius - 1) : 0);
      const int dy = y < radius ? radius - y : (y >= n - radius ? y - (n - radius - 1) : 0);
      if (dx * dx + dy * dy > radius * radius) continue;
      std::uint8_t* px = &icon.rgba[(static_cast<std::size_t>(y) * n + x) * 4];
      // Bar and stem overlap at x 7 to 10, y 19 to 22, and together form an L.
      const bool bar = y >= 19 && y <= 22 && x >= 7 && x <= 24;
      const bool stem = x >= 7 && x <= 10 && y >= 8 && y <= 22;
      if (bar || stem) {
        px[0] = 0x38, px[1] = 0xbd, px[2] = 0xf8;
      } else {
        px[0] = 0x0f, px[1] = 0x17, px[2] = 0x2a;
      }
      px[3] = 0xff;
    }
  }
  return icon;
}

std::string cloud_origin() { return "https://" + std::string(kWebHost); }

AppContext build_app_context() {
  AppContext ctx;
  ctx.config = build_app_config();
  ctx.package = package_info();
  // Only the addresses of the table and the capability set are stored, while the other members are
  // held by value.
  ctx.assets = &embedded_assets();
  ctx.capabilities = &capabilities();
  ctx.default_window_icon = default_window_icon();
  return ctx;
}

}  // namespace kovra::config
