/*
 * Fills the database with ready-made data: a demo shop and restaurant, stores described by a JSON
 * fixture, and test hooks that post fixtures, edit settings or rights, and empty tables. The demo
 * path finds its store by slug and builds it only when absent, whereas the fixture path creates a
 * store for each entry on every call. In both, a store's rows go in through one transaction.
 * Fixture users are handled before stores, because stores name their owner and members by e-mail.
 */
#include "seed.h"

#include <sodium.h>

#include <set>

#include "auth.h"
#include "catalog.h"
#include "demo.h"
#include "invoices.h"
#include "log.h"
#include "meja.h"
#include "purchasing.h"
#include "layanan.h"
#include "rights.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Declared ahead because seed_fixture, which comes first, wraps it in a transaction. It opens none
// itself, so a call from elsewhere would need its own.
static json seed_fixture_rows(Db& db, const json& fixture);

static const char* kDemoEmail = "demo@kovra.local";
static const char* kDemoSlug = "toko-demo";

static std::string random_password(size_t n) {
  // Leaves out I, O, l, o, 0 and 1, which are easily misread when a password is typed over. 24
  // capitals, 24 small letters and 8 digits remain, 56 in all.
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  // sodium_init answers 1 when the library is already set up, so calling it for each password is
  // fine; only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  std::string out;
  // sizeof counts the closing NUL, hence the minus one: the index runs from 0 to 55.
  // randombytes_uniform avoids the bias that a plain remainder would bring with 56 choices.
  for (size_t i = 0; i < n; ++i) out += alphabet[randombytes_uniform(sizeof alphabet - 1)];
  return out;
}

// The restaurant demo has an owner of its own, so the shop demo's owner still has exactly one store.
static void seed_demo_resto_printed(Db& db) {
  // Made before it is known to be needed: when seed_demo_resto returns false, the password is
  // dropped unprinted.
  std::string password = random_password(14);
  if (seed_demo_resto(db, password))
    // Worded apart from the shop demo's line ("email: … kata sandi: …"), which readers take as the demo owner.
    err_line(std::string("[demo] Demo Resto siap. Pemilik resto ") + kDemoRestoEmail + " — kata sandi: " + password);
}

void seed_demo(Db& db) {
  // The slug marks the shop as built. If it is found, the shop is left as it stands, but the
  // restaurant is still tried, since it may be absent on its own.
  json store = db.one("SELECT * FROM stores WHERE slug = ?", {kDemoSlug});
  if (!store.is_null()) {
    seed_demo_resto_printed(db);
    err_line(std::string("[demo] Toko Demo sudah ada (akun pemilik ") + kDemoEmail +
             "); kata sandinya hanya ditampilkan saat pertama kali dibuat.");
    return;
  }
  // For an existing account password stays empty, and the message at the end goes by that: there
  // is no clear text to show.
  json owner = db.one("SELECT * FROM users WHERE email = ?", {kDemoEmail});
  std::string password;
  if (owner.is_null()) {
    password = random_password(14);
    owner = create_user(db, "Pemilik Demo", kDemoEmail, password);
  }
  json demo = demo_catalogue();
  // If a step throws, the slug is not left behind, so the next run starts over instead of taking a
  // half-filled store for a finished one.
  db.tx([&] {
    store = create_store(db, owner["id"], "Toko Demo", kDemoSlug, "RETAIL", demo["settings"]);
    std::string sid = store["id"];
    for (const auto& p : demo["products"]) upsert_product(db, sid, p);
    for (const auto& cu : demo["customers"]) upsert_customer(db, sid, cu);
    seed_layanan_demo(db, sid);
    for (const auto& su : demo["suppliers"])
      db.run("INSERT OR IGNORE INTO suppliers(store_id, kode, nama) VALUES (?,?,?)", {sid, su["kode"], su["nama"]});
    for (const auto& l : demo["lots"])
      db.run("INSERT INTO stock_lots(store_id, kode, batch, expired, qty, supplier, note, nota, created_at) VALUES (?,?,?,?,?,?,?,?,?)",
             {sid, l["kode"], l["batch"], l["expired"], l["qty"], l["supplier"], "Stok awal demo", nullptr, iso_now()});
    seed_demo_purchases(db, sid, owner["id"]);
    // The QRIS image needs the store's id, so it can only be made after create_store. The UPDATE
    // replaces the whole settings text, which is why this starts from the full demo settings and
    // not from the qris key alone.
    json settings = demo["settings"];
    settings["qris"] = {{"url", demo_qris_image(db, sid)}, {"label", "QRIS Toko Demo"}};
    db.run("UPDATE stores SET settings = ? WHERE id = ?", {settings.dump(), sid});
    seed_demo_invoice(db, sid, owner["id"]);
  });
  // On standard error: under the shell, standard output only reaches the splash, while standard error
  // also reaches the console the user started the application from.
  if (!password.empty()) {
    err_line(std::string("[demo] Toko Demo siap. Akun pemilik — email: ") + kDemoEmail + "  kata sandi: " + password);
    err_line("[demo] Kata sandi ini hanya ditampilkan sekali; simpan sekarang.");
  } else {
    err_line(std::string("[demo] Toko Demo siap untuk akun yang sudah ada: ") + kDemoEmail);
  }
  seed_demo_resto_printed(db);
  log_write("demo: store seeded");
}

