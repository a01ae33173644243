// The gateway's supervision and commands over a fake system: processes whose end the test decides, and a
// watchdog clock the test reads and steers. Files (config.json, the database) are real, in a private folder.
#include "gateway.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <thread>

#include "app.h"
#include "dispatcher.h"
#include "gateway_hooks.h"
#include "kovra_config/app_config.hpp"
#include "platform/secrets.h"
#include "platform/system.h"
#include "support/temp_env.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Env = std::vector<std::pair<std::string, std::string>>;

// The state of one pretended process. It is shared by the FakeChild that the gateway owns and by
// FakeSystem's list, so a test can still inspect it after the gateway has dropped its child. The
// atomics are touched by both the test's and the watchdog's threads; the plain fields are set
// before the process is handed out.
struct FakeProcess {
  int pid = 0;
  platform::BackgroundSpawn spawn;
  // How many times it answers "still running" before it has ended; -1: until it is ended.
  std::atomic<int> lives{-1};
  std::atomic<bool> ended{false};
  // With this set, a request to end is counted but has no effect, so only kill() can end the
  // process.
  bool ignores_term = false;
  // Together with ignores_term this gives a process that outlasts both steps of a stop.
  bool unkillable = false;
  std::atomic<int> terminates{0}, kills{0};
};

// The handle the gateway gets in place of a real child. It keeps no state of its own, so whatever
// the gateway does to it shows at once in the shared FakeProcess.
class FakeChild : public platform::BackgroundChild {
 public:
  explicit FakeChild(std::shared_ptr<FakeProcess> p) : p_(std::move(p)) {}
  int pid() const override { return p_->pid; }
  std::optional<bool> has_ended() override {
    if (p_->ended) return true;
    // Counts down the answers. With lives 1, the first call says "running" and leaves 0, and the
    // second says "ended". With 0 the first call already says so, and -1 passes both tests and
    // stays running.
    if (p_->lives == 0) return p_->ended = true;
    if (p_->lives > 0) --p_->lives;
    return false;
  }
  void terminate() override {
    ++p_->terminates;
    if (!p_->ignores_term) p_->ended = true;
  }
  void kill() override {
    ++p_->kills;
    if (!p_->unkillable) p_->ended = true;
  }
  bool wait_for_end(std::chrono::milliseconds limit) override {
    // Sleeps out the whole limit unless the process has already ended, so a stubborn process costs
    // the full grace period, and the tests can measure it.
    if (!p_->ended) std::this_thread::sleep_for(limit);
    return p_->ended;
  }

 private:
  std::shared_ptr<FakeProcess> p_;
};

// What the gateway's services record and what steers them. The mutex guards the lists, which the
// watchdog's thread also fills. The hooks and preset answers are read without it, so a test sets
// them before a start or once no watchdog can spawn.
struct FakeSystem {
  std::mutex mutex;
  std::vector<std::shared_ptr<FakeProcess>> processes;
  std::vector<std::chrono::milliseconds> sleeps;
  std::vector<std::filesystem::path> strays;
  std::vector<std::string> console;
  // Decides each new process (its number from 1); may throw.
  std::function<void(int n, FakeProcess&)> shape = [](int, FakeProcess&) {};
  // While this is set, a spawn fails with it and no process is recorded.
  std::optional<platform::BackgroundSpawnError> spawn_error;
  // Called for every watchdog sleep, after it is recorded, on the watchdog's thread.
  std::function<void(std::size_t n, std::chrono::milliseconds)> on_sleep;
  // The answer for QIRO_CLOUD_URL; nullopt means that the variable is not set.
  std::optional<std::string> cloud_url;

  int spawned() {
    std::lock_guard lock(mutex);
    return static_cast<int>(processes.size());
  }
  // Numbers run from 1 in order of spawning. Asking for a process that has not been spawned
  // throws, so a test first waits on spawned() when the watchdog is to start it.
  std::shared_ptr<FakeProcess> process(int n) {
    std::lock_guard lock(mutex);
    return processes.at(static_cast<std::size_t>(n - 1));
  }
};

