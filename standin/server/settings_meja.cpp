// The owner's table-service settings over the table-service tables: the mode, the bill's percentages and
// rounding, kitchen stations with the category map, areas and tables.
#include "settings_meja.h"

#include <algorithm>
#include <cmath>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "meja.h"
#include "rights.h"
#include "stores.h"
#include "util.h"

namespace qiro {

namespace {

// Reads and edits a store's table-service setup, which is split between the `settings` JSON of the
// store row (mode and bill figures) and separate tables for stations, category map, areas and
// tables. A POST names its change in `intent`; one dispatcher validates and writes it, then
// answers with the full snapshot that GET also gives, or with counts after a bulk creation. The
// change and the call to meja_papan_berubah share one transaction. Installing the routes first
// adds the columns that these queries depend on.
constexpr Need kRead{.module = "SETTINGS", .level = 1, .what = "melihat pengaturan layanan meja"};
constexpr Need kEdit{.module = "SETTINGS", .level = 3, .what = "mengubah pengaturan layanan meja"};
// A numbered run writes at most this many tables at once.
constexpr int64_t kMaxTambahMassal = 200;

bool has_column(Db& db, const char* table, const char* column) {
  for (const auto& r : db.query(std::string("PRAGMA table_info(") + table + ")"))
    if (r["name"] == column) return true;
  return false;
}

// The settings need a capacity and an active flag per table and an active flag per station.
void ensure_columns(Db& db) {
  // SQLite refuses to add a column twice, so each ALTER is guarded and a second start changes
  // nothing. The defaults also fill existing rows: four places and active.
  if (!has_column(db, "meja", "kapasitas")) db.exec("ALTER TABLE meja ADD COLUMN kapasitas INTEGER NOT NULL DEFAULT 4");
  if (!has_column(db, "meja", "aktif")) db.exec("ALTER TABLE meja ADD COLUMN aktif INTEGER NOT NULL DEFAULT 1");
  if (!has_column(db, "meja_stasiun", "aktif")) db.exec("ALTER TABLE meja_stasiun ADD COLUMN aktif INTEGER NOT NULL DEFAULT 1");
}

// Sends whole values as integers, so 10.0 appears as 10 while 2.5 stays a fraction. The bound
// keeps the cast within int64_t and in the range where a double holds integers exactly; infinity
// and NaN fall through unchanged.
json number_of(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<int64_t>(v);
  return v;
}

// A missing key counts as 0, but an explicit null is refused as not being a number. The type is
// tested before the value is read, since get<double> throws on text.
double percent_member(const json& body, const char* key, const char* label) {
  json v = body.value(key, json(0));
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 100)
    throw ApiError(400, std::string(label) + " harus 0-100%.", "VALIDATION");
  return v.get<double>();
}

// Accepts settings that hold only part of the keys. Stored {pajakPersen: 10} alone answers with
// rate 10 and the tax on; {pajakRestoPersen: 10, pajakRestoAktif: false, pajakPersen: 0} answers
// with rate 10 and the tax off.
json resto_answer(const json& st) {
  json r = st.value("resto", json::object());
  if (!r.is_object()) r = json::object();
  auto num = [&](const char* k) {
    json v = r.value(k, json(0));
    return v.is_number() ? v.get<double>() : 0.0;
  };
  // The configured rate goes first because `pajakPersen` is 0 while the tax is off; reading that
  // one would lose the rate the owner entered.
  double tax = r.contains("pajakRestoPersen") ? num("pajakRestoPersen") : num("pajakPersen");
  bool tax_on = r.value("pajakRestoAktif", json()).is_boolean() ? r["pajakRestoAktif"].get<bool>() : num("pajakPersen") > 0;
  json k = r.value("pembulatanKelipatan", json(0));
  return {{"serviceChargePersen", number_of(num("serviceChargePersen"))},
          {"pajakRestoPersen", number_of(tax)},
          {"pajakRestoAktif", tax_on},
          {"pembulatanKelipatan", k.is_number_integer() ? k : json(0)}};
}

// Stored 1 and 0 become real booleans here. The categories come from products that are not
// deleted, while the map is read on its own, so a mapping may name a category that is absent from
// the list.
json settings_of(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json st = store_settings(row);
  json stasiun = json::array();
  for (const auto& s : db.query("SELECT * FROM meja_stasiun WHERE store_id = ? ORDER BY urut, nama", {a.store_id}))
    stasiun.push_back({{"id", s["id"]}, {"nama", s["nama"]}, {"urutan", s["urut"]}, {"aktif", s["aktif"] == 1}, {"bawaan", s["bawaan"] == 1}});
  json kategori = json::array();
  for (const auto& k : db.query("SELECT DISTINCT kategori FROM products WHERE store_id = ? AND deleted = 0 AND kategori != '' ORDER BY kategori",
                                {a.store_id}))
    kategori.push_back(k["kategori"]);
  json peta = json::array();
  for (const auto& p : db.query("SELECT kategori, stasiun_id FROM meja_peta WHERE store_id = ? ORDER BY kategori", {a.store_id}))
    peta.push_back({{"kategori", p["kategori"]}, {"stasiunId", p["stasiun_id"]}});
  json area = json::array();
  for (const auto& r : db.query("SELECT id, nama FROM meja_area WHERE store_id = ? ORDER BY urut, nama", {a.store_id}))
    area.push_back({{"id", r["id"]}, {"nama", r["nama"]}});
  json meja = json::array();
  for (const auto& m : db.query("SELECT * FROM meja WHERE store_id = ? ORDER BY urut, kode", {a.store_id}))
    meja.push_back({{"id", m["id"]}, {"kode", m["kode"]}, {"areaId", m["area_id"]}, {"kapasitas", m["kapasitas"]},
                    {"urutan", m["urut"]}, {"aktif", m["aktif"] == 1}});
  return {{"mode", receipt_profile(row)["layananMejaMode"]},
          {"modeTersedia", {"OFF", "COUNTER", "MEJA"}},
          {"resto", resto_answer(st)},
          {"dapur", {{"stasiun", stasiun}, {"kategori", kategori}, {"peta", peta}}},
          {"area", area},
          {"meja", meja}};
}

// Rewrites the whole settings text after `fn` has edited it in place, so keys that `fn` leaves
// alone survive. Call it within a transaction, or a concurrent change between the read and the
// write is lost.
void change_settings(Db& db, const std::string& store_id, const std::function<void(json&)>& fn) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {store_id});
  json st = store_settings(row);
  fn(st);
  db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), store_id});
  next_rev(db);
}

