/*
 * Checks the package format and the install steps on real files in temporary folders. Packages
 * come either from write_package, with the built installer at KOVRA_INSTALLER as their head, or
 * from raw_package, which wraps hand-made payload bytes that a proper writer would not produce.
 * The install tests call the steps directly or, through PassiveRun, execute the package itself
 * with a pipe standing in for the running shell. Started programs are small scripts that leave a
 * marker file, which shows which version ran and under what pid.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "paket.h"
#include "pemasang.h"

namespace fs = std::filesystem;
using namespace kovra;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "kovra-paket-XXXXXX").string();
    // mkdtemp rewrites the X's in `t` and returns that same buffer, which `path` copies before `t`
    // goes away.
    path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

void write(const fs::path& p, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the mode changes, even to a read-only one.
  std::ofstream(p, std::ios::binary) << text;
  ::chmod(p.c_str(), mode);
}

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// A program folder as the build lays it out, with `marker` written by its shell when started.
void program_folder(const fs::path& dir, const std::string& marker, const std::string& exit_code = "") {
  // The script writes its own path and pid to the marker. `exec` lets sleep keep that pid, so
  // end_started can kill it later; with an exit code such as "3" the script ends at once instead.
  std::string script = "#!/bin/sh\necho \"$0 $$\" > \"" + marker + "\"\n" +
                       (exit_code.empty() ? std::string("exec sleep 30\n") : "exit " + exit_code + "\n");
  write(dir / "qiro-desktop", script, 0755);
  write(dir / "qiro", "#!/bin/sh\n", 0755);
  write(dir / "build/kasir/index.html", "<html>" + marker + "</html>");
  write(dir / "build/kasir/_expo/static/app.js", std::string(200000, 'x'));
  write(dir / "build/kasir/kosong.txt", "");
}

// A package built by hand: any installer head, then the given raw (uncompressed) payload.
void raw_package(const fs::path& out, const std::string& payload) {
  // compressBound gives the largest size the result may need; compress2 then puts the real size
  // into `size`, and the resize cuts off the unused rest.
  uLongf size = compressBound(payload.size());
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(payload.data()), payload.size(), 6);
  z.resize(size);
  std::string head = "#!/bin/false\n";
  std::string all = head + z + std::string(paket::kTrailerMagic);
  // Completes the trailer: 8 bytes of magic and two 8-byte numbers make the 24 of kTrailerSize.
  // The head is 13 bytes long, so the offset is written as 0D followed by seven zero bytes.
  for (std::uint64_t v : {static_cast<std::uint64_t>(head.size()), static_cast<std::uint64_t>(z.size())})
    for (int i = 0; i < 8; ++i) all.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  write(out, all);
}

// Lowest byte first: u32(6) gives 06 00 00 00.
std::string u32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
std::string u64(std::uint64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
// The 6 is the length of "0.15.0" and must change along with that text.
std::string header() { return "KVPK" + u32(1) + u32(6) + "0.15.0"; }
std::string file_record(const std::string& path, const std::string& data) {
  return "F" + u32(0644) + u32(static_cast<std::uint32_t>(path.size())) + path + u64(data.size()) + data;
}

// A failed ASSERT leaves only this helper, not the test that called it, so later checks there
// still run.
void make_package(const fs::path& app, const fs::path& out, const std::string& version = "0.15.0") {
  auto err = paket::write_package(KOVRA_INSTALLER, app.string(), version, out.string());
  ASSERT_FALSE(err) << *err;
}

// Polls every 20 ms, 500 times for the default 10000, and looks once more after the last sleep.
bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
  for (int i = 0; i < ms / 20; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

}  // namespace

TEST(Paket, RoundTripKeepsFilesModesAndVersion) {
  TempDir t;
  program_folder(t.path / "app", "m");
  // The explicit length is needed because the text begins with a zero byte, where a plain C string
  // would end.
  write(t.path / "app/data.bin", std::string("\0\1\2\xff", 4));
  make_package(t.path / "app", t.path / "p.run");
  EXPECT_EQ(paket::package_version((t.path / "p.run").string()), "0.15.0");
  fs::create_directory(t.path / "out");
  std::string version;
  ASSERT_FALSE(paket::extract_package((t.path / "p.run").string(), (t.path / "out").string(), &version));
  EXPECT_EQ(version, "0.15.0");
  for (const char* f : {"qiro-desktop", "qiro", "build/kasir/index.html", "build/kasir/_expo/static/app.js",
                        "build/kasir/kosong.txt", "data.bin"}) {
    EXPECT_EQ(read(t.path / "out" / f), read(t.path / "app" / f)) << f;
  }
  EXPECT_EQ(mode_of(t.path / "out/qiro-desktop"), 0755u);
  EXPECT_EQ(mode_of(t.path / "out/data.bin"), 0644u);
  // The source folder was made by create_directories without a chmod, so 0755 holds under a umask
  // of 022.
  EXPECT_EQ(mode_of(t.path / "out/build/kasir"), 0755u);
  // The package starts with the installer itself.
  EXPECT_EQ(read(t.path / "p.run").substr(0, 4), "\x7f" "ELF");
}

TEST(Paket, RefusesPathsOutsideTheFolderAndBrokenPackages) {
  for (const char* bad : {"../x", "/etc/x", "a/../../x", "a//b", "./x", "a/.", "", "a/"}) EXPECT_FALSE(paket::safe_relative_path(bad)) << bad;
  EXPECT_TRUE(paket::safe_relative_path("build/kasir/index.html"));
  // Two leading dots are fine as long as the whole part is not "..".
  EXPECT_TRUE(paket::safe_relative_path("..hidden/x"));

  TempDir t;
  struct Case {
    const char* name;
    std::string payload;
    // Compared as a prefix of the real message, so cases whose text goes on with a varying path
    // can give just the beginning.
    const char* error;
  } cases[] = {
      {"parent path", header() + file_record("../keluar.txt", "x") + "E", "jalur tidak sah dalam paket: ../keluar.txt"},
      {"absolute path", header() + file_record((t.path / "keluar.txt").string(), "x") + "E", "jalur tidak sah dalam paket"},
      {"file under an undeclared folder", header() + file_record("a/b", "x") + "E", "tidak dapat menulis a/b"},
      {"same file twice", header() + file_record("a", "x") + file_record("a", "y") + "E", "tidak dapat menulis a"},
      {"unknown record", header() + "Z" + "E", "paket rusak"},
      {"no end record", header() + file_record("a", "x"), "paket terpotong"},
      {"data after the end", header() + "E" + "more", "paket rusak"},
      {"another format", "KVPK" + u32(2) + u32(1) + "1" + "E", "format paket tidak dikenal"},
      {"not a package payload", "XXXX" + u32(1) + u32(1) + "1" + "E", "bukan paket Kovra PoS"},
  };
  for (const auto& c : cases) {
    fs::path pkg = t.path / "bad.run", out = t.path / "out";
    raw_package(pkg, c.payload);
    // extract_package wants an empty folder and leaves behind what it wrote before failing, so
    // each case starts afresh.
    fs::remove_all(out);
    fs::create_directory(out);
    auto err = paket::extract_package(pkg.string(), out.string(), nullptr);
    // Must be an ASSERT, since the next line dereferences `err`.
    ASSERT_TRUE(err) << c.name;
    EXPECT_EQ(err->rfind(c.error, 0), 0u) << c.name << ": " << *err;
    // Both escaping cases aim at this one path: "../keluar.txt" seen from `out`, and the absolute
    // path itself.
    EXPECT_FALSE(fs::exists(t.path / "keluar.txt")) << c.name;
  }
  // Cut short on the way, and a file that is no package.
  program_folder(t.path / "app", "m");
  make_package(t.path / "app", t.path / "p.run");
  std::string whole = read(t.path / "p.run");
  // The last 1000 bytes include the 24-byte trailer, so this file, like plain.run, has none at its
  // end.
  write(t.path / "cut.run", whole.substr(0, whole.size() - 1000));
  write(t.path / "plain.run", "#!/bin/sh\n");
  for (const char* f : {"cut.run", "plain.run"}) {
    fs::remove_all(t.path / "out");
    fs::create_directory(t.path / "out");
    EXPECT_TRUE(paket::extract_package((t.path / f).string(), (t.path / "out").string(), nullptr)) << f;
  }
}

TEST(Pemasang, SwapsKeepsTheOldFolderAndCarriesTheInstallationsSettings) {
  TempDir t;
  fs::path target = t.path / "kovra";
  program_folder(target, "lama");
  write(target / "sku.json", R"({"sku":"online"})");
  // Exists only in the old folder; its absence after the install shows that the folder was
  // replaced rather than merged.
  write(target / "usang.txt", "from the old version");
  program_folder(t.path / "rilis", "baru");
  make_package(t.path / "rilis", t.path / "p.run");

  pemasang::Swap swap;
  std::vector<std::string> log;
  auto err = pemasang::install((t.path / "p.run").string(), target.string(), swap, [&](const std::string& l) { log.push_back(l); });
  ASSERT_FALSE(err) << *err;
  EXPECT_EQ(read(target / "build/kasir/index.html"), "<html>baru</html>");
  // program_folder writes no sku.json, so the release lacks one and the installed file must have
  // been copied over.
  EXPECT_EQ(read(target / "sku.json"), R"({"sku":"online"})");
  EXPECT_FALSE(fs::exists(target / "usang.txt"));
  ASSERT_FALSE(swap.previous.empty());
  EXPECT_EQ(read(fs::path(swap.previous) / "build/kasir/index.html"), "<html>lama</html>");
  EXPECT_EQ(log.back(), "versi 0.15.0 terpasang di " + target.string());

  // Put back: the old program in place, the new one gone.
  ASSERT_FALSE(pemasang::roll_back(swap));
  EXPECT_EQ(read(target / "build/kasir/index.html"), "<html>lama</html>");
  EXPECT_TRUE(fs::exists(target / "usang.txt"));
  // The name in `previous` must be gone whether roll_back exchanged the folders or used plain
  // renames.
  EXPECT_FALSE(fs::exists(swap.previous));

  // Again, then kept.
  ASSERT_FALSE(pemasang::install((t.path / "p.run").string(), target.string(), swap, [](const std::string&) {}));
  pemasang::finish(swap);
  EXPECT_FALSE(fs::exists(swap.previous));
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(t.path)) left.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted before the comparison; a forgotten
  // staging or old folder would show up as an extra name.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kovra", "p.run", "rilis"}));
}

TEST(Pemasang, BrokenPackageChangesNothing) {
  TempDir t;
  fs::path target = t.path / "kovra";
  program_folder(target, "lama");
  program_folder(t.path / "rilis", "baru");
  make_package(t.path / "rilis", t.path / "p.run");
  std::string whole = read(t.path / "p.run");
  // Half the file with the real trailer put back: the magic is found, but the offset and size
  // describe more bytes than the file has.
  write(t.path / "cut.run", whole.substr(0, whole.size() / 2) + whole.substr(whole.size() - paket::kTrailerSize));
  pemasang::Swap swap;
  EXPECT_TRUE(pemasang::install((t.path / "cut.run").string(), target.string(), swap, [](const std::string&) {}));
  EXPECT_EQ(read(target / "build/kasir/index.html"), "<html>lama</html>");
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(t.path)) left.push_back(e.path().filename().string());
  // The four are kovra, rilis, p.run and cut.run.
  EXPECT_EQ(left.size(), 4u) << "no new folder left behind";
}

namespace {

// Runs the package as the shell does: passive, waiting on a pipe whose write end the test holds.
struct PassiveRun {
  pid_t pid = -1;
  // Write end of the pipe; the installer keeps waiting while it is open. -1 once let go.
  int hold = -1;
  int status = -1;
  PassiveRun(const fs::path& pkg, const fs::path& target) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    // The child ends in execl or _exit, so it never unwinds into the test and its TempDir
    // destructor. It closes its copy of the write end, leaving `hold` as the one that counts.
    // Without --remove-self the package stays in place for the listings checked later.
    pid = ::fork();
    if (pid == 0) {
      ::dup2(p[0], 3);
      ::close(p[1]);
      ::execl(pkg.c_str(), pkg.c_str(), "--passive", "--target", target.c_str(), "--wait-fd", "3", "--start", nullptr);
      ::_exit(127);
    }
    ::close(p[0]);
    hold = p[1];
  }
  // Closing the last write end gives the installer end of file on descriptor 3, which it takes as
  // the shell having ended.
  void let_go() {
    ::close(hold);
    hold = -1;
  }
  // Blocks until the installer exits, so call let_go first, or it waits out its two-minute limit.
  // Answers 127 when the package could not be executed and -1 when a signal ended it.
  int finish() {
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Ends the program a marker says was started ("<path> <pid>").
void end_started(const fs::path& marker) {
  // "/x/qiro-desktop 4711" yields 4711. With no marker the text is empty: find gives npos, npos +
  // 1 wraps to 0, atoi answers 0 and nothing is killed. The path must hold no space.
  std::string text = read(marker);
  pid_t pid = static_cast<pid_t>(std::atoi(text.substr(text.find(' ') + 1).c_str()));
  // kill with pid 0 would signal the test's own process group, hence the guard.
  if (pid > 1) ::kill(pid, SIGKILL);
}

}  // namespace

TEST(Pemasang, PassiveRunWaitsForTheShellThenStartsTheNewProgram) {
  TempDir t;
  fs::path target = t.path / "kovra";
  program_folder(target, (t.path / "mulai-lama").string());
  program_folder(t.path / "rilis", (t.path / "mulai-baru").string());
  make_package(t.path / "rilis", t.path / "p.run");

  PassiveRun run(t.path / "p.run", target);
  // Long enough for three of the installer's 200 ms polls, so a run that did not wait would have
  // shown itself by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(fs::exists(t.path / "mulai-baru"));
  EXPECT_TRUE(read(target / "build/kasir/index.html").find("mulai-lama") != std::string::npos) << "nothing changes while the shell runs";
  run.let_go();
  // Takes about five seconds: the new program sleeps for 30, outlives the grace period and so
  // counts as started.
  EXPECT_EQ(run.finish(), 0);
  // The new shell was started from the program folder's own name.
  EXPECT_TRUE(wait_for([&] { return fs::exists(t.path / "mulai-baru"); }));
  std::string started = read(t.path / "mulai-baru");
  EXPECT_EQ(started.substr(0, started.find(' ')), (target / "qiro-desktop").string());
  EXPECT_TRUE(read(target / "build/kasir/index.html").find("mulai-baru") != std::string::npos);
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(t.path)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // No "mulai-lama" in the list also shows that the old program was not started.
  EXPECT_EQ(left, (std::vector<std::string>{"kovra", "mulai-baru", "p.run", "rilis"})) << "the old folder goes once the new one runs";
  end_started(t.path / "mulai-baru");
}

TEST(Pemasang, NewProgramThatCannotStartIsRolledBack) {
  TempDir t;
  fs::path target = t.path / "kovra";
  program_folder(target, (t.path / "mulai-lama").string());
  // Exit code 3 within the grace period makes start_and_watch answer false, which leads to
  // roll_back and a start of the old program.
  program_folder(t.path / "rilis", (t.path / "mulai-baru").string(), "3");
  make_package(t.path / "rilis", t.path / "p.run");

  PassiveRun run(t.path / "p.run", target);
  run.let_go();
  // Still 1 although the old version is back: the requested install did not succeed.
  EXPECT_EQ(run.finish(), 1);
  // Shows that the new program was really tried, so the rollback came from its exit and not from
  // an earlier failure.
  EXPECT_TRUE(fs::exists(t.path / "mulai-baru"));
  EXPECT_TRUE(wait_for([&] { return fs::exists(t.path / "mulai-lama"); })) << "the old program runs again";
  EXPECT_TRUE(read(target / "build/kasir/index.html").find("mulai-lama") != std::string::npos);
  end_started(t.path / "mulai-lama");
}