// Builds a Gateway whose services all lead to sys, with its files under a temporary folder. Start
// and stop run on the test's thread, while watchdogs call the same services from their own, so a
// test compares counts or waits for a condition.
class GatewayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The gateway's data folder is derived from APPDATA, which is why folder() repeats the rest of
    // that path.
    env.set("APPDATA", (root.path() / "roaming").string());
    env.set("PROGRAMDATA", std::nullopt);
    platform::set_secret_key_file(root.path() / "local" / "secrets.key");
    std::filesystem::create_directories(program());
    // The program only has to exist for the gateway to accept it. The fake spawn does not run it.
    std::ofstream(program() / "wa-gateway") << "#!/bin/true\n";
    gateway = make();
  }
  // The services capture this fixture, so the watchdogs must be gone before its members are
  // destroyed. A use count of 1 shows that the fixture holds the last reference.
  void TearDown() override {
    gateway->stop_gateway();
    // Every watchdog holds the gateway; they end within a tick of the stop.
    EXPECT_TRUE(waits_until([&] { return gateway.use_count() == 1; }));
    platform::set_secret_key_file({});
  }

  std::filesystem::path program() const { return root.path() / "app"; }
  std::filesystem::path folder() const { return root.path() / "roaming" / "QIRO" / "cs-gateway"; }

  std::shared_ptr<Gateway> make() {
    GatewayServices s;
    s.program_folder = [this] { return std::optional<std::filesystem::path>(program()); };
    s.gateway_dir = [] { return gateway_dir(); };
    s.spawn = [this](const platform::BackgroundSpawn& spawn)
        -> std::variant<std::unique_ptr<platform::BackgroundChild>, platform::BackgroundSpawnError> {
      // Fails before anything is recorded, so spawned() does not count the attempt.
      if (sys.spawn_error) return *sys.spawn_error;
      auto p = std::make_shared<FakeProcess>();
      p->spawn = spawn;
      int n;
      {
        // The lock is released before shape runs, since shape is a test's own code and may throw.
        // A process whose shape throws is not stored, and the next one gets the same number again.
        // Spawns are expected to come one at a time.
        std::lock_guard lock(sys.mutex);
        n = static_cast<int>(sys.processes.size()) + 1;
      }
      // Pids follow the numbers: the second process is 1002, which one test expects in a console
      // line.
      p->pid = 1000 + n;
      sys.shape(n, *p);
      std::lock_guard lock(sys.mutex);
      sys.processes.push_back(p);
      return std::unique_ptr<platform::BackgroundChild>(new FakeChild(p));
    };
    s.end_strays = [this](const std::filesystem::path& p) {
      std::lock_guard lock(sys.mutex);
      sys.strays.push_back(p);
    };
    // Carries a DATABASE_URL that must not reach the gateway and a SQLITE_PATH that must be
    // replaced by the one in the data folder.
    s.environment = [] { return Env{{"PATH", "/bin"}, {"DATABASE_URL", "postgres://x"}, {"SQLITE_PATH", "/lain"}}; };
    s.env_var = [this](const char* name) { return std::string(name) == "QIRO_CLOUD_URL" ? sys.cloud_url : std::nullopt; };
    // Records the length that was asked for and passes after about a millisecond, so back-offs of
    // minutes are tested in moments.
    s.sleep = [this](std::chrono::milliseconds d) {
      std::size_t n;
      {
        std::lock_guard lock(sys.mutex);
        sys.sleeps.push_back(d);
        n = sys.sleeps.size();
      }
      // Called without the lock, because the hooks may block or stop the gateway from here.
      if (sys.on_sleep) sys.on_sleep(n, d);
      std::this_thread::sleep_for(1ms);  // a tick that costs nothing, yet never spins
    };
    s.console = [this](const std::string& line) {
      std::lock_guard lock(sys.mutex);
      sys.console.push_back(line);
    };
    // Long enough to be measured, short enough for a test. Stopping a process that resists both
    // steps takes about 600 ms.
    s.stop_grace = 300ms;
    s.stop_reap = 300ms;
    return std::make_shared<Gateway>(std::move(s));
  }

  static bool waits_until(const std::function<bool()>& ok, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ok()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Reads the four fields under the gateway's own lock. Joined in one string, they are compared
  // together and a mismatch prints the whole state.
  std::string state_line() {
    GatewayState& st = gateway->state();
    std::lock_guard lock(st.mutex);
    return "child=" + std::string(st.child ? "yes" : "no") + " generation=" + std::to_string(st.generation) +
           " running=" + (st.running ? "true" : "false") + " damaged=" + (st.damaged ? "true" : "false");
  }

  // Does not create the folder. Without an earlier start or cs_gateway_pasang to make it, the
  // write would quietly do nothing.
  void touch(const std::string& name, const std::string& text = "x") { std::ofstream(folder() / name) << text; }
  bool has(const std::string& name) { return std::filesystem::exists(folder() / name); }

  testing::TempFolder root;
  testing::ScopedEnv env;
  FakeSystem sys;
  // Declared last and so destroyed first, while the folder, the environment and sys that its
  // services refer to still exist.
  std::shared_ptr<Gateway> gateway;
};

// Store, token, webhook secret and gateway token. The token and the secret are longer than the 20
// bytes that cs_gateway_pasang asks for, so tests can pass them to it as well.
const Konfig kKonfig{"toko-1", "token-cloud-0123456789", "rahasia-webhook-0123456789", std::string(64, 'a')};

