// The platform pieces that are plain logic: events waiting for their listener, window-state files,
// lossy UTF-8, and child processes with their groups.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/downloads.h"
#include "platform/event_hub.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/window_state.h"

using namespace kovra::platform;

// emit answers the deliveries to make now, and an empty answer means nobody was listening. What
// was held back comes out later as the answer of listen.
TEST(EventHub, EventBeforeListenerWaitsForIt) {
  EventHub hub;
  // The server died before the splash page listened: the failure must still reach the page.
  EXPECT_TRUE(hub.emit({"splash"}, "boot-log", "[boot] a").empty());
  EXPECT_TRUE(hub.emit({"splash"}, "boot-failed", nullptr).empty());
  auto logs = hub.listen("splash", "boot-log", 7);
  ASSERT_EQ(logs.size(), 1u);
  // The waiting event was queued before any handler existed; it takes the handler of the listen
  // call that collects it.
  EXPECT_EQ(logs[0].handler, 7);
  EXPECT_EQ(logs[0].payload, "[boot] a");
  auto failed = hub.listen("splash", "boot-failed", 8);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].event, "boot-failed");
  // Delivered once only; later events go straight to the listener.
  EXPECT_TRUE(hub.listen("splash", "boot-failed", 9).empty());
  // Only splash listens to this event, so main, though addressed as well, gives no delivery.
  auto now = hub.emit({"splash", "main"}, "boot-log", "[boot] b");
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].window, "splash");
}

TEST(EventHub, UnlistenResetAndBound) {
  EventHub hub;
  hub.listen("splash", "boot-log", 1);
  // A listener is removed by window, event and handler number together.
  hub.unlisten("splash", "boot-log", 1);
  EXPECT_TRUE(hub.emit({"splash"}, "boot-log", "x").empty());  // queued again
  hub.reset("splash", true);
  EXPECT_TRUE(hub.listen("splash", "boot-log", 2).empty());     // the destroyed window's queue is gone
  hub.reset("splash", false);
  // The payloads run from 0 to kQueueLimit + 9. The ten oldest fall out, which leaves 10 to
  // kQueueLimit + 9.
  for (size_t i = 0; i < EventHub::kQueueLimit + 10; ++i) hub.emit({"main"}, "boot-log", i);
  auto kept = hub.listen("main", "boot-log", 3);
  ASSERT_EQ(kept.size(), EventHub::kQueueLimit);
  EXPECT_EQ(kept.back().payload, EventHub::kQueueLimit + 9);  // the newest are kept
}

TEST(WindowState, RoundTripWithoutDecorations) {
  WindowStates s{{"main", {1100, 700, 40, 50, true, false, false}}, {"splash", {420, 260, 10, 20, false, true, true}}};
  auto text = serialize_window_states(s);
  // The shortened word matches "decorated" as well as "decorations", so neither spelling may
  // appear in the file.
  EXPECT_EQ(text.find("decorat"), std::string::npos);
  auto back = parse_window_states(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back["main"].width, 1100);
  EXPECT_TRUE(back["main"].maximized);
  EXPECT_FALSE(back["main"].visible);
  EXPECT_TRUE(back["splash"].fullscreen);
}

TEST(WindowState, DamagedInputIsSkipped) {
  EXPECT_TRUE(parse_window_states("not json").empty());
  EXPECT_TRUE(parse_window_states("[1]").empty());
  // Entries are judged one by one: "a" falls to its negative width and "b" is no object, while "c"
  // stays despite a key that is never written. A damaged entry must not cost the others their
  // state.
  auto s = parse_window_states(R"({"a":{"width":-1,"height":5,"x":0,"y":0},"b":"x","c":{"width":10,"height":10,"x":1,"y":2,"decorated":true}})");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s.begin()->first, "c");
}

