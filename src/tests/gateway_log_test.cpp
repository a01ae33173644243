// gateway.log under a real, scripted gateway: one that writes a burst and dies, restarted by the real
// watchdog, and one that stays and keeps writing. The log stays bounded, one older file is kept, and each
// run's last output is still there to read. The watchdog's clock runs ten times faster than the real one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "gateway.h"
#include "support/temp_env.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ScriptedGateway : public ::testing::Test {
 protected:
  // `script` is the body of the gateway program (a shell script).
  std::shared_ptr<Gateway> make(const std::string& script) {
    fs::create_directories(program());
    {
      std::ofstream out(program() / "wa-gateway");
      out << "#!/bin/sh\n" << script;
    }
    ::chmod((program() / "wa-gateway").c_str(), 0755);
    GatewayServices s = system_gateway_services();
    s.program_folder = [this] { return std::optional<fs::path>(program()); };
    s.gateway_dir = [this] { return std::optional<fs::path>(folder()); };
    s.end_strays = [](const fs::path&) {};
    s.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d / 10); };
    s.stop_grace = 500ms;
    gateway_ = std::make_shared<Gateway>(std::move(s));
    return gateway_;
  }
  void TearDown() override {
    if (gateway_) gateway_->stop_gateway();
    // The watchdogs end within a tick of the stop.
    for (int i = 0; i < 100 && gateway_ && gateway_.use_count() > 1; ++i) std::this_thread::sleep_for(20ms);
  }

  fs::path program() const { return root_.path() / "app"; }
  fs::path folder() const { return root_.path() / "cs-gateway"; }
  std::uintmax_t size_of(const char* name) const {
    std::error_code ec;
    auto n = fs::file_size(folder() / name, ec);
    return ec ? 0 : n;
  }
  std::string tail_of(const char* name, std::size_t n) const {
    std::ifstream in(folder() / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string s = all.str();
    return s.size() > n ? s.substr(s.size() - n) : s;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  testing::TempFolder root_;
  std::shared_ptr<Gateway> gateway_;
};

const Konfig kKonfig{"toko-1", std::string(24, 't'), std::string(24, 'w'), std::string(64, 'a')};

// The fault: 3 MB and an end after 1.5 s, restarted every 2 s, grew the log without limit.
TEST_F(ScriptedGateway, AGatewayThatWritesAndDiesKeepsTheLogBounded) {
  auto gateway = make("head -c 3000000 /dev/zero | tr '\\0' x\necho \" akhir-$$\"\nsleep 0.15\nexit 1\n");
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  std::uintmax_t written = 0, largest = 0;
  // About three restarts a second on the fast clock: 40 MB written and more.
  for (auto until = std::chrono::steady_clock::now() + 6s; std::chrono::steady_clock::now() < until;) {
    largest = std::max(largest, size_of("gateway.log"));
    std::this_thread::sleep_for(20ms);
  }
  gateway->stop_gateway();
  written = size_of("gateway.log") + size_of("gateway.log.1");
  EXPECT_GT(size_of("gateway.log.1"), 0u) << "the log never rotated";
  // One run's burst may land after the limit is reached, never more.
  EXPECT_LE(largest, kGatewayLogLimit + 3000100);
  EXPECT_LE(size_of("gateway.log.1"), kGatewayLogLimit + 3000100);
  EXPECT_GE(size_of("gateway.log.1"), kGatewayLogLimit);
  EXPECT_GT(written, 0u);
  EXPECT_EQ(files(), (std::vector<std::string>{"gateway.log", "gateway.log.1"}));
  // What the last whole run wrote is still there to read. The stop may land in a run's burst, on a slow
  // machine often: only that stopped run's part of a burst may follow it.
  std::string both = tail_of("gateway.log.1", 4'000'000) + tail_of("gateway.log", 14'000'000);
  std::size_t end = both.rfind(" akhir-");
  ASSERT_NE(end, std::string::npos) << both.substr(both.size() > 40 ? both.size() - 40 : 0);
  std::size_t line = both.find('\n', end);
  ASSERT_NE(line, std::string::npos) << "the last run's end was cut";
  std::string after = both.substr(line + 1);
  EXPECT_LE(after.size(), 3000000u);
  EXPECT_EQ(after.find_first_not_of('x'), std::string::npos) << after.substr(0, 40);
}

// One that lives on and writes on is held to the same bound while it runs; its later output lands in the
// emptied log, not in a file nobody reads.
TEST_F(ScriptedGateway, AGatewayThatStaysAndWritesIsRotatedWhileItRuns) {
  auto gateway = make(
      "i=0\nwhile [ $i -lt 40 ]; do head -c 1000000 /dev/zero | tr '\\0' y; i=$((i+1)); sleep 0.1; done\n"
      "echo \" masih-hidup\"\nexec sleep 60\n");
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  std::uintmax_t largest = 0;
  for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
    largest = std::max(largest, size_of("gateway.log"));
    if (tail_of("gateway.log", 20).find("masih-hidup") != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(tail_of("gateway.log", 20).find("masih-hidup"), std::string::npos);
  EXPECT_GE(size_of("gateway.log.1"), kGatewayLogLimit);
  // A tick is 100 ms here, about 1 MB of this output: the log never comes near the 40 MB written.
  EXPECT_LE(largest, kGatewayLogLimit + (8u << 20));
  EXPECT_LT(size_of("gateway.log"), 40'000'000u - kGatewayLogLimit);
}

TEST_F(ScriptedGateway, RotationKeepsOneOlderFileAndLeavesASmallLogAlone) {
  fs::create_directories(folder());
  auto write = [&](const char* name, std::size_t n, char c) {
    std::ofstream(folder() / name, std::ios::binary) << std::string(n, c);
  };
  write("gateway.log", kGatewayLogLimit - 1, 'a');
  EXPECT_FALSE(rotate_gateway_log(folder(), false));
  EXPECT_EQ(size_of("gateway.log"), kGatewayLogLimit - 1);
  for (bool written : {false, true}) {
    SCOPED_TRACE(written);
    write("gateway.log", kGatewayLogLimit, 'b');
    write("gateway.log.1", 5, 'z');
    EXPECT_TRUE(rotate_gateway_log(folder(), written));
    EXPECT_EQ(size_of("gateway.log.1"), kGatewayLogLimit);
    EXPECT_EQ(tail_of("gateway.log.1", 1), "b");
    EXPECT_EQ(size_of("gateway.log"), 0u);
    // Without a writer the log is renamed (the next gateway opens a new one); with one it is copied and
    // emptied in place, the file the gateway holds open.
    EXPECT_EQ(fs::exists(folder() / "gateway.log"), written);
  }
}

}  // namespace
}  // namespace kovra
