// Option groups: their choices (free labels or priced by a linked product) and the menus using them. A store
// that had its options only in its `opsi` setting has them copied into the tables once, at its first visit;
// after that every save writes the setting again from the tables, enriched with the linked products' names
// and prices, so the pull brings the till what was saved.
#include "option_groups.h"

#include <set>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "stores.h"
#include "util.h"
#include "writes.h"

namespace qiro {

namespace {

// Reading asks for the same action as saving; the two constants differ only in the wording of
// `what`.
constexpr Need kRead{.module = "PRODUCTS", .submenu = "products.list", .action = "products.list:edit", .what = "melihat preset barang"};
constexpr Need kWrite{.module = "PRODUCTS", .submenu = "products.list", .action = "products.list:edit", .what = "mengubah preset barang"};

// The error texts of the save spell out both limits (30 choices, 1–10 picks), so a change here has
// to be made there too.
constexpr size_t kMaxChoices = 30;
constexpr int64_t kMaxMany = 10;

// Each statement is IF NOT EXISTS, so running this at every start keeps existing rows. A choice is
// keyed by store and id, not by group, so a choice id has to be unique across the whole store.
// Choices and links carry no foreign key to their group, so deleting a group has to clear them
// explicitly.
void ensure_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS option_groups (
  store_id TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  id       TEXT NOT NULL,
  nama     TEXT NOT NULL,
  tipe     TEXT NOT NULL,
  wajib    INTEGER NOT NULL,
  maks     INTEGER NOT NULL,
  aktif    INTEGER NOT NULL,
  pos      INTEGER NOT NULL,
  PRIMARY KEY (store_id, id)
);
CREATE TABLE IF NOT EXISTS option_items (
  store_id    TEXT NOT NULL,
  group_id    TEXT NOT NULL,
  id          TEXT NOT NULL,
  nama        TEXT NOT NULL,
  kode_barang TEXT,
  aktif       INTEGER NOT NULL,
  pos         INTEGER NOT NULL,
  PRIMARY KEY (store_id, id)
);
CREATE TABLE IF NOT EXISTS option_links (
  store_id TEXT NOT NULL,
  group_id TEXT NOT NULL,
  kode     TEXT NOT NULL,
  PRIMARY KEY (store_id, group_id, kode)
);
CREATE TABLE IF NOT EXISTS option_seeded (store_id TEXT PRIMARY KEY);
)SQL");
}

// Gives "" for a non-object, a missing key or a value that is no string. The checks run in this
// order because reading a missing key of a const json object is undefined.
std::string text_of(const json& o, const char* k) { return o.is_object() && o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : ""; }

// The store's options as the setting held them, copied in once.
void seed_from_setting(Db& db, const std::string& store, const json& store_row) {
  // The marker is set before the setting is looked at, so a store with no usable options is marked
  // as well. From then on its tables count, even when they are empty, and a later change made only
  // to the setting is not copied in.
  if (!db.one("SELECT 1 AS x FROM option_seeded WHERE store_id = ?", {store}).is_null()) return;
  db.run("INSERT INTO option_seeded(store_id) VALUES (?)", {store});
  json opsi = store_settings(store_row).value("opsi", json::object());
  if (!opsi.is_object()) return;
  int64_t pos = 0;
  for (const auto& g : opsi.value("grup", json::array())) {
    const std::string id = text_of(g, "id");
    // text_of gives "" for an entry that is no object too, so this skip also keeps the value()
    // calls below, which throw on non-objects, away from it.
    if (id.empty()) continue;
    const std::string tipe = text_of(g, "tipe") == "BANYAK" ? "BANYAK" : "SATU";
    const int64_t maks = g.value("maks", json(1)).is_number_integer() ? g["maks"].get<int64_t>() : 1;
    // SATU is stored with maks 1 whatever the setting held, and BANYAK with at least 1: 3 stays 3,
    // 0 becomes 1. When a group id occurs twice the first row stays; pos still advances, which
    // leaves a gap but keeps the order.
    db.run("INSERT OR IGNORE INTO option_groups VALUES (?,?,?,?,?,?,?,?)",
           {store, id, text_of(g, "nama"), tipe, g.value("wajib", false) ? 1 : 0, tipe == "SATU" ? 1 : std::max<int64_t>(1, maks),
            g.value("aktif", true) ? 1 : 0, pos++});
    int64_t ip = 0;
    for (const auto& it : g.value("items", json::array())) {
      const std::string iid = text_of(it, "id");
      if (iid.empty()) continue;
      const std::string kb = text_of(it, "kodeBarang");
      // An empty product code is stored as NULL, which is how the other queries recognise a free
      // label.
      db.run("INSERT OR IGNORE INTO option_items VALUES (?,?,?,?,?,?,?)",
             {store, id, iid, text_of(it, "nama"), kb.empty() ? json(nullptr) : json(kb), it.value("aktif", true) ? 1 : 0, ip++});
    }
  }
  // The setting maps a product to its groups, while the table holds one row per pair: {"K1":
  // ["g1", "g2"]} becomes (g1, K1) and (g2, K1).
  json tempel = opsi.value("tempel", json::object());
  if (tempel.is_object())
    for (const auto& [kode, groups] : tempel.items())
      if (groups.is_array())
        for (const auto& g : groups)
          if (g.is_string()) db.run("INSERT OR IGNORE INTO option_links VALUES (?,?,?)", {store, g, kode});
}

