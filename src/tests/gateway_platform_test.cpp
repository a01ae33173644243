// What the gateway needs of the system: sealed secrets, background programs with their output on a file,
// and ending the strays of one program by its path.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process.h"
#include "platform/random.h"
#include "platform/secrets.h"
#include "platform/system.h"
#include "support/temp_env.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using platform::BackgroundChild;

// Writes the program and makes it executable. The stream is a temporary that closes at the end of
// its statement, so the text is on disk and no writer holds the file when a test runs it.
std::filesystem::path script(const std::filesystem::path& at, const std::string& body) {
  std::ofstream(at) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(at, std::filesystem::perms::owner_all);
  return at;
}

// Unwraps a spawn result. An error is recorded as a non-fatal failure with its text and null comes
// back, so the caller must assert the pointer before using it.
std::unique_ptr<BackgroundChild> started(std::variant<std::unique_ptr<BackgroundChild>, platform::BackgroundSpawnError> r) {
  if (auto* e = std::get_if<platform::BackgroundSpawnError>(&r)) ADD_FAILURE() << e->text;
  auto* c = std::get_if<std::unique_ptr<BackgroundChild>>(&r);
  return c ? std::move(*c) : nullptr;
}

std::string read(const std::filesystem::path& p) { return platform::read_file_bytes(p).value_or("<none>"); }

// "" when the process is gone or a zombie, else its state letter.
char state_of(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The line has the form "pid (name) state ...", and the name may itself hold spaces or brackets,
  // so the last ')' is the one that counts. In "42 (a) b) S 1" the state is two characters after
  // it: 'S'.
  auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Processes of this group that have not ended.
int live_members(int group) {
  int n = 0;
  // Entries of /proc that have no readable stat line, such as plain files or a process that ends
  // during the scan, are skipped by the failed getline below.
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name come the state, the parent's pid and the process group, in that order.
    // Zombies and dead entries are left out of the count, because a killed process stays listed
    // until its parent collects it.
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid, pgrp;
    if (rest >> state >> ppid >> pgrp && pgrp == group && state != 'Z' && state != 'X') ++n;
  }
  return n;
}

