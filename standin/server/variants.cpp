// Variant parents: a parent names its attributes; each variant is an ordinary product that points back at it
// (`induk`) under the label of its values ("M / Merah"). Combinations are made in one step and those that
// exist are skipped, so a second run adds only what is new.
#include "variants.h"

#include <cmath>
#include <set>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "util.h"
#include "writes.h"

namespace qiro {

namespace {

constexpr Need kRead{.module = "PRODUCTS", .submenu = "products.list", .action = "products.list:create", .what = "melihat variasi barang"};
// Covers two operations of the POST route, "induk" and "kombinasi"; detaching a variant asks for
// kEdit and deleting a parent for kDelete.
constexpr Need kCreate{.module = "PRODUCTS", .submenu = "products.list", .action = "products.list:create", .what = "membuat variasi barang"};
constexpr Need kEdit{.module = "PRODUCTS", .submenu = "products.list", .action = "products.list:edit", .what = "mengubah variasi barang"};
constexpr Need kDelete{.module = "PRODUCTS", .submenu = "products.list", .action = "products.list:delete", .what = "menghapus induk variasi"};

constexpr size_t kMaxAttributes = 3;
constexpr size_t kMaxValues = 20;
// Bounds the product of the value counts, not their sum: 20 x 20 = 400 passes, 20 x 20 x 2 = 800
// is refused.
constexpr size_t kMaxCombinations = 500;

// Runs at route installation, before a handler can touch the table or the two extra product
// columns; it can be repeated on an existing database without changing it.
void ensure_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS variant_parents (
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode       TEXT NOT NULL,
  nama       TEXT NOT NULL,
  kategori   TEXT NOT NULL DEFAULT '',
  atribut    TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (store_id, kode)
);
)SQL");
  // SQLite has no IF NOT EXISTS for ADD COLUMN, and adding a column twice is an error, so the
  // present columns are looked up first.
  for (const char* col : {"induk", "label"}) {
    bool present = false;
    for (const auto& r : db.query("PRAGMA table_info(products)"))
      if (r["name"] == col) present = true;
    if (!present) db.exec(std::string("ALTER TABLE products ADD COLUMN ") + col + " TEXT");
  }
}

// A list of distinct, non-blank texts (compared ignoring case), each at most `max_len` bytes.
std::vector<std::string> text_list(const json& v, const char* what, size_t max_items, size_t max_len) {
  // An empty list is refused here, so a value list contributes at least 1 to the combination
  // count.
  if (!v.is_array() || v.empty()) throw ApiError(400, std::string(what) + " wajib diisi.", "VALIDATION");
  if (v.size() > max_items) throw ApiError(400, std::string(what) + " paling banyak " + std::to_string(max_items) + ".", "VALIDATION");
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& item : v) {
    if (!item.is_string()) throw ApiError(400, std::string(what) + " harus teks.", "VALIDATION");
    // text_member reads a named member of an object, so the bare array item is wrapped in a
    // one-member object to go through the same text rules as other input.
    json holder = {{"v", item}};
    const std::string t = text_member(holder, "v", {.max = max_len});
    if (t.empty()) throw ApiError(400, std::string(what) + " tidak boleh kosong.", "VALIDATION");
    // "Merah" and "merah" count as twins, because labels are later compared in lower case too and
    // the second would collide with the first.
    if (!seen.insert(to_lower(t)).second) throw ApiError(400, std::string(what) + " kembar: " + t + ".", "VALIDATION");
    out.push_back(t);
  }
  return out;
}

// Throws 404 instead of returning null, so callers can use the row unchecked, or call it just to
// prove that the parent exists in this store.
json parent_row(Db& db, const std::string& store, const std::string& kode) {
  json p = db.one("SELECT * FROM variant_parents WHERE store_id = ? AND kode = ?", {store, kode});
  if (p.is_null()) throw ApiError(404, "Induk variasi tidak ditemukan.", "NOT_FOUND");
  return p;
}

}  // namespace