void renew_demo_password(Db& db) {
  json owner = db.one("SELECT * FROM users WHERE email = ?", {kDemoEmail});
  if (owner.is_null() || db.one("SELECT id FROM stores WHERE slug = ?", {kDemoSlug}).is_null()) {
    seed_demo(db);
    // owner still holds what was read before seed_demo. An account that existed then got no
    // password printed, so a second pass renews it; by now its store exists too, so that pass goes
    // straight on. A newly created owner needs no second pass.
    if (!owner.is_null()) renew_demo_password(db);
    return;
  }
  std::string password = random_password(14);
  db.run("UPDATE users SET password_hash = ? WHERE id = ?", {hash_password(password), owner["id"]});
  log_write("demo: owner password renewed");
  err_line(std::string("[demo] Kata sandi baru akun pemilik — email: ") + kDemoEmail + "  kata sandi: " + password);
  err_line("[demo] Kata sandi lama tidak berlaku lagi; simpan yang baru ini.");
}

json seed_fixture(Db& db, const json& fixture) {
  // Checked first because value() on anything but an object throws a library type error, where the
  // caller should get a 400.
  if (!fixture.is_object()) throw ApiError(400, "Fixture harus berupa objek JSON.", "VALIDATION");
  json out;
  // One transaction: a large catalogue is written at once, and a broken fixture leaves nothing behind.
  db.tx([&] { out = seed_fixture_rows(db, fixture); });
  return out;
}

