// The program contract as the shell sees it: boot lines, the ready line with its port, "shutdown",
// the scripted exits and a busy port.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "harness.h"

using namespace qiro::test;

TEST(Program, BootsWithTaggedLinesCreatesDataFolderAndStopsOnShutdown) {
  Qiro q;
  q.start({{"QIRO_BOOT_STDERR", "[boot] baris tambahan di stderr"}});
  auto out = q.proc->out_lines();
  ASSERT_FALSE(out.empty());
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  for (const auto& l : out) EXPECT_EQ(l.rfind("[boot] ", 0), 0u) << l;
  // Standard error is a separate stream from the one carrying the ready line, so these lines are
  // waited for instead of being expected at once.
  EXPECT_TRUE(q.proc->wait_err("[db] ", 1000));
  EXPECT_TRUE(q.proc->wait_err("[boot] baris tambahan di stderr", 1000));
  EXPECT_TRUE(std::filesystem::is_regular_file(q.data_dir() / "qiro.db"));
  EXPECT_TRUE(std::filesystem::is_directory(q.data_dir() / "logs"));

  httplib::Client cli("127.0.0.1", q.port);
  auto res = cli.Get("/api/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(nlohmann::json::parse(res->body)["ok"], true);

  q.proc->send("shutdown\n");
  // wait_exit gives an optional: empty while the process still runs, otherwise the exit code.
  // Comparing with 0 therefore checks both that it ended within ten seconds and that it ended
  // cleanly.
  EXPECT_EQ(q.proc->wait_exit(10000), 0);
  // It really stopped listening.
  httplib::Client after("127.0.0.1", q.port);
  // Keeps the test short should the connection attempt hang instead of being refused.
  after.set_connection_timeout(1);
  EXPECT_FALSE(after.Get("/api/health"));
}

TEST(Program, ListensOnTheConfiguredPortAndOnlyOnLoopback) {
  Qiro q;
  int port = free_port();
  q.start({{"QIRO_PORT", std::to_string(port)}});
  EXPECT_EQ(q.port, port);
  auto ready = q.proc->wait_out("[boot] Siap.");
  // The address is read from the ready line, which must name the loopback address together with
  // the chosen port.
  EXPECT_NE(ready->find("http://127.0.0.1:" + std::to_string(port)), std::string::npos);
  q.stop();
}

TEST(Program, EndOfInputOnAPipeStopsItUnlessShutdownIsIgnored) {
  // The pipe closes when the shell that started the server dies: the server must not stay behind.
  Qiro q;
  q.start();
  // Nothing is sent first, so the end of input alone has to bring the server down.
  q.proc->close_stdin();
  EXPECT_EQ(q.proc->wait_exit(10000), 0);
  httplib::Client after("127.0.0.1", q.port);
  after.set_connection_timeout(1);
  EXPECT_FALSE(after.Get("/api/health"));

  Qiro deaf;
  deaf.start({{"QIRO_IGNORE_SHUTDOWN", "1"}});
  deaf.proc->close_stdin();
  // EXPECT_FALSE looks at whether there is an exit code, not at its value: an exit with code 0
  // would fail this check too.
  EXPECT_FALSE(deaf.proc->wait_exit(700));
  httplib::Client cli("127.0.0.1", deaf.port);
  EXPECT_TRUE(cli.Get("/api/health"));
}

TEST(Program, EndOfInputFromDevNullDoesNotStopIt) {
  // The run command without a display starts the server with whatever standard input it has.
  Qiro q;
  EnvChanges env = q.base_env();
  // With sh -c the next argument becomes $0, here the server binary. exec replaces the shell, so
  // p's exit state is the server's own, and /dev/null gives end of input at the first read.
  Proc p({"/bin/sh", "-c", "exec \"$0\" </dev/null", binary()}, env);
  auto ready = p.wait_out("[boot] Siap.");
  ASSERT_TRUE(ready);
  EXPECT_FALSE(p.wait_exit(700));
  // The process was started directly and not through Qiro, so its port has to come from the ready
  // line.
  httplib::Client cli("127.0.0.1", port_of(*ready));
  auto res = cli.Get("/api/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST(Program, IgnoreShutdownSettingKeepsItRunning) {
  Qiro q;
  q.start({{"QIRO_IGNORE_SHUTDOWN", "1"}});
  q.proc->send("shutdown\n");
  // Waiting for the notice proves the command was read; only then does the pause below show that
  // it was ignored.
  EXPECT_TRUE(q.proc->wait_out("diabaikan", 5000));
  EXPECT_FALSE(q.proc->wait_exit(500));
  httplib::Client cli("127.0.0.1", q.port);
  EXPECT_TRUE(cli.Get("/api/health"));
}

TEST(Program, ExitBeforeReadyPrintsABootLineAndNeverReady) {
  Qiro q;
  // run() hands back the process itself, which suits a server that is meant to end on its own.
  auto p = q.run({}, {{"QIRO_EXIT_BEFORE_READY", "7"}});
  EXPECT_EQ(p->wait_exit(), 7);
  auto out = p->out_lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].rfind("[boot] ", 0), 0u);
  for (const auto& l : out) EXPECT_EQ(l.find("[boot] Siap."), std::string::npos);
}

TEST(Program, ExitAfterReadyWithCodeAndDelay) {
  Qiro q;
  auto p = q.run({}, {{"QIRO_EXIT_AFTER_READY", "3"}, {"QIRO_EXIT_AFTER_READY_MS", "300"}});
  EXPECT_TRUE(p->wait_out("[boot] Siap."));
  EXPECT_EQ(p->wait_exit(), 3);
}