TEST(GatewayEnvironment, TheTableAppliedToTheShellsOwn) {
  const Konfig k{" toko ", "tok", "wh", "gt"};
  const std::filesystem::path dir = "/data/QIRO/cs-gateway";
  // Shows each rule once: both DATABASE_URL entries go, WEBHOOK_URL is replaced in its place, and
  // of the two CLOUD_TOKEN entries the first takes the new value while the second goes. The
  // lower-case database_url stays unless names ignore case.
  const Env base{{"HOME", "/home/k"},     {"DATABASE_URL", "postgres://a"}, {"WEBHOOK_URL", "lama"},
                 {"PATH", "/bin"},        {"DATABASE_URL", "postgres://b"}, {"CLOUD_TOKEN", "lama"},
                 {"CLOUD_TOKEN", "lagi"}, {"database_url", "kecil"}};
  // None of these names is in the base, so they are added at the end, in this order. The store's
  // spaces are kept.
  const Env table_tail{{"SQLITE_PATH", "/data/QIRO/cs-gateway/wa-gateway.db"},
                       {"LISTEN_ADDR", "127.0.0.1:0"},
                       {"WEBHOOK_PATH", "/api/cs/webhook"},
                       {"WEBHOOK_SECRET", "wh"},
                       {"GATEWAY_TOKEN", "gt"},
                       {"TUNNEL_STORE_ID", " toko "}};
  // Completes an expected result: the head as it should be left over from the base, with the
  // address filled in, then the added entries. The second entry of the head must be WEBHOOK_URL.
  auto with = [&](Env head, const std::string& url) {
    head[1].second = url;  // WEBHOOK_URL, replaced where it stood
    head.insert(head.end(), table_tail.begin(), table_tail.end());
    return head;
  };
  struct Case {
    const char* what;
    std::optional<std::string> cloud;
    bool ignore_case;
    Env want;
  };
  // An unset address and one that is not valid UTF-8 fall back to the built-in origin. An empty
  // one is a value like the others and is used as it is, and spaces are not trimmed.
  const Case cases[] = {
      {"cloud base unset", std::nullopt, false,
       with({{"HOME", "/home/k"}, {"WEBHOOK_URL", ""}, {"PATH", "/bin"}, {"CLOUD_TOKEN", "tok"}, {"database_url", "kecil"}},
            config::cloud_origin())},
      {"cloud base empty", "", false,
       with({{"HOME", "/home/k"}, {"WEBHOOK_URL", ""}, {"PATH", "/bin"}, {"CLOUD_TOKEN", "tok"}, {"database_url", "kecil"}},
            "")},
      {"cloud base as set", " http://127.0.0.1:9/x ", false,
       with({{"HOME", "/home/k"}, {"WEBHOOK_URL", ""}, {"PATH", "/bin"}, {"CLOUD_TOKEN", "tok"}, {"database_url", "kecil"}},
            " http://127.0.0.1:9/x ")},
      {"cloud base not text", std::string("http://\xff"), false,
       with({{"HOME", "/home/k"}, {"WEBHOOK_URL", ""}, {"PATH", "/bin"}, {"CLOUD_TOKEN", "tok"}, {"database_url", "kecil"}},
            config::cloud_origin())},
      {"names without case (Windows)", "u", true,
       with({{"HOME", "/home/k"}, {"WEBHOOK_URL", ""}, {"PATH", "/bin"}, {"CLOUD_TOKEN", "tok"}}, "u")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gateway_environment(base, c.ignore_case, k, dir, c.cloud), c.want);
  }
  // The cases above compare with cloud_origin() itself and would pass whatever it returned. This
  // pins the actual value.
  EXPECT_EQ(config::cloud_origin(), "https://cloud.kovrapos.id");
}

