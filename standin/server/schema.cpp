#include "db.h"

namespace qiro {

// Tables are created when missing; a later column goes in with its own guarded ALTER.
void migrate(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS meta (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)SQL");
  db.run("INSERT OR IGNORE INTO meta(key, value) VALUES ('created_at', strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
}

}  // namespace qiro