TEST(Utf8Lossy, ReplacesInvalidSequences) {
  struct Case {
    std::string in, out;
  };
  // EF BF BD is the replacement character U+FFFD. Bytes that could begin a valid character share
  // one replacement, as E2 82 does; C0 can begin none and A0 may not follow ED, so there each byte
  // gets its own. Literals such as "a\xFF" "b" are split because b would otherwise be read as
  // another hex digit.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                       // truncated sequence: one replacement
      {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
}

namespace {
// Gathers a child's events, which arrive on another thread while the test waits. The tests read
// the events without the lock once wait() has succeeded, which holds only as long as Terminated is
// the last event.
struct Collector {
  std::mutex m;
  std::condition_variable cv;
  std::vector<ProcessEvent> events;
  bool done = false;
  ProcessEventSink sink() {
    // The callback keeps a bare pointer to the collector, so the collector must live until the
    // last event has come.
    return [this](ProcessEvent e) {
      std::lock_guard l(m);
      // Set before the event is stored, but under the same lock, so a waiter that sees done also
      // finds the Terminated event in the list.
      if (e.kind == ProcessEvent::Terminated) done = true;
      events.push_back(std::move(e));
      cv.notify_all();
    };
  }
  bool wait(std::chrono::seconds d = std::chrono::seconds(20)) {
    std::unique_lock l(m);
    // The predicate also covers a child that ended before the wait began. A child that never ends
    // gives false after the time limit instead of hanging the test.
    return cv.wait_for(l, d, [&] { return done; });
  }
};

// A failed spawn becomes a null pointer and its error text is dropped, so callers assert on the
// child first.
std::shared_ptr<Child> start(const std::string& script, Collector& c) {
  auto r = spawn({"/bin/sh", {"-c", script}}, c.sink());
  auto* child = std::get_if<std::shared_ptr<Child>>(&r);
  return child ? *child : nullptr;
}
}  // namespace

TEST(Process, LinesInOrderThenTermination) {
  Collector c;
  // Covers a CR LF ending, which is stripped whole, and a last line without a line break, which
  // must still be delivered. The two streams are compared separately, as their order relative to
  // each other is not fixed.
  auto child = start("printf 'a\\r\\nb\\n'; printf 'e\\n' >&2; printf 'tail'; exit 3", c);
  ASSERT_TRUE(child);
  ASSERT_TRUE(c.wait());
  std::vector<std::string> out, err;
  for (auto& e : c.events) {
    if (e.kind == ProcessEvent::Stdout) out.push_back(e.line);
    if (e.kind == ProcessEvent::Stderr) err.push_back(e.line);
  }
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "tail"}));
  EXPECT_EQ(err, (std::vector<std::string>{"e"}));
  EXPECT_EQ(c.events.back().kind, ProcessEvent::Terminated);
  EXPECT_EQ(c.events.back().status.code, 3);
  EXPECT_FALSE(child->write_stdin("late\n"));
}

// A variable set for the shell's own toolkit stays out of what the programs it starts are given; one the user
// set is never taken over, and keeps reaching them.
TEST(Process, OwnEnvironmentVariablesStayOutOfChildren) {
  ::setenv("KOVRA_TEST_USERS_OWN", "dari-pengguna", 1);
  // The name is already in the environment, so the call is refused and the user's value stays.
  EXPECT_FALSE(set_own_environment_variable("KOVRA_TEST_USERS_OWN", "milik-shell"));
  EXPECT_STREQ(std::getenv("KOVRA_TEST_USERS_OWN"), "dari-pengguna");
  ASSERT_TRUE(set_own_environment_variable("KOVRA_TEST_TOOLKIT_ONLY", "disable"));
  EXPECT_STREQ(std::getenv("KOVRA_TEST_TOOLKIT_ONLY"), "disable");
  // Refused even for a name the shell set itself; the list below must then hold it once, not
  // twice.
  EXPECT_FALSE(set_own_environment_variable("KOVRA_TEST_TOOLKIT_ONLY", "again"));
  EXPECT_FALSE(set_own_environment_variable("", "x"));
  // An environment entry has the form NAME=value, so a name can be neither empty nor contain an
  // equals sign.
  EXPECT_FALSE(set_own_environment_variable("A=B", "x"));
  auto own = own_environment_variables();
  EXPECT_EQ(std::count(own.begin(), own.end(), "KOVRA_TEST_TOOLKIT_ONLY"), 1);
  EXPECT_EQ(std::count(own.begin(), own.end(), "KOVRA_TEST_USERS_OWN"), 0);

  std::map<std::string, std::string> env;
  for (auto& [k, v] : current_environment()) env[k] = v;
  EXPECT_EQ(env.count("KOVRA_TEST_TOOLKIT_ONLY"), 0u);
  EXPECT_EQ(env["KOVRA_TEST_USERS_OWN"], "dari-pengguna");
  // PATH stands for the ordinary variables, which must pass through; it is expected only if this
  // process has one.
  EXPECT_EQ(env.count("PATH"), std::getenv("PATH") ? 1u : 0u);

  Collector c;
  // The form ${NAME-unset} prints "unset" only for a variable that does not exist. One passed on
  // with an empty value would print nothing and fail the comparison.
  auto child = start("echo \"${KOVRA_TEST_TOOLKIT_ONLY-unset} ${KOVRA_TEST_USERS_OWN-unset}\"", c);
  ASSERT_TRUE(child);
  ASSERT_TRUE(c.wait());
  ASSERT_FALSE(c.events.empty());
  EXPECT_EQ(c.events.front().line, "unset dari-pengguna");
  ::unsetenv("KOVRA_TEST_USERS_OWN");
}

