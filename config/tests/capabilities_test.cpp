#include <gtest/gtest.h>

#include <set>
#include <string>

#include "build_settings.hpp"
#include "kovra_config/capabilities.hpp"

using namespace kovra::config;

namespace {

const char* const kMainCommands[] = {
    "cs_gateway_keadaan", "cs_gateway_lepas", "cs_gateway_pasang", "display_mode",     "google_hasil",
    "google_mulai",       "google_tersedia",  "list_printers",     "print_raw",
    "plugin:opener|open_url", "plugin:window|close", "plugin:window|minimize",
    "plugin:window|start_dragging", "plugin:window|toggle_maximize",
};
const char* const kSplashCommands[] = {
    "open_logs", "quit_app", "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
    "plugin:event|unlisten",
};

struct Case {
  const char* window;
  const char* url;
  const char* command;
  bool allowed;
  std::optional<std::uint16_t> server_port = 3000;  // the running server's port; none: no server
};

class CallCheck : public testing::TestWithParam<Case> {};

TEST_P(CallCheck, MatchesGrantTable) {
  const Case& c = GetParam();
  EXPECT_EQ(capability_allows(c.window, c.url, c.command, c.server_port), c.allowed)
      << c.window << " " << c.url << " " << c.command << " " << c.server_port.value_or(0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallCheck,
    testing::Values(
        // The cashier pages from the local server on its own port, either loopback name.
        Case{"main", "http://127.0.0.1:3000/kasir/", "print_raw", true},
        Case{"main", "http://127.0.0.1:49152/kasir/penjualan?x=1#y", "google_mulai", true, 49152},
        Case{"main", "http://localhost:8080/kasir/", "list_printers", true, 8080},
        Case{"main", "http://127.0.0.1/kasir/", "cs_gateway_keadaan", true, 80},
        Case{"main", "http://LOCALHOST:3000/", "print_raw", true},
        // Any other loopback port is some other program's: nothing.
        Case{"main", "http://127.0.0.1:3001/kasir/", "print_raw", false},
        Case{"main", "http://localhost:8080/kasir/", "print_raw", false},
        Case{"main", "http://127.0.0.1:49152/", "list_printers", false},
        Case{"main", "http://127.0.0.1/kasir/", "print_raw", false},
        Case{"main", "http://127.0.0.1:80/kasir/", "print_raw", true, 80},
        // No server running (online edition, or it has ended): no loopback page at all.
        Case{"main", "http://127.0.0.1:3000/kasir/", "print_raw", false, std::nullopt},
        Case{"main", "http://localhost:3000/", "list_printers", false, std::nullopt},
        // ... while the compiled-in pages keep their grants (online edition).
        Case{"main", "kovra://localhost/kasir/", "google_tersedia", true},
        Case{"main", "kovra://localhost/kasir/", "google_tersedia", true, std::nullopt},
        Case{"main", "kovra://localhost/kasir/", "plugin:window|toggle_maximize", true, std::nullopt},
        // The main window never gets the splash commands or events.
        Case{"main", "http://127.0.0.1:3000/kasir/", "quit_app", false},
        Case{"main", "kovra://localhost/kasir/", "open_logs", false},
        Case{"main", "http://127.0.0.1:3000/kasir/", "plugin:event|listen", false},
        Case{"main", "kovra://localhost/kasir/", "plugin:event|listen", false},
        // Splash: its own commands, from the compiled-in page only.
        Case{"splash", "kovra://localhost/splash.html", "quit_app", true},
        Case{"splash", "kovra://localhost/splash.html?failed=1", "open_logs", true},
        Case{"splash", "kovra://localhost/splash.html", "plugin:event|listen", true},
        Case{"splash", "kovra://localhost/splash.html", "plugin:event|unlisten", true},
        Case{"splash", "http://127.0.0.1:3000/splash.html", "quit_app", false},
        Case{"splash", "http://localhost:3000/", "plugin:event|listen", false},
        Case{"splash", "kovra://localhost/splash.html", "print_raw", false},
        Case{"splash", "kovra://localhost/splash.html", "google_mulai", false},
        Case{"splash", "kovra://localhost/splash.html", "cs_gateway_pasang", false},
        Case{"splash", "kovra://localhost/splash.html", "plugin:opener|open_url", false},
        // Names are exact: case, spaces, prefixes.
        Case{"main", "http://127.0.0.1:3000/", "Print_raw", false},
        Case{"main", "http://127.0.0.1:3000/", "print_raw ", false},
        Case{"main", "http://127.0.0.1:3000/", "print", false},
        Case{"main", "http://127.0.0.1:3000/", "plugin:shell|spawn", false},
        Case{"main", "http://127.0.0.1:3000/", "plugin:updater|check", false},
        Case{"main", "http://127.0.0.1:3000/", "plugin:window-state|save_window_state", false},
        Case{"main", "http://127.0.0.1:3000/", "", false},
        // Window labels are exact.
        Case{"Main", "http://127.0.0.1:3000/", "print_raw", false},
        Case{"main ", "http://127.0.0.1:3000/", "print_raw", false},
        Case{"other", "kovra://localhost/splash.html", "quit_app", false},
        Case{"", "kovra://localhost/", "quit_app", false},
        // Hosts that only look like loopback.
        Case{"main", "http://127.0.0.1.evil.example/", "print_raw", false},
        Case{"main", "http://127.0.0.1.evil.example:3000/", "print_raw", false},
        Case{"main", "http://localhost.evil.example:3000/", "print_raw", false},
        Case{"main", "http://localhost@evil.example/", "print_raw", false},
        Case{"main", "http://localhost:3000@evil.example/", "print_raw", false},
        Case{"main", "http://evil.example@127.0.0.1:3000/", "print_raw", false},
        Case{"main", "http://evil.example\\@127.0.0.1:3000/", "print_raw", false},
        Case{"main", "http://127.0.0.1:3000\\@evil.example/", "print_raw", false},
        Case{"main", "http://127.0.0.1%2eevil.example/", "print_raw", false},
        Case{"main", "http://localhost.:3000/", "print_raw", false},
        Case{"main", "http://127.0.0.1 /", "print_raw", false},
        Case{"main", "http://127.0.0.1:3000x/", "print_raw", false},
        Case{"main", "http://127.0.0.1:99999/", "print_raw", false},
        Case{"main", "http://127.0.0.1:-1/", "print_raw", false},
        Case{"main", "http://192.168.1.20:3000/kasir/", "print_raw", false},
        Case{"main", "http://[::1]:3000/kasir/", "print_raw", false},
        Case{"main", "https://127.0.0.1:3000/", "print_raw", false},
        Case{"main", "ws://127.0.0.1:3000/", "print_raw", false},
        Case{"main", "file:///kasir/index.html", "print_raw", false},
        Case{"main", "http:127.0.0.1:3000/", "print_raw", false},
        Case{"main", "http:/127.0.0.1:3000/", "print_raw", false},
        // Pages that are not the compiled-in assets, however they are dressed.
        Case{"splash", "kovra://evil.example/splash.html", "quit_app", false},
        Case{"splash", "kovra://localhost:80/splash.html", "quit_app", false},
        Case{"splash", "kovra://localhost@evil/splash.html", "quit_app", false},
        Case{"splash", "kovra:splash.html", "quit_app", false},
        Case{"splash", "about:blank", "quit_app", false},
        Case{"splash", "about:srcdoc", "quit_app", false},
        Case{"splash", "blob:kovra://localhost/5f0e", "quit_app", false},
        Case{"splash", "data:text/html,<script>1</script>", "quit_app", false},
        Case{"splash", "", "quit_app", false}));

TEST(GrantTable, HoldsTwentyIdentifiersWithOneEntryPerOrigin) {
  const auto grants = capabilities().grants();
  std::set<std::string> identifiers;
  for (const Grant& g : grants) identifiers.insert(std::string(g.command));
  EXPECT_EQ(identifiers.size(), 20u);
  EXPECT_EQ(grants.size(), 14u * 3 + 6u);

  for (const char* command : kMainCommands) {
    std::set<std::string> origins;
    for (const Grant& g : grants) {
      if (g.command != command) continue;
      EXPECT_EQ(g.window, "main") << command;
      origins.insert(g.origin == OriginKind::local ? "local" : std::string(g.remote_pattern));
      EXPECT_EQ(g.uses_opener_scope, std::string_view(command) == "plugin:opener|open_url") << command;
    }
    EXPECT_EQ(origins, (std::set<std::string>{"local", "http://127.0.0.1:*", "http://localhost:*"})) << command;
  }
  for (const char* command : kSplashCommands) {
    int entries = 0;
    for (const Grant& g : grants) {
      if (g.command != command) continue;
      ++entries;
      EXPECT_EQ(g.window, "splash");
      EXPECT_EQ(g.origin, OriginKind::local);
      EXPECT_FALSE(g.uses_opener_scope);
    }
    EXPECT_EQ(entries, 1) << command;
  }
}

TEST(CheckCall, RefusesWithTheAclText) {
  const auto& caps = capabilities();
  EXPECT_EQ(caps.check_call("main", "http://127.0.0.1:3000/kasir/", "quit_app", 3000),
            "Command quit_app not allowed by ACL");
  EXPECT_EQ(caps.check_call("splash", "kovra://localhost/splash.html", "print_raw", 3000),
            "Command print_raw not allowed by ACL");
  EXPECT_EQ(caps.check_call("splash", "kovra://localhost/splash.html", "quit_app", std::nullopt), std::nullopt);
  EXPECT_EQ(caps.check_call("main", "http://127.0.0.1.evil.example/", "print_raw", 80),
            "Command print_raw not allowed by ACL");
  EXPECT_EQ(caps.check_call("main", "http://127.0.0.1:3001/kasir/", "print_raw", 3000),
            "Command print_raw not allowed by ACL");
}

struct OpenerCase {
  std::string url;
  bool allowed;
};

// The maker's host is a build setting; cases name it as "{web}".
OpenerCase web(std::string pattern, bool allowed) {
  const auto at = pattern.find("{web}");
  if (at != std::string::npos) pattern.replace(at, 5, kWebHost);
  return {pattern, allowed};
}

class OpenerScope : public testing::TestWithParam<OpenerCase> {};

TEST_P(OpenerScope, AllowsOnlyHttpsOnTheTwoHosts) {
  const auto& c = GetParam();
  EXPECT_EQ(capabilities().opener_allows(c.url), c.allowed) << c.url;
  const auto verdict = capabilities().check_call("main", "http://127.0.0.1:3000/kasir/", "plugin:opener|open_url",
                                                 3000, std::string_view(c.url));
  if (c.allowed) {
    EXPECT_EQ(verdict, std::nullopt);
  } else {
    EXPECT_EQ(verdict, "Not allowed to open url " + c.url);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenerScope,
    testing::Values(OpenerCase{"https://accounts.google.com/o/oauth2/v2/auth?client_id=x", true},
                    OpenerCase{"https://accounts.google.com/", true},
                    OpenerCase{"https://accounts.google.com", true},
                    web("https://{web}/bantuan/wa", true),
                    OpenerCase{"http://accounts.google.com/", false},
                    web("http://{web}/", false),
                    OpenerCase{"https://evil.example/", false},
                    OpenerCase{"https://accounts.google.com.evil.example/", false},
                    OpenerCase{"https://accounts.google.com@evil.example/", false},
                    OpenerCase{"https://evil.example@accounts.google.com/", false},
                    OpenerCase{"https://accounts.google.com\\@evil.example/", false},
                    OpenerCase{"https://accounts.google.com:8443/", false},
                    web("https://sub.{web}/", false),
                    web("https://{web}.evil.example/", false),
                    OpenerCase{"file:///etc/passwd", false},
                    OpenerCase{"javascript:alert(1)", false},
                    web("mailto:a@{web}", false),
                    OpenerCase{"", false}));

TEST(CheckCall, OpenerWithoutUrlIsRefused) {
  EXPECT_NE(capabilities().check_call("main", "kovra://localhost/kasir/", "plugin:opener|open_url", std::nullopt), std::nullopt);
}

TEST(AppPermissions, AllowAndDenyForEachShellCommand) {
  std::set<std::string> ids;
  for (const auto& p : capabilities().app_permissions()) ids.insert(p.identifier);
  EXPECT_EQ(ids.size(), 20u);
  for (const char* id : {"allow-cs-gateway-keadaan", "deny-cs-gateway-keadaan", "allow-list-printers",
                         "deny-list-printers", "allow-quit-app", "deny-open-logs", "allow-google-mulai"}) {
    EXPECT_TRUE(ids.count(id)) << id;
  }
}

TEST(ParseUrl, SplitsCanonicalUrls) {
  auto u = parse_url("HTTP://LocalHost:3000/Kasir/?a=1");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "http");
  EXPECT_EQ(u->host, "localhost");
  EXPECT_EQ(u->port, 3000);
  EXPECT_EQ(u->rest, "/Kasir/?a=1");

  auto v = parse_url("kovra://localhost");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->host, "localhost");
  EXPECT_FALSE(v->port);
  EXPECT_EQ(v->rest, "");

  auto w = parse_url("http://[::1]:8080/x");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->host, "[::1]");
  EXPECT_EQ(w->port, 8080);
}

TEST(AssetOrigin, ConstantsAgree) {
  EXPECT_EQ(std::string(kAssetScheme) + "://" + std::string(kAssetHost), kAssetOrigin);
  EXPECT_EQ(std::string(kAssetOrigin) + "/", kAssetBaseUrl);
  EXPECT_TRUE(is_local_page(kAssetBaseUrl));
}

}  // namespace