// The handlers hold references to `app` and its database, so both must outlive the registered
// routes.
void install_variant_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/variasi", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    const std::string kode = c.param("kode");
    // Without a `kode` the answer is the list of parents with stock totals; with one it is that
    // parent and its variants.
    if (kode.empty()) {
      json list = json::array();
      // The LEFT JOIN keeps parents that have no live variants, with zeros from coalesce. The cast
      // avoids integer division: sisa 1500 at skala_qty 1000 adds 1.5, not 1. A variant at or
      // below zero counts as `habis` and is kept out of `menipis`.
      for (const auto& r : db.query(
               "SELECT v.kode, v.nama, count(p.kode) AS n, coalesce(sum(CAST(p.sisa AS REAL) / p.skala_qty), 0) AS stok, "
               "coalesce(sum(p.sisa <= 0), 0) AS habis, coalesce(sum(p.stokmin > 0 AND p.sisa > 0 AND p.sisa < p.stokmin), 0) AS menipis "
               "FROM variant_parents v LEFT JOIN products p ON p.store_id = v.store_id AND p.induk = v.kode AND p.deleted = 0 "
               "WHERE v.store_id = ? GROUP BY v.kode ORDER BY v.nama, v.kode",
               {a.store_id})) {
        const double stok = r["stok"].get<double>();
        // Rounds to three decimals, so a floating-point sum such as 0.30000000000000004 goes out
        // as 0.3.
        list.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}, {"jumlahVariasi", r["n"]},
                        {"totalStok", std::round(stok * 1000) / 1000}, {"habis", r["habis"]}, {"menipis", r["menipis"]}});
      }
      c.send({{"induk", list}});
      return;
    }
    json p = parent_row(db, a.store_id, kode);
    json variasi = json::array();
    for (const auto& r : db.query("SELECT kode, nama, label, hargajual, hargabeli, sisa, skala_qty FROM products "
                                  "WHERE store_id = ? AND induk = ? AND deleted = 0 ORDER BY rowid",
                                  {a.store_id, kode})) {
      // A scale below 1 is raised to 1, which keeps the division below from dividing by zero.
      const int64_t scale = std::max<int64_t>(1, r["skala_qty"].get<int64_t>());
      const double sisa = static_cast<double>(r["sisa"].get<int64_t>()) / static_cast<double>(scale);
      variasi.push_back({{"kode", r["kode"]}, {"label", r["label"]}, {"hargajual", r["hargajual"]},
                         {"hargabeli", r["hargabeli"].get<int64_t>() > 0 ? r["hargabeli"] : json(nullptr)},
                         {"sisa", sisa}, {"nama", r["nama"]}});
    }
    c.send({{"induk", {{"kode", p["kode"]}, {"nama", p["nama"]}, {"atribut", json::parse(p["atribut"].get<std::string>())}}},
            {"variasi", variasi}});
  });

  app.on("POST", "/api/mobile/variasi", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string op = c.str("op");
    // Filled by the chosen branch and sent at the very end, so a branch that throws sends no
    // success answer.
    json out;
    if (op == "induk") {
      require(a, kCreate);
      const std::string nama = text_member(c.body, "nama", {.max = 80}, true);
      const std::string kategori = text_member(c.body, "kategori", {.max = 100});
      const auto atribut = text_list(c.arg("atribut"), "Atribut", kMaxAttributes, 40);
      db.tx([&] {
        char buf[32];
        // Pads to at least four digits: 7 gives IND0007, while 12345 gives IND12345 uncut.
        std::snprintf(buf, sizeof buf, "IND%04lld", static_cast<long long>(store_counter_next(db, a.store_id, "INDUK")));
        // The attribute names are stored as JSON text in one column; their order matters, since
        // value lists are matched to them by position.
        db.run("INSERT INTO variant_parents(store_id, kode, nama, kategori, atribut, created_at) VALUES (?,?,?,?,?,?)",
               {a.store_id, buf, nama, kategori, json(atribut).dump(), iso_now()});
        out = {{"ok", true}, {"kode", buf}, {"message", "Induk " + nama + " dibuat"}};
      });
    } else if (op == "kombinasi") {
      require(a, kCreate);
      const std::string induk = text_member(c.body, "induk", {.max = 64}, true);
      const int64_t jual = money_member(c.body, "hargajual");
      const int64_t beli = money_member(c.body, "hargabeli");
      if (jual <= 0) throw ApiError(400, "Harga jual wajib diisi.", "VALIDATION");
      db.tx([&] {
        json p = parent_row(db, a.store_id, induk);
        const json atribut = json::parse(p["atribut"].get<std::string>());
        const json& nilai = c.arg("nilai");
        // Two attributes, size and colour, need two lists in that order, such as
        // [["M","L"],["Merah","Biru"]].
        if (!nilai.is_array() || nilai.size() != atribut.size())
          throw ApiError(400, "Nilai harus satu daftar per atribut.", "VALIDATION");
        std::vector<std::vector<std::string>> lists;
        size_t total = 1;
        for (size_t i = 0; i < nilai.size(); ++i) {
          lists.push_back(text_list(nilai[i], ("Nilai " + atribut[i].get<std::string>()).c_str(), kMaxValues, 40));
          // Cannot overflow: at most 3 lists of 20 values give 8000. The limit is checked before
          // the first product is written.
          total *= lists.back().size();
        }
        if (total > kMaxCombinations)
          throw ApiError(400, "Terlalu banyak kombinasi (paling banyak " + std::to_string(kMaxCombinations) + ").", "VALIDATION");
        std::set<std::string> have;
        for (const auto& r : db.query("SELECT label FROM products WHERE store_id = ? AND induk = ? AND deleted = 0", {a.store_id, induk}))
          if (r["label"].is_string()) have.insert(to_lower(r["label"].get<std::string>()));
        int64_t made = 0, skipped = 0;
        // One position per list, turned like an odometer.
        std::vector<size_t> at(lists.size(), 0);
        for (size_t n = 0; n < total; ++n) {
          std::string label;
          for (size_t i = 0; i < lists.size(); ++i) label += (i ? " / " : "") + lists[i][at[i]];
          // Moves on to the next combination, last list fastest: M / Merah, M / Biru, L / Merah, L
          // / Biru. This happens before the skip check, so `continue` cannot leave the loop on the
          // same combination.
          for (size_t i = lists.size(); i-- > 0;) {
            if (++at[i] < lists[i].size()) break;
            at[i] = 0;
          }
          const std::string nama = p["nama"].get<std::string>() + " " + label;
          // Skips a label this parent already has, and also a full name, such as "Kaos M / Merah",
          // borne by any live product of the store, even one outside this parent.
          if (have.count(to_lower(label)) ||
              !db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND deleted = 0 AND lower(nama) = lower(?)", {a.store_id, nama}).is_null()) {
            ++skipped;
            continue;
          }
          std::string kode;
          // The counter is kept per parent, giving codes such as IND0007-3. The lookup has no
          // `deleted` filter, so a code still held by a deleted product is passed over as well.
          do {
            kode = induk + "-" + std::to_string(store_counter_next(db, a.store_id, "VARIASI:" + induk));
          } while (!db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND kode = ?", {a.store_id, kode}).is_null());
          upsert_product(db, a.store_id, {{"kode", kode}, {"nama", nama}, {"kategori", p["kategori"]}, {"hargajual", jual}, {"hargabeli", beli}});
          // The link to the parent is written separately, as the fields handed to upsert_product
          // don't include it.
          db.run("UPDATE products SET induk = ?, label = ? WHERE store_id = ? AND kode = ?", {induk, label, a.store_id, kode});
          // Keeps the set current, so a label that two different combinations spell alike is made
          // once per run.
          have.insert(to_lower(label));
          ++made;
        }
        std::string msg = std::to_string(made) + " variasi dibuat";
        if (skipped) msg += ", " + std::to_string(skipped) + " sudah ada dilewati";
        out = {{"ok", true}, {"dibuat", made}, {"dilewati", skipped}, {"message", msg}};
      });
    } else if (op == "lepas") {
      require(a, kEdit);
      const std::string kode = text_member(c.body, "kode", {.max = 64}, true);
      db.tx([&] {
        json r = db.one("SELECT induk FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, kode});
        // An ordinary product without a parent gets the same 404 as a missing or deleted one.
        if (r.is_null() || r["induk"].is_null()) throw ApiError(404, "Variasi tidak ditemukan.", "NOT_FOUND");
        // Clears just the link and label; code, name, prices and stock stay. The row gets a new
        // `rev` and update time, as in "hapus".
        db.run("UPDATE products SET induk = NULL, label = NULL, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
               {next_rev(db), iso_now(), a.store_id, kode});
      });
      out = {{"ok", true}, {"message", "Dilepas"}};
    } else if (op == "hapus") {
      require(a, kDelete);
      const std::string induk = text_member(c.body, "induk", {.max = 64}, true);
      db.tx([&] {
        // Called for its 404 alone; the row is not used.
        parent_row(db, a.store_id, induk);
        // The `induk` column has no foreign key, so deleting the parent would leave its code
        // behind in the products. Deleted products are detached too, and the rows share one new
        // `rev`.
        db.run("UPDATE products SET induk = NULL, label = NULL, rev = ?, updated_at = ? WHERE store_id = ? AND induk = ?",
               {next_rev(db), iso_now(), a.store_id, induk});
        db.run("DELETE FROM variant_parents WHERE store_id = ? AND kode = ?", {a.store_id, induk});
      });
      out = {{"ok", true}, {"message", "Dihapus"}};
    } else {
      throw ApiError(400, "op tidak dikenal.", "VALIDATION");
    }
    c.send(out);
  });
}

}  // namespace qiro