// The condition is tested before the clock, so it runs at least once whatever the limit, and a
// condition that turns true during the last sleep still counts as success.
bool waits_until(const std::function<bool()>& ok, std::chrono::milliseconds limit = 5s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ok()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(Secrets, SealedForThisKeyOnly) {
  testing::TempFolder root;
  // With no key file set, sealing and unsealing both refuse. The path is state of the whole
  // process, which is why the test clears it again at its end.
  platform::set_secret_key_file({});
  EXPECT_FALSE(platform::seal_secret("x").sealed);
  EXPECT_EQ(platform::unseal_secret(std::string(64, 'a')), std::nullopt);

  // Neither the folder "a" nor the key exists at this point. The first seal makes them, while an
  // unseal before it must leave the disk as it was.
  platform::set_secret_key_file(root.path() / "a" / "secrets.key");
  EXPECT_EQ(platform::unseal_secret(std::string(64, 'a')), std::nullopt);  // no key yet: nothing is made by reading
  EXPECT_FALSE(std::filesystem::exists(root.path() / "a" / "secrets.key"));
  platform::SealOutcome one = platform::seal_secret("rahasia ✓");
  platform::SealOutcome two = platform::seal_secret("rahasia ✓");
  ASSERT_TRUE(one.sealed && two.sealed);
  EXPECT_NE(*one.sealed, *two.sealed);  // a fresh nonce every time
  EXPECT_EQ(one.sealed->find("rahasia"), std::string::npos);
  EXPECT_EQ(platform::unseal_secret(*one.sealed), "rahasia ✓");
  EXPECT_EQ(platform::unseal_secret(""), std::nullopt);
  // One changed bit in the last character, or one character cut off below, makes the whole text
  // unreadable: the answer is nullopt and not a partial secret.
  std::string tampered = *one.sealed;
  tampered.back() ^= 0x20;
  EXPECT_EQ(platform::unseal_secret(tampered), std::nullopt);
  EXPECT_EQ(platform::unseal_secret(one.sealed->substr(0, one.sealed->size() - 1)), std::nullopt);
  struct stat st {};
  ASSERT_EQ(stat((root.path() / "a" / "secrets.key").c_str(), &st), 0);
  // The key file is readable and writable by its owner alone, and holds 32 bytes.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  // Another path means another key, made by the seal below, so the text sealed under the first key
  // no longer opens.
  platform::set_secret_key_file(root.path() / "b" / "secrets.key");
  ASSERT_TRUE(platform::seal_secret("y").sealed);
  EXPECT_EQ(platform::unseal_secret(*one.sealed), std::nullopt);
  // A key file that is not the size of a key is refused, not used or replaced.
  std::filesystem::create_directories(root.path() / "c");
  std::ofstream(root.path() / "c" / "secrets.key") << "short";
  platform::set_secret_key_file(root.path() / "c" / "secrets.key");
  EXPECT_FALSE(platform::seal_secret("z").sealed);
  EXPECT_EQ(read(root.path() / "c" / "secrets.key"), "short");
  platform::set_secret_key_file({});
}

TEST(Random, FillsTheBuffer) {
  // Both buffers start as zeros, so a call that reported success without writing would leave them
  // equal and fail the comparison. The strings get an explicit length because random bytes may
  // include a zero.
  unsigned char a[32] = {}, b[32] = {};
  ASSERT_TRUE(platform::random_bytes(a, sizeof a));
  ASSERT_TRUE(platform::random_bytes(b, sizeof b));
  EXPECT_NE(std::string(reinterpret_cast<char*>(a), 32), std::string(reinterpret_cast<char*>(b), 32));
}

TEST(BackgroundProcess, EnvironmentOutputAndInputAsGiven) {
  testing::TempFolder root;
  // The script shows four things in one log: its environment, standard output, standard error, and
  // what it finds on its input. "read" fails at the end of input, so "masukan-kosong" means that
  // the child was given an empty input.
  auto program = script(root.path() / "prog",
                        "env | sort; echo keluar-standar; echo keluar-galat >&2; read x && echo \"baca:$x\" || echo masukan-kosong");
  // This line is there before the child starts, so a log that was truncated instead of appended to
  // would lose it.
  std::ofstream(root.path() / "out.log") << "sebelumnya\n";
  // A value with spaces at both ends and an empty value must arrive as they are, neither trimmed
  // nor dropped.
  platform::BackgroundSpawn spawn{program, {{"PATH", "/usr/bin:/bin"}, {"SATU", "1"}, {"SPASI", " a b "}, {"KOSONG", ""}},
                                  root.path() / "out.log"};
  auto child = started(platform::spawn_background(spawn));
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->wait_for_end(5s));
  EXPECT_EQ(child->has_ended(), true);
  std::string out = read(root.path() / "out.log");
  // Appended; the child's environment is exactly the one given, plus the PWD its shell adds.
  EXPECT_EQ(out, "sebelumnya\nKOSONG=\nPATH=/usr/bin:/bin\nPWD=" + std::filesystem::current_path().string() +
                     "\nSATU=1\nSPASI= a b \nkeluar-standar\nkeluar-galat\nmasukan-kosong\n");
}

TEST(BackgroundProcess, FailuresSayWhichStepFailed) {
  testing::TempFolder root;
  // The log's folder exists and the program does not. Further down it is the other way round. Both
  // give the same system error text, so output_failed is what tells the two steps apart.
  auto missing = platform::spawn_background({root.path() / "tidak-ada", {}, root.path() / "out.log"});
  ASSERT_TRUE(std::holds_alternative<platform::BackgroundSpawnError>(missing));
  EXPECT_FALSE(std::get<platform::BackgroundSpawnError>(missing).output_failed);
  EXPECT_EQ(std::get<platform::BackgroundSpawnError>(missing).text, "No such file or directory (os error 2)");
  auto program = script(root.path() / "prog", "true");
  auto no_log = platform::spawn_background({program, {}, root.path() / "no" / "out.log"});
  ASSERT_TRUE(std::holds_alternative<platform::BackgroundSpawnError>(no_log));
  EXPECT_TRUE(std::get<platform::BackgroundSpawnError>(no_log).output_failed);
  EXPECT_EQ(std::get<platform::BackgroundSpawnError>(no_log).text, "No such file or directory (os error 2)");
}