TEST(Process, StdinReachesTheChild) {
  Collector c;
  // The shell's read returns at a line break, so the text written must end in one.
  auto child = start("read line; echo \"got $line\"", c);
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->write_stdin("shutdown\n"));
  ASSERT_TRUE(c.wait());
  EXPECT_EQ(c.events.front().line, "got shutdown");
  EXPECT_EQ(c.events.back().status.code, 0);
}

TEST(Process, EndSeenWhileAGrandchildHoldsThePipesAndKillTakesTheGroup) {
  Collector c;
  // The grandchild keeps stdout open long after the child has gone.
  auto child = start("sleep 300 & echo $!; exit 0", c);
  ASSERT_TRUE(child);
  // The sleeper holds the pipes for 300 seconds and this wait lasts 20, so it succeeds only if the
  // end is taken from the child itself and not from the pipes closing.
  ASSERT_TRUE(c.wait());
  ASSERT_GE(c.events.size(), 2u);
  pid_t grandchild = std::stoi(c.events.front().line);
  EXPECT_EQ(c.events.back().status.code, 0);
  // Signal 0 delivers nothing and only tests whether the process exists.
  EXPECT_EQ(::kill(grandchild, 0), 0);
  // The child itself has already ended, so the signal must go to its process group to reach the
  // sleeper.
  child->kill();
  // Gone, or a zombie waiting for whoever adopted it.
  auto alive = [&] {
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter follows the program name, which stands in brackets, hence the search for ")
    // Z ". An empty text means the entry in /proc is gone.
    return !text.empty() && text.find(") Z ") == std::string::npos;
  };
  for (int i = 0; i < 250 && alive(); ++i) usleep(20000);
  EXPECT_FALSE(alive());
}

TEST(Process, WriteToAClosedStandardInputFails) {
  Collector c;
  // The echo comes after the shell has closed its standard input, so its line tells the test that
  // the pipe has no reader left.
  auto child = start("exec 0<&-; echo closed; sleep 30", c);
  ASSERT_TRUE(child);
  {
    // wait() would return only at termination, so this waits for the first event itself. The block
    // releases the lock, which the callback needs to report the end.
    std::unique_lock l(c.m);
    ASSERT_TRUE(c.cv.wait_for(l, std::chrono::seconds(20), [&] { return !c.events.empty(); }));
  }
  // Writing to a pipe without a reader raises SIGPIPE, which by default would end the whole test
  // program; the failure must come back as false instead.
  EXPECT_FALSE(child->write_stdin("shutdown\n"));
  EXPECT_TRUE(child->kill());
  ASSERT_TRUE(c.wait());
}

TEST(Process, KillReportsASignal) {
  Collector c;
  // With exec the sleeper takes the shell's place, so the status reported is that of the signalled
  // process itself.
  auto child = start("exec sleep 300", c);
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->kill());
  ASSERT_TRUE(c.wait());
  EXPECT_EQ(c.events.back().status.signal, SIGKILL);
  // An exit code and a signal exclude each other: a killed child has no code, not a code of 0.
  EXPECT_FALSE(c.events.back().status.code.has_value());
}