TEST_F(GatewayFixture, StartSpawnsWithTheConfigurationAndReplacesTheOldGateway) {
  sys.cloud_url = "http://awan.test";
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  EXPECT_EQ(state_line(), "child=yes generation=1 running=true damaged=false");
  // Kept in a variable so that it can still be examined after the second start has replaced it.
  auto first = sys.process(1);
  EXPECT_EQ(first->spawn.program, program() / "wa-gateway");
  EXPECT_EQ(first->spawn.output, folder() / "gateway.log");
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  EXPECT_EQ(first->spawn.environment,
            gateway_environment(Env{{"PATH", "/bin"}, {"DATABASE_URL", "postgres://x"}, {"SQLITE_PATH", "/lain"}}, false,
                                kKonfig, folder(), "http://awan.test"));
  // Each start also ends leftover processes, by the full path of the program. The second start
  // adds a second entry.
  EXPECT_EQ(sys.strays, std::vector<std::filesystem::path>{program() / "wa-gateway"});

  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  // A start while a gateway runs stops the old one first, with one request to end, and counts the
  // generation up.
  EXPECT_EQ(first->terminates, 1);
  EXPECT_TRUE(first->ended);
  EXPECT_EQ(sys.spawned(), 2);
  EXPECT_EQ(sys.strays.size(), 2u);
  EXPECT_EQ(state_line(), "child=yes generation=2 running=true damaged=false");
  // The first watchdog ends at its next tick; only the second stays.
  EXPECT_TRUE(waits_until([&] { return gateway.use_count() == 2; }));
  // The count is still 2 after the first watchdog has gone, so it did not take the replaced
  // process for a crash and restart it.
  EXPECT_EQ(sys.spawned(), 2);
  gateway->stop_gateway();
  EXPECT_EQ(sys.process(2)->terminates, 1);
  // A stop clears the child and the running flag but leaves the generation as it was.
  EXPECT_EQ(state_line(), "child=no generation=2 running=false damaged=false");
}

TEST_F(GatewayFixture, StartFailuresLeaveItIdle) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string want;
  };
  // The last two cases differ in output_failed. When the log could not be opened, the system's
  // text is returned alone; when the process could not be created, it comes after a sentence of
  // the gateway's own.
  const Case cases[] = {
      {"no gateway program", [&] { std::filesystem::remove(program() / "wa-gateway"); },
       "Installer ini tidak membawa gateway WhatsApp."},
      {"no data folder",
       [&] {
         env.set("APPDATA", std::nullopt);
         env.set("XDG_DATA_HOME", std::nullopt);
         env.set("HOME", std::nullopt);
       },
       "Folder data tidak ditemukan."},
      {"gateway folder cannot be made",
       [&] {
         std::filesystem::create_directories(root.path() / "roaming");
         // A plain file stands where the folder should be, so creating anything below it fails
         // with error 20.
         std::ofstream(root.path() / "roaming" / "QIRO") << "x";
       },
       "Not a directory (os error 20)"},
      {"log cannot be opened", [&] { sys.spawn_error = platform::BackgroundSpawnError{true, "Akses ditolak (os error 13)"}; },
       "Akses ditolak (os error 13)"},
      {"process cannot be created",
       [&] { sys.spawn_error = platform::BackgroundSpawnError{false, "Exec format error (os error 8)"}; },
       "Gateway WhatsApp gagal dijalankan: Exec format error (os error 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedEnv local;
    c.arrange();
    EXPECT_EQ(gateway->start_gateway(kKonfig), c.want);
    // A failed start leaves no trace: the generation is still 0, so it advances with a start that
    // succeeds and not with the attempt.
    EXPECT_EQ(state_line(), "child=no generation=0 running=false damaged=false");
    EXPECT_EQ(sys.spawned(), 0);
    EXPECT_EQ(gateway.use_count(), 1);  // no watchdog
    // Undoes what the case arranged, so that the next one starts from a working setup and fails
    // for its own reason alone.
    std::ofstream(program() / "wa-gateway") << "#!/bin/true\n";
    std::error_code ignored;
    std::filesystem::remove_all(root.path() / "roaming" / "QIRO", ignored);
    sys.spawn_error.reset();
    env.set("APPDATA", (root.path() / "roaming").string());
  }
}

// 2, 4, 8, 16, 32, 60, 60 seconds between an end and the restart, each after the 1-second tick that noticed
// it; a restarted gateway that survives a tick brings the delay back to 2 seconds.
TEST_F(GatewayFixture, WatchdogBacksOffAndResetsAfterARestartThatLasts) {
  // Each process is found ended at the first check, except the eighth, which answers "running"
  // once. That one answer is what counts as having lasted.
  sys.shape = [](int n, FakeProcess& p) { p.lives = n == 8 ? 1 : 0; };
  // Seven pairs of a tick and a back-off lead to process 8. It survives the next tick, which gives
  // the lone 1, and is found ended at the tick after that. The delay then starts over at 2, and 4
  // follows because process 9 ends at once.
  const std::vector<int> want_seconds = {1, 2, 1, 4, 1, 8, 1, 16, 1, 32, 1, 60, 1, 60, 1, 1, 2, 1, 4};
  // Restarted after the 2, 4, ... 60, 60 s back-offs (#2 to #8), again after 2 s (#9); stopped in the 4 s one.
  sys.on_sleep = [&](std::size_t n, std::chrono::milliseconds) {
    // Runs on the watchdog's own thread, in the middle of the 19th sleep. The stop can only return
    // because the watchdog does not hold the state's lock while it sleeps.
    if (n == want_seconds.size()) gateway->stop_gateway();
  };
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  ASSERT_TRUE(waits_until([&] { return gateway.use_count() == 1; }));
  std::vector<int> seconds;
  // Read without the lock, which is fine once the use count has shown that no watchdog is left.
  for (auto d : sys.sleeps) seconds.push_back(static_cast<int>(d.count() / 1000));
  EXPECT_EQ(seconds, want_seconds);
  // The first process and eight restarts. The 4-second back-off had begun when the stop came, and
  // it must not lead to a tenth.
  EXPECT_EQ(sys.spawned(), 9);
  // A restart reuses the configuration of the start, so the environment does not change between
  // runs.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(sys.process(n)->spawn.environment, sys.process(1)->spawn.environment);
}