// Creates what the fixture lists and returns one entry per user and per store, in the fixture's
// order. Missing keys fall back to empty lists or defaults, so {} is valid and yields two empty
// arrays.
static json seed_fixture_rows(Db& db, const json& fixture) {
  json out = {{"users", json::array()}, {"stores", json::array()}};
  std::map<std::string, std::string> ids;  // e-mail → user id
  for (const auto& u : fixture.value("users", json::array())) {
    // Normalised as in user_id below, so capitals or stray spaces in the fixture still lead to one
    // account.
    std::string email = to_lower(trim(u.value("email", std::string())));
    json row = db.one("SELECT * FROM users WHERE email = ?", {email});
    // An existing account is reused as it is: the fixture's name and password count only for a new
    // one.
    if (row.is_null()) row = create_user(db, u.value("name", email), email, u.value("password", std::string()));
    // Optional username and birth date, for the attendance kiosk's employee codes and PIN rules.
    if (u.contains("username") || u.contains("tgllahir"))
      db.run("UPDATE users SET username = coalesce(?, username), tgllahir = coalesce(?, tgllahir) WHERE id = ?",
             {u.value("username", json(nullptr)), u.value("tgllahir", json(nullptr)), row["id"]});
    std::string token = create_session(db, row["id"]);
    ids[email] = row["id"].get<std::string>();
    out["users"].push_back({{"id", row["id"]}, {"email", row["email"]}, {"name", row["name"]}, {"token", token}});
  }
  // Looks among this fixture's users first, then in the table, so a store may also name an account
  // made earlier. An unknown e-mail throws, which undoes the whole fixture.
  auto user_id = [&](const json& email_value) {
    std::string email = to_lower(trim(email_value.is_string() ? email_value.get<std::string>() : ""));
    auto it = ids.find(email);
    if (it != ids.end()) return it->second;
    json row = db.one("SELECT id FROM users WHERE email = ?", {email});
    if (row.is_null()) throw ApiError(400, "Pengguna fixture tidak dikenal: " + email, "VALIDATION");
    return row["id"].get<std::string>();
  };
  for (const auto& s : fixture.value("stores", json::array())) {
    json store = create_store(db, user_id(s.value("owner", json(""))), s.value("name", std::string()),
                              s.value("slug", std::string()), s.value("storeType", std::string("RETAIL")),
                              s.value("settings", json::object()));
    std::string sid = store["id"];
    for (const auto& m : s.value("members", json::array())) {
      // Rights are stored as JSON text; null, for a member without the key, stays distinct from an
      // empty object.
      json rights = m.contains("rights") ? json(m["rights"].dump()) : json(nullptr);
      db.run("INSERT OR REPLACE INTO memberships(store_id, user_id, role, jabatan, rights) VALUES (?,?,?,?,?)",
             {sid, user_id(m.value("email", json(""))), m.value("role", std::string("KASIR")),
              m.value("jabatan", std::string()), rights});
    }
    for (const auto& p : s.value("products", json::array())) upsert_product(db, sid, p);
    for (const auto& cu : s.value("customers", json::array())) upsert_customer(db, sid, cu);
    if (s.contains("meja")) seed_meja(db, sid, s["meja"]);
    for (const auto& lp : s.value("layananPreset", json::array())) seed_layanan_preset(db, sid, lp);
    for (const auto& su : s.value("suppliers", json::array()))
      db.run("INSERT OR REPLACE INTO suppliers(store_id, kode, nama, nohp, alamat, tgldaftar) VALUES (?,?,?,?,?,?)",
             {sid, su.value("kode", std::string()), su.value("nama", std::string()), su.value("nohp", json(nullptr)),
              su.value("alamat", json(nullptr)), su.value("tgldaftar", json(nullptr))});
    if (s.contains("banks")) ensure_purchasing_tables(db);
    for (const auto& b : s.value("banks", json::array()))
      db.run("INSERT OR REPLACE INTO banks(store_id, kode, nama) VALUES (?,?,?)",
             {sid, b.value("kode", std::string()), b.value("nama", std::string())});
    // Lots: `expiredInDays` dates the lot that many local days from today (negative: already past).
    for (const auto& l : s.value("lots", json::array())) {
      json expired = l.value("expired", json(nullptr));
      // expiredInDays wins over expired when both are given. SQLite does the sum: -1 becomes the
      // modifier "-1 days", yesterday.
      if (l.contains("expiredInDays"))
        expired = db.one("SELECT date('now', 'localtime', ? || ' days') AS d",
                         {std::to_string(l["expiredInDays"].get<int64_t>())})["d"];
      db.run("INSERT INTO stock_lots(store_id, kode, batch, expired, qty, supplier, note, nota, created_at) VALUES (?,?,?,?,?,?,?,?,?)",
             {sid, l.value("kode", std::string()), l.value("batch", std::string()), expired, l.value("qty", json(0)),
              l.value("supplier", json(nullptr)), nullptr, l.value("nota", json(nullptr)), iso_now()});
    }
    // Recorded sales for the report readers: {total, createdAt, kind?}; numbered in the fixture's order.
    int64_t sale_no = 0;
    for (const auto& sa : s.value("sales", json::array())) {
      ++sale_no;
      std::string at = sa.value("createdAt", iso_now());
      // The payload is an empty object, so these sales carry a total but no lines and no customer:
      // the histories show them with zero lines, and the loyalty count passes them by.
      db.run("INSERT INTO sales(store_id, kind, no, nota, idempotency_key, device_id, user_id, total, payload, created_at, recorded_at)"
             " VALUES (?,?,?,?,?,?,?,?,?,?,?)",
             {sid, sa.value("kind", std::string("POS")), sale_no, "SEED-" + std::to_string(sale_no), uuid4(), "seed",
              user_id(s.value("owner", json(""))), sa.value("total", int64_t{0}), "{}", at, at});
    }
    // Generated catalogues for load tests: BRG000001… with varied names, categories and barcodes.
    int64_t generated = s.value("generateProducts", 0);
    static const char* words[] = {"Beras", "Gula", "Kopi", "Teh", "Susu", "Roti", "Mie", "Minyak", "Sabun", "Sampo"};
    static const char* cats[] = {"Sembako", "Minuman", "Makanan", "Kebersihan"};
    // Every value derives from i, so each run gives the same catalogue. For i = 12: BRG000012,
    // "Kopi Gula 12", Sembako, barcode 8990000000012, price 7000, cost 5600, stock 12. Each
    // fiftieth product has no stock.
    for (int64_t i = 1; i <= generated; ++i) {
      char kode[16], barcode[16];
      std::snprintf(kode, sizeof kode, "BRG%06lld", static_cast<long long>(i));
      std::snprintf(barcode, sizeof barcode, "899%010lld", static_cast<long long>(i));
      upsert_product(db, sid, {{"kode", kode},
                               {"nama", std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i)},
                               {"kategori", cats[i % 4]},
                               {"barcode", barcode},
                               {"hargajual", 1000 + (i % 97) * 500},
                               {"hargabeli", 800 + (i % 97) * 400},
                               {"sisa", static_cast<int64_t>(i % 50)}});
    }
    if (int64_t np = s.value("generatePurchases", 0); np > 0)
      seed_generated_purchases(db, sid, user_id(s.value("owner", json(""))), np);
    // Generated sales for load tests: `generateSales {days, perDay, lines}` counter sales of the generated
    // products, spread over the last `days` days (one line per product picked in turn).
    if (s.contains("generateSales") && generated > 0) {
      const json& g = s["generateSales"];
      const int64_t days = g.value("days", 0), per_day = g.value("perDay", 0), lines = g.value("lines", 1);
      const std::string owner = user_id(s.value("owner", json("")));
      int64_t no = 0, pick = 0;
      for (int64_t d = 0; d < days; ++d) {
        // Day 0 is today, so sale numbers rise as the dates go back. All sales of a day share this
        // one UTC timestamp.
        const std::string when = db.one("SELECT strftime('%Y-%m-%dT%H:%M:%fZ', 'now', ? || ' days') AS t", {std::to_string(-d)})["t"];
        for (int64_t k = 0; k < per_day; ++k) {
          json items = json::array();
          int64_t total = 0;
          for (int64_t l = 0; l < lines; ++l, ++pick) {
            // 7919 is prime, so this step visits each product once before any repeats, unless the
            // catalogue size is a multiple of 7919. With 100 products, picks 0, 1 and 2 give
            // products 1, 20 and 39.
            const int64_t i = (pick * 7919) % generated + 1;
            char kode[16];
            std::snprintf(kode, sizeof kode, "BRG%06lld", static_cast<long long>(i));
            // Repeats the price formula of the generated products above; change both together, or
            // sales will disagree with the catalogue. In that example the three picks cost 1500 x
            // 1, 11000 x 2 and 20500 x 3, in total 85000.
            const int64_t harga = 1000 + (i % 97) * 500, jumlah = 1 + pick % 3;
            items.push_back({{"kode", kode}, {"nama", kode}, {"harga", harga}, {"jumlah", jumlah}});
            total += harga * jumlah;
          }
          ++no;
          db.run("INSERT INTO sales(store_id, kind, no, nota, idempotency_key, device_id, user_id, total, payload, created_at, recorded_at) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                 {sid, "POS", no, "GEN" + std::to_string(no), "gen-" + sid + "-" + std::to_string(no), "gen", owner, total,
                  json({{"items", items}}).dump(), when, when});
        }
      }
    }
    // Rows for any other table, for load runs over every kind of table: [{table, rows: [{column: value}]}], in
    // that order (a parent before its children). The table and its columns must exist (checked against the
    // schema, never pasted in unchecked); a table with a store column gets this store's.
    for (const auto& tr : s.value("tableRows", json::array())) {
      if (!tr.is_object() || !tr.value("table", json()).is_string() || !tr.value("rows", json()).is_array())
        throw ApiError(400, "tableRows: each entry is {table, rows}", "VALIDATION");
      const std::string table = tr["table"];
      const json& rows = tr["rows"];
      // Identifiers cannot be bound as parameters and go into the SQL text, so the name must first
      // match a table in the schema.
      if (db.one("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).is_null())
        throw ApiError(400, "tableRows: unknown table " + table, "VALIDATION");
      std::set<std::string> cols;
      const json info = db.query("SELECT name, type, \"notnull\" AS nn, dflt_value AS d, pk FROM pragma_table_info(?)", {table});
      for (const auto& c : info) cols.insert(c["name"].get<std::string>());
      for (const auto& r : rows) {
        if (!r.is_object()) throw ApiError(400, "tableRows: a row must be an object", "VALIDATION");
        std::string names, marks;
        std::vector<json> vals;
        // Adds one column to the INSERT; names, marks and vals must grow in step, or values would
        // land in the wrong columns.
        auto add = [&](const std::string& k, const json& v) {
          if (!cols.count(k)) throw ApiError(400, "tableRows: unknown column " + table + "." + k, "VALIDATION");
          names += (names.empty() ? "\"" : ", \"") + k + "\"";
          marks += marks.empty() ? "?" : ", ?";
          vals.push_back(v);
        };
        // The store column always comes from the store being built; a store_id in the row itself
        // is skipped below.
        if (cols.count("store_id")) add("store_id", sid);
        for (const auto& [k, v] : r.items())
          if (k != "store_id") add(k, v.is_structured() ? json(v.dump()) : v);
        // A required column the row leaves out gets an empty value of its type (a text key a fresh id), so a
        // load fixture names only what it varies.
        for (const auto& c : info) {
          const std::string n = c["name"], type = c["type"];
          // Columns already added or with a default are skipped. Of the rest, a nullable one stays
          // NULL, and a non-text primary key is left out, as SQLite numbers an INTEGER PRIMARY KEY
          // itself.
          if (r.contains(n) || n == "store_id" || !c["d"].is_null()) continue;
          const bool text = type.find("TEXT") != std::string::npos;
          if (c["pk"].get<int64_t>() > 0 && text) add(n, uuid4());
          else if (c["nn"].get<int64_t>() == 1 && c["pk"].get<int64_t>() == 0) add(n, text ? json("") : json(0));
        }
        db.run("INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")", vals);
      }
    }
    out["stores"].push_back({{"id", sid}, {"name", store["name"]}, {"slug", store["slug"]}});
  }
  return out;
}