namespace {
// Alive and not a zombie.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  return !text.empty() && text.find(") Z ") == std::string::npos;
}
// Also true for a zombie, unlike running(); the two together tell an ended child from a reaped
// one.
bool exists(pid_t pid) { return ::kill(pid, 0) == 0; }
}  // namespace

TEST(Process, AnEndedChildKeepsItsPidUntilKillReapsItAndIsNeverSignalledAfter) {
  Collector c;
  auto child = start("exit 5", c);
  ASSERT_TRUE(child);
  ASSERT_TRUE(c.wait());
  EXPECT_EQ(c.events.back().status.code, 5);
  // Still a zombie: its pid and group id cannot be handed to anyone else yet.
  EXPECT_TRUE(exists(child->pid()));
  EXPECT_FALSE(running(child->pid()));
  // False because there was nothing left to stop, yet this call reaps the child, as the next check
  // shows.
  EXPECT_FALSE(child->kill());
  EXPECT_FALSE(exists(child->pid()));
  // After reaping, the system may give the number to an unrelated process, so a second kill must
  // send nothing.
  EXPECT_FALSE(child->kill());
}

TEST(Process, AChildThatOutlivesItsLastHandleIsReaped) {
  pid_t pid = 0;
  {
    Collector c;
    auto child = start("exit 0", c);
    ASSERT_TRUE(child);
    // The end has to be seen inside the block: the collector dies with it, and its callback must
    // not run after that.
    ASSERT_TRUE(c.wait());
    pid = child->pid();
  }
  // Reaping may come a little after the handle is gone, so it gets up to 100 times 20 ms, or 2
  // seconds.
  for (int i = 0; i < 100 && exists(pid); ++i) usleep(20000);
  EXPECT_FALSE(exists(pid));
}

// A helper process spawns `sleep` and dies at once; answers the sleeper's pid.
pid_t orphan_of_a_dead_parent(bool end_with_parent) {
  // The sleeper's pid is known only in the helper process, so it travels back through this pipe.
  int p[2];
  if (pipe(p) != 0) return -1;
  pid_t helper = fork();
  if (helper == 0) {
    ::close(p[0]);
    SpawnOptions o{"/bin/sleep", {"300"}};
    o.end_with_parent = end_with_parent;
    auto r = spawn(o, [](ProcessEvent) {});
    pid_t pid = std::holds_alternative<std::shared_ptr<Child>>(r) ? std::get<std::shared_ptr<Child>>(r)->pid() : -1;
    (void)!::write(p[1], &pid, sizeof pid);
    ::_exit(0);
  }
  ::close(p[1]);
  // The write end is closed here first; otherwise a helper that died without writing would leave
  // the read waiting forever. The helper is reaped before the return, so the sleeper's parent is
  // surely dead by then.
  pid_t pid = -1;
  if (::read(p[0], &pid, sizeof pid) != sizeof pid) pid = -1;
  ::close(p[0]);
  ::waitpid(helper, nullptr, 0);
  return pid;
}

TEST(Process, EndWithParentKillsTheChildWhenItsParentDies) {
  pid_t bound = orphan_of_a_dead_parent(true);
  ASSERT_GT(bound, 0);
  // Asks running() and not exists(), since the killed sleeper may stay a zombie until the process
  // that adopted it reaps it.
  for (int i = 0; i < 250 && running(bound); ++i) usleep(20000);
  EXPECT_FALSE(running(bound));

  // Without it the child outlives its parent, which is what the option is for.
  pid_t free = orphan_of_a_dead_parent(false);
  ASSERT_GT(free, 0);
  // Gives a wrongly sent signal time to arrive before the sleeper is found alive.
  usleep(300000);
  EXPECT_TRUE(running(free));
  ::kill(free, SIGKILL);
}

TEST(Process, MissingProgramFailsToStart) {
  Collector c;
  auto r = spawn({"/nonexistent/qiro", {}}, c.sink());
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  // The system's own text for a missing file must reach the caller as the answer of spawn.
  EXPECT_NE(std::get<std::string>(r).find("No such file"), std::string::npos);
}