// MAX over no rows is null, which COALESCE turns into 0, so the first entry gets 1. Gaps are not
// refilled: 1, 2 and 5 give 6. The table name is joined into the SQL and must be a literal.
int64_t next_order(Db& db, const char* table, const std::string& store_id) {
  json r = db.one(std::string("SELECT COALESCE(MAX(urut), 0) AS n FROM ") + table + " WHERE store_id = ?", {store_id});
  return r["n"].get<int64_t>() + 1;
}

// Matches store and id together, so an id that belongs to another store is answered as not found.
json must_exist(Db& db, const char* table, const std::string& store_id, const std::string& id, const char* what) {
  json r = db.one(std::string("SELECT * FROM ") + table + " WHERE store_id = ? AND id = ?", {store_id, id});
  if (r.is_null()) throw ApiError(404, std::string(what) + " tidak ditemukan.", "NOT_FOUND");
  return r;
}

// Compares without regard to case, so "a1" collides with "A1". `except_id` lets a table keep its
// own code when it is saved again.
bool kode_taken(Db& db, const std::string& store_id, const std::string& kode, const std::string& except_id = "") {
  return !db.one("SELECT 1 AS x FROM meja WHERE store_id = ? AND lower(kode) = lower(?) AND id != ?", {store_id, kode, except_id}).is_null();
}