TEST_F(GatewayFixture, WatchdogNeverRestartsAfterAStop) {
  sys.shape = [](int, FakeProcess& p) { p.lives = 0; };
  std::mutex m;
  std::condition_variable cv;
  bool in_backoff = false, released = false;
  // Holds the watchdog inside its first back-off until the test lets go. The 1-second ticks pass
  // through, so it gets that far on its own.
  sys.on_sleep = [&](std::size_t, std::chrono::milliseconds d) {
    if (d != 2s) return;
    std::unique_lock lock(m);
    in_backoff = true;
    cv.notify_all();
    cv.wait(lock, [&] { return released; });
  };
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return in_backoff; }));
  }
  // The stop falls exactly between the noticed end and the restart. It returns although the
  // watchdog is still held, so it does not wait for that thread.
  gateway->stop_gateway();
  {
    std::lock_guard lock(m);
    released = true;
  }
  cv.notify_all();
  ASSERT_TRUE(waits_until([&] { return gateway.use_count() == 1; }));
  // Once released, the watchdog has to look at the state again before it spawns. One process in
  // total shows that it did.
  EXPECT_EQ(sys.spawned(), 1);
  EXPECT_EQ(state_line(), "child=no generation=1 running=false damaged=false");
  // The same after a newer start: the old watchdog's generation is gone.
  sys.shape = [](int, FakeProcess&) {};
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  EXPECT_EQ(state_line(), "child=yes generation=2 running=true damaged=false");
}

TEST_F(GatewayFixture, AGatewayThatIgnoresTheRequestIsKilledWithoutHoldingTheState) {
  sys.shape = [](int, FakeProcess& p) { p.ignores_term = true; };
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  auto began = std::chrono::steady_clock::now();
  // The stop takes the whole grace period, so it runs on a second thread while this one asks for
  // the status.
  std::thread stopper([&] { gateway->stop_gateway(); });
  // The request to end has been sent, so the stopper is now at or in its 300 ms wait.
  ASSERT_TRUE(waits_until([&] { return sys.process(1)->terminates == 1; }));
  // While it waits out the grace, the status question is answered at once.
  auto asked = std::chrono::steady_clock::now();
  json status = gateway->cs_gateway_keadaan();
  // 150 ms is half of the grace period. An answer within it is possible only when the stop does
  // not hold the state's lock as it waits.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 150ms);
  // The status already says "not running" although the process has yet to end, since the stop
  // takes the child out of the state first.
  EXPECT_EQ(status["berjalan"], false);
  stopper.join();
  auto took = std::chrono::steady_clock::now() - began;
  // The lower bound shows that the process got its full grace before the kill.
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 2s);
  EXPECT_EQ(sys.process(1)->kills, 1);
  // The kill worked, so there is nothing to report. The line expected further down appears when
  // even that fails.
  EXPECT_TRUE(sys.console.empty());

  // One that not even the kill ends: the stop still returns, and says so.
  sys.shape = [](int, FakeProcess& p) { p.ignores_term = p.unkillable = true; };
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  began = std::chrono::steady_clock::now();
  gateway->stop_gateway();
  // Both waits are bounded at 300 ms each, so even a process that cannot be ended holds up the
  // stop for only about 600 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  EXPECT_EQ(sys.console, std::vector<std::string>{"[cs-gateway] gateway (pid 1002) belum berakhir setelah dihentikan paksa"});
}

