/*
 * Feeds captured stdout, stderr and exit codes to backup_message and compares the whole title and
 * body it answers. Exit code 0 leads to the success text, with the path taken from the marker
 * "[backup] Selesai: ". Any other end leads to the failure text, built from the last non-blank
 * line of output. A last check covers a process that never started, where the system's error text
 * is the body.
 */
#include "backup.h"

#include <gtest/gtest.h>

namespace kovra {
namespace {

TEST(BackupMessage, Outcomes) {
  struct Case {
    const char* what;
    std::string out, err;
    // nullopt is a process that ended without an exit code; it takes the failure branch like a
    // non-zero code, even though no number says so.
    std::optional<int> code;
    BackupMessage want;
  };
  // Among lines the last marker wins, but within a line the first one does, so the rest of that
  // line, a second marker included, belongs to the path. A later marker with nothing after it
  // still wins over an earlier path: "/old.db" is dropped and the body is the plain "Backup
  // selesai."
  const std::vector<Case> cases = {
      {"path", "[backup] Memulai backup...\n[backup] Selesai: /data/backups/qiro-1.db\n", "", 0,
       {"Backup", "Backup selesai:\n/data/backups/qiro-1.db"}},
      {"the later of two marker lines", "[backup] Selesai: /a.db\n[backup] Selesai: /b.db\nok\n", "", 0,
       {"Backup", "Backup selesai:\n/b.db"}},
      {"spaces and a carriage return after the path", "[backup] Selesai: C:\\QIRO\\b 1.db  \r\n", "", 0,
       {"Backup", "Backup selesai:\nC:\\QIRO\\b 1.db"}},
      {"marker mid-line; text before it ignored", "12:00 [backup] Selesai: /x.db\n", "", 0,
       {"Backup", "Backup selesai:\n/x.db"}},
      {"first marker in the line counts", "[backup] Selesai: /x.db [backup] Selesai: /y.db\n", "", 0,
       {"Backup", "Backup selesai:\n/x.db [backup] Selesai: /y.db"}},
      {"marker with nothing after it", "[backup] Selesai: /old.db\n[backup] Selesai:   \n", "", 0,
       {"Backup", "Backup selesai."}},
      {"no marker", "[backup] Backup tersimpan.\n", "", 0, {"Backup", "Backup selesai."}},
      {"no output at all", "", "", 0, {"Backup", "Backup selesai."}},
      {"marker without its space does not count", "[backup] Selesai:/x.db\n", "", 0, {"Backup", "Backup selesai."}},
      {"failure: last non-blank stdout line", "langkah 1\n[backup] Gagal: disk penuh\n  \n\n", "stderr line\n", 1,
       {"Backup gagal", "[backup] Gagal: disk penuh"}},
      {"failure with a marker still fails", "[backup] Selesai: /x.db\n", "", 2,
       {"Backup gagal", "[backup] Selesai: /x.db"}},
      {"failure: stderr when stdout is blank", " \n", "  [backup] Gagal: (stderr)  \r\n\n", 1,
       {"Backup gagal", "[backup] Gagal: (stderr)"}},
      {"failure: nothing said", "", "", 1, {"Backup gagal", "Tidak ada keterangan."}},
      {"killed: no exit code", "[backup] Memulai backup...\n", "", std::nullopt,
       {"Backup gagal", "[backup] Memulai backup..."}},
      {"killed silently", "", "", std::nullopt, {"Backup gagal", "Tidak ada keterangan."}},
      {"invalid UTF-8 is replaced", "gagal \xFF\n", "", 1, {"Backup gagal", "gagal \xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(backup_message(c.out, c.err, c.code), c.want);
  }
  EXPECT_EQ(backup_spawn_failed("No such file or directory (os error 2)"),
            (BackupMessage{"Backup gagal", "No such file or directory (os error 2)"}));
}

}  // namespace
}  // namespace kovra
