/*
 * Copies the SQLite database into a new time-stamped file and reports the outcome as console lines
 * and an exit code. run_backup plays out the simulated outcomes first, then calls backup_database,
 * whose exceptions become a "Gagal" line and code 1. The copy goes through SQLite's backup
 * interface and not a plain file copy, so it is consistent even while another process has the
 * database open.
 */
#include "backup.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform.h"
#include "util.h"

namespace qiro {
namespace fs = std::filesystem;

namespace {
// Closes its handle on every way out, including a throw. SQLite usually hands back a handle even
// when opening fails, and that one needs closing too.
struct Conn {
  sqlite3* h = nullptr;
  ~Conn() {
    if (h) sqlite3_close_v2(h);
  }
};

// Names run qiro-S.db, qiro-S-2.db, qiro-S-3.db for one stamp S.
fs::path free_name(const fs::path& dir) {
  std::string stamp = local_stamp();
  fs::path p = dir / ("qiro-" + stamp + ".db");
  // Two backups in the same second must not overwrite each other.
  for (int i = 2; fs::exists(p); ++i) p = dir / ("qiro-" + stamp + "-" + std::to_string(i) + ".db");
  return p;
}
}  // namespace

fs::path backup_database(const fs::path& db_file, const fs::path& dest_dir) {
  std::error_code ec;
  if (!fs::is_regular_file(db_file, ec)) throw std::runtime_error("database tidak ditemukan: " + platform::path_text(db_file));
  fs::create_directories(dest_dir, ec);
  if (ec) throw std::runtime_error("folder backup tidak bisa dibuat: " + platform::path_text(dest_dir) + " (" + ec.message() + ")");

  Conn src;
  if (sqlite3_open_v2(platform::path_text(db_file).c_str(), &src.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("database tidak bisa dibuka: ") + sqlite3_errmsg(src.h));
  sqlite3_busy_timeout(src.h, 10000);
  // A file that is not a database fails here rather than producing an empty copy.
  if (sqlite3_exec(src.h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("database tidak bisa dibaca: ") + sqlite3_errmsg(src.h));

  fs::path target = free_name(dest_dir);
  Conn dst;
  if (sqlite3_open_v2(platform::path_text(target).c_str(), &dst.h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("berkas backup tidak bisa dibuat: ") + sqlite3_errmsg(dst.h));

  std::string failure;
  sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src.h, "main");
  if (!b) {
    failure = sqlite3_errmsg(dst.h);
  } else {
    int rc;
    // Copy in one step per attempt; a writer holding the database makes the step busy, so retry a while.
    for (int attempt = 0;; ++attempt) {
      // -1 copies all remaining pages in one call. With 100 retries of 100 ms each, the pauses
      // alone can last about 10 seconds, on top of the busy timeout.
      rc = sqlite3_backup_step(b, -1);
      if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && attempt < 100) {
        sqlite3_sleep(100);
        continue;
      }
      break;
    }
    if (rc != SQLITE_DONE) failure = sqlite3_errstr(rc);
    // finish must run even after a failed step, as it frees the backup object; an earlier failure
    // keeps its own message.
    if (sqlite3_backup_finish(b) != SQLITE_OK && failure.empty()) failure = sqlite3_errmsg(dst.h);
  }
  if (!failure.empty()) {
    // Closed before the removal because Windows does not delete an open file. Clearing the handle
    // keeps ~Conn from closing it again.
    sqlite3_close_v2(dst.h);
    dst.h = nullptr;
    fs::remove(target, ec);
    throw std::runtime_error("salinan database gagal: " + failure);
  }
  return target;
}

int run_backup(const std::optional<fs::path>& data_dir, const std::optional<std::string>& mode) {
  const std::string m = mode ? trim(*mode) : "";
  if (m == "signal") {
    out_line("[backup] Memulai backup...");
    platform::kill_self();
  }
  if (m == "fail-silent") return 1;
  if (m == "fail-stdout") {
    out_line("[backup] Memulai backup...");
    err_line("[backup] rincian kegagalan ada di keluaran standar");
    out_line("[backup] Gagal: simulasi kegagalan backup (stdout)");
    return 1;
  }
  if (m == "fail-stderr") {
    err_line("[backup] Memulai backup...");
    err_line("[backup] Gagal: simulasi kegagalan backup (stderr)");
    return 1;
  }

  if (!data_dir) {
    out_line("[backup] Gagal: folder data tidak dapat ditentukan (APPDATA dan HOME tidak diset)");
    return 1;
  }
  out_line("[backup] Memulai backup...");
  try {
    fs::path written = backup_database(*data_dir / "qiro.db", *data_dir / "backups");
    if (m == "ok-no-path") {
      out_line("[backup] Backup tersimpan.");
    } else {
      out_line("[backup] Selesai: " + platform::path_text(written));
    }
    return 0;
  } catch (const std::exception& e) {
    out_line(std::string("[backup] Gagal: ") + e.what());
    return 1;
  }
}

}  // namespace qiro