// Carries out one change and returns the response body. It relies on the caller's transaction,
// because several branches write more than one statement.
json intent(Db& db, const StoreAccess& a, const std::string& what, const json& b) {
  const std::string& sid = a.store_id;
  if (what == "set-mode") {
    // A missing or non-text mode turns into an empty string, which the next check refuses with a
    // 400 instead of a type error.
    std::string mode = b.value("mode", json("")).is_string() ? b["mode"].get<std::string>() : "";
    if (mode != "OFF" && mode != "COUNTER" && mode != "MEJA") throw ApiError(400, "Mode layanan meja tidak dikenal.", "VALIDATION");
    change_settings(db, sid, [&](json& st) { st["layananMejaMode"] = mode; });
  } else if (what == "set-resto") {
    double service = percent_member(b, "serviceChargePersen", "Service charge");
    double tax = percent_member(b, "pajakRestoPersen", "PBJT");
    bool tax_on = bool_member(b, "pajakRestoAktif", false);
    int64_t k = int_member(b, "pembulatanKelipatan", 0, 0, 1000);
    // The range alone would let values such as 300 through, so the permitted steps are tested one
    // by one.
    if (k != 0 && k != 100 && k != 500 && k != 1000) throw ApiError(400, "Pembulatan harus 0, 100, 500 atau 1000.", "VALIDATION");
    // Edits the existing object so that its other keys remain. A rate of 10 with the tax off is
    // stored as `pajakRestoPersen` 10 and `pajakPersen` 0, which keeps the rate for switching it
    // on again.
    change_settings(db, sid, [&](json& st) {
      json r = st.value("resto", json::object());
      if (!r.is_object()) r = json::object();
      r["serviceChargePersen"] = number_of(service);
      r["pajakRestoPersen"] = number_of(tax);
      r["pajakRestoAktif"] = tax_on;
      // The bill reads the tax in force: none while PBJT is off.
      r["pajakPersen"] = number_of(tax_on ? tax : 0);
      r["pembulatanKelipatan"] = k;
      st["resto"] = r;
    });
  } else if (what == "simpan-stasiun") {
    std::string nama = text_member(b, "nama", {.max = 40}, true);
    std::string id = text_member(b, "id", {.max = 64, .id = true});
    bool aktif = bool_member(b, "aktif", true), bawaan = bool_member(b, "bawaan", false);
    // No id means a new station, placed after the last one. It is inserted with `bawaan` 0,
    // because the shared step after both branches sets that flag.
    if (id.empty()) {
      id = uuid4();
      db.run("INSERT INTO meja_stasiun(id, store_id, nama, bawaan, urut, aktif) VALUES (?,?,?,?,?,?)",
             {id, sid, nama, 0, next_order(db, "meja_stasiun", sid), aktif ? 1 : 0});
    } else {
      must_exist(db, "meja_stasiun", sid, id, "Stasiun");
      db.run("UPDATE meja_stasiun SET nama = ?, aktif = ?, urut = ? WHERE store_id = ? AND id = ?",
             {nama, aktif ? 1 : 0, int_member(b, "urutan", 0, 0, 100000), sid, id});
    }
    // One statement sets the flag on this station and clears it on the store's others, so two
    // cannot hold it afterwards. Sending false leaves the present choice alone.
    if (bawaan) db.run("UPDATE meja_stasiun SET bawaan = CASE WHEN id = ? THEN 1 ELSE 0 END WHERE store_id = ?", {id, sid});
  } else if (what == "hapus-stasiun") {
    std::string id = text_member(b, "id", {.max = 64, .id = true}, true);
    must_exist(db, "meja_stasiun", sid, id, "Stasiun");
    // The mappings go first, so no category is left pointing at a deleted station.
    db.run("DELETE FROM meja_peta WHERE store_id = ? AND stasiun_id = ?", {sid, id});
    db.run("DELETE FROM meja_stasiun WHERE store_id = ? AND id = ?", {sid, id});
  } else if (what == "set-peta-stasiun") {
    std::string kategori = text_member(b, "kategori", {.max = 100}, true);
    // A missing, non-text or empty station id means "unassign", which removes the category's
    // mapping.
    std::string st = b.value("stasiunId", json()).is_string() ? b["stasiunId"].get<std::string>() : "";
    if (st.empty()) {
      db.run("DELETE FROM meja_peta WHERE store_id = ? AND kategori = ?", {sid, kategori});
    } else {
      must_exist(db, "meja_stasiun", sid, st, "Stasiun");
      // REPLACE acts on a unique-key conflict, so keeping one station per category rests on the
      // table's key over store and category.
      db.run("INSERT OR REPLACE INTO meja_peta(store_id, kategori, stasiun_id) VALUES (?,?,?)", {sid, kategori, st});
    }
  } else if (what == "tambah-massal") {
    std::string awalan = text_member(b, "awalan", {.max = 14});
    int64_t dari = int_member(b, "dari", 1, 0, 1'000'000'000), sampai = int_member(b, "sampai", 1, 0, 1'000'000'000);
    if (sampai < dari) throw ApiError(400, "Nomor akhir harus sama dengan atau lebih besar dari nomor awal.", "VALIDATION");
    // Both ends count: 1 to 200 is 200 tables and passes, 1 to 201 is refused. The order of the
    // two numbers has been checked already, so the difference is not negative.
    if (sampai - dari + 1 > kMaxTambahMassal)
      throw ApiError(400, "Paling banyak " + std::to_string(kMaxTambahMassal) + " meja sekaligus.", "VALIDATION");
    // The position is read once and advanced per inserted table, so skipped codes leave no gap.
    // Prefix "VIP" from 1 to 3 with "vip 2" present adds "VIP 1" and "VIP 3" in consecutive
    // positions and reports 2 added, 1 skipped.
    int64_t ditambah = 0, dilewati = 0, urut = next_order(db, "meja", sid);
    for (int64_t n = dari; n <= sampai; ++n) {
      std::string kode = awalan.empty() ? std::to_string(n) : awalan + " " + std::to_string(n);
      if (kode_taken(db, sid, kode)) {
        ++dilewati;
        continue;
      }
      // Capacity and active flag are not given here, so new tables take the column defaults.
      db.run("INSERT INTO meja(id, store_id, kode, area_id, urut) VALUES (?,?,?,?,?)", {uuid4(), sid, kode, nullptr, urut++});
      ++ditambah;
    }
    return {{"ditambah", ditambah}, {"dilewati", dilewati}};
  } else if (what == "simpan-area") {
    std::string nama = text_member(b, "nama", {.max = 40}, true);
    db.run("INSERT INTO meja_area(id, store_id, nama, urut) VALUES (?,?,?,?)", {uuid4(), sid, nama, next_order(db, "meja_area", sid)});
  } else if (what == "hapus-area") {
    std::string id = text_member(b, "id", {.max = 64, .id = true}, true);
    must_exist(db, "meja_area", sid, id, "Area");
    // Tables outlive their area: they are detached before it is deleted and then belong to none.
    db.run("UPDATE meja SET area_id = NULL WHERE store_id = ? AND area_id = ?", {sid, id});
    db.run("DELETE FROM meja_area WHERE store_id = ? AND id = ?", {sid, id});
  } else if (what == "simpan-meja") {
    std::string id = text_member(b, "id", {.max = 64, .id = true}, true);
    must_exist(db, "meja", sid, id, "Meja");
    std::string kode = text_member(b, "kode", {.max = 30}, true);
    if (kode_taken(db, sid, kode, id)) throw ApiError(409, "Kode meja " + kode + " sudah dipakai.", "DUPLICATE");
    // A non-text or empty value means no area and is stored as NULL; any other id must be an area
    // of this store.
    json area = b.value("areaId", json());
    if (area.is_string() && !area.get<std::string>().empty()) must_exist(db, "meja_area", sid, area, "Area");
    else area = nullptr;
    // Writes all the editable columns, so a member left out of the request falls back to its
    // default, such as capacity 4, instead of keeping the stored value.
    db.run("UPDATE meja SET kode = ?, area_id = ?, kapasitas = ?, urut = ?, aktif = ? WHERE store_id = ? AND id = ?",
           {kode, area, int_member(b, "kapasitas", 4, 0, 1000), int_member(b, "urutan", 0, 0, 100000),
            bool_member(b, "aktif", true) ? 1 : 0, sid, id});
  } else if (what == "hapus-meja") {
    std::string id = text_member(b, "id", {.max = 64, .id = true}, true);
    must_exist(db, "meja", sid, id, "Meja");
    // Orders in these two states block the deletion; those in other states do not. The query needs
    // no store filter, because the table was just shown to belong to this store.
    if (!db.one("SELECT 1 AS x FROM meja_pesanan WHERE meja_id = ? AND status IN ('BUKA', 'DITAGIH')", {id}).is_null())
      throw ApiError(409, "Meja ini masih punya bill terbuka.", "STATUS");
    db.run("DELETE FROM meja WHERE store_id = ? AND id = ?", {sid, id});
  } else {
    throw ApiError(400, "intent tidak dikenal: " + what, "UNKNOWN_INTENT");
  }
  return settings_of(db, a);
}

}  // namespace

void install_table_settings_routes(App& app) {
  Db& db = app.db();
  // Must run before a request is served, since the snapshot reads the capacity and active columns.
  ensure_columns(db);
  const std::string path = "/api/mobile/settings/layanan-meja";
  app.on("GET", path, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    // The owner passes without a module level; other roles need level 1 here and level 3 to change
    // anything.
    if (a.role != "OWNER") require(a, kRead);
    c.send(settings_of(db, a));
  });
  app.on("POST", path, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    if (a.role != "OWNER") require(a, kEdit);
    if (!c.body.is_object()) throw ApiError(400, "Isi permintaan harus berupa objek.", "VALIDATION");
    // Declared outside the transaction so that the answer goes out after it has ended, not for a
    // change that could still fail.
    json out;
    db.tx([&] {
      out = intent(db, a, c.str("intent"), c.body);
      meja_papan_berubah(db, a.store_id);
    });
    c.send(out);
  });
}

}  // namespace qiro
