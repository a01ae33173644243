// `qiro --backup`: a real, consistent copy, and every scripted failure mode.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "harness.h"

using namespace qiro::test;
namespace fs = std::filesystem;

namespace {
// Runs a statement through a connection of its own. The server may hold a lock on the same file,
// so it waits up to 5 seconds before giving up. On success err stays null, which sqlite3_free
// accepts.
void sql(const fs::path& file, const std::string& statement) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
  sqlite3_busy_timeout(h, 5000);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

// Returns the first column of the first row as text. Failures come back as marker strings such as
// "<no row>", so the caller's comparison fails and shows the reason. Read-only mode keeps a check
// from changing the copy or creating a missing file.
std::string scalar(const fs::path& file, const std::string& query) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "<open failed>";
  sqlite3_stmt* s = nullptr;
  std::string out = "<no row>";
  if (sqlite3_prepare_v2(h, query.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(h);
  return out;
}

// Searches from the last line backwards and returns what follows the marker, so the latest report
// wins. An empty result means no path was reported, which the failure tests rely on.
std::string path_after_marker(const std::vector<std::string>& lines) {
  const std::string marker = "[backup] Selesai: ";
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    auto at = it->find(marker);
    if (at != std::string::npos) return it->substr(at + marker.size());
  }
  return "";
}
}  // namespace

TEST(Backup, CopiesTheDatabaseWhileTheServerRuns) {
  Qiro q;
  q.start();
  // The row is written while the server has the database open; finding it in the copy shows that
  // the backup took current data.
  sql(q.data_dir() / "qiro.db", "INSERT INTO meta(key, value) VALUES ('uji-backup', 'isi-yang-sama')");
  auto p = q.run({"--backup"});
  ASSERT_EQ(p->wait_exit(30000), 0);
  fs::path copy = path_after_marker(p->out_lines());
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy.parent_path(), q.data_dir() / "backups");
  // The name has 8 digits, 6 digits and an optional "-N", which leaves room for a second backup
  // with the same time in its name.
  EXPECT_TRUE(std::regex_match(copy.filename().string(), std::regex(R"(qiro-\d{8}-\d{6}(-\d+)?\.db)")))
      << copy.filename();
  EXPECT_EQ(scalar(copy, "SELECT value FROM meta WHERE key='uji-backup'"), "isi-yang-sama");
  EXPECT_EQ(scalar(copy, "PRAGMA integrity_check"), "ok");
  q.stop();
}

TEST(Backup, TwoBackupsInTheSameSecondKeepTwoFiles) {
  Qiro q;
  // Starting and stopping once is enough to create the database; both backups then run without a
  // server.
  q.start();
  q.stop();
  auto a = q.run({"--backup"});
  ASSERT_EQ(a->wait_exit(), 0);
  auto b = q.run({"--backup"});
  ASSERT_EQ(b->wait_exit(), 0);
  // When both runs fall in the same second, the second must pick another name; reusing the first
  // would overwrite that backup.
  EXPECT_NE(path_after_marker(a->out_lines()), path_after_marker(b->out_lines()));
  EXPECT_TRUE(fs::exists(path_after_marker(a->out_lines())));
  EXPECT_TRUE(fs::exists(path_after_marker(b->out_lines())));
}

TEST(Backup, MissingDatabaseIsARealFailureWithAnExplainingLastLine) {
  Qiro q;  // never started: no database yet
  auto p = q.run({"--backup"});
  EXPECT_EQ(p->wait_exit(), 1);
  auto out = p->out_lines();
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("[backup] Gagal: database tidak ditemukan"), std::string::npos) << out.back();
  EXPECT_TRUE(path_after_marker(out).empty());
}

TEST(Backup, UnreadableDatabaseFileFails) {
  Qiro q;
  // The server has not run here, so the data directory must be made by hand before a file can be
  // put in it.
  fs::create_directories(q.data_dir());
  {
    std::FILE* f = std::fopen((q.data_dir() / "qiro.db").c_str(), "w");
    std::fputs("ini bukan database sqlite, hanya teks biasa yang cukup panjang untuk dibaca", f);
    std::fclose(f);
  }
  auto p = q.run({"--backup"});
  EXPECT_EQ(p->wait_exit(), 1);
  auto out = p->out_lines();
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("[backup] Gagal:"), std::string::npos) << out.back();
  // An empty backups directory is acceptable after a failure, but a leftover file could be
  // mistaken for a usable backup.
  EXPECT_FALSE(fs::exists(q.data_dir() / "backups") && !fs::is_empty(q.data_dir() / "backups"));
}

// One scripted mode and what it must produce: the exit code, whether a signal ended the process,
// the text expected in the last line of each stream, and whether a path is reported.
struct ModeCase {
  const char* mode;
  int code;
  bool signaled;
  const char* last_out;  // nullptr: no stdout at all
  const char* last_err;  // nullptr: not checked
  bool marker;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode; }

class BackupModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(BackupModes, BehaveAsScripted) {
  const auto& c = GetParam();
  Qiro q;
  q.start();
  q.stop();
  auto p = q.run({"--backup"}, {{"QIRO_BACKUP_MODE", c.mode}});
  auto code = p->wait_exit(30000);
  // No value means the process did not end within 30 seconds, so this has to stop the test before
  // the value is read.
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, c.code);
  EXPECT_EQ(p->killed_by_signal(), c.signaled);
  auto out = p->out_lines();
  auto err = p->err_lines();
  // Without expected text stdout must be empty, except after a signal, where output is left
  // unchecked.
  if (c.last_out) {
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.back().find(c.last_out), std::string::npos) << out.back();
  } else if (!c.signaled) {
    EXPECT_TRUE(out.empty());
  }
  if (c.last_err) {
    ASSERT_FALSE(err.empty());
    EXPECT_NE(err.back().find(c.last_err), std::string::npos) << err.back();
  }
  EXPECT_EQ(!path_after_marker(out).empty(), c.marker);
}

INSTANTIATE_TEST_SUITE_P(
    All, BackupModes,
    ::testing::Values(ModeCase{"ok-no-path", 0, false, "[backup] Backup tersimpan.", nullptr, false},
                      ModeCase{"fail-stdout", 1, false, "[backup] Gagal:", nullptr, false},
                      ModeCase{"fail-stderr", 1, false, nullptr, "[backup] Gagal:", false},
                      ModeCase{"fail-silent", 1, false, nullptr, nullptr, false},
                      ModeCase{"signal", 128 + 9, true, nullptr, nullptr, false}),
    [](const auto& info) {
      // Test names may not contain dashes, so "ok-no-path" becomes "ok_no_path".
      std::string n = info.param.mode;
      for (auto& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

TEST(Backup, FailSilentWritesNothingAtAll) {
  Qiro q;
  // No database exists here, yet the usual message about that must not appear either. This also
  // covers stderr, which the table above leaves unchecked for this mode.
  auto p = q.run({"--backup"}, {{"QIRO_BACKUP_MODE", "fail-silent"}});
  EXPECT_EQ(p->wait_exit(), 1);
  EXPECT_TRUE(p->out_lines().empty());
  EXPECT_TRUE(p->err_lines().empty());
}