TEST(PrivateFolder, MadeAndTightenedWithoutFollowingLinks) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/kovra-private-XXXXXX";
  std::filesystem::path root = mkdtemp(tmpl);
  ::chmod(root.c_str(), 0755);
  // Uses lstat, so a link would be reported as itself and not as its target; the mask leaves only
  // the permission bits.
  auto mode = [](const std::filesystem::path& p) {
    struct stat st{};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 0777;
  };
  // Left by an earlier version with the usual rights, and a file elsewhere that a link points to.
  std::filesystem::path app = root / "share" / "id.app";
  std::filesystem::create_directories(app / "webview" / "localstorage");
  ::chmod((app / "webview").c_str(), 0755);
  ::chmod((app / "webview" / "localstorage").c_str(), 0775);
  std::ofstream(app / "webview" / "localstorage" / "x.localstorage") << "rahasia";
  ::chmod((app / "webview" / "localstorage" / "x.localstorage").c_str(), 0664);
  std::ofstream(root / "lain.txt") << "milik orang lain";
  ::chmod((root / "lain.txt").c_str(), 0644);
  std::filesystem::create_symlink(root / "lain.txt", app / "webview" / "tautan");

  ASSERT_TRUE(make_private_folder(app));
  EXPECT_EQ(mode(app), 0700u);
  // Folders already there are tightened at every depth: 0755 and 0775 both become 0700, while the
  // file goes from 0664 to 0600 without the execute bit.
  EXPECT_EQ(mode(app / "webview"), 0700u);
  EXPECT_EQ(mode(app / "webview" / "localstorage"), 0700u);
  EXPECT_EQ(mode(app / "webview" / "localstorage" / "x.localstorage"), 0600u);
  // Unchanged although a link inside the folder points to it; a chmod that followed the link would
  // have altered it.
  EXPECT_EQ(mode(root / "lain.txt"), 0644u);
  EXPECT_EQ(mode(root / "share"), 0755u & ~static_cast<unsigned>(::umask(::umask(0))));  // parents as usual

  // A new one is private from the start; a file in its place is refused.
  ASSERT_TRUE(make_private_folder(root / "baru" / "id.app"));
  EXPECT_EQ(mode(root / "baru" / "id.app"), 0700u);
  EXPECT_FALSE(make_private_folder(root / "lain.txt"));
  std::filesystem::remove_all(root);
}

// Download names: only the offered name's last part, and a taken name gets a number before its extension.
TEST(DownloadNames, BaseNameOnly) {
  struct Case { const char* offered; const char* saved; };
  // Both slashes separate, so only what follows the last one counts. Spaces around the name go and
  // a line break inside it becomes a dash. If nothing usable is left, or only "." or "..", the
  // name is "unduhan"; a leading dot, as in ".bashrc", stays.
  for (const Case& c : std::initializer_list<Case>{
           {"laporan.csv", "laporan.csv"},
           {"../../.bashrc", ".bashrc"},
           {"/etc/passwd", "passwd"},
           {"a\\b\\c.xlsx", "c.xlsx"},
           {"folder/", "unduhan"},
           {"..", "unduhan"},
           {".", "unduhan"},
           {"", "unduhan"},
           {"  ", "unduhan"},
           {"  nota 1.pdf ", "nota 1.pdf"},
           {"baris\nbaru.csv", "baris-baru.csv"},
           {"lap-pos-.csv", "lap-pos-.csv"},
       })
    EXPECT_EQ(download_base_name(c.offered), c.saved) << c.offered;
}

// Number 1 means the name is free and stays as it is. The split is at the last dot, so
// "arsip.tar.gz" with 3 gives "arsip.tar (3).gz"; a dot at the very start begins no extension, so
// ".profil" takes its number at the end.
TEST(DownloadNames, NumberedBeforeTheExtension) {
  EXPECT_EQ(numbered_download_name("laporan.csv", 1), "laporan.csv");
  EXPECT_EQ(numbered_download_name("laporan.csv", 2), "laporan (2).csv");
  EXPECT_EQ(numbered_download_name("arsip.tar.gz", 3), "arsip.tar (3).gz");
  EXPECT_EQ(numbered_download_name("README", 2), "README (2)");
  EXPECT_EQ(numbered_download_name(".profil", 2), ".profil (2)");
}