TEST(Program, BootDelayEmitsProgressBeforeReady) {
  Qiro q;
  q.start({{"QIRO_BOOT_DELAY_MS", "400"}});
  auto out = q.proc->out_lines();
  // ready_at starts past the last line, so progress lines count until the ready line is met, and
  // those after it do not.
  size_t ready_at = out.size(), progress = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].find("[boot] Siap.") != std::string::npos) ready_at = i;
    if (out[i].find("Menyiapkan layanan") != std::string::npos && i < ready_at) ++progress;
  }
  EXPECT_GE(progress, 2u);
  q.stop();
}

TEST(Program, SecondStartOnABusyPortFailsClearly) {
  Qiro first;
  first.start();
  Qiro second;
  // The second server is a separate Qiro that shares just the port with the first, so the port is
  // what must stop it.
  auto p = second.run({}, {{"QIRO_PORT", std::to_string(first.port)}});
  auto code = p->wait_exit();
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_TRUE(p->wait_err("sudah dipakai", 100));
  for (const auto& l : p->out_lines()) EXPECT_EQ(l.find("[boot] Siap."), std::string::npos);
  // The first one still answers.
  httplib::Client cli("127.0.0.1", first.port);
  EXPECT_TRUE(cli.Get("/api/health"));
  first.stop();
}

TEST(Program, PortHeldByAnotherProgramFailsClearly) {
  // The test holds the port with a bare socket that never answers, so the server cannot tell it
  // apart by asking a health route.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 here, which lets the system choose a free port; getsockname below reads
  // back which one it was.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);
  socklen_t l = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  Qiro q;
  auto p = q.run({}, {{"QIRO_PORT", std::to_string(ntohs(a.sin_port))}});
  auto code = p->wait_exit();
  // Closed only after the process has ended, so the port stays busy during the whole attempt, and
  // before the assertions, so that a failing one does not leave the socket open.
  close(s);
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_TRUE(p->wait_err("[boot] Gagal: port", 100));
}

TEST(Program, InvalidPortSettingIsRefused) {
  Qiro q;
  // 70000 is above 65535, the highest TCP port. The refusal has its own exit code, 2.
  auto p = q.run({}, {{"QIRO_PORT", "70000"}});
  EXPECT_EQ(p->wait_exit(), 2);
  EXPECT_TRUE(p->wait_err("QIRO_PORT tidak sah", 100));
}

TEST(Program, SigtermStopsGracefully) {
  Qiro q;
  q.start();
  kill(q.proc->pid(), SIGTERM);
  // Code 0 means the signal was handled and the program left normally; the default action of
  // SIGTERM would have killed it.
  EXPECT_EQ(q.proc->wait_exit(10000), 0);
}

TEST(Program, UnknownRoutesAnswer404InTheErrorShape) {
  Qiro q;
  q.start();
  httplib::Client cli("127.0.0.1", q.port);
  // The last path is a test-control route. This server was started without QIRO_TEST_CONTROL, so
  // it must look like any unknown path.
  for (auto* path : {"/api/tidak-ada", "/lain", "/api/_test/requests"}) {
    auto res = cli.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << path;
    auto j = nlohmann::json::parse(res->body);
    EXPECT_TRUE(j["message"].is_string()) << path;
    EXPECT_EQ(j["code"], "NOT_FOUND") << path;
  }
  auto res = cli.Post("/api/apa-saja", R"({"a":1})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST(Program, ManySimultaneousConnectionsAreAllAnswered) {
  Qiro q;
  q.start();
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int i = 0; i < 96; ++i)
    threads.emplace_back([&] {
      // Each thread has its own client and so its own connection. Threads only count successes in
      // the atomic; the total is checked after all have joined, so no reference outlives its
      // target.
      httplib::Client cli("127.0.0.1", q.port);
      auto res = cli.Post("/api/tidak-ada", std::string(2000, 'x'), "text/plain");
      if (res && res->status == 404) ++answered;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(answered.load(), 96);
}

TEST(Program, DropFaultsFromTheStartOnlyWithTestControl) {
  Qiro q;
  // The empty entry between the two commas is dropped, so the list checked below has two faults
  // and not three.
  q.start({{"QIRO_TEST_CONTROL", "1"}, {"QIRO_TEST_DROP", "/api/health,,/api/store*"}});
  httplib::Client cli("127.0.0.1", q.port);
  cli.set_read_timeout(5);
  // A dropped request yields no response at all, so the result itself is false and there is no
  // status to read.
  EXPECT_FALSE(cli.Get("/api/health"));
  auto faults = cli.Get("/api/_test/faults");
  ASSERT_TRUE(faults);
  auto list = nlohmann::json::parse(faults->body)["faults"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["path"], "/api/health");
  EXPECT_EQ(list[1]["path"], "/api/store*");
  EXPECT_EQ(list[1]["mode"], "drop");
  auto cleared = cli.Delete("/api/_test/faults", httplib::Headers{{"X-Qiro-Uji", "1"}});
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->status, 200) << cleared->body;
  // A fresh client keeps the earlier dropped connection out of this check.
  httplib::Client again("127.0.0.1", q.port);
  auto health = again.Get("/api/health");
  ASSERT_TRUE(health) << httplib::to_string(health.error());
  EXPECT_EQ(health->status, 200);

  Qiro plain;
  // The same drop setting without the test control has no effect, so the health route answers.
  plain.start({{"QIRO_TEST_DROP", "/api/health"}});
  httplib::Client other("127.0.0.1", plain.port);
  auto res = other.Get("/api/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}
