/*
 * Checks how the server's output lines are read for readiness and port, how its exit is put into
 * words, and which title, options and next step the main window gets. The tests share no state, so
 * they can run in any order: they pass literal inputs to functions and compare the results. Texts
 * are compared whole, so a change of wording in the program needs the same change here.
 */
#include <gtest/gtest.h>

#include "main_window.h"
#include "server.h"

using kovra::readiness_port;

TEST(ReadinessLine, DetectionAndPort) {
  struct Case {
    const char* line;
    bool ready;
    std::optional<std::uint16_t> port;
  };
  // Readiness and port are judged apart: the lines with "siap" or without the full stop are not
  // ready, yet still give port 4000. With two addresses the first one counts, and "localhost"
  // gives no port. The number must fit 16 bits: 65535 is taken, while 65536 gives no port instead
  // of wrapping round to 0.
  const Case cases[] = {
      {"[boot] Siap. http://127.0.0.1:5173", true, 5173},
      {"[boot] Siap.", true, std::nullopt},
      {"2026-01-01 10:00 [boot] Siap. di http://127.0.0.1:8080/kasir", true, 8080},
      {"[boot] Siap. http://127.0.0.1:5173/", true, 5173},
      {"[boot] Siap. http://127.0.0.1:70000", true, std::nullopt},
      {"[boot] Siap. http://127.0.0.1:65535", true, 65535},
      {"[boot] Siap. http://127.0.0.1:65536", true, std::nullopt},
      {"[boot] Siap. http://127.0.0.1:0", true, 0},
      {"[boot] Siap. http://127.0.0.1:", true, std::nullopt},
      {"[boot] Siap. http://127.0.0.1:abc", true, std::nullopt},
      {"[boot] Siap. http://localhost:3001", true, std::nullopt},
      {"[boot] Siap. http://127.0.0.1:4000 dan http://127.0.0.1:5000", true, 4000},
      {"[boot] siap. http://127.0.0.1:4000", false, 4000},
      {"[boot] Siap http://127.0.0.1:4000", false, 4000},
  };
  for (const auto& c : cases) {
    // The line is added to the failure text because the loop would otherwise not tell which case
    // failed.
    EXPECT_EQ(kovra::is_readiness_line(c.line), c.ready) << c.line;
    EXPECT_EQ(readiness_port(c.line), c.port) << c.line;
  }
}

TEST(ExitStatus, ConsoleLine) {
  // The first field is the exit code and the second the signal; the text follows whichever one is
  // set.
  EXPECT_EQ(kovra::describe_exit({3, std::nullopt}), "[qiro] sidecar berhenti: exit code: 3");
  EXPECT_EQ(kovra::describe_exit({std::nullopt, 9}), "[qiro] sidecar berhenti: signal: 9");
}

TEST(MainWindow, TitleFromSkuFile) {
  using nlohmann::json;
  struct Case {
    std::optional<json> sku;
    const char* title;
  };
  // The build is shown only after a usable sku: without one, "K47" is dropped too and the bare
  // name and version remain. A build that is empty or not a string, such as the number 47, is left
  // out rather than converted.
  const Case cases[] = {
      {json{{"sku", "gold"}, {"build", "K47"}}, "Kovra PoS 0.14.0 \u00B7 gold \u00B7 K47"},
      {json{{"sku", "gold"}}, "Kovra PoS 0.14.0 \u00B7 gold"},
      {json{{"sku", "gold"}, {"build", ""}}, "Kovra PoS 0.14.0 \u00B7 gold"},
      {json{{"sku", "gold"}, {"build", 47}}, "Kovra PoS 0.14.0 \u00B7 gold"},
      {json{{"build", "K47"}}, "Kovra PoS 0.14.0"},
      {json{{"sku", ""}, {"build", "K47"}}, "Kovra PoS 0.14.0"},
      {json::array({"gold"}), "Kovra PoS 0.14.0"},
      {std::nullopt, "Kovra PoS 0.14.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(kovra::main_window_title("0.14.0", c.sku), c.title);
}

TEST(MainWindow, SettingsPerEdition) {
  // With the first argument false, the port goes into the address and the third argument picks the
  // page: true gives /kasir/, false /store/login. With it true, the result is a relative asset
  // path without the port, and "kasir/" comes out although the third argument is false.
  auto local = kovra::main_window_options(false, 5173, true, "t");
  EXPECT_EQ(local.url, "http://127.0.0.1:5173/kasir/");
  EXPECT_FALSE(local.asset);
  EXPECT_FALSE(local.decorations);
  EXPECT_EQ(kovra::main_window_options(false, 3000, false, "t").url, "http://127.0.0.1:3000/store/login");
  auto online = kovra::main_window_options(true, 5173, false, "t");
  EXPECT_EQ(online.url, "kasir/");
  EXPECT_TRUE(online.asset);
  EXPECT_TRUE(online.decorations);
  for (const auto& o : {local, online}) {
    EXPECT_EQ(o.label, "main");
    EXPECT_EQ(o.share_process_with, "splash");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 800);
    EXPECT_EQ(o.min_width, 1024);
    EXPECT_EQ(o.min_height, 640);
    EXPECT_TRUE(o.maximized);
    EXPECT_TRUE(o.resizable);
  }
}

TEST(MainWindow, BringingItBackByItsState) {
  using kovra::MainWindowStep;
  // The fields matter in this order: without a window the other two change nothing, and the
  // server's state counts only once the window has lost its page.
  struct Case {
    bool exists, has_page, server_running;
    MainWindowStep step;
  };
  const Case cases[] = {
      {false, false, true, MainWindowStep::Build},
      {false, false, false, MainWindowStep::Build},  // the online edition has no server of its own
      {true, true, true, MainWindowStep::Show},
      {true, true, false, MainWindowStep::Show},
      // Its page went with the server: loaded again only from a server of ours, never from whatever holds
      // the port now.
      {true, false, true, MainWindowStep::Reload},
      {true, false, false, MainWindowStep::ShowSplash},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kovra::main_window_step(c.exists, c.has_page, c.server_running), c.step)
        << c.exists << c.has_page << c.server_running;
}