TEST_F(GatewayFixture, AFaultUnderTheLockFreezesTheState) {
  // The first process ends at once, and the watchdog's attempt to start the second throws in the
  // middle of the restart.
  sys.shape = [](int n, FakeProcess& p) {
    p.lives = 0;
    if (n == 2) throw std::runtime_error("rusak");
  };
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  ASSERT_TRUE(waits_until([&] { return gateway.use_count() == 1; }));  // the watchdog ended with the fault
  // The state stays as it was when the fault struck: running is still true although no child is
  // held, and damaged marks that it can no longer be relied on.
  EXPECT_EQ(state_line(), "child=no generation=1 running=true damaged=true");
  sys.shape = [](int, FakeProcess&) {};
  EXPECT_EQ(gateway->start_gateway(kKonfig), "kunci keadaan rusak");
  // Number 2 again, because the process whose shape threw was not recorded. The refused start had
  // already spawned this one before it met the damaged state.
  auto orphan = sys.process(2);
  EXPECT_EQ(orphan->terminates, 0);  // released, not ended: the next start ends it with the strays
  gateway->stop_gateway();
  // A stop does not repair or change a damaged state. The status still answers, and says "not
  // running" whatever the frozen flag holds.
  EXPECT_EQ(state_line(), "child=no generation=1 running=true damaged=true");
  EXPECT_EQ(gateway->cs_gateway_keadaan()["berjalan"], false);
}

TEST_F(GatewayFixture, NothingStartsAfterTheFinalStop) {
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  // Ends the running gateway as a stop does, and also bars later starts for good.
  gateway->close();
  EXPECT_TRUE(sys.process(1)->ended);
  EXPECT_EQ(gateway->start_gateway(kKonfig), "Aplikasi sedang ditutup.");
  // The refused start did spawn a process and then ended it, so the closed state is checked after
  // the spawn. The generation stays at 1.
  EXPECT_TRUE(sys.process(2)->ended);
  EXPECT_EQ(state_line(), "child=no generation=1 running=false damaged=false");
}

TEST_F(GatewayFixture, PasangRefusesIncompleteCredentialsAndTouchesNothing) {
  ASSERT_EQ(gateway->start_gateway(kKonfig), std::nullopt);
  // The limit is 20 bytes for the token and for the secret: 20 pass and 19 are refused.
  const std::string t20 = "12345678901234567890", t19 = t20.substr(1);
  const std::string wide10 = "éééééééééé";  // ten characters, twenty bytes
  struct Case {
    std::string store, token, secret;
    bool ok;
  };
  // A store of nothing but white space is refused, also when that is a wide or a non-breaking
  // space. Length is counted in bytes: nine "é" and an "a" make 19 and fail, while ten "é" make 20
  // and pass.
  const Case cases[] = {
      {"", t20, t20, false},          {"   ", t20, t20, false},     {"\t \n", t20, t20, false},
      {"\u3000\u00a0", t20, t20, false}, {"a", t19, t20, false},    {"a", t20, t19, false},
      {"a", "ééééééééé" "a", t20, false}, {"a", "", "", false},
      {" a ", wide10, wide10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("store \"" + c.store + "\" token " + std::to_string(c.token.size()) + " secret " +
                 std::to_string(c.secret.size()));
    std::optional<std::string> answer = gateway->cs_gateway_pasang(c.store, c.token, c.secret);
    // The accepted case has to come last. It writes config.json and replaces process 1, and the
    // checks made after a refusal would no longer hold.
    if (c.ok) {
      EXPECT_EQ(answer, std::nullopt);
      EXPECT_EQ(read_konfig()->store_id, c.store);  // stored as received, spaces and all
      continue;
    }
    EXPECT_EQ(answer, "Kredensial gateway tidak lengkap.");
    // The credentials are checked before anything is done: no file is written and the running
    // gateway is not disturbed.
    EXPECT_FALSE(has("config.json"));
    EXPECT_EQ(sys.process(1)->terminates, 0);
    EXPECT_EQ(sys.spawned(), 1);
  }
}

TEST_F(GatewayFixture, PasangKeepsTheTokenAndTheDatabaseOfTheSameStoreOnly) {
  ASSERT_EQ(gateway->cs_gateway_pasang("toko", kKonfig.token, kKonfig.webhook_secret), std::nullopt);
  // Read back from the file, since the gateway token is made during the call and not returned by
  // it.
  std::optional<Konfig> first = read_konfig();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gateway_token.size(), 64u);
  // The token made on first use is 64 lower-case hexadecimal digits.
  EXPECT_EQ(first->gateway_token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(sys.process(1)->spawn.environment, gateway_environment(
      Env{{"PATH", "/bin"}, {"DATABASE_URL", "postgres://x"}, {"SQLITE_PATH", "/lain"}}, false, *first, folder(), std::nullopt));
  // The fake process writes no database, so the files are put there by hand to see which calls
  // remove them.
  for (const char* f : kGatewayDatabaseFiles) touch(f);
  touch("gateway.log", "riwayat\n");

  // Same store: restarted, database and token kept.
  ASSERT_EQ(gateway->cs_gateway_pasang("toko", "token-baru-0123456789", kKonfig.webhook_secret), std::nullopt);
  EXPECT_EQ(sys.process(1)->terminates, 1);
  EXPECT_EQ(sys.spawned(), 2);
  for (const char* f : kGatewayDatabaseFiles) EXPECT_TRUE(has(f)) << f;
  // The new cloud token is stored, while the gateway token made by the first call is carried over.
  EXPECT_EQ(read_konfig(), (Konfig{"toko", "token-baru-0123456789", kKonfig.webhook_secret, first->gateway_token}));

  // A leading space makes another store: stopped, database gone, token kept, started for the new store.
  ASSERT_EQ(gateway->cs_gateway_pasang(" toko", kKonfig.token, kKonfig.webhook_secret), std::nullopt);
  EXPECT_EQ(sys.process(2)->terminates, 1);
  for (const char* f : kGatewayDatabaseFiles) EXPECT_FALSE(has(f)) << f;
  EXPECT_TRUE(has("gateway.log"));
  EXPECT_EQ(read_konfig()->gateway_token, first->gateway_token);
  // TUNNEL_STORE_ID is the last entry that gateway_environment adds, so back() finds it.
  EXPECT_EQ(sys.process(3)->spawn.environment.back(), (std::pair<std::string, std::string>("TUNNEL_STORE_ID", " toko")));

  // A stored gateway token shorter than 32 bytes is replaced.
  std::ofstream(folder() / "config.json") << R"({"store_id":"toko","token":"t","webhook_secret":"w","gateway_token":"pendek"})";
  ASSERT_EQ(gateway->cs_gateway_pasang("toko", kKonfig.token, kKonfig.webhook_secret), std::nullopt);
  std::string fresh = read_konfig()->gateway_token;
  EXPECT_EQ(fresh.size(), 64u);
  EXPECT_NE(fresh, first->gateway_token);
}

TEST_F(GatewayFixture, PasangWithoutTheProgramWritesThenFails) {
  std::filesystem::remove(program() / "wa-gateway");
  // The configuration is saved before the start is tried, so a failed start still leaves the
  // gateway installed. The status then reports it as configured but without a program.
  EXPECT_EQ(gateway->cs_gateway_pasang("toko", kKonfig.token, kKonfig.webhook_secret),
            "Installer ini tidak membawa gateway WhatsApp.");
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(),
            R"({"tersedia":false,"terpasang":true,"berjalan":false,"store_id":"toko"})");
}