void install_seed_routes(App& app) {
  Db& db = app.db();
  // Without test control neither the routes nor the reset hook below are registered.
  if (!app.settings().test_control) return;
  app.on("POST", "/api/_test/seed", {.max_body = kFixtureBodyLimit}, [&db](Ctx& c) { c.send(seed_fixture(db, c.body), 201); });
  // Changes a store's settings (receipt profile, policy, options, QRIS, seat limit, ...): `set` merges,
  // `unset` removes keys.
  app.on("POST", "/api/_test/store-settings", [&db](Ctx& c) {
    std::string id = c.str("storeId");
    json out;
    db.tx([&] {
      json row = db.one("SELECT * FROM stores WHERE id = ?", {id});
      if (row.is_null()) throw ApiError(404, "Toko tidak ditemukan.", "NOT_FOUND");
      json st = store_settings(row);
      // The merge is shallow: a nested object in set replaces the stored one whole.
      json set = c.arg("set", json::object());
      if (set.is_object())
        for (auto& [k, v] : set.items()) st[k] = v;
      // Runs after set, so a key named in both ends up removed.
      json unset = c.arg("unset", json::array());
      if (unset.is_array())
        for (const auto& k : unset)
          if (k.is_string()) st.erase(k.get<std::string>());
      db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), id});
      next_rev(db);
      out = st;
    });
    c.send({{"ok", true}, {"settings", out}});
  });
  // Changes one member's menu rights at run time; what admin/meta then publishes is what the writes enforce.
  app.on("POST", "/api/_test/rights", [&db](Ctx& c) {
    std::string store = c.str("storeId");
    std::string user = c.str("userId");
    if (user.empty()) {
      json row = db.one("SELECT id FROM users WHERE email = ?", {to_lower(trim(c.str("email")))});
      if (row.is_null()) throw ApiError(404, "Pengguna tidak ditemukan.", "NOT_FOUND");
      user = row["id"].get<std::string>();
    }
    json change = json::object();
    // Only the parts that were sent are passed on, so a missing part can be told from an empty
    // one.
    for (const char* part : {"levels", "submenus", "actions"})
      if (c.body.is_object() && c.body.contains(part)) change[part] = c.body[part];
    json reset = c.arg("reset", false);
    if (!reset.is_boolean()) throw ApiError(400, "reset harus true atau false.", "VALIDATION");
    c.send({{"ok", true}, {"rights", set_member_rights(db, store, user, change, reset.get<bool>())}});
  });
  app.reset_hooks.push_back([&db] {
    std::lock_guard<std::recursive_mutex> lk(db.mutex());
    db.exec("PRAGMA foreign_keys=OFF");
    // The catalogue revision survives a reset: it only ever counts upward, so a device that already holds a
    // later revision is never told that nothing changed, and the next write always finds its counter row.
    json tables = db.query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT IN ('meta', 'counters') "
                           "AND name NOT LIKE 'sqlite_%'");
    db.tx([&] {
      for (const auto& t : tables) db.exec("DELETE FROM \"" + t["name"].get<std::string>() + "\"");
    });
    db.exec("PRAGMA foreign_keys=ON");
  });
}

}  // namespace qiro