// The catalogue the till sells with: active groups with their active choices, linked ones priced by their product.
json till_catalogue(Db& db, const std::string& store) {
  json grup = json::array(), tempel = json::object();
  // Ids of the groups that really went into `grup`; the links below are filtered by it, so
  // `tempel` does not name a group the till was not given.
  std::set<std::string> live;
  for (const auto& g : db.query("SELECT * FROM option_groups WHERE store_id = ? AND aktif = 1 ORDER BY pos, id", {store})) {
    json items = json::array();
    // A LEFT JOIN, so free labels and choices whose product has been deleted still come back, with
    // the product columns null.
    for (const auto& it : db.query("SELECT i.*, p.nama AS nama_barang, p.hargajual, p.hargabeli FROM option_items i "
                                   "LEFT JOIN products p ON p.store_id = i.store_id AND p.kode = i.kode_barang AND p.deleted = 0 "
                                   "WHERE i.store_id = ? AND i.group_id = ? AND i.aktif = 1 ORDER BY i.pos, i.id",
                                   {store, g["id"]})) {
      // A code alone is not enough: the product must also have been found. A choice linked to a
      // deleted product is sent as a free label with a null code and price 0, while its row keeps
      // the code.
      const bool linked = it["kode_barang"].is_string() && !it["nama_barang"].is_null();
      items.push_back({{"id", it["id"]}, {"nama", it["nama"]}, {"kodeBarang", linked ? it["kode_barang"] : json(nullptr)},
                       {"namaBarang", linked ? it["nama_barang"] : json(nullptr)}, {"harga", linked ? it["hargajual"] : json(0)},
                       {"hargabeli", linked ? it["hargabeli"] : json(0)}});
    }
    // A group whose choices are all inactive is left out, because the till would have nothing to
    // offer for it.
    if (items.empty()) continue;
    live.insert(g["id"].get<std::string>());
    grup.push_back({{"id", g["id"]}, {"nama", g["nama"]}, {"tipe", g["tipe"]}, {"wajib", g["wajib"].get<int64_t>() == 1},
                    {"maks", g["maks"]}, {"items", items}});
  }
  // Turns the pairs back into product → groups, so rows (g1, K1) and (g2, K1) give {"K1": ["g1",
  // "g2"]}. Links of inactive groups stay in the table and show up again once the group is active.
  for (const auto& l : db.query("SELECT group_id, kode FROM option_links WHERE store_id = ? ORDER BY kode, group_id", {store})) {
    if (!live.count(l["group_id"].get<std::string>())) continue;
    const std::string kode = l["kode"];
    if (!tempel.contains(kode)) tempel[kode] = json::array();
    tempel[kode].push_back(l["group_id"]);
  }
  return {{"grup", grup}, {"tempel", tempel}};
}

// Reads the store row afresh and replaces only `opsi`, so the other settings are written back as
// they stand. It has to run after the table changes, in the same transaction, or the setting would
// hold the previous options.
void write_setting(Db& db, const std::string& store) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {store});
  json st = store_settings(row);
  st["opsi"] = till_catalogue(db, store);
  db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), store});
}

// A product marked deleted counts as missing, so a save that names one is refused.
bool product_exists(Db& db, const std::string& store, const std::string& kode) {
  return !db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {store, kode}).is_null();
}

}  // namespace

// Only reads: a store not yet seeded is answered from its setting and stays unseeded, since the
// copying is left to the routes.
json till_options(Db& db, const std::string& store_id, const json& store_row) {
  // sqlite_master is asked first because the second query would fail in a database where the table
  // was never created.
  if (!db.one("SELECT 1 AS x FROM sqlite_master WHERE type = 'table' AND name = 'option_seeded'").is_null() &&
      !db.one("SELECT 1 AS x FROM option_seeded WHERE store_id = ?", {store_id}).is_null())
    return till_catalogue(db, store_id);
  return store_settings(store_row).value("opsi", json{{"grup", json::array()}, {"tempel", json::object()}});
}