TEST_F(GatewayFixture, LepasEndsTheGatewayAndRemovesItsConfigurationAndDatabase) {
  ASSERT_EQ(gateway->cs_gateway_pasang("toko", kKonfig.token, kKonfig.webhook_secret), std::nullopt);
  for (const char* f : kGatewayDatabaseFiles) touch(f);
  touch("gateway.log");
  // The same question is asked before and after the removal. "tersedia" tells whether the program
  // is there and stays true, while the other three fields change.
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(), R"({"tersedia":true,"terpasang":true,"berjalan":true,"store_id":"toko"})");
  gateway->cs_gateway_lepas();
  EXPECT_EQ(sys.process(1)->terminates, 1);
  for (const char* f : {"config.json", "wa-gateway.db", "wa-gateway.db-wal", "wa-gateway.db-shm"}) EXPECT_FALSE(has(f)) << f;
  // Removal takes the configuration and the database but leaves the log.
  EXPECT_TRUE(has("gateway.log"));
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(), R"({"tersedia":true,"terpasang":false,"berjalan":false,"store_id":null})");
  gateway->cs_gateway_lepas();  // nothing left: still fine
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
}

TEST_F(GatewayFixture, KeadaanFollowsTheProcess) {
  // Read on the watchdog's thread and cleared by the test. While it is true, a back-off does not
  // finish, so the ended process stays ended for as long as the test needs.
  std::atomic<bool> hold{true};
  sys.on_sleep = [&](std::size_t, std::chrono::milliseconds d) {
    while (d >= 2s && hold) std::this_thread::sleep_for(1ms);  // the restart waits for the test
  };
  ASSERT_EQ(gateway->cs_gateway_pasang("toko", kKonfig.token, kKonfig.webhook_secret), std::nullopt);
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(), R"({"tersedia":true,"terpasang":true,"berjalan":true,"store_id":"toko"})");
  // The process ends on its own, without a stop. The status must notice this by asking the
  // process, because the watchdog has not restarted it yet.
  sys.process(1)->ended = true;
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(), R"({"tersedia":true,"terpasang":true,"berjalan":false,"store_id":"toko"})");
  // A configuration that cannot be read counts as none: not installed, and no store.
  std::ofstream(folder() / "config.json") << "rusak";
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(), R"({"tersedia":true,"terpasang":false,"berjalan":false,"store_id":null})");
  hold = false;
  ASSERT_TRUE(waits_until([&] { return sys.spawned() == 2; }));
  // The file is still unreadable here, so the restart used the configuration that the start was
  // given and did not read it again.
  EXPECT_EQ(gateway->cs_gateway_keadaan()["berjalan"], true);
}