TEST(BackgroundProcess, TerminateKillAndBoundedWaits) {
  testing::TempFolder root;
  // The trap is set before "siap" is printed. Waiting for that word ensures that the request to
  // end meets the trap and not a shell that would still die of it.
  auto stubborn = script(root.path() / "stubborn", "trap 'echo term' TERM; echo siap; while :; do sleep 0.05; done");
  auto child = started(platform::spawn_background({stubborn, {{"PATH", "/usr/bin:/bin"}}, root.path() / "out.log"}));
  ASSERT_TRUE(child);
  ASSERT_TRUE(waits_until([&] { return read(root.path() / "out.log").find("siap") != std::string::npos; }));
  EXPECT_EQ(child->has_ended(), false);
  child->terminate();
  // The wait must use up its limit and then give up. The lower bound is 290 ms for a limit of 300
  // ms, which leaves some room for clock rounding, and the upper one is wide for slow machines.
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(child->wait_for_end(300ms));
  auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, 290ms);
  EXPECT_LT(waited, 2s);
  // The shell runs its trap between commands, so the word may reach the log a little after the
  // signal and is polled for.
  EXPECT_TRUE(waits_until([&] { return read(root.path() / "out.log").find("term") != std::string::npos; }));
  child->kill();
  EXPECT_TRUE(child->wait_for_end(5s));
  // The group went too: no "sleep" of the script is left running.
  EXPECT_TRUE(waits_until([&] { return live_members(child->pid()) == 0; }));
  child->terminate();  // after the end: nothing is sent, nothing fails
  child->kill();
  EXPECT_EQ(child->has_ended(), true);
}

TEST(BackgroundProcess, AReleasedRecordLeavesTheProgramRunningAndItIsReapedLater) {
  testing::TempFolder root;
  // "exec" replaces the shell, so the pid of the child is that of the sleep itself and the signal
  // sent further down reaches it directly.
  auto program = script(root.path() / "prog", "exec sleep 30");
  auto child = started(platform::spawn_background({program, {{"PATH", "/usr/bin:/bin"}}, root.path() / "out.log"}));
  ASSERT_TRUE(child);
  int pid = child->pid();
  // Destroying the record must not end the program. The checks that follow want a process that is
  // still listed and is not a zombie.
  child.reset();
  std::this_thread::sleep_for(100ms);
  EXPECT_NE(state_of(pid), 0);
  EXPECT_NE(state_of(pid), 'Z');
  ::kill(pid, SIGKILL);
  // State 0 means the entry has left /proc. A zombie would still show 'Z', so this also proves
  // that the ended program was collected although its record is long gone.
  EXPECT_TRUE(waits_until([&] { return state_of(pid) == 0; })) << state_of(pid);
}

TEST(BackgroundProcess, StraysEndedByPathNotByName) {
  testing::TempFolder root;
  std::filesystem::create_directories(root.path() / "a");
  std::filesystem::create_directories(root.path() / "b");
  // Two programs of the same name in two folders (copies of sleep), each started through a script.
  std::filesystem::copy_file("/bin/sleep", root.path() / "a" / "wa-gateway");
  std::filesystem::copy_file("/bin/sleep", root.path() / "b" / "wa-gateway");
  // Because of "exec", the process keeps the pid that was handed out while its executable changes
  // from the shell to the copy in this folder.
  auto a = script(root.path() / "a" / "start", "exec " + (root.path() / "a" / "wa-gateway").string() + " 30");
  auto b = script(root.path() / "b" / "start", "exec " + (root.path() / "b" / "wa-gateway").string() + " 30");
  auto first = started(platform::spawn_background({a, {}, root.path() / "a.log"}));
  auto second = started(platform::spawn_background({b, {}, root.path() / "b.log"}));
  ASSERT_TRUE(first && second);
  // Until the exec has happened, /proc/<pid>/exe still names the shell, and ending by path would
  // find nothing. A link that cannot be read gives an empty path, which counts as not ready.
  ASSERT_TRUE(waits_until([&] {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(first->pid()) + "/exe", ec) ==
               root.path() / "a" / "wa-gateway" &&
           std::filesystem::read_symlink("/proc/" + std::to_string(second->pid()) + "/exe", ec) ==
               root.path() / "b" / "wa-gateway";
  }));
  // The full path is given, so the second program, with the same file name in folder "b", must
  // survive.
  platform::end_processes_running(root.path() / "a" / "wa-gateway");
  EXPECT_TRUE(first->wait_for_end(2s));
  EXPECT_EQ(second->has_ended(), false);
  // Ends the survivor, which would otherwise sleep on for 30 seconds after the test.
  second->kill();
  EXPECT_TRUE(second->wait_for_end(2s));
}

