// Every page call goes through the capability lists with the caller's window and page address before
// anything runs: the refusal text for calls the lists do not grant, the operation otherwise.
#include <gtest/gtest.h>

#include "app.h"
#include "kovra_config/app_config.hpp"
#include "page_calls.h"
#include "platform/ui.h"
#include "server.h"

namespace {

struct Answer {
  bool called = false;
  bool ok = false;
  nlohmann::json value;
};

// Calls whose answer comes at once (the spooler's commands answer later and are not used here).
Answer call_text(const kovra::App& app, const std::string& window, const std::string& url, const std::string& cmd,
                 std::string args_json) {
  auto a = std::make_shared<Answer>();
  kovra::platform::PageCall c{window, url, cmd, std::move(args_json), [a](bool ok, const nlohmann::ordered_json& v) {
                                a->called = true;
                                a->ok = ok;
                                a->value = v;
                              }};
  kovra::handle_page_call(app, std::move(c));
  return *a;
}

Answer call(const kovra::App& app, const std::string& window, const std::string& url, const std::string& cmd,
            nlohmann::json args = nlohmann::json::object()) {
  return call_text(app, window, url, cmd, args.dump());
}

// An application that started a server answering on this port (none: it started no server, as the online
// edition does).
kovra::App app_with_server(std::optional<std::uint16_t> port) {
  // Answers given on this thread reach the page at once, as they do on the UI thread.
  static const bool ui = (kovra::platform::ui_init(nullptr, nullptr), true);
  (void)ui;
  kovra::App app(std::make_shared<kovra::config::AppContext>(kovra::config::build_app_context()));
  auto child = std::make_shared<kovra::SidecarChild>();
  auto server_port = std::make_shared<kovra::ServerPort>();
  if (port) {
    child->started = true;
    server_port->port = *port;
  }
  app.manage(child);
  app.manage(server_port);
  return app;
}

}  // namespace

TEST(PageCalls, CapabilityListsDecideBeforeAnythingRuns) {
  const std::string splash = "kovra://localhost/splash.html?failed=1";
  const std::string served = "http://127.0.0.1:5173/kasir/login";
  struct Case {
    const char* window;
    std::string url;
    const char* cmd;
    bool granted;
    std::optional<std::uint16_t> server = 5173;
  };
  const Case cases[] = {
      {"main", served, "print_raw", true},
      {"main", "http://localhost:5173/kasir/", "google_tersedia", true},
      {"main", "kovra://localhost/kasir/", "google_tersedia", true},
      {"main", "kovra://localhost/kasir/", "google_tersedia", true, std::nullopt},
      // Another loopback port is another program's page, whichever name it goes by.
      {"main", "http://127.0.0.1:5174/kasir/", "print_raw", false},
      {"main", "http://localhost:3000/kasir/", "list_printers", false},
      // No server of ours: no loopback page at all.
      {"main", served, "print_raw", false, std::nullopt},
      {"main", served, "quit_app", false},
      {"main", served, "open_logs", false},
      {"main", served, "plugin:event|listen", false},
      {"main", "http://192.168.1.5:5173/kasir/", "print_raw", false},
      {"main", "http://127.0.0.2:5173/kasir/", "print_raw", false},
      {"main", served, "Print_raw", false},
      {"main", served, "print_raw ", false},
      {"splash", splash, "quit_app", true},
      {"splash", splash, "open_logs", true},
      {"splash", splash, "plugin:event|unlisten", true},
      {"splash", splash, "print_raw", false},
      {"splash", splash, "google_mulai", false},
      {"splash", served, "quit_app", false},  // a splash page from anywhere else can call nothing
      {"other", "kovra://localhost/splash.html", "quit_app", false},
  };
  for (const auto& c : cases) {
    std::string cmd = c.cmd;
    // Granted quit and log-folder calls would act on this machine; their refusals are what is checked here.
    if ((cmd == "quit_app" || cmd == "open_logs") && c.granted) continue;
    kovra::App app = app_with_server(c.server);
    // Calls that would act (print) carry arguments the bodies refuse, so nothing happens here.
    auto a = call(app, c.window, c.url, cmd, {{"data", "bukan-larik"}});
    ASSERT_TRUE(a.called) << cmd;
    std::string refusal = "Command " + cmd + " not allowed by ACL";
    if (c.granted) EXPECT_FALSE(!a.ok && a.value == refusal) << c.window << " " << c.url << " " << cmd;
    else EXPECT_EQ(a.value, refusal) << c.window << " " << c.url << " " << cmd;
    if (!c.granted) EXPECT_FALSE(a.ok);
  }
}

TEST(PageCalls, ArgumentsAreReadOnlyForAdmittedCalls) {
  kovra::App app = app_with_server(5173);
  // Text that is no JSON at all: a refused call never looks at it, an admitted one reads it as no object.
  auto refused = call_text(app, "main", "http://127.0.0.1:5174/", "print_raw", "{\"data\": [1,");
  EXPECT_EQ(refused.value, "Command print_raw not allowed by ACL");
  auto admitted = call_text(app, "main", "http://127.0.0.1:5173/", "print_raw", "{\"data\": [1,");
  EXPECT_FALSE(admitted.ok);
  EXPECT_EQ(admitted.value, "command print_raw missing required key data");
}

TEST(PageCalls, OpenerScopeAndEventArguments) {
  kovra::App app = app_with_server(5173);
  const std::string served = "http://127.0.0.1:5173/kasir/";
  auto a = call(app, "main", served, "plugin:opener|open_url", {{"url", "http://accounts.google.com/x"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, "Not allowed to open url http://accounts.google.com/x");
  a = call(app, "main", served, "plugin:opener|open_url", {{"url", "https://evil.example/"}});
  EXPECT_FALSE(a.ok);

  a = call(app, "splash", "kovra://localhost/splash.html", "plugin:event|listen", {{"event", "boot-log"}});
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.value.get<std::string>().find("missing required key handler"), std::string::npos);
  a = call(app, "splash", "kovra://localhost/splash.html", "plugin:event|listen", {{"event", "boot-log"}, {"handler", 4}});
  EXPECT_TRUE(a.ok);
  a = call(app, "splash", "kovra://localhost/splash.html", "plugin:event|unlisten", {{"event", "boot-log"}, {"eventId", 4}});
  EXPECT_TRUE(a.ok);
}
