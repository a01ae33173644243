// Every page call goes through the capability lists with the caller's window and page address before
// anything runs: the refusal text for calls the lists do not grant, the operation otherwise.
#include <gtest/gtest.h>

#include "app.h"
#include "kovra_config/app_config.hpp"
#include "page_calls.h"

namespace {

struct Answer {
  bool called = false;
  bool ok = false;
  nlohmann::json value;
};

Answer call(const kovra::App& app, const std::string& window, const std::string& url, const std::string& cmd,
            nlohmann::json args = nlohmann::json::object()) {
  Answer a;
  kovra::platform::PageCall c{window, url, cmd, std::move(args), [&a](bool ok, const nlohmann::json& v) {
                                a.called = true;
                                a.ok = ok;
                                a.value = v;
                              }};
  kovra::handle_page_call(app, std::move(c));
  return a;
}

}  // namespace

TEST(PageCalls, CapabilityListsDecideBeforeAnythingRuns) {
  kovra::App app(std::make_shared<kovra::config::AppContext>(kovra::config::build_app_context()));
  const std::string splash = "kovra://localhost/splash.html?failed=1";
  const std::string served = "http://127.0.0.1:5173/kasir/login";
  struct Case {
    const char* window;
    std::string url;
    const char* cmd;
    bool granted;
  };
  const Case cases[] = {
      {"main", served, "print_raw", true},
      {"main", "http://localhost:3000/kasir/", "list_printers", true},
      {"main", "kovra://localhost/kasir/", "google_tersedia", true},
      {"main", served, "quit_app", false},
      {"main", served, "open_logs", false},
      {"main", served, "plugin:event|listen", false},
      {"main", "http://192.168.1.5:3000/kasir/", "print_raw", false},
      {"main", "http://127.0.0.2:3000/kasir/", "print_raw", false},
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
    // Calls that would act (quit, print) carry arguments the bodies refuse, so nothing happens here.
    nlohmann::json args = cmd == "quit_app" || cmd == "open_logs" ? nlohmann::json::object()
                                                                  : nlohmann::json{{"data", "bukan-larik"}};
    // Granted quit and log-folder calls would act on this machine; their refusals are what is checked here.
    if ((cmd == "quit_app" || cmd == "open_logs") && c.granted) continue;
    auto a = call(app, c.window, c.url, cmd, args);
    ASSERT_TRUE(a.called) << cmd;
    std::string refusal = "Command " + cmd + " not allowed by ACL";
    if (c.granted) EXPECT_FALSE(!a.ok && a.value == refusal) << c.window << " " << c.url << " " << cmd;
    else EXPECT_EQ(a.value, refusal) << c.window << " " << c.url << " " << cmd;
    if (!c.granted) EXPECT_FALSE(a.ok);
  }
}

TEST(PageCalls, OpenerScopeAndEventArguments) {
  kovra::App app(std::make_shared<kovra::config::AppContext>(kovra::config::build_app_context()));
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
