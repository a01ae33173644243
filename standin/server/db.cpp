/*
 * Wraps a SQLite connection, taking parameters and returning rows as JSON and turning SQLite
 * failures into DbError. Reads and writes with parameters run through each, which prepares, binds
 * and steps a statement; query collects its rows, and one and run build on query. A recursive
 * mutex guards the connection, since tx holds it while its callback calls back into the same
 * object.
 */
#include "db.h"

#include "platform.h"

namespace qiro {

Db::Db(const std::filesystem::path& file) {
  int rc = sqlite3_open_v2(platform::path_text(file).c_str(), &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails. It holds the message and must be
    // closed here, because the destructor does not run after a constructor throws.
    std::string msg = h_ ? sqlite3_errmsg(h_) : "out of memory";
    if (h_) sqlite3_close(h_);
    h_ = nullptr;
    throw DbError(msg);
  }
  sqlite3_busy_timeout(h_, 5000);
  exec("PRAGMA journal_mode=WAL");
  // SQLite keeps this setting per connection, not in the file.
  exec("PRAGMA foreign_keys=ON");
  exec("PRAGMA synchronous=NORMAL");
}

Db::Db(const std::string& file, ReadOnly) {
  if (sqlite3_open_v2(file.c_str(), &h_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    std::string msg = h_ ? sqlite3_errmsg(h_) : "out of memory";
    if (h_) sqlite3_close(h_);
    h_ = nullptr;
    throw DbError(msg);
  }
  sqlite3_busy_timeout(h_, 5000);
}

std::unique_ptr<Db> Db::reader() {
  const char* file = sqlite3_db_filename(h_, "main");
  // An in-memory or temporary database has no file name, and a second connection could not see its
  // data.
  if (!file || !*file) return nullptr;
  // Without WAL a reader would block the writer instead; then the shared connection serves the read.
  json mode = one("PRAGMA journal_mode");
  if (mode.is_null() || mode.value("journal_mode", "") != "wal") return nullptr;
  return std::unique_ptr<Db>(new Db(std::string(file), ReadOnly{}));
}

Db::~Db() {
  if (h_) sqlite3_close_v2(h_);
}

void Db::exec(const std::string& sql) {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  char* err = nullptr;
  if (sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(h_);
    sqlite3_free(err);
    throw DbError(msg);
  }
}

namespace {
// Finalizes the statement on every way out, including a throw from binding, stepping or the row
// callback.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() {
    if (s) sqlite3_finalize(s);
  }
};

void bind_all(sqlite3* h, sqlite3_stmt* s, const std::vector<json>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    const json& p = params[i];
    // SQLite numbers parameters from 1, so params[0] binds to index 1.
    int idx = static_cast<int>(i + 1);
    int rc;
    if (p.is_null())
      rc = sqlite3_bind_null(s, idx);
    else if (p.is_boolean())
      rc = sqlite3_bind_int64(s, idx, p.get<bool>() ? 1 : 0);
    else if (p.is_number_integer() || p.is_number_unsigned())
      rc = sqlite3_bind_int64(s, idx, p.get<int64_t>());
    else if (p.is_number_float())
      rc = sqlite3_bind_double(s, idx, p.get<double>());
    else if (p.is_string()) {
      const auto& str = p.get_ref<const std::string&>();
      rc = sqlite3_bind_text(s, idx, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
    } else if (p.is_binary()) {
      const auto& bin = p.get_binary();
      rc = sqlite3_bind_blob(s, idx, bin.data(), static_cast<int>(bin.size()), SQLITE_TRANSIENT);
    } else {
      // Arrays and objects are stored as JSON text. SQLITE_TRANSIENT makes SQLite copy it, which
      // is needed because this string dies before the statement is stepped.
      std::string dumped = p.dump();
      rc = sqlite3_bind_text(s, idx, dumped.data(), static_cast<int>(dumped.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(h));
  }
}
}  // namespace

json row_json(sqlite3_stmt* st) {
  json row = json::object();
  int n = sqlite3_column_count(st);
  for (int c = 0; c < n; ++c) {
    const char* name = sqlite3_column_name(st, c);
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER: row[name] = sqlite3_column_int64(st, c); break;
      case SQLITE_FLOAT: row[name] = sqlite3_column_double(st, c); break;
      case SQLITE_NULL: row[name] = nullptr; break;
      case SQLITE_BLOB: {
        const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
        row[name] = json::binary(std::vector<uint8_t>(b, b + sqlite3_column_bytes(st, c)));
        break;
      }
      default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // The byte count sets the length, so text with embedded zero bytes stays whole.
        row[name] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
      }
    }
  }
  return row;
}

// The lock is held until the last row, callbacks included. The statement passed to fn is finalized
// on return, so fn must not keep it.
void Db::each(const std::string& sql, const std::vector<json>& params, const std::function<void(sqlite3_stmt*)>& fn) {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  Stmt st;
  if (sqlite3_prepare_v2(h_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) throw DbError(sqlite3_errmsg(h_));
  bind_all(h_, st.s, params);
  for (;;) {
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw DbError(sqlite3_errmsg(h_));
    fn(st.s);
  }
}

json Db::query(const std::string& sql, const std::vector<json>& params) {
  json rows = json::array();
  each(sql, params, [&](sqlite3_stmt* st) { rows.push_back(row_json(st)); });
  return rows;
}

json Db::one(const std::string& sql, const std::vector<json>& params) {
  json rows = query(sql, params);
  // Null means no row at all; a row holding a NULL column is still an object.
  return rows.empty() ? json(nullptr) : rows[0];
}

int64_t Db::run(const std::string& sql, const std::vector<json>& params) {
  // Held across both calls, so another thread's write cannot replace the count before it is read.
  std::lock_guard<std::recursive_mutex> lk(mu_);
  query(sql, params);
  return sqlite3_changes64(h_);
}

int64_t Db::last_id() {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  return sqlite3_last_insert_rowid(h_);
}

// Commits when fn returns and rolls back when it throws, passing the exception on. Autocommit is
// off inside a transaction, which is how a nested call is recognised: with depth_ at 0 it opens
// sp1, and a call nested within that opens sp2.
void Db::tx(const std::function<void()>& fn) {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  if (!sqlite3_get_autocommit(h_)) {
    // Inside an outer transaction: a savepoint, so that this part alone can fail and roll back.
    const std::string sp = "sp" + std::to_string(++depth_);
    exec("SAVEPOINT " + sp);
    try {
      fn();
      exec("RELEASE " + sp);
      --depth_;
    } catch (...) {
      try {
        exec("ROLLBACK TO " + sp);
        // Rolling back to a savepoint leaves it on the stack, so it must also be released.
        exec("RELEASE " + sp);
      } catch (...) {
      }
      --depth_;
      throw;
    }
    return;
  }
  // Takes the write lock at the start, so a callback that reads first cannot fail later when it
  // needs to upgrade to writing.
  exec("BEGIN IMMEDIATE");
  try {
    fn();
    exec("COMMIT");
  } catch (...) {
    try {
      // A failed rollback is swallowed so that the caller sees the original error.
      exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

}  // namespace qiro