TEST(BackgroundProcess, CurrentEnvironmentInItsOwnOrder) {
  testing::ScopedEnv env;
  // The value holds an '=' of its own, so an entry has to be split at the first one: the name,
  // then "a=b".
  env.set("KOVRA_UJI_LINGKUNGAN", "a=b");
  auto vars = platform::current_environment();
  auto it = std::find(vars.begin(), vars.end(), std::pair<std::string, std::string>("KOVRA_UJI_LINGKUNGAN", "a=b"));
  EXPECT_NE(it, vars.end());
  EXPECT_FALSE(platform::environment_names_ignore_case());
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

using namespace std::chrono_literals;

// Returns the permission bits, or 0 when the path cannot be read, which matches none of the modes
// expected below.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The programs that write the store's data create only private files, whatever this process's own mask;
// the mask this process keeps for everything else is the user's.
TEST(PrivateChildren, WhatTheyCreateIsTheUsersAlone) {
  testing::TempFolder root;
  // Sets a known mask and keeps the former one. With 022 a new file gets 0666 less 022, which is
  // 0644, and a new folder 0755. The private variant must give 0600 and 0700 instead.
  const mode_t own = ::umask(022);
  for (bool private_files : {false, true}) {
    SCOPED_TRACE(private_files);
    auto dir = root.path() / (private_files ? "privat" : "biasa");
    std::filesystem::create_directories(dir);
    {
      std::ofstream s(dir / "prog");
      // The log, a file and a folder are checked: the log is opened on the way to the child, and
      // the other two are made by the child with the mask it inherited.
      s << "#!/bin/sh\nmkdir \"$DIR/folder\"; echo isi > \"$DIR/berkas\"\n";
    }
    ::chmod((dir / "prog").c_str(), 0755);
    platform::BackgroundSpawn spawn{dir / "prog", {{"DIR", dir.string()}}, dir / "out.log"};
    spawn.private_files = private_files;
    auto r = platform::spawn_background(spawn);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<platform::BackgroundChild>>(r));
    ASSERT_TRUE(std::get<0>(r)->wait_for_end(5s));
    EXPECT_EQ(mode_of(dir / "out.log"), private_files ? 0600u : 0644u);
    EXPECT_EQ(mode_of(dir / "berkas"), private_files ? 0600u : 0644u);
    EXPECT_EQ(mode_of(dir / "folder"), private_files ? 0700u : 0755u);

    // The second way to start a program gets the same check. With "sh -c", the first argument
    // after the command text becomes $0, which here carries the folder.
    platform::SpawnOptions options{"/bin/sh", {"-c", "echo isi > \"$0/berkas-2\"; mkdir \"$0/folder-2\"", dir.string()}};
    options.private_files = private_files;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // The flag is set and announced under the mutex, so the test cannot miss the change between
    // testing the flag and going to sleep.
    auto child = platform::spawn(options, [&](platform::ProcessEvent e) {
      std::lock_guard l(m);
      if (e.kind == platform::ProcessEvent::Terminated) done = true;
      cv.notify_all();
    });
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<platform::Child>>(child));
    {
      std::unique_lock l(m);
      ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return done; }));
    }
    EXPECT_EQ(mode_of(dir / "berkas-2"), private_files ? 0600u : 0644u);
    EXPECT_EQ(mode_of(dir / "folder-2"), private_files ? 0700u : 0755u);
  }
  // This process's own mask is untouched.
  EXPECT_EQ(::umask(own), 022u);
}

}  // namespace
}  // namespace kovra
