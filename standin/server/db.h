#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace qiro {

using json = nlohmann::json;

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One SQLite connection shared by the request threads; every call holds the connection's lock, and a
// transaction holds it for its whole body so that concurrent requests never interleave inside one.
class Db {
 public:
  explicit Db(const std::filesystem::path& file);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(const std::string& sql);
  // Rows as JSON objects keyed by column name; parameters bind by position (null, bool, number, text).
  json query(const std::string& sql, const std::vector<json>& params = {});
  // Runs a query and hands each row's statement to fn (read the columns there; the row is gone after it).
  void each(const std::string& sql, const std::vector<json>& params, const std::function<void(sqlite3_stmt*)>& fn);
  // The first row, or null.
  json one(const std::string& sql, const std::vector<json>& params = {});
  // Runs a statement and answers the number of changed rows.
  int64_t run(const std::string& sql, const std::vector<json>& params = {});
  int64_t last_id();
  // Runs fn inside BEGIN IMMEDIATE ... COMMIT (a savepoint when already inside one); an exception rolls back
  // this level and propagates.
  void tx(const std::function<void()>& fn);

  // A read-only connection of its own to the same file, for a long read that must not hold up every other
  // request behind this connection's lock (in WAL mode it reads its snapshot while this one writes). None for a
  // database without a file of its own (in memory, temporary).
  std::unique_ptr<Db> reader();

  sqlite3* handle() { return h_; }
  std::recursive_mutex& mutex() { return mu_; }

 private:
  struct ReadOnly {};
  // `file` is SQLite's own UTF-8 name of the database (as sqlite3_db_filename gives it).
  Db(const std::string& file, ReadOnly);

  sqlite3* h_ = nullptr;
  std::recursive_mutex mu_;
  int depth_ = 0;
};

// The current row of a statement as `query` answers it.
json row_json(sqlite3_stmt* st);

// Creates or upgrades the server's tables.
void migrate(Db& db);

}  // namespace qiro