void install_option_group_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/opsi-menu", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    json out;
    // A GET that may write: the first visit seeds the tables, so seeding and reading share one
    // transaction. The setting is not rewritten here, but once the marker is set till_options
    // reads the tables.
    db.tx([&] {
      seed_from_setting(db, a.store_id, a.store);
      json grup = json::array(), tautan = json::object(), barang = json::array();
      // Unlike till_catalogue this includes inactive groups and choices, with their `aktif` flag,
      // so that they can be edited and switched on again.
      for (const auto& g : db.query("SELECT * FROM option_groups WHERE store_id = ? ORDER BY pos, id", {a.store_id})) {
        json items = json::array();
        for (const auto& it : db.query("SELECT * FROM option_items WHERE store_id = ? AND group_id = ? ORDER BY pos, id", {a.store_id, g["id"]}))
          items.push_back({{"id", it["id"]}, {"nama", it["nama"]}, {"kodeBarang", it["kode_barang"]}, {"aktif", it["aktif"].get<int64_t>() == 1}});
        grup.push_back({{"id", g["id"]}, {"nama", g["nama"]}, {"tipe", g["tipe"]}, {"wajib", g["wajib"].get<int64_t>() == 1},
                        {"maks", g["maks"]}, {"aktif", g["aktif"].get<int64_t>() == 1}, {"items", items}});
        // Here the links run from group to products, the reverse of `tempel`. A group used by no
        // menu still gets an entry, an empty list.
        json menu = json::array();
        for (const auto& l : db.query("SELECT kode FROM option_links WHERE store_id = ? AND group_id = ? ORDER BY kode", {a.store_id, g["id"]}))
          menu.push_back(l["kode"]);
        tautan[g["id"].get<std::string>()] = menu;
      }
      // The undeleted products, from which links and menus can be picked; these are the ones
      // product_exists accepts on saving.
      for (const auto& p : db.query("SELECT kode, nama, hargajual FROM products WHERE store_id = ? AND deleted = 0 ORDER BY nama, kode", {a.store_id}))
        barang.push_back({{"kode", p["kode"]}, {"nama", p["nama"]}, {"harga", p["hargajual"]}});
      out = {{"grup", grup}, {"barang", barang}, {"tautan", tautan}};
    });
    // The answer is sent after the transaction has ended, so a failure inside it does not follow a
    // reply already given.
    c.send(out);
  });

  app.on("POST", "/api/mobile/opsi-menu", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kWrite);
    const std::string op = c.str("op");
    json out = {{"ok", true}};
    db.tx([&] {
      // Seeding comes before either operation, so a first request that is a save works on the
      // store's earlier options instead of replacing the setting with the new group alone.
      seed_from_setting(db, a.store_id, a.store);
      if (op == "hapus") {
        const std::string id = text_member(c.body, "id", {.max = 64}, true);
        if (db.one("SELECT 1 AS x FROM option_groups WHERE store_id = ? AND id = ?", {a.store_id, id}).is_null())
          throw ApiError(404, "Grup tidak ditemukan.", "NOT_FOUND");
        // Table names cannot be bound as parameters; the two joined into the SQL are literals from
        // this list, and the ids are still bound.
        for (const char* t : {"option_items", "option_links"})
          db.run(std::string("DELETE FROM ") + t + " WHERE store_id = ? AND group_id = ?", {a.store_id, id});
        db.run("DELETE FROM option_groups WHERE store_id = ? AND id = ?", {a.store_id, id});
        out["message"] = "Dihapus";
      } else if (op == "simpan") {
        const std::string nama = text_member(c.body, "nama", {.max = 40});
        if (nama.empty()) throw ApiError(400, "Nama grup wajib diisi.", "VALIDATION");
        const std::string tipe = c.str("tipe", "SATU");
        if (tipe != "SATU" && tipe != "BANYAK") throw ApiError(400, "tipe harus SATU atau BANYAK.", "VALIDATION");
        const json& items = c.arg("items", json::array());
        if (!items.is_array() || items.empty()) throw ApiError(400, "Isi minimal satu pilihan.", "VALIDATION");
        if (items.size() > kMaxChoices) throw ApiError(400, "Maksimal 30 pilihan per grup.", "VALIDATION");
        // For SATU any `maks` sent is ignored and 1 is stored. For BANYAK it must be a whole
        // number: 1 and 10 pass, 0, 11 and 2.5 are refused.
        int64_t maks = 1;
        if (tipe == "BANYAK") {
          const json m = c.arg("maks", json(1));
          if (!m.is_number_integer() || m.get<int64_t>() < 1 || m.get<int64_t>() > kMaxMany)
            throw ApiError(400, "Batas pilihan harus 1–10.", "VALIDATION");
          maks = m.get<int64_t>();
        }
        // Names are compared in lower case, so "Less" and "less" in one group are refused as
        // twins. This pass checks names and products before the group's own rows are touched.
        std::set<std::string> names;
        for (const auto& it : items) {
          if (!it.is_object()) throw ApiError(400, "Pilihan tidak valid.", "VALIDATION");
          const std::string n = text_member(it, "nama", {.max = 40});
          if (n.empty()) throw ApiError(400, "Isi minimal satu pilihan.", "VALIDATION");
          if (!names.insert(to_lower(n)).second) throw ApiError(400, "Nama pilihan tidak boleh kembar dalam satu grup.", "VALIDATION");
          const std::string kb = text_member(it, "kodeBarang", {.max = 64});
          if (!kb.empty() && !product_exists(db, a.store_id, kb)) throw ApiError(400, "Barang tidak ditemukan: " + kb, "UNKNOWN_PRODUCT");
        }
        // A save replaces the group's links as a whole, so leaving `menu` out counts as an empty
        // list and detaches the group from every product.
        const json& menu = c.arg("menu", json::array());
        if (!menu.is_array() || menu.size() > 5000) throw ApiError(400, "menu harus daftar kode barang.", "VALIDATION");
        for (const auto& m : menu)
          if (!m.is_string() || !product_exists(db, a.store_id, m.get<std::string>()))
            throw ApiError(400, "Menu tidak ditemukan: " + (m.is_string() ? m.get<std::string>() : m.dump()), "UNKNOWN_PRODUCT");
        std::string id = text_member(c.body, "id", {.max = 64});
        int64_t pos;
        // Without an id a group is created with the next counter value, 7 giving "g7", and goes
        // last: the first group gets pos 0, and after a highest pos of 4 comes 5.
        if (id.empty()) {
          id = "g" + std::to_string(store_counter_next(db, a.store_id, "OPSI_GRUP"));
          pos = db.one("SELECT coalesce(max(pos), -1) + 1 AS n FROM option_groups WHERE store_id = ?", {a.store_id})["n"].get<int64_t>();
        } else {
          // An existing group keeps its place in the order. An id the store does not have is
          // refused rather than created.
          json g = db.one("SELECT pos FROM option_groups WHERE store_id = ? AND id = ?", {a.store_id, id});
          if (g.is_null()) throw ApiError(404, "Grup tidak ditemukan.", "NOT_FOUND");
          pos = g["pos"].get<int64_t>();
        }
        // REPLACE removes the old row and inserts a new one. Choices and links survive that
        // because no foreign key ties them to this row.
        db.run("INSERT OR REPLACE INTO option_groups VALUES (?,?,?,?,?,?,?,?)",
               {a.store_id, id, nama, tipe, bool_member(c.body, "wajib", false) ? 1 : 0, maks, bool_member(c.body, "aktif", true) ? 1 : 0, pos});
        // Choices keep their ids (old receipts name them); those left out are gone.
        std::set<std::string> keep;
        int64_t ip = 0;
        for (const auto& it : items) {
          std::string iid = text_member(it, "id", {.max = 64});
          // An id that is not already a choice of this group is dropped and a new one is given.
          // Since the key has no group in it, REPLACE with another group's choice id would take
          // that choice away from its group.
          if (!iid.empty() && db.one("SELECT 1 AS x FROM option_items WHERE store_id = ? AND group_id = ? AND id = ?", {a.store_id, id, iid}).is_null())
            iid.clear();
          // The group id is the prefix: group "g7" with counter value 12 gives "g7-12".
          if (iid.empty()) iid = id + "-" + std::to_string(store_counter_next(db, a.store_id, "OPSI_PILIHAN"));
          const std::string kb = text_member(it, "kodeBarang", {.max = 64});
          db.run("INSERT OR REPLACE INTO option_items VALUES (?,?,?,?,?,?,?)",
                 {a.store_id, id, iid, text_member(it, "nama", {.max = 40}), kb.empty() ? json(nullptr) : json(kb),
                  bool_member(it, "aktif", true) ? 1 : 0, ip++});
          keep.insert(iid);
        }
        for (const auto& r : db.query("SELECT id FROM option_items WHERE store_id = ? AND group_id = ?", {a.store_id, id}))
          if (!keep.count(r["id"].get<std::string>())) db.run("DELETE FROM option_items WHERE store_id = ? AND id = ?", {a.store_id, r["id"]});
        // Links are cleared and inserted anew from `menu`; a product listed twice is stored once.
        db.run("DELETE FROM option_links WHERE store_id = ? AND group_id = ?", {a.store_id, id});
        for (const auto& m : menu) db.run("INSERT OR IGNORE INTO option_links VALUES (?,?,?)", {a.store_id, id, m});
        out["id"] = id;
        out["message"] = "Tersimpan";
      } else {
        throw ApiError(400, "op tidak dikenal.", "VALIDATION");
      }
      // Runs for deleting and saving alike, in the same transaction as the table changes, so
      // tables and setting change together.
      write_setting(db, a.store_id);
    });
    c.send(out);
  });
}

}  // namespace qiro
