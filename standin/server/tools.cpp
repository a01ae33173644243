// The store's notification feed with read state per user, its tasks and reminders, the setup guide, and the
// phone application's update manifest.
#include "tools.h"

#include <set>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

void ensure_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS notifications (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  category   TEXT NOT NULL,
  severity   TEXT NOT NULL DEFAULT 'INFO',
  title      TEXT NOT NULL,
  body       TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS notifications_store ON notifications(store_id, created_at);
-- Read state is each user's own.
CREATE TABLE IF NOT EXISTS notification_reads (
  notification_id INTEGER NOT NULL REFERENCES notifications(id) ON DELETE CASCADE,
  user_id         TEXT NOT NULL,
  read_at         TEXT NOT NULL,
  PRIMARY KEY (notification_id, user_id)
);
CREATE TABLE IF NOT EXISTS tasks (
  id           TEXT PRIMARY KEY,
  store_id     TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  title        TEXT NOT NULL,
  description  TEXT,
  due_date     TEXT,
  is_completed INTEGER NOT NULL DEFAULT 0,
  source       TEXT NOT NULL DEFAULT 'MANUAL',
  target_jid   TEXT,
  created_by   TEXT NOT NULL,
  created_at   TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS tasks_store ON tasks(store_id);
-- The setup guide: when a store first had every required step done, habits set by test control, and the
-- steps test control marks done for rows this server does not keep yet (suppliers).
CREATE TABLE IF NOT EXISTS panduan_selesai (
  store_id   TEXT PRIMARY KEY,
  selesai_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS panduan_ritme (
  store_id    TEXT NOT NULL,
  key         TEXT NOT NULL,
  title       TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  cadence     TEXT NOT NULL DEFAULT 'HARIAN',
  detail      TEXT,
  done        INTEGER NOT NULL DEFAULT 0,
  urut        INTEGER NOT NULL,
  PRIMARY KEY (store_id, key)
);
CREATE TABLE IF NOT EXISTS panduan_langkah_uji (
  store_id TEXT NOT NULL,
  key      TEXT NOT NULL,
  PRIMARY KEY (store_id, key)
);
CREATE TABLE IF NOT EXISTS pembaruan_manifes (
  id       INTEGER PRIMARY KEY CHECK (id = 1),
  manifest TEXT NOT NULL
);
)SQL");
  // The low-stock threshold of a product (0: no warning).
  bool present = false;
  // SQLite has no "ADD COLUMN IF NOT EXISTS", and adding the column twice is an error, so the
  // column list is looked through first.
  for (const auto& r : db.query("PRAGMA table_info(products)"))
    if (r["name"] == "stokmin") present = true;
  // A NOT NULL column can be added to a filled table only with a non-null default; existing
  // products then read 0.
  if (!present) db.exec("ALTER TABLE products ADD COLUMN stokmin INTEGER NOT NULL DEFAULT 0");
}

// Serves both to validate a requested category and to list the keys that counts() fills with zero.
// A name added here therefore becomes valid as a filter and appears in the unread totals at once.
const std::set<std::string>& categories() {
  static const std::set<std::string> c{"STOK", "TRANSAKSI", "LAPORAN", "LAINNYA"};
  return c;
}

const Need kReadTasks{.module = "TOOLS", .submenu = "tools.reminders", .what = "melihat tugas"};

// Counts what this user has not read in the store. The grouped query returns no row for a category
// without unread entries, so every known category starts at 0. With two unread STOK and one unread
// LAPORAN, the result is unread 3, STOK 2, LAPORAN 1, and TRANSAKSI and LAINNYA 0.
json counts(Db& db, const std::string& store, const std::string& user) {
  json by = json::object();
  for (const auto& k : categories()) by[k] = 0;
  int64_t total = 0;
  // The user condition belongs in the ON clause. An entry nobody or only somebody else has read
  // then still yields a row with a null read_at, which the WHERE keeps; moved into the WHERE, the
  // condition would drop exactly the unread entries.
  for (const auto& r : db.query("SELECT n.category AS category, COUNT(*) AS n FROM notifications n "
                                "LEFT JOIN notification_reads r ON r.notification_id = n.id AND r.user_id = ? "
                                "WHERE n.store_id = ? AND r.read_at IS NULL GROUP BY n.category",
                                {user, store})) {
    by[r["category"].get<std::string>()] = r["n"];
    total += r["n"].get<int64_t>();
  }
  return {{"unread", total}, {"unreadByCategory", by}};
}

// Returns "" for null, which callers take as "no category filter". An empty JSON string is not in
// the set and is refused with 400 like other unknown names.
std::string category_arg(const json& v) {
  if (v.is_null()) return "";
  if (!v.is_string() || !categories().count(v.get<std::string>()))
    throw ApiError(400, "Kategori notifikasi tidak dikenal.", "VALIDATION");
  return v.get<std::string>();
}

// An owner passes without a look at the rights. Anyone else needs both level 2 or higher on TOOLS
// and the reminders submenu switched on.
bool can_write_tasks(const StoreAccess& a) {
  if (a.role == "OWNER") return true;
  Rights r = rights_of(a);
  return r.level("TOOLS") >= 2 && r.submenu_on("tools.reminders");
}

// Expects a full row from "SELECT *": operator[] on a const json requires the key to exist. Only
// source_path is looked up with a check. SQLite's 0 or 1 in is_completed becomes a JSON boolean.
json task_json(const json& t) {
  json out = {{"id", t["id"]},
              {"title", t["title"]},
              {"description", t["description"]},
              {"dueDate", t["due_date"]},
              {"isCompleted", t["is_completed"].get<int64_t>() != 0},
              {"source", t["source"]},
              {"sourcePath", t.contains("source_path") ? t["source_path"] : json(nullptr)},
              {"targetJid", t["target_jid"]}};
  return out;
}

// A due day "yyyy-MM-dd" or an ISO time that begins with one.
bool valid_due(const std::string& s) {
  // The length is tested first so that the first ten characters really are there. If valid_date
  // accepts the day, "2024-05-01" and "2024-05-01T08:00" pass, while "2024-05-01 08:00" fails
  // because s[10] is a space.
  if (s.size() < 10 || !valid_date(s.substr(0, 10))) return false;
  return s.size() == 10 || s[10] == 'T';
}

// The query must name its count column n. No row at all counts as 0.
int64_t count_of(Db& db, const std::string& sql, const std::vector<json>& params) {
  json r = db.one(sql, params);
  return r.is_null() ? 0 : r["n"].get<int64_t>();
}

bool table_exists(Db& db, const char* name) {
  return !db.one("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).is_null();
}

}  // namespace

// The handlers hold app and db by reference, so both must outlive the registered routes. Schema
// work comes before the first registration, so no handler registered here can meet a missing table
// or column.
void install_tools_routes(App& app) {
  Db& db = app.db();
  // Must precede the source_path check: on a new database the tasks table is created here without
  // that column, and the ALTER TABLE then adds it.
  ensure_tables(db);
  // Tasks made from an assistant answer remember the screen they came from.
  if (db.query("SELECT 1 AS x FROM pragma_table_info('tasks') WHERE name = 'source_path'").empty())
    db.exec("ALTER TABLE tasks ADD COLUMN source_path TEXT");

  app.on("GET", "/api/mobile/notifications", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    std::string limit_text = c.param("limit");
    long long limit = 30;
    if (!limit_text.empty()) {
      try {
        size_t used = 0;
        limit = std::stoll(limit_text, &used);
        // stoll stops at the first character that is no digit: "20abc" gives 20 with used 2
        // against a length of 5. Setting 0 sends such text, like the overflow and non-number cases
        // caught below, to the range check and its 400.
        if (used != limit_text.size()) limit = 0;
      } catch (...) {
        limit = 0;
      }
      if (limit < 1 || limit > 500) throw ApiError(400, "Batas notifikasi harus 1–500.", "VALIDATION");
    }
    std::string cat = c.param("category");
    // Called only for its exception; an empty parameter means no filter and skips it.
    if (!cat.empty()) category_arg(cat);
    // The left join keeps unread entries, whose read_at comes out null. The placeholders are
    // filled by position, so params must grow in the same order as the text: user, store, optional
    // category, limit.
    std::string sql =
        "SELECT n.*, r.read_at AS read_at FROM notifications n LEFT JOIN notification_reads r "
        "ON r.notification_id = n.id AND r.user_id = ? WHERE n.store_id = ?";
    std::vector<json> params{s.user_id, a.store_id};
    if (!cat.empty()) {
      sql += " AND n.category = ?";
      params.push_back(cat);
    }
    // The id settles the order of entries with the same created_at, so a limited list is cut at a
    // predictable place.
    sql += " ORDER BY n.created_at DESC, n.id DESC LIMIT ?";
    params.push_back(static_cast<int64_t>(limit));
    json items = json::array();
    for (const auto& n : db.query(sql, params))
      items.push_back({{"id", std::to_string(n["id"].get<int64_t>())},
                       {"category", n["category"]},
                       {"severity", n["severity"]},
                       {"title", n["title"]},
                       {"body", n["body"]},
                       {"createdAt", n["created_at"]},
                       {"readAt", n["read_at"]}});
    json out = {{"items", items}};
    // Counted over the whole store, not over items: the category filter and the limit do not
    // change these numbers.
    json k = counts(db, a.store_id, s.user_id);
    out["unread"] = k["unread"];
    out["unreadByCategory"] = k["unreadByCategory"];
    c.send(out);
  });

  app.on("POST", "/api/mobile/notifications", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    std::string intent = c.str("intent");
    std::string now = iso_now();
    if (intent == "mark_read") {
      std::string id = c.str("id");
      // Ids go out as text, so they are compared as text: "07" does not match entry 7. The store
      // condition makes an entry of another store answer 404, just like one that does not exist.
      json row = db.one("SELECT id FROM notifications WHERE store_id = ? AND CAST(id AS TEXT) = ?", {a.store_id, id});
      if (row.is_null()) throw ApiError(404, "Notifikasi tidak ditemukan.", "NOT_FOUND");
      // The primary key is entry plus user, so marking again is ignored and the first read_at
      // stays.
      db.run("INSERT OR IGNORE INTO notification_reads(notification_id, user_id, read_at) VALUES (?,?,?)",
             {row["id"], s.user_id, now});
    } else if (intent == "mark_all") {
      std::string cat = category_arg(c.arg("category"));
      // The category is bound twice: when it is "", the first test is true for each row and the
      // whole store is marked; otherwise only rows of that category are. Entries already read keep
      // their earlier read_at.
      db.run("INSERT OR IGNORE INTO notification_reads(notification_id, user_id, read_at) "
             "SELECT id, ?, ? FROM notifications WHERE store_id = ? AND (? = '' OR category = ?)",
             {s.user_id, now, a.store_id, cat, cat});
    } else {
      throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
    }
    json out = {{"ok", true}};
    // Taken after the write, so the answer already reflects what was just marked.
    json k = counts(db, a.store_id, s.user_id);
    out["unread"] = k["unread"];
    out["unreadByCategory"] = k["unreadByCategory"];
    c.send(out);
  });

  app.on("GET", "/api/mobile/tasks", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadTasks);
    bool all = c.param("selesai") == "1";
    json tasks = json::array();
    // Open tasks come first. "due_date IS NULL" is 0 or 1 and puts undated tasks after dated ones,
    // where SQLite's ascending order alone would put nulls first. The pieces joined into the
    // statement are fixed text; the store id is bound.
    for (const auto& t : db.query(std::string("SELECT * FROM tasks WHERE store_id = ?") +
                                      (all ? "" : " AND is_completed = 0") +
                                      " ORDER BY is_completed ASC, due_date IS NULL, due_date ASC, created_at DESC",
                                  {a.store_id}))
      tasks.push_back(task_json(t));
    c.send({{"tasks", tasks}, {"canWrite", can_write_tasks(a)}});
  });

  // "buat" is dealt with first because it has no id yet. The other intents share one lookup, which
  // proves that the task belongs to the store before anything is changed.
  app.on("POST", "/api/mobile/tasks", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadTasks);
    // Checked on every write, not only when the list was read: rights can be taken away in between.
    if (!can_write_tasks(a)) throw ApiError(403, "Anda tidak punya izin mengubah tugas.", "FORBIDDEN", "Forbidden");
    std::string intent = c.str("intent");
    if (intent == "buat") {
      std::string title = trim(c.str("title"));
      if (title.empty()) throw ApiError(400, "Judul tugas wajib diisi.", "VALIDATION");
      check_text(title, "title", {.max = 200});
      json desc = c.arg("description");
      std::string d;
      // The description may be absent or null. One that is blank after trimming leaves d empty,
      // and the insert stores that as NULL rather than "".
      if (!desc.is_null()) {
        if (!desc.is_string()) throw ApiError(400, "description harus berupa teks.", "VALIDATION");
        d = trim(desc.get<std::string>());
        check_text(d, "description", {.max = 2000, .multiline = true});
      }
      json due = c.arg("dueDate");
      // is_string must be tested before get, which throws on other types. A null due date is
      // allowed and gives a task without a deadline.
      if (!due.is_null() && (!due.is_string() || !valid_due(due.get<std::string>())))
        throw ApiError(400, "Jatuh tempo harus berformat yyyy-MM-dd.", "VALIDATION");
      std::string source = text_member(c.body, "source", {.max = 20}, false, "MANUAL");
      if (source != "MANUAL" && source != "ASISTEN") throw ApiError(400, "Sumber tugas tidak dikenal.", "VALIDATION");
      std::string path = text_member(c.body, "sourcePath", {.max = 200});
      if (!path.empty() && path[0] != '/') throw ApiError(400, "sourcePath harus diawali \"/\".", "VALIDATION");
      std::string id = uuid4();
      // is_completed and target_jid are not named and take their column defaults, 0 and NULL.
      db.run("INSERT INTO tasks(id, store_id, title, description, due_date, source, source_path, created_by, created_at) "
             "VALUES (?,?,?,?,?,?,?,?,?)",
             {id, a.store_id, title, d.empty() ? json(nullptr) : json(d), due, source,
              path.empty() ? json(nullptr) : json(path), app.auth(c).user_id, iso_now()});
      // The row is read back so that the answer carries those defaults too. The return below is
      // needed, or creation would run on into the lookup by id.
      c.send({{"ok", true}, {"task", task_json(db.one("SELECT * FROM tasks WHERE id = ?", {id}))}}, 201);
      return;
    }
    std::string id = c.str("id");
    // This store condition is what lets the later UPDATE and DELETE go by id alone. As the lookup
    // precedes the check of the intent, an unknown intent gets its 400 only if the id matches a
    // task here.
    json t = db.one("SELECT * FROM tasks WHERE id = ? AND store_id = ?", {id, a.store_id});
    if (t.is_null()) throw ApiError(404, "Tugas tidak ditemukan.", "NOT_FOUND");
    if (intent == "selesai" || intent == "buka-lagi") {
      // Sets a fixed value instead of toggling, so a repeated request leaves the task in the same
      // state.
      db.run("UPDATE tasks SET is_completed = ? WHERE id = ?", {intent == "selesai" ? 1 : 0, id});
      c.send({{"ok", true}, {"task", task_json(db.one("SELECT * FROM tasks WHERE id = ?", {id}))}});
    } else if (intent == "hapus") {
      db.run("DELETE FROM tasks WHERE id = ?", {id});
      c.send({{"ok", true}});
    } else {
      throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
    }
  });

  // Works out each step from the store's own data or a mark in panduan_langkah_uji. The habits
  // under "ritme" are sent only once all required steps are done.
  app.on("GET", "/api/mobile/setup-guide", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string& sid = a.store_id;
    // With exceptions turned off, parse returns a discarded value for broken JSON. That is no
    // object, so the next check turns it into {} and the profile merely counts as not filled in.
    json st = a.store.contains("settings") && a.store["settings"].is_string()
                  ? json::parse(a.store["settings"].get<std::string>(), nullptr, false)
                  : json::object();
    if (!st.is_object()) st = json::object();
    auto teks = [&](const char* k) { return st.contains(k) && st[k].is_string() ? trim(st[k].get<std::string>()) : std::string(); };
    std::set<std::string> marked;
    for (const auto& r : db.query("SELECT key FROM panduan_langkah_uji WHERE store_id = ?", {sid}))
      marked.insert(r["key"].get<std::string>());
    bool profil = (!teks("alamat").empty() && !teks("notelp").empty()) || marked.count("profil");
    // Deleted products do not count, so a store that deletes its only product sees this step open
    // again.
    bool produk = count_of(db, "SELECT COUNT(*) AS n FROM products WHERE store_id = ? AND deleted = 0", {sid}) > 0 ||
                  marked.count("produk");
    bool transaksi = count_of(db, "SELECT COUNT(*) AS n FROM sales WHERE store_id = ? AND deleted_at IS NULL", {sid}) > 0 ||
                     marked.count("transaksi");
    bool supplier = marked.count("supplier") > 0;
    // The suppliers table may be absent, and querying it would then throw. Should the query fail
    // even though the table exists, the step counts as not done and the guide still answers.
    if (!supplier && table_exists(db, "suppliers")) {
      try {
        supplier = count_of(db, "SELECT COUNT(*) AS n FROM suppliers WHERE store_id = ?", {sid}) > 0;
      } catch (...) {
        supplier = false;
      }
    }
    // Comes from the marks alone; as an optional step it is listed but left out of the progress.
    bool layanan = marked.count("layanan") > 0;
    struct Step {
      const char *key, *title, *description;
      bool required, done;
    };
    const Step steps[] = {
        {"profil", "Lengkapi profil toko", "Alamat dan nomor telepon tampil di struk.", true, profil},
        {"produk", "Tambah barang pertama", "Barang yang dijual di kasir.", true, produk},
        {"transaksi", "Catat transaksi pertama", "Coba jual satu barang di kasir.", true, transaksi},
        {"supplier", "Tambah supplier", "Pemasok untuk mencatat pembelian stok.", true, supplier},
        {"layanan", "Siapkan layanan jasa", "Opsional: bila toko juga menjual jasa.", false, layanan},
    };
    json list = json::array();
    int done = 0, total = 0;
    for (const Step& s : steps) {
      list.push_back({{"key", s.key}, {"title", s.title}, {"description", s.description}, {"required", s.required}, {"done", s.done}});
      // Four of the five steps are required, so a store with only its profile and a product done
      // shows 2 of 4, whatever the state of "layanan".
      if (s.required) {
        total++;
        if (s.done) done++;
      }
    }
    bool all = done == total;
    int64_t now = now_ms();
    bool baru = false;
    if (all) {
      // The insert is ignored when a row exists, so the first completion time survives later
      // requests, even if a step was reopened and done again in between. Reading it back gives the
      // original time, not now.
      db.run("INSERT OR IGNORE INTO panduan_selesai(store_id, selesai_ms) VALUES (?,?)", {sid, now});
      json r = db.one("SELECT selesai_ms FROM panduan_selesai WHERE store_id = ?", {sid});
      // True for seven days, 604,800,000 ms, from the first completion. On the request that stores
      // the row the difference is 0, so it starts as true.
      baru = now - r["selesai_ms"].get<int64_t>() < 7LL * 24 * 3600 * 1000;
    }
    json out = {{"allRequiredDone", all}, {"steps", list}, {"progress", {{"done", done}, {"total", total}}}, {"tokoBaru", baru}};
    if (all) {
      json pending = json::array();
      // Each habit adds one to rtotal and then either raises rdone or joins pending, so pending
      // holds rtotal minus rdone entries. Two built-in habits come before the store's own rows.
      int rdone = 0, rtotal = 0;
      // Today's sales in the server's local day.
      std::string today = local_time("%Y-%m-%d");
      // Without 'localtime' SQLite would compare the UTC day with the local one from local_time.
      // At UTC+7 a sale at 18:30Z on 1 May falls on 2 May, 01:30, and must count for the 2nd.
      bool sold_today = count_of(db, "SELECT COUNT(*) AS n FROM sales WHERE store_id = ? AND deleted_at IS NULL "
                                     "AND date(created_at, 'localtime') = ?",
                                 {sid, today}) > 0;
      rtotal++;
      if (sold_today) rdone++;
      else pending.push_back({{"key", "transaksi_harian"}, {"title", "Catat penjualan hari ini"}, {"description", "Belum ada transaksi hari ini."}, {"cadence", "HARIAN"}});
      // "stokmin > 0" keeps out products without a threshold, which at sisa 0 would otherwise
      // match 0 <= 0. Reaching the threshold is enough: sisa 5 with stokmin 5 counts.
      int64_t low = count_of(db, "SELECT COUNT(*) AS n FROM products WHERE store_id = ? AND deleted = 0 AND stokmin > 0 AND sisa <= stokmin", {sid});
      rtotal++;
      if (low == 0) rdone++;
      else
        pending.push_back({{"key", "stok_menipis"},
                           {"title", "Belanja stok menipis"},
                           {"description", "Barang di bawah stok minimum."},
                           {"cadence", "MINGGUAN"},
                           {"detail", std::to_string(low) + " barang di bawah minimum"}});
      for (const auto& r : db.query("SELECT * FROM panduan_ritme WHERE store_id = ? ORDER BY urut", {sid})) {
        rtotal++;
        if (r["done"].get<int64_t>() != 0) {
          rdone++;
          continue;
        }
        json h = {{"key", r["key"]}, {"title", r["title"]}, {"description", r["description"]}, {"cadence", r["cadence"]}};
        // A NULL detail leaves the key out of the answer instead of sending null.
        if (r["detail"].is_string()) h["detail"] = r["detail"];
        pending.push_back(h);
      }
      out["ritme"] = {{"pending", pending}, {"progress", {{"done", rdone}, {"total", rtotal}}}};
    }
    c.send(out);
  });

  // The phone application's update manifest: open to everybody, as the phone asks before anyone signs in.
  // None published is 204 (the pages read it as "no manifest", as they read a 404), so that every home screen
  // does not leave a failed resource in the browser's console.
  app.on("GET", "/unduh/mobile/latest.json", {.open = true}, [&db](Ctx& c) {
    // The CHECK on id allows a single row, so at most one manifest can be found.
    json r = db.one("SELECT manifest FROM pembaruan_manifes WHERE id = 1");
    if (r.is_null()) {
      c.res.status = 204;
      return;
    }
    c.send(json::parse(r["manifest"].get<std::string>()));
  });

  // Everything registered below exists only under test control; a route meant for normal use has
  // to go above this line.
  if (!app.settings().test_control) return;
  // Adds notifications: {storeId, items:[{category, severity?, title, body?, createdAt?}]}.
  app.on("POST", "/api/_test/notifications", [&db](Ctx& c) {
    std::string sid = c.str("storeId");
    json items = c.arg("items", json::array());
    if (!items.is_array()) throw ApiError(400, "items harus berupa daftar.", "VALIDATION");
    json ids = json::array();
    // The inserts share one db.tx call, and ids collects the new keys in the order of the items.
    db.tx([&] {
      for (const auto& it : items) {
        std::string cat = it.value("category", "LAINNYA");
        db.run("INSERT INTO notifications(store_id, category, severity, title, body, created_at) VALUES (?,?,?,?,?,?)",
               {sid, cat, it.value("severity", "INFO"), it.value("title", ""), it.contains("body") ? it["body"] : json(nullptr),
                it.value("createdAt", iso_now())});
        // Must follow its own insert directly, as the next one changes last_id. The ids are text,
        // as in the feed, and can be passed to mark_read.
        ids.push_back(std::to_string(db.last_id()));
      }
    });
    c.send({{"ok", true}, {"ids", ids}});
  });
  // The setup guide's test rows: {storeId, langkahSelesai?:[key], ritme?:[{key,title,description,cadence,detail?,done?}],
  // stokmin?:{kode:n}, selesaiSejakHari?:n}.
  app.on("POST", "/api/_test/panduan", [&db](Ctx& c) {
    std::string sid = c.str("storeId");
    // Each member is optional, and one that is absent or of the wrong type leaves its rows as they
    // are.
    db.tx([&] {
      json langkah = c.arg("langkahSelesai");
      if (langkah.is_array()) {
        // The list replaces the earlier marks, so an empty array clears them.
        db.run("DELETE FROM panduan_langkah_uji WHERE store_id = ?", {sid});
        for (const auto& k : langkah) db.run("INSERT OR IGNORE INTO panduan_langkah_uji(store_id, key) VALUES (?,?)", {sid, k});
      }
      json ritme = c.arg("ritme");
      if (ritme.is_array()) {
        db.run("DELETE FROM panduan_ritme WHERE store_id = ?", {sid});
        int i = 0;
        // urut takes the position in the array, which is the order the guide later lists them in.
        // Keys must differ within the list, since store and key form the primary key.
        for (const auto& h : ritme)
          db.run("INSERT INTO panduan_ritme(store_id, key, title, description, cadence, detail, done, urut) VALUES (?,?,?,?,?,?,?,?)",
                 {sid, h.value("key", ""), h.value("title", ""), h.value("description", ""), h.value("cadence", "HARIAN"),
                  h.contains("detail") ? h["detail"] : json(nullptr), h.value("done", false) ? 1 : 0, i++});
      }
      json min = c.arg("stokmin");
      // Changes only the products named; a code the store does not have updates no row.
      if (min.is_object())
        for (auto& [kode, n] : min.items()) db.run("UPDATE products SET stokmin = ? WHERE store_id = ? AND kode = ?", {n, sid, kode});
      json hari = c.arg("selesaiSejakHari");
      // Replaces the stored completion time, unlike the guide's own insert. With 3 the guide
      // reports tokoBaru true, with 10 false, provided the required steps are done.
      if (hari.is_number_integer())
        db.run("INSERT OR REPLACE INTO panduan_selesai(store_id, selesai_ms) VALUES (?,?)",
               {sid, now_ms() - hari.get<int64_t>() * 24 * 3600 * 1000});
    });
    c.send({{"ok", true}});
  });
  // Sets the update manifest ({manifest: {...}}), or removes it ({manifest: null}).
  app.on("POST", "/api/_test/pembaruan", [&db](Ctx& c) {
    json m = c.arg("manifest");
    // An absent manifest acts like null and removes the row. Otherwise the fixed id 1 makes each
    // new manifest replace the last.
    if (m.is_null()) db.run("DELETE FROM pembaruan_manifes");
    else db.run("INSERT OR REPLACE INTO pembaruan_manifes(id, manifest) VALUES (1, ?)", {m.dump()});
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