TEST_F(GatewayFixture, WithoutADataFolder) {
  env.set("APPDATA", std::nullopt);
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("HOME", std::nullopt);
  // With no place to store anything, installing reports an error, while removing simply returns
  // and the status answers "not installed". The program lives elsewhere, so it still counts as
  // available.
  EXPECT_EQ(gateway->cs_gateway_pasang("toko", kKonfig.token, kKonfig.webhook_secret), "Folder data tidak ditemukan.");
  gateway->cs_gateway_lepas();
  EXPECT_EQ(gateway->cs_gateway_keadaan().dump(), R"({"tersedia":true,"terpasang":false,"berjalan":false,"store_id":null})");
  EXPECT_EQ(sys.spawned(), 0);
}

TEST_F(GatewayFixture, CommandsReadTheirArgumentsInOrder) {
  // Makes this gateway the one that the commands reach. The registration keeps a reference, which
  // must be given up before TearDown waits for the count to fall to 1.
  register_gateway_commands(gateway);
  auto invoke = [](const std::string& cmd, json args) {
    return app_invoke_handler(App(), CommandCall{cmd, std::move(args), "main"});
  };
  const std::string t = kKonfig.token;
  EXPECT_EQ(invoke("cs_gateway_pasang", json::object()),
            CommandResult::error("command cs_gateway_pasang missing required key storeId"));
  // webhookSecret is missing as well, but the answer is about the token: arguments are read in the
  // order storeId, token, webhookSecret, and the first bad one ends the call.
  EXPECT_EQ(invoke("cs_gateway_pasang", {{"storeId", "a"}, {"token", 5}}),
            CommandResult::error("invalid args `token` for command `cs_gateway_pasang`: invalid type: integer `5`, "
                                 "expected a string"));
  EXPECT_EQ(invoke("cs_gateway_pasang", {{"storeId", "a"}, {"token", t}, {"webhookSecret", nullptr}}),
            CommandResult::error("invalid args `webhookSecret` for command `cs_gateway_pasang`: invalid type: null, "
                                 "expected a string"));
  // All three have the right type here, so the call gets through to the gateway and the refusal is
  // its own.
  EXPECT_EQ(invoke("cs_gateway_pasang", {{"storeId", " "}, {"token", t}, {"webhookSecret", t}}),
            CommandResult::error("Kredensial gateway tidak lengkap."));
  EXPECT_EQ(invoke("cs_gateway_pasang", {{"storeId", "a"}, {"token", t}, {"webhookSecret", t}}), CommandResult::null());
  EXPECT_EQ(invoke("cs_gateway_keadaan", nullptr).value.dump(),
            R"({"tersedia":true,"terpasang":true,"berjalan":true,"store_id":"a"})");
  EXPECT_EQ(invoke("cs_gateway_lepas", nullptr), CommandResult::null());
  // Out of the five install calls, just the valid one started a process.
  EXPECT_EQ(sys.spawned(), 1);
  register_gateway_commands(std::make_shared<Gateway>(GatewayServices{}));  // lets this test's gateway go
}

TEST_F(GatewayFixture, BootStartsAConfiguredGatewayAndExitStopsIt) {
  App app(nullptr);
  install_gateway(app, gateway);
  start_gateway_at_boot(app);  // nothing configured: nothing started, nothing said
  // The start at boot runs in the background, so proving that nothing was started takes a short
  // wait.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sys.spawned(), 0);
  ASSERT_EQ(write_konfig(kKonfig), std::nullopt);
  start_gateway_at_boot(app);
  ASSERT_TRUE(waits_until([&] { return sys.spawned() == 1; }));
  // Gives a second, unwanted start time to show itself before the count is checked again.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sys.spawned(), 1);
  EXPECT_EQ(sys.process(1)->spawn.environment.back().second, "toko-1");
  // At exit this is the final stop, not a plain one: the start that follows is refused as it is
  // after close().
  stop_gateway(app);
  EXPECT_TRUE(sys.process(1)->ended);
  EXPECT_EQ(gateway->start_gateway(kKonfig), "Aplikasi sedang ditutup.");
  // As in the test before, puts another gateway in the registration so that this one can be let
  // go.
  register_gateway_commands(std::make_shared<Gateway>(GatewayServices{}));
}

}  // namespace
}  // namespace kovra
