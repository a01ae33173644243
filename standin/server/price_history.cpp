// Price history: every buying or selling price change of a product with where it came from and who made it.
// Dates asked for are local dates, as the sales history's.
#include "price_history.h"

#include <map>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

constexpr Need kRead{.module = "REPORTS", .submenu = "reports.price_history", .what = "melihat riwayat harga"};

// Also called before each recording, so changes can be stored without the route having been
// installed; IF NOT EXISTS makes the repeat harmless.
void ensure_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS price_history (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode       TEXT NOT NULL,
  field      TEXT NOT NULL,
  old_value  INTEGER NOT NULL,
  new_value  INTEGER NOT NULL,
  source     TEXT NOT NULL,
  ref_nota   TEXT,
  changed_by TEXT,
  note       TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS price_history_kode ON price_history(store_id, kode, created_at);
)SQL");
}

// Flattens a product row into field → price so that two states can be compared key by key. A price
// type A at 9000 becomes "hargajual:A" → 9000, beside the plain "hargabeli" and "hargajual".
std::map<std::string, int64_t> prices_of(const json& row) {
  std::map<std::string, int64_t> out;
  if (row.is_null()) return out;
  out["hargabeli"] = row["hargabeli"].get<int64_t>();
  out["hargajual"] = row["hargajual"].get<int64_t>();
  // Parsing without exceptions: malformed text gives a discarded value, which is no array, so only
  // the two base prices remain.
  json types = json::parse(row.value("prices", std::string("[]")), nullptr, false);
  if (types.is_array())
    for (const auto& p : types)
      if (p.is_object() && p.value("kode_tipe", json()).is_string() && p.value("harga", json()).is_number_integer())
        out["hargajual:" + p["kode_tipe"].get<std::string>()] = p["harga"].get<int64_t>();
  return out;
}

}  // namespace

// Callers take this row before they change the product and hand it to record_price_changes
// afterwards; after the change it would show the new prices.
json product_before(Db& db, const std::string& store_id, const std::string& kode) {
  return db.one("SELECT * FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {store_id, kode});
}

// Has to run after the product was written, since it reads the new prices from the table itself. A
// product that did not exist before, or is deleted now, leaves no history.
void record_price_changes(Db& db, const std::string& store_id, const json& before, const std::string& source,
                          const std::string& changed_by, const std::string& ref_nota) {
  if (before.is_null()) return;
  ensure_tables(db);
  const json after = product_before(db, store_id, before["kode"].get<std::string>());
  if (after.is_null()) return;
  const auto was = prices_of(before), now = prices_of(after);
  // Taken once, so all rows of one change carry the same time.
  const std::string at = iso_now();
  // Walks the new prices only, so a price type that was removed leaves no row.
  for (const auto& [field, value] : now) {
    // With hargajual at 10000, a new type at 9000 is recorded as 10000 → 9000, and one at 10000 is
    // not recorded.
    auto it = was.find(field);
    // A price type set for the first time starts from the selling price it stood in for.
    const int64_t old = it != was.end() ? it->second : was.count("hargajual") ? was.at("hargajual") : 0;
    if (old == value) continue;
    db.run("INSERT INTO price_history(store_id, kode, field, old_value, new_value, source, ref_nota, changed_by, created_at) "
           "VALUES (?,?,?,?,?,?,?,?,?)",
           {store_id, after["kode"], field, old, value, source, ref_nota.empty() ? json(nullptr) : json(ref_nota),
            changed_by.empty() ? json(nullptr) : json(changed_by), at});
  }
}

void install_price_history_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);
  app.on("GET", "/api/mobile/price-history", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    const std::string kode = c.param("kode");
    // No product chosen yet: nothing to show (the right was checked all the same).
    if (kode.empty()) {
      c.send({{"rows", json::array()}, {"product", nullptr}});
      return;
    }
    check_text(kode, "kode", {.max = 64});
    json p = product_before(db, a.store_id, kode);
    if (p.is_null()) throw ApiError(404, "Barang tidak ditemukan.", "NOT_FOUND");
    std::string sql = "SELECT * FROM price_history WHERE store_id = ? AND kode = ?";
    std::vector<json> params{a.store_id, kode};
    const std::string field = c.param("field");
    if (!field.empty()) {
      if (field != "hargabeli" && field != "hargajual") throw ApiError(400, "field harus hargabeli atau hargajual.", "VALIDATION");
      // Asking for hargajual also brings the price types, stored as "hargajual:" and their code.
      sql += " AND (field = ? OR field LIKE ?)";
      params.push_back(field);
      params.push_back(field + ":%");
    }
    for (const char* k : {"start", "end"}) {
      const std::string v = c.param(k);
      if (v.empty()) continue;
      if (!valid_date(v)) throw ApiError(400, std::string(k) + " harus tanggal yyyy-MM-dd.", "VALIDATION");
      // Both ends are inclusive. SQLite takes the stored time as UTC and shifts it before the date
      // is cut off: at UTC+7, 18:30 on 1 May counts as 2 May.
      sql += std::string(" AND date(created_at, 'localtime') ") + (k[0] == 's' ? ">= ?" : "<= ?");
      params.push_back(v);
    }
    json rows = json::array();
    // The id breaks ties between rows of one change, which share their time.
    for (const auto& r : db.query(sql + " ORDER BY created_at DESC, id DESC", params))
      rows.push_back({{"id", r["id"]}, {"field", r["field"]}, {"oldValue", r["old_value"]}, {"newValue", r["new_value"]},
                      {"createdAt", r["created_at"]}, {"source", r["source"]}, {"refNota", r["ref_nota"]},
                      {"changedBy", r["changed_by"]}, {"note", r["note"]}});
    c.send({{"rows", rows}, {"product", {{"hargabeli", p["hargabeli"]}, {"hargajual", p["hargajual"]}}}});
  });
}

}  // namespace qiro
