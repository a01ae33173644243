/*
 * Pins the values of the built-in application configuration: identity, splash window, security
 * policy, updater settings and icons. Each test builds a fresh configuration and compares it with
 * literals, so a deliberate change of a setting has to be repeated here. The updater key is
 * decoded layer by layer to check its structure, and a table of version strings marks out what
 * parse_semver accepts. ASSERT guards the steps whose result is dereferenced or indexed next.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <string>
#include <vector>

#include "build_settings.hpp"
#include "kovra_config/app_config.hpp"

using namespace kovra::config;

namespace {

// The text length is a sufficient buffer size, since base64 turns four characters into at most
// three bytes. No characters are ignored and no end pointer is passed, so a stray newline makes
// the whole decode fail. Failure returns an empty vector, which the callers' size checks catch.
std::vector<unsigned char> base64_decode(std::string_view text) {
  std::vector<unsigned char> out(text.size());
  std::size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return {};
  }
  out.resize(len);
  return out;
}

TEST(AppConfig, Identity) {
  const AppConfig c = build_app_config();
  EXPECT_EQ(c.product_name, "Kovra PoS");
  EXPECT_EQ(c.identifier, "id.kovrapos.qiro.desktop");
  EXPECT_EQ(c.version.text, "0.14.0");
  EXPECT_EQ(c.version.major, 0u);
  EXPECT_EQ(c.version.minor, 14u);
  EXPECT_EQ(c.version.patch, 0u);
  const PackageInfo p = package_info();
  EXPECT_EQ(p.package_name, "qiro-desktop");
  // The dash is written as UTF-8 byte escapes, so the comparison does not depend on the encoding
  // the compiler assumes for the source.
  EXPECT_EQ(p.description, "Shell desktop Kovra PoS (K47 \xE2\x80\x94 edisi offline)");
}

TEST(AppConfig, OnlyTheSplashWindowIsConfigured) {
  const AppConfig c = build_app_config();
  ASSERT_EQ(c.windows.size(), 1u);
  // The main window must be absent from the configuration; looking it up gives null, not a
  // default.
  EXPECT_EQ(c.window("main"), nullptr);
  const WindowConfig* w = c.window("splash");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Kovra PoS");
  EXPECT_EQ(w->page, "splash.html");
  EXPECT_EQ(w->width, 420);
  EXPECT_EQ(w->height, 260);
  EXPECT_TRUE(w->center);
  EXPECT_FALSE(w->resizable);
  EXPECT_FALSE(w->decorations);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->focus);
  EXPECT_FALSE(w->maximized);
  EXPECT_FALSE(w->fullscreen);
  EXPECT_FALSE(w->skip_taskbar);
  EXPECT_FALSE(w->always_on_top);
  // Unset optional fields must stay empty, which is different from holding zero.
  EXPECT_FALSE(w->min_width.has_value());
  EXPECT_FALSE(w->x.has_value());
  EXPECT_FALSE(w->theme.has_value());
  EXPECT_TRUE(w->drag_drop_enabled);
  EXPECT_FALSE(w->zoom_hotkeys_enabled);
}

TEST(AppConfig, ContentSecurityPolicyText) {
  const AppConfig c = build_app_config();
  // Compared as one exact string, so the order of directives and the spacing count too. Only the
  // web host comes from the build settings.
  EXPECT_EQ(c.csp,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self' ipc: "
            "http://ipc.localhost http://127.0.0.1:* https://" + std::string(kWebHost));
  EXPECT_EQ(c.csp_directives_kept_verbatim, std::vector<std::string>{"style-src"});
}

TEST(AppConfig, UpdaterSection) {
  const AppConfig c = build_app_config();
  EXPECT_TRUE(c.plugins.contains("updater"));
  // Plugin names are matched case-sensitively.
  EXPECT_FALSE(c.plugins.contains("Updater"));
  EXPECT_FALSE(c.plugins.contains("tray"));
  ASSERT_TRUE(c.plugins.updater);
  EXPECT_EQ(c.plugins.updater->endpoints,
            std::vector<std::string>{"https://" + std::string(kWebHost) + "/unduh/desktop/latest.json"});
  EXPECT_EQ(c.plugins.updater->windows.install_mode, "passive");
  // A section built by default reports no plugin at all, so the positive checks above depend on
  // build_app_config having filled it.
  EXPECT_TRUE(PluginSection{}.empty());
  EXPECT_FALSE(PluginSection{}.contains("updater"));
}

TEST(AppConfig, UpdaterKeyIsAMinisignPublicKeyFile) {
  ASSERT_GE(sodium_init(), 0);
  const std::string key = build_app_config().plugins.updater->pubkey;
  // The key is base64 around a small text file, whose second line is base64 again. Both layers are
  // undone below.
  ASSERT_EQ(key.size(), 152u);
  const auto file = base64_decode(key);
  const std::string text(file.begin(), file.end());
  const auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_EQ(text.rfind("untrusted comment: ", 0), 0u);
  std::string key_line = text.substr(newline + 1);
  ASSERT_FALSE(key_line.empty());
  // The final newline has to be removed before decoding, because base64_decode rejects characters
  // outside the alphabet.
  ASSERT_EQ(key_line.back(), '\n');
  key_line.pop_back();
  const auto raw = base64_decode(key_line);
  // 42 bytes are 2 for the algorithm tag, 8 for the key id and 32 for the public key.
  ASSERT_EQ(raw.size(), 42u);  // "Ed", key id, Ed25519 public key
  EXPECT_EQ(raw[0], 'E');
  EXPECT_EQ(raw[1], 'd');
}

TEST(AppConfig, BuildSettingsList) {
  const AppConfig c = build_app_config();
  EXPECT_EQ(c.frontend_dist, "../splash");
  EXPECT_EQ(c.icons.size(), 6u);
  EXPECT_EQ(c.icons.front(), "icons/32x32.png");
}

TEST(AppContext, CarriesEveryPiece) {
  const AppContext ctx = build_app_context();
  EXPECT_EQ(ctx.package.version.text, ctx.config.version.text);
  ASSERT_NE(ctx.assets, nullptr);
  EXPECT_NE(ctx.assets->find("/splash.html"), nullptr);
  ASSERT_NE(ctx.capabilities, nullptr);
  EXPECT_EQ(ctx.default_window_icon.width, 32u);
  EXPECT_EQ(ctx.default_window_icon.height, 32u);
  // 32 * 32 pixels at 4 bytes each make 4096.
  EXPECT_EQ(ctx.default_window_icon.rgba.size(), 4096u);
}

struct SemverCase {
  const char* text;
  bool valid;
};

class Semver : public testing::TestWithParam<SemverCase> {};

TEST_P(Semver, ParsesOnlyThreePlainNumbers) {
  EXPECT_EQ(parse_semver(GetParam().text).has_value(), GetParam().valid) << GetParam().text;
}

// Each rejected row breaks one rule: too few or too many parts, a prefix, a leading zero, a
// suffix, empty text or an empty part. The last row has the right shape, but its first number
// exceeds 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, Semver,
                         testing::Values(SemverCase{"0.14.0", true}, SemverCase{"10.0.123", true},
                                         SemverCase{"0.14", false}, SemverCase{"0.14.0.1", false},
                                         SemverCase{"v0.14.0", false}, SemverCase{"0.014.0", false},
                                         SemverCase{"0.14.0-beta", false}, SemverCase{"", false},
                                         SemverCase{"0..0", false}, SemverCase{"99999999999.0.0", false}));

}  // namespace
