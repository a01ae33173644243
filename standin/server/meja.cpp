// Table service: the table layout, open bills with their lines and rounds, station tickets the kitchen print hub
// claims on a lease, pre-bill figures and charges that record a sale. Every write bumps the bill's version and the
// store's board version; a write on a stale bill version is refused, and every creating write (open, add line,
// send, charge) is recorded under its client id first, so a repeat after a lost answer replays the first answer.
#include "meja.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "stores.h"
#include "util.h"
#include "writes.h"

namespace qiro {

// Creates the tables and indexes and is repeatable: each statement carries IF NOT EXISTS, and the
// one later column is added after a look at the table. Route installation and both seeding
// functions call it first, so whichever runs first finds its tables.
static void create_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS meja_area (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, nama TEXT NOT NULL, urut INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS meja (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, kode TEXT NOT NULL, area_id TEXT, urut INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS meja_store ON meja(store_id);
-- status BUKA, DITAGIH (open) or BATAL, LUNAS, DIGABUNG (closed); holder = the waiter in charge.
CREATE TABLE IF NOT EXISTS meja_pesanan (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, kode TEXT NOT NULL, jenis TEXT NOT NULL, meja_id TEXT,
  label TEXT, pax INTEGER, status TEXT NOT NULL, versi INTEGER NOT NULL DEFAULT 1, holder TEXT,
  dibuka_pada TEXT NOT NULL, ditutup_pada TEXT, batal_alasan TEXT
);
-- One open bill per table, whatever the timing of two devices.
CREATE UNIQUE INDEX IF NOT EXISTS meja_pesanan_satu ON meja_pesanan(meja_id)
  WHERE meja_id IS NOT NULL AND status IN ('BUKA', 'DITAGIH');
CREATE INDEX IF NOT EXISTS meja_pesanan_store ON meja_pesanan(store_id, status);
-- status DRAFT, DIKIRIM, SIAP or BATAL; a child line (options) carries its parent and qty_per_induk units per
-- unit of the parent.
CREATE TABLE IF NOT EXISTS meja_item (
  id TEXT PRIMARY KEY, pesanan_id TEXT NOT NULL, urut REAL NOT NULL, kode TEXT NOT NULL, nama TEXT NOT NULL,
  satuan TEXT, kategori TEXT NOT NULL DEFAULT '', qty INTEGER NOT NULL, harga INTEGER NOT NULL, catatan TEXT,
  status TEXT NOT NULL, kirim_id TEXT, nota TEXT, induk_item_id TEXT, qty_per_induk INTEGER,
  batal_alasan TEXT, batal_setelah_kirim INTEGER NOT NULL DEFAULT 0, batal_kirim_id TEXT
);
CREATE INDEX IF NOT EXISTS meja_item_pesanan ON meja_item(pesanan_id);
CREATE TABLE IF NOT EXISTS meja_ronde (
  id TEXT PRIMARY KEY, pesanan_id TEXT NOT NULL, nomor INTEGER NOT NULL, jenis TEXT NOT NULL,
  dikirim_pada TEXT NOT NULL, dikirim_ms INTEGER NOT NULL, dikirim_oleh TEXT, antre_cetak INTEGER NOT NULL DEFAULT 0,
  dicetak_pada TEXT
);
CREATE INDEX IF NOT EXISTS meja_ronde_pesanan ON meja_ronde(pesanan_id);
CREATE TABLE IF NOT EXISTS meja_stasiun (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, nama TEXT NOT NULL, bawaan INTEGER NOT NULL DEFAULT 0,
  urut INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS meja_peta (
  store_id TEXT NOT NULL, kategori TEXT NOT NULL, stasiun_id TEXT NOT NULL, PRIMARY KEY (store_id, kategori)
);
-- One ticket per round and station. A claim leases it to a device until sewa_sampai_ms.
CREATE TABLE IF NOT EXISTS meja_tiket (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, ronde_id TEXT NOT NULL, stasiun_id TEXT NOT NULL,
  dibuat_ms INTEGER NOT NULL, sewa_device TEXT, sewa_sampai_ms INTEGER NOT NULL DEFAULT 0,
  diklaim_kali INTEGER NOT NULL DEFAULT 0, dicetak_pada TEXT,
  baris TEXT
);
CREATE INDEX IF NOT EXISTS meja_tiket_store ON meja_tiket(store_id, dicetak_pada);
CREATE TABLE IF NOT EXISTS meja_tagihan (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, pesanan_id TEXT NOT NULL, nota TEXT NOT NULL, total INTEGER NOT NULL,
  lunas INTEGER NOT NULL, created_at TEXT NOT NULL
);
-- The first answer of every creating write, per store, device, route and client id.
CREATE TABLE IF NOT EXISTS meja_klien (
  store_id TEXT NOT NULL, device_id TEXT NOT NULL, rute TEXT NOT NULL, key TEXT NOT NULL, sidik TEXT NOT NULL,
  answer TEXT NOT NULL, PRIMARY KEY (store_id, device_id, rute, key)
);
)SQL");
  // A ticket keeps the lines it was queued with (JSON array of line ids); tickets of an older data folder have none.
  bool punya_baris = false;
  // SQLite's ADD COLUMN has no IF NOT EXISTS form, and adding a column that is already there is an
  // error, so the column list is read first. On a fresh folder the CREATE above has already made
  // baris and the ALTER is skipped.
  for (const auto& r : db.query("PRAGMA table_info(meja_tiket)"))
    if (r["name"] == "baris") punya_baris = true;
  if (!punya_baris) db.exec("ALTER TABLE meja_tiket ADD COLUMN baris TEXT");
}

// ---- rules shared by the routes ----

static ApiError forbidden(const char* what) {
  return ApiError(403, std::string("Anda tidak punya izin ") + what + ".", "IZIN", "Forbidden");
}
// Answer for a bill version that differs from the stored one. It has its own code, apart from
// STATUS, so a client can tell that its copy is old from the case where the bill's state forbids
// the action.
static ApiError conflict() {
  return ApiError(409, "Bill sudah berubah di perangkat lain.", "KONFLIK_VERSI");
}
static ApiError status_error(const std::string& m) { return ApiError(409, m, "STATUS"); }
static ApiError not_found(const std::string& m = "Bill tidak ditemukan.") { return ApiError(404, m, "TIDAK_DITEMUKAN"); }

struct Meja {
  StoreAccess a;
  Rights r;
  std::string device;
  std::string user_id;
  std::string user_name;
  // Throws 403 unless the user holds the action. Some routes call it inside the transaction,
  // because which right is needed depends on the bill (cancelling after a send, charging a part);
  // the throw then also abandons the transaction.
  void need(const char* action, const char* what) const {
    if (!r.action(action)) throw forbidden(what);
  }
};

// The first call of each route. It authenticates, resolves the store, checks the device id and
// refuses stores whose profile is not in MEJA mode with a 409, so the handlers need not test the
// mode themselves.
static Meja enter(App& app, Ctx& c) {
  Session& s = app.auth(c);
  // The rights start empty because they are computed from the store access, which is a member of
  // this same object; they are filled in once it exists.
  Meja m{require_store(app, c), {}, trim(c.header("x-device-id")), s.user_id, s.name};
  check_text(m.device, "x-device-id", {.max = 128, .id = true});
  m.r = rights_of(m.a);
  if (receipt_profile(m.a.store)["layananMejaMode"] != "MEJA")
    throw ApiError(409, "Layanan meja belum aktif.", "LAYANAN_MEJA_NONAKTIF");
  return m;
}

// The two statuses in which a bill can change and holds its table. They must stay the same as
// those in the partial unique index meja_pesanan_satu and in the occupied-table queries.
static bool is_open(const json& order) { return order["status"] == "BUKA" || order["status"] == "DITAGIH"; }

// Reads a bill by id and store together, so the id of another store's bill answers the same 404 as
// an id that does not exist.
static json load_order(Db& db, const Meja& m, const std::string& id) {
  json o = db.one("SELECT * FROM meja_pesanan WHERE id = ? AND store_id = ?", {id, m.a.store_id});
  if (o.is_null()) throw not_found();
  return o;
}

// Throws a 409 for a closed bill. BATAL gets its own text; LUNAS and DIGABUNG share the other one.
static void require_open(const json& order) {
  if (!is_open(order)) throw status_error(order["status"] == "BATAL" ? "Bill sudah dibatalkan." : "Bill sudah ditutup.");
}

// Compares the version the client last saw with the stored row. It must run in the same
// transaction as the write, on the row just loaded, or another device could write in between.
// Adding a line and sending do not call it, so two waiters can add to one bill without a conflict.
static void check_versi(const json& order, const json& body) {
  // A missing or null versi is a malformed request (400), kept apart from an old one (409), which
  // reloading the bill can cure.
  if (!body.is_object() || !body.contains("versi") || body["versi"].is_null())
    throw ApiError(400, "versi wajib diisi.", "VALIDATION");
  int64_t v = int_member(body, "versi", 0, 0, INT64_MAX / 2);
  if (v != order["versi"].get<int64_t>()) throw conflict();
}

// What changed on a store's board since its text was last built: the orders written (the board route reads
// only these again) or everything (tables or areas edited). Marked under the database lock inside the write's
// transaction, as the board route reads under that same lock; a write that rolls back leaves a mark that
// costs no more than one order read again.
struct PapanKotor {
  // Set by a change that names no order, such as a new layout. It outweighs the order ids, since
  // the kept text of tables and areas must then be rebuilt too.
  bool semua = false;
  // Ids of the orders written since the marks were last taken. A set, so ten writes to one bill
  // cost one read.
  std::set<std::string> pesanan;
};
// Guards g_kotor alone and is held for a few map steps. Both users take it after the database
// lock; keep that order, since taking the two the other way round could deadlock.
static std::mutex g_kotor_mu;
static std::map<std::pair<const Db*, std::string>, PapanKotor> g_kotor;  // by server database and store

// Raises the store's board version and notes what to read again. Both halves are needed: the
// version makes polling devices ask for new text, the mark tells the board route which pieces of
// its kept text are out of date. Without an order id the whole board is marked.
static void bump_board(Db& db, const std::string& store, const std::string* order_id = nullptr) {
  store_counter_next(db, store, "meja-papan");
  std::lock_guard<std::mutex> lk(g_kotor_mu);
  PapanKotor& k = g_kotor[{&db, store}];
  if (order_id) k.pesanan.insert(*order_id);
  else k.semua = true;
}

// Takes the marks and clears them in one step, so the caller has to apply them to its kept board
// or those changes are lost. It must run under the database lock. No marks gives an empty value,
// which the board route treats as a reason to build from scratch.
static PapanKotor ambil_kotor(const Db& db, const std::string& store) {
  std::lock_guard<std::mutex> lk(g_kotor_mu);
  auto it = g_kotor.find({&db, store});
  if (it == g_kotor.end()) return {};
  PapanKotor k = std::move(it->second);
  g_kotor.erase(it);
  return k;
}

// Entry point for code outside this file that edits tables or areas: it marks the whole board, as
// no single order is concerned.
void meja_papan_berubah(Db& db, const std::string& store_id) { bump_board(db, store_id); }

// A store whose counter has no row yet is at version 0. That still differs from the -1 of an empty
// kept board, so the first poll builds one.
static int64_t board_version(Db& db, const std::string& store) {
  json r = db.one("SELECT value FROM store_counters WHERE store_id = ? AND name = 'meja-papan'", {store});
  return r.is_null() ? 0 : r["value"].get<int64_t>();
}

// A write to a bill: its version and the board's.
static void touched(Db& db, const Meja& m, const std::string& order_id) {
  db.run("UPDATE meja_pesanan SET versi = versi + 1 WHERE id = ?", {order_id});
  bump_board(db, m.a.store_id, &order_id);
}

static json json_or_null(const json& v) { return v.is_null() ? json(nullptr) : v; }

// ---- client ids ----

// What a client id was first used for: the body without the members that may legitimately differ on a retry.
static std::string sidik(json body) {
  if (body.is_object()) {
    body.erase("versi");
    body.erase("createdAt");
  }
  return sha256_hex(body.dump());
}

// The required "id" member is the key for repeats, not the id of what gets created: bills and
// lines get their own uuid. A charge also uses it as the id of its meja_tagihan row and as the
// sale's idempotency key.
static std::string client_id(const json& body) {
  std::string id = text_member(body, "id", {.max = 128, .id = true}, true);
  return id;
}

// Looks up the first answer for this key. Nothing means the write is new; a row with another
// fingerprint is a 409, so one key cannot stand for two different requests. Routes call it first
// in the transaction: a repeated charge would otherwise meet the raised version or the closed bill
// and fail, although the first one went through.
static std::optional<json> replay(Db& db, const Meja& m, const char* rute, const std::string& key, const json& body) {
  json row = db.one("SELECT sidik, answer FROM meja_klien WHERE store_id = ? AND device_id = ? AND rute = ? AND key = ?",
                    {m.a.store_id, m.device, rute, key});
  if (row.is_null()) return std::nullopt;
  if (row["sidik"] != sidik(body))
    throw ApiError(409, "Kunci idempotensi " + key + " sudah dipakai untuk data lain; data ini tidak dicatat.",
                   "IDEMPOTENCY_KEY_REUSED");
  return json::parse(row["answer"].get<std::string>());
}

// Stores the answer in the same transaction as the write, so the two are committed or rolled back
// together. A refused request throws before this point and leaves no row, which lets the client
// try again with the same key.
static void remember(Db& db, const Meja& m, const char* rute, const std::string& key, const json& body, const json& answer) {
  db.run("INSERT INTO meja_klien(store_id, device_id, rute, key, sidik, answer) VALUES (?,?,?,?,?,?)",
         {m.a.store_id, m.device, rute, key, sidik(body), answer.dump()});
}

// ---- answers ----

static json items_of(Db& db, const std::string& order_id) {
  return db.query("SELECT * FROM meja_item WHERE pesanan_id = ? ORDER BY urut, id", {order_id});
}

// Value of the bill as ordered: cancelled lines are left out, lines already paid stay in, and
// option lines count with their own price. What is still to be paid comes from figures instead.
static int64_t subtotal_of(const json& items) {
  int64_t s = 0;
  for (const auto& it : items)
    if (it["status"] != "BATAL") s += it["qty"].get<int64_t>() * it["harga"].get<int64_t>();
  return s;
}

// Null for a takeaway bill, and also when the bill still names a table whose row is gone, so
// callers need just one null check.
static json table_code(Db& db, const json& order) {
  if (order["meja_id"].is_null()) return nullptr;
  json t = db.one("SELECT kode FROM meja WHERE id = ?", {order["meja_id"]});
  return t.is_null() ? json(nullptr) : t["kode"];
}

// The caller hands in the lines because the subtotal is computed from them and not stored on the
// bill. A bill just opened passes an empty array and gets 0.
static json order_json(Db& db, const json& o, const json& items) {
  return {{"id", o["id"]},
          {"kode", o["kode"]},
          {"status", o["status"]},
          {"versi", o["versi"]},
          {"jenis", o["jenis"]},
          {"mejaId", json_or_null(o["meja_id"])},
          {"mejaKode", table_code(db, o)},
          {"label", json_or_null(o["label"])},
          {"pax", json_or_null(o["pax"])},
          {"dibukaPada", o["dibuka_pada"]},
          {"subtotal", subtotal_of(items)},
          {"batalAlasan", json_or_null(o["batal_alasan"])},
          {"pemegang", json_or_null(o["holder"])}};
}

// Client form of a line. SQLite keeps the flag batal_setelah_kirim as 0 or 1, so it is turned into
// a real boolean here, and the database's column names are mapped to the client's names in this
// one place.
static json item_json(const json& it) {
  return {{"id", it["id"]},
          {"kode", it["kode"]},
          {"nama", it["nama"]},
          {"satuan", json_or_null(it["satuan"])},
          {"qty", it["qty"]},
          {"harga", it["harga"]},
          {"catatan", json_or_null(it["catatan"])},
          {"status", it["status"]},
          {"kirimId", json_or_null(it["kirim_id"])},
          {"nota", json_or_null(it["nota"])},
          {"indukItemId", json_or_null(it["induk_item_id"])},
          {"batalAlasan", json_or_null(it["batal_alasan"])},
          {"batalSetelahKirim", it["batal_setelah_kirim"].get<int64_t>() != 0},
          {"batalKirimId", json_or_null(it["batal_kirim_id"])}};
}

static json round_json(const json& r) {
  return {{"id", r["id"]},
          {"nomor", r["nomor"]},
          {"jenis", r["jenis"]},
          {"dikirimPada", r["dikirim_pada"]},
          {"dikirimOleh", json_or_null(r["dikirim_oleh"])},
          {"antreCetak", r["antre_cetak"].get<int64_t>() != 0},
          {"dicetakPada", json_or_null(r["dicetak_pada"])}};
}

// The whole bill for one screen, with cancelled and paid lines included so their reason or receipt
// number can be shown. The lines are read once and serve both the list and the subtotal.
static json bill_json(Db& db, const json& o) {
  json items = items_of(db, o["id"]);
  json lines = json::array(), rounds = json::array();
  for (const auto& it : items) lines.push_back(item_json(it));
  for (const auto& r : db.query("SELECT * FROM meja_ronde WHERE pesanan_id = ? ORDER BY nomor", {o["id"]}))
    rounds.push_back(round_json(r));
  return {{"pesanan", order_json(db, o, items)}, {"items", lines}, {"ronde", rounds}};
}

// ---- money ----

static json resto_of(const json& store_row) {
  json r = store_settings(store_row).value("resto", json::object());
  return r.is_object() ? r : json::object();
}

// Turns a setting into a percentage that can be used. Missing, non-numeric, zero, negative,
// non-finite and above 100 all become 0, meaning no charge, rather than failing the bill.
static double percent_of(const json& resto, const char* key) {
  json v = resto.value(key, json(0));
  double p = v.is_number() ? v.get<double>() : 0;
  return std::isfinite(p) && p > 0 && p <= 100 ? p : 0;
}

// amount × percent / 100 in whole rupiah, halves up (percent in thousandths so 11.5 % is exact).
static int64_t percent_half_up(int64_t amount, double percent) {
  __int128 n = static_cast<__int128>(amount) * std::llround(percent * 1000);
  return static_cast<int64_t>((n + 50000) / 100000);
}

// Result of one calculation, shared by the pre-bill and the charge so that both show the same
// sums. total equals subtotal + biaya + pajak + pembulatan, and pembulatan may be negative.
struct Figures {
  int64_t subtotal = 0, biaya = 0, pajak = 0, pembulatan = 0, total = 0;
  double service_pct = 0, tax_pct = 0;
  // ada_draft looks at the bill's open lines even when they were not chosen; sebagian is true when
  // the chosen lines leave other open ones behind.
  bool ada_draft = false, sebagian = false;
  // The same chosen lines in three forms: their ids, the printable rows for the client, and the
  // raw database rows that the charge marks as paid and copies into the sale.
  json item_ids = json::array(), baris = json::array(), lines = json::array();
};

// Writes a whole percentage as an integer, so 10.0 appears as 10 while 11.5 stays as it is.
static json number_json(double p) {
  if (std::floor(p) == p) return static_cast<int64_t>(p);
  return p;
}

// The open lines of a bill (not cancelled, not paid), or those named with their child lines following them.
static Figures figures(Db& db, const json& store_row, const json& order, const std::vector<std::string>& ids) {
  Figures f;
  json items = items_of(db, order["id"]);
  std::set<std::string> want(ids.begin(), ids.end());
  std::map<std::string, std::string> parent;
  for (const auto& it : items)
    if (it["induk_item_id"].is_string()) parent[it["id"].get<std::string>()] = it["induk_item_id"].get<std::string>();
  // Counts open lines before the choice is applied; comparing it with the chosen lines is what
  // shows a part payment.
  size_t open = 0;
  for (const auto& it : items) {
    if (it["status"] == "BATAL" || it["nota"].is_string()) continue;
    ++open;
    if (it["status"] == "DRAFT") f.ada_draft = true;
    std::string id = it["id"];
    // A line is taken when nothing was named, when it is named itself, or when its parent is.
    // Looking one level up is enough because option lines are attached directly to an ordinary
    // line.
    bool chosen = want.empty() || want.count(id) || (parent.count(id) && want.count(parent[id]));
    if (!chosen) continue;
    f.lines.push_back(it);
  }
  if (!want.empty()) {
    // Each id named must have ended up among the chosen lines. One that is cancelled, already paid
    // or from another bill stops the request, so a client with an old list is told so instead of
    // getting a smaller total.
    for (const auto& id : ids) {
      bool found = false;
      for (const auto& it : f.lines)
        if (it["id"] == id) found = true;
      if (!found) throw status_error("Item tidak ada atau sudah dibayar.");
    }
  }
  // Naming every open line is not a part payment, so a charge of that kind does not need the right
  // to split.
  f.sebagian = !want.empty() && f.lines.size() < open;
  for (const auto& it : f.lines) {
    int64_t qty = it["qty"], harga = it["harga"];
    f.subtotal += qty * harga;
    f.item_ids.push_back(it["id"]);
    f.baris.push_back({{"kode", it["kode"]},
                       {"nama", it["nama"]},
                       {"satuan", json_or_null(it["satuan"])},
                       {"qty", qty},
                       {"harga", harga},
                       {"jumlah", qty * harga},
                       {"catatan", json_or_null(it["catatan"])}});
  }
  json resto = resto_of(store_row);
  f.service_pct = percent_of(resto, "serviceChargePersen");
  f.tax_pct = percent_of(resto, "pajakPersen");
  // Service charge comes first because tax is taken on subtotal plus service charge, not on the
  // subtotal alone. With 5 % and 10 %, 28000 gives 1400, then 10 % of 29400 = 2940, together
  // 32340.
  f.biaya = percent_half_up(f.subtotal, f.service_pct);
  f.pajak = percent_half_up(f.subtotal + f.biaya, f.tax_pct);
  int64_t before = f.subtotal + f.biaya + f.pajak;
  json k = resto.value("pembulatanKelipatan", json(0));
  // A missing or non-integer setting gives 0, and a step of 1 or less changes nothing, so the
  // guard below also keeps the division away from zero.
  int64_t step = k.is_number_integer() ? k.get<int64_t>() : 0;
  if (step > 1) {
    // Rounds to the nearest multiple, halves up. With step 100, 32340 + 50 = 32390 falls to 32300,
    // so pembulatan is -40; 32350 would rise to 32400.
    int64_t rounded = (before + step / 2) / step * step;
    f.pembulatan = rounded - before;
  }
  f.total = before + f.pembulatan;
  return f;
}

static json figures_json(const Figures& f) {
  return {{"subtotal", f.subtotal}, {"serviceChargePersen", number_json(f.service_pct)},
          {"biaya", f.biaya},       {"pajakPersen", number_json(f.tax_pct)},
          {"pajak", f.pajak},       {"pembulatan", f.pembulatan},
          {"total", f.total},       {"adaDraft", f.ada_draft},
          {"sebagian", f.sebagian}, {"itemIds", f.item_ids},
          {"baris", f.baris}};
}

// ---- stations and tickets ----

static int64_t lease_ms() {
  static const int64_t ms = [] {
    auto v = env_int("QIRO_MEJA_SEWA_MS");
    return v && *v > 0 ? *v : 30000;
  }();
  return ms;
}

// The station of each line: its category's, else the default (else the first) station; none without stations.
// Only active stations take tickets: a category mapped to one that is switched off goes to the default, and
// with every station off the waiter prints the ticket himself.
static std::string station_for(Db& db, const std::string& store, const std::string& kategori) {
  // The join drops a mapping whose station is gone or switched off, so both cases fall through to
  // the default below.
  json p = db.one("SELECT p.stasiun_id FROM meja_peta p JOIN meja_stasiun s ON s.id = p.stasiun_id "
                  "WHERE p.store_id = ? AND p.kategori = ? AND s.aktif = 1",
                  {store, kategori});
  if (!p.is_null()) return p["stasiun_id"];
  // The descending flag puts a default station first; without an active default, urut and then id
  // decide, so the choice stays the same between calls.
  json d = db.one("SELECT id FROM meja_stasiun WHERE store_id = ? AND aktif = 1 ORDER BY bawaan DESC, urut, id LIMIT 1", {store});
  return d.is_null() ? "" : d["id"].get<std::string>();
}

// Null when the line is not in the list, for instance because it has been deleted since. Callers
// must test for that.
static json line_by_id(const json& items, const json& id) {
  for (const auto& it : items)
    if (it["id"] == id) return it;
  return nullptr;
}

// A child line prints at its parent's station.
static std::string line_station(Db& db, const std::string& store, const json& items, const json& line) {
  json l = line;
  if (l["induk_item_id"].is_string()) {
    json p = line_by_id(items, l["induk_item_id"]);
    if (!p.is_null()) l = p;
  }
  return station_for(db, store, l["kategori"].get<std::string>());
}

// Queues one ticket per station the round's lines go to; answers whether any was queued.
static bool queue_tickets(Db& db, const std::string& store, const std::string& round_id, const json& items,
                          const std::vector<json>& lines) {
  // Each ticket is given its lines now: a station switched off or a category moved before the hub prints must
  // not empty this ticket nor leave its lines on no ticket at all.
  std::map<std::string, json> stations;
  // Groups line ids by station. A line without a station is left out, so with every station off no
  // ticket is made and the result is false.
  for (const auto& l : lines) {
    std::string s = line_station(db, store, items, l);
    if (s.empty()) continue;
    auto [it, baru] = stations.try_emplace(s, json::array());
    (void)baru;
    it->second.push_back(l["id"]);
  }
  // The lease columns keep their defaults, so a new ticket has a lease end of 0 and can be claimed
  // at once.
  for (const auto& [s, baris] : stations)
    db.run("INSERT INTO meja_tiket(id, store_id, ronde_id, stasiun_id, dibuat_ms, baris) VALUES (?,?,?,?,?,?)",
           {uuid4(), store, round_id, s, now_ms(), baris.dump()});
  return !stations.empty();
}

// A ticket still waiting at a station the owner switched off goes, with its own lines, to the active station
// those lines go to now (split when they go to two); with no station on it waits for one.
static void reroute_from_inactive(Db& db, const std::string& store) {
  const json waiting = db.query(
      "SELECT t.* FROM meja_tiket t JOIN meja_stasiun s ON s.id = t.stasiun_id "
      "WHERE t.store_id = ? AND t.dicetak_pada IS NULL AND s.aktif = 0 AND t.baris IS NOT NULL",
      {store});
  for (const auto& t : waiting) {
    // Parsing with exceptions off gives a value that is not an array for damaged text; such a
    // ticket is skipped, so it does not stop the claims of the whole store.
    json kept = json::parse(t["baris"].get<std::string>(), nullptr, false);
    if (!kept.is_array()) continue;
    json r = db.one("SELECT pesanan_id FROM meja_ronde WHERE id = ?", {t["ronde_id"]});
    if (r.is_null()) continue;
    // The bill is found through the round, not through the ticket. After a merge the round belongs
    // to the target bill, and so do the lines.
    const json items = items_of(db, r["pesanan_id"].get<std::string>());
    std::map<std::string, json> to;
    // Works out the station afresh for each kept line. Lines deleted since are dropped; with no
    // active station nothing is collected and the ticket stays unchanged.
    for (const auto& id : kept) {
      json line = line_by_id(items, id);
      if (line.is_null()) continue;
      std::string s = line_station(db, store, items, line);
      if (s.empty()) continue;
      auto [it, baru] = to.try_emplace(s, json::array());
      (void)baru;
      it->second.push_back(id);
    }
    bool first = true;
    for (const auto& [s, baris] : to) {
      // The first station keeps the existing row, with its id, lease and claim count; a second one
      // gets a new row. The new row copies dibuat_ms, so it keeps the age of the ticket it came
      // from.
      if (first) {
        db.run("UPDATE meja_tiket SET stasiun_id = ?, baris = ? WHERE id = ?", {s, baris.dump(), t["id"]});
        first = false;
      } else {
        db.run("INSERT INTO meja_tiket(id, store_id, ronde_id, stasiun_id, dibuat_ms, baris) VALUES (?,?,?,?,?,?)",
               {uuid4(), store, t["ronde_id"], s, t["dibuat_ms"], baris.dump()});
      }
    }
  }
}

// Adds a round numbered one above the bill's highest, starting at 1. Sends and voids share the
// sequence, so a void after two sends is round 3. It must run inside the write's transaction, or
// two devices could take the same number.
static std::string new_round(Db& db, const Meja& m, const std::string& order_id, const char* jenis) {
  json n = db.one("SELECT coalesce(max(nomor), 0) + 1 AS n FROM meja_ronde WHERE pesanan_id = ?", {order_id});
  std::string id = uuid4();
  db.run("INSERT INTO meja_ronde(id, pesanan_id, nomor, jenis, dikirim_pada, dikirim_ms, dikirim_oleh) "
         "VALUES (?,?,?,?,?,?,?)",
         {id, order_id, n["n"], jenis, iso_now(), now_ms(), m.user_name});
  return id;
}

// Builds what the hub prints, from the bill as it is now and not as it was when queued. After a
// move the ticket shows the new table, and after a merge the target bill's code. ulang is passed
// in because only the claim knows who held the ticket before.
static json ticket_json(Db& db, const json& t, bool ulang) {
  json r = db.one("SELECT * FROM meja_ronde WHERE id = ?", {t["ronde_id"]});
  json o = db.one("SELECT * FROM meja_pesanan WHERE id = ?", {r["pesanan_id"]});
  json st = db.one("SELECT nama FROM meja_stasiun WHERE id = ?", {t["stasiun_id"]});
  json items = items_of(db, o["id"]);
  bool is_void = r["jenis"] == "VOID";
  // Null when the ticket has no stored lines. Null and unreadable text both fail the is_array
  // tests below and so fall back to working out the station from the categories.
  json kept = t.contains("baris") && t["baris"].is_string() ? json::parse(t["baris"].get<std::string>(), nullptr, false) : json();
  std::set<std::string> ids;
  if (kept.is_array())
    for (const auto& id : kept)
      if (id.is_string()) ids.insert(id.get<std::string>());
  json lines = json::array();
  for (const auto& it : items) {
    // A void ticket matches on the cancelling round, a send ticket on the sending one. A voided
    // line keeps its kirim_id, so a send ticket printed late still lists it and the void ticket
    // then cancels it.
    if ((is_void ? it["batal_kirim_id"] : it["kirim_id"]) != r["id"]) continue;
    // Stored line ids decide when there are any. Otherwise the line belongs here if its current
    // station is this ticket's.
    if (kept.is_array() ? !ids.count(it["id"].get<std::string>())
                        : line_station(db, o["store_id"], items, it) != t["stasiun_id"])
      continue;
    lines.push_back({{"nama", it["nama"]},
                     {"qty", it["qty"]},
                     {"satuan", json_or_null(it["satuan"])},
                     {"catatan", json_or_null(it["catatan"])},
                     {"alasan", is_void ? json_or_null(it["batal_alasan"]) : json(nullptr)}});
  }
  return {{"id", t["id"]},
          {"stasiunNama", st.is_null() ? json(nullptr) : st["nama"]},
          {"jenis", r["jenis"]},
          {"ulang", ulang},
          {"pesananKode", o["kode"]},
          {"jenisPesanan", o["jenis"]},
          {"mejaKode", table_code(db, o)},
          {"label", json_or_null(o["label"])},
          {"pax", json_or_null(o["pax"])},
          {"nomor", r["nomor"]},
          {"dikirimOleh", json_or_null(r["dikirim_oleh"])},
          {"dikirimPada", r["dikirim_pada"]},
          {"items", lines}};
}

// A round is printed once every ticket of it is.
static void settle_round(Db& db, const json& round_id) {
  json left = db.one("SELECT count(*) AS n FROM meja_tiket WHERE ronde_id = ? AND dicetak_pada IS NULL", {round_id});
  if (left["n"].get<int64_t>() == 0)
    db.run("UPDATE meja_ronde SET dicetak_pada = coalesce(dicetak_pada, ?) WHERE id = ?", {iso_now(), round_id});
}

// ---- body members ----

static size_t utf8_length(const std::string& s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

// Absent, null and empty text all become null, so the database has one form for "nothing given".
// The limit is checked again in characters, as that is what the user typed.
static json opt_text(const json& body, const char* key, size_t max) {
  if (!body.is_object() || !body.contains(key) || body[key].is_null()) return nullptr;
  std::string t = text_member(body, key, {.max = max});
  if (t.empty()) return nullptr;
  if (utf8_length(t) > max) throw ApiError(400, std::string(key) + " terlalu panjang.", "VALIDATION");
  return t;
}

// Accepts an empty list even when the member is required, so callers that need at least one id
// must check that themselves. Duplicates are kept; the send and the figures put the ids in a set.
static std::vector<std::string> id_list(const json& body, const char* key, bool required) {
  std::vector<std::string> out;
  if (!body.is_object() || !body.contains(key) || body[key].is_null()) {
    if (required) throw ApiError(400, std::string(key) + " wajib diisi.", "VALIDATION");
    return out;
  }
  if (!body[key].is_array() || body[key].size() > 2000)
    throw ApiError(400, std::string(key) + " harus berupa daftar id.", "VALIDATION");
  for (const auto& v : body[key]) {
    if (!v.is_string()) throw ApiError(400, std::string(key) + " harus berupa daftar id.", "VALIDATION");
    check_text(v.get<std::string>(), key, {.max = 128, .id = true});
    out.push_back(v.get<std::string>());
  }
  return out;
}

// Absence is allowed in the first read so that a missing and an empty reason get the same message.
// 480 is 120 × 4, the longest UTF-8 form of 120 characters; the real limit is then counted in
// characters.
static std::string required_reason(const json& body) {
  std::string a = text_member(body, "alasan", {.max = 480}, false);
  if (a.empty()) throw ApiError(400, "Alasan wajib diisi.", "VALIDATION");
  if (utf8_length(a) > 120) throw ApiError(400, "Alasan maksimal 120 karakter.", "VALIDATION");
  return a;
}

// A short code for people; rows are linked by id, so it need not be unique for good. The counter
// runs on across days and shows its last four digits: 12345 ends the code in 2345, 10000 in 0000.
static std::string order_code(Db& db, const std::string& store) {
  int64_t n = store_counter_next(db, store, "meja-pesanan");
  char buf[32];
  std::snprintf(buf, sizeof buf, "B%s-%04lld", local_time("%y%m%d").c_str(), static_cast<long long>(n % 10000));
  return buf;
}

// The month is part of the counter's name, so numbering starts again at 1 each month. ym is read
// once and used for both the name and the text, so a charge at the turn of the month cannot mix
// the two. Five digits is a minimum width: 100000 is printed in full.
static std::string charge_nota(Db& db, const std::string& store) {
  std::string ym = local_time("%y%m");
  int64_t n = store_counter_next(db, store, "meja-nota-" + ym);
  char buf[32];
  std::snprintf(buf, sizeof buf, "M%s%05lld", ym.c_str(), static_cast<long long>(n));
  return buf;
}

// The option choices of the store's option groups attached to a product, by choice id.
static std::map<std::string, json> choices_for(const json& store_row, const std::string& kode) {
  std::map<std::string, json> out;
  json opsi = store_settings(store_row).value("opsi", json::object());
  if (!opsi.is_object()) return out;
  json tempel = opsi.value("tempel", json::object());
  std::set<std::string> groups;
  if (tempel.is_object() && tempel.contains(kode) && tempel[kode].is_array())
    for (const auto& g : tempel[kode])
      if (g.is_string()) groups.insert(g.get<std::string>());
  for (const auto& g : opsi.value("grup", json::array())) {
    if (!g.is_object() || !g.contains("id") || !g["id"].is_string() || !groups.count(g["id"].get<std::string>())) continue;
    for (const auto& ch : g.value("items", json::array()))
      if (ch.is_object() && ch.contains("id") && ch["id"].is_string()) out[ch["id"].get<std::string>()] = ch;
  }
  return out;
}

// One above the highest urut, so 1 on an empty bill. Option lines have fractions, so after a line
// at 1 with options up to 1.002 the next line gets 2.002.
static double urut_after_all(Db& db, const std::string& order_id) {
  json r = db.one("SELECT coalesce(max(urut), 0) + 1 AS u FROM meja_item WHERE pesanan_id = ?", {order_id});
  return r["u"].get<double>();
}

// Shared by new lines and by splits. kode, nama, qty and harga must be in f; the rest have
// defaults, which make the line a draft without parent, round or receipt.
static void insert_line(Db& db, const std::string& id, const std::string& order_id, double urut, const json& f) {
  db.run("INSERT INTO meja_item(id, pesanan_id, urut, kode, nama, satuan, kategori, qty, harga, catatan, status, "
         "induk_item_id, qty_per_induk, kirim_id, nota) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
         {id, order_id, urut, f["kode"], f["nama"], f.value("satuan", json(nullptr)), f.value("kategori", json("")),
          f["qty"], f["harga"], f.value("catatan", json(nullptr)), f.value("status", json("DRAFT")),
          f.value("induk", json(nullptr)), f.value("perInduk", json(nullptr)), f.value("kirimId", json(nullptr)),
          f.value("nota", json(nullptr))});
}

// Reads the line by its id and bill together, so the two ids in a route's path must belong to each
// other or the answer is 404.
static json line_of(Db& db, const json& order, const std::string& line_id) {
  json it = db.one("SELECT * FROM meja_item WHERE id = ? AND pesanan_id = ?", {line_id, order["id"]});
  if (it.is_null()) throw not_found("Item tidak ditemukan.");
  return it;
}

static json children_of(Db& db, const json& line) {
  return db.query("SELECT * FROM meja_item WHERE induk_item_id = ? ORDER BY urut", {line["id"]});
}

// Writes the receipt number on the charged lines. A line with a nota counts as paid everywhere:
// the figures skip it, and voiding or splitting it is refused.
static void mark_paid(Db& db, const Figures& f, const std::string& nota) {
  for (const auto& it : f.lines) db.run("UPDATE meja_item SET nota = ? WHERE id = ?", {nota, it["id"]});
}

// ---- routes ----

void install_meja_routes(App& app) {
  Db& db = app.db();
  create_tables(db);
  const std::string M = "/api/mobile/pos/meja";
  // The pattern takes one path segment of any text, so a GET for a single bill also matches
  // /papan. The board route is registered ahead of it; keep that order.
  const std::string P = M + "/([^/]+)";
  const std::string I = P + "/item/([^/]+)";

  // Every device of a store polls the same board, and every change to it bumps its version: the answer is
  // built once per store and version and that same text answered to every device until the next change. A
  // change to some orders reads only those again; each table's and order's text is kept, so the answer is
  // put together from kept pieces (the same text a build from scratch makes: keys in the library's order).
  struct PapanTersimpan {
    // The board version teks was built for. Real versions start at 0, so -1 matches none of them.
    int64_t versi = -1;
    bool ada = false;
    std::string teks;
    std::string area;                                     // the areas' array
    std::vector<std::pair<std::string, std::string>> meja;  // table id, its text up to the order's value
    std::map<std::string, std::string> ringkas;           // open order id -> its summary's text
    std::map<std::string, std::string> pesanan_meja;      // order id -> table id ("" without a table)
    std::map<std::string, std::string> meja_pesanan;      // table id -> order id
    std::map<std::pair<std::string, std::string>, std::string> lepas;  // (opened, id) -> order without a table
    // Order id to its key in lepas. A change names an order by id alone, and the opening time is
    // needed to find its entry.
    std::map<std::string, std::pair<std::string, std::string>> kunci_lepas;
  };
  // Shared ownership keeps the map alive in the handler after this function has returned.
  auto papan_tersimpan = std::make_shared<std::map<std::string, PapanTersimpan>>();
  // Replaces invalid UTF-8 with the replacement character where the default would throw, so one
  // bad name does not take down the store's whole board.
  static const auto teks_json = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
  // Removes everything the board keeps about one order. It is harmless for an order the board does
  // not know.
  static const auto lepaskan = [](PapanTersimpan& p, const std::string& order) {
    p.ringkas.erase(order);
    auto t = p.pesanan_meja.find(order);
    if (t == p.pesanan_meja.end()) return;
    if (t->second.empty()) {
      auto k = p.kunci_lepas.find(order);
      if (k != p.kunci_lepas.end()) {
        p.lepas.erase(k->second);
        p.kunci_lepas.erase(k);
      }
    } else {
      auto mp = p.meja_pesanan.find(t->second);
      // The table's link goes only if it still points to this order; a table already given to
      // another bill keeps it.
      if (mp != p.meja_pesanan.end() && mp->second == order) p.meja_pesanan.erase(mp);
    }
    p.pesanan_meja.erase(t);
  };
  // The open orders' summaries, all of the store's or only the named ones, in one pass over their lines.
  static const auto baca_pesanan = [](Db& db, PapanTersimpan& p, const std::string& store, const std::set<std::string>* hanya) {
    std::string sql =
        "SELECT p.id, p.kode, p.label, p.status, p.pax, p.dibuka_pada, p.meja_id, "
        "count(CASE WHEN i.status = 'DRAFT' THEN 1 END) AS n_draft, "
        "coalesce(sum(CASE WHEN i.status <> 'BATAL' THEN i.qty * i.harga END), 0) AS n_subtotal "
        "FROM meja_pesanan p LEFT JOIN meja_item i ON i.pesanan_id = p.id "
        "WHERE p.store_id = ? AND p.status IN ('BUKA', 'DITAGIH')";
    json args = json::array({store});
    if (hanya) {
      sql += " AND p.id IN (";
      bool first = true;
      for (const auto& id : *hanya) {
        sql += first ? "?" : ",?";
        first = false;
        args.push_back(id);
      }
      sql += ")";
      // All named orders are released before the first one is read back. If two bills changed
      // tables, releasing them one by one between the reads could disturb a link just made.
      for (const auto& id : *hanya) lepaskan(p, id);
    }
    sql += " GROUP BY p.id";
    for (const auto& o : db.query(sql, args)) {
      json s = {{"id", o["id"]},          {"kode", o["kode"]},           {"label", json_or_null(o["label"])},
                {"status", o["status"]},  {"jumlahDraft", o["n_draft"]}, {"pax", json_or_null(o["pax"])},
                {"dibukaPada", o["dibuka_pada"]}, {"subtotal", o["n_subtotal"]}};
      std::string id = o["id"].get<std::string>();
      p.ringkas[id] = teks_json(s);
      if (o["meja_id"].is_string()) {
        std::string t = o["meja_id"].get<std::string>();
        p.pesanan_meja[id] = t;
        p.meja_pesanan[t] = id;
      } else {
        // Opening time first and id second, so the map itself yields takeaway orders oldest first,
        // with a fixed order for equal times.
        std::pair<std::string, std::string> k{o["dibuka_pada"].is_string() ? o["dibuka_pada"].get<std::string>() : "", id};
        p.pesanan_meja[id] = "";
        p.lepas[k] = id;
        p.kunci_lepas[id] = k;
      }
    }
  };
  // Answers from the kept text whenever possible. The lock is held from reading the version to
  // handing over the text, so no write can fall between the version, the marks and the rows read.
  app.on("GET", M + "/papan", [&app, &db, papan_tersimpan](Ctx& c) {
    Meja m = enter(app, c);
    std::string held = c.param("versi");
    std::lock_guard<std::recursive_mutex> lk(db.mutex());
    int64_t v = board_version(db, m.a.store_id);
    // The device already shows this version, so it gets a short answer with berubah false. The
    // empty arrays mean "unchanged", not "no tables".
    if (!held.empty() && held == std::to_string(v)) {
      c.send({{"papan",
               {{"berubah", false}, {"versi", v}, {"area", json::array()}, {"meja", json::array()}, {"tanpaMeja", json::array()}}}});
      return;
    }
    PapanTersimpan& simpan = (*papan_tersimpan)[m.a.store_id];
    // When the versions agree another device has already caused this build, and the kept text goes
    // out without reading tables or orders.
    if (simpan.versi != v) {
      PapanKotor kotor = ambil_kotor(db, m.a.store_id);
      // Without pieces kept, or with the tables edited, or moved on without a mark (nothing else bumps the
      // version, but a board answered wrong is worse than one built again): everything from scratch.
      if (!simpan.ada || kotor.semua || kotor.pesanan.empty()) {
        simpan = PapanTersimpan{};
        json areas = json::array();
        for (const auto& r : db.query("SELECT id, nama FROM meja_area WHERE store_id = ? ORDER BY urut, nama", {m.a.store_id}))
          areas.push_back({{"id", r["id"]}, {"nama", r["nama"]}});
        simpan.area = teks_json(areas);
        for (const auto& t : db.query("SELECT id, kode, area_id FROM meja WHERE store_id = ? ORDER BY urut, kode", {m.a.store_id})) {
          // Dumped with a null order, the text ends in "null}"; cutting those 5 characters leaves
          // it ready for either an order's summary or null, followed by the closing brace. A key
          // added here that sorts after "pesanan" would break the cut.
          std::string awal = teks_json({{"id", t["id"]}, {"kode", t["kode"]}, {"areaId", json_or_null(t["area_id"])}, {"pesanan", nullptr}});
          // Up to the order's value: "pesanan" sorts last of the four keys.
          simpan.meja.emplace_back(t["id"].get<std::string>(), awal.substr(0, awal.size() - 5));
        }
        baca_pesanan(db, simpan, m.a.store_id, nullptr);
        simpan.ada = true;
      } else {
        baca_pesanan(db, simpan, m.a.store_id, &kotor.pesanan);
      }
      std::string& t = simpan.teks;
      t.clear();
      // The keys are written by hand in sorted order: area, berubah, meja, tanpaMeja, versi. The
      // pieces between them are JSON text already, so nothing here needs escaping.
      t += "{\"papan\":{\"area\":";
      t += simpan.area;
      t += ",\"berubah\":true,\"meja\":[";
      bool first = true;
      for (const auto& [id, awal] : simpan.meja) {
        if (!first) t += ',';
        first = false;
        t += awal;
        auto o = simpan.meja_pesanan.find(id);
        t += o == simpan.meja_pesanan.end() ? std::string("null") : simpan.ringkas[o->second];
        t += '}';
      }
      t += "],\"tanpaMeja\":[";
      first = true;
      for (const auto& [k, id] : simpan.lepas) {
        if (!first) t += ',';
        first = false;
        t += simpan.ringkas[id];
      }
      t += "],\"versi\":";
      t += std::to_string(v);
      t += "}}";
      // Set after the text is complete. If building throws, the old version stays and a
      // half-written text is not answered as the current one.
      simpan.versi = v;
    }
    c.res.status = 200;
    c.res.set_content(simpan.teks, "application/json; charset=utf-8");
  });

  // Opens a bill, at a table for DINE_IN or without one for TAKEAWAY. The opener becomes its
  // holder.
  app.on("POST", M + "/buka", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:open", "membuka bill meja");
    std::string key = client_id(c.body);
    only_members(c.body, {"id", "jenis", "mejaId", "label", "pax"});
    std::string jenis = text_member(c.body, "jenis", {.max = 20}, true);
    if (jenis != "DINE_IN" && jenis != "TAKEAWAY") throw ApiError(400, "jenis harus DINE_IN atau TAKEAWAY.", "VALIDATION");
    json label = opt_text(c.body, "label", 40);
    json pax = c.arg("pax").is_null() ? json(nullptr) : json(int_member(c.body, "pax", 0, 1, 99));
    json out;
    db.tx([&] {
      // Comes before the table check: a repeat after a lost answer would otherwise find the table
      // taken by its own first attempt.
      if (auto r = replay(db, m, "buka", key, c.body)) {
        out = *r;
        return;
      }
      json meja_id = nullptr;
      if (jenis == "DINE_IN") {
        std::string t = text_member(c.body, "mejaId", {.max = 128, .id = true}, true);
        if (db.one("SELECT 1 AS x FROM meja WHERE id = ? AND store_id = ?", {t, m.a.store_id}).is_null())
          throw not_found("Meja tidak ditemukan.");
        // Gives a readable refusal for an occupied table; the partial unique index upholds the
        // same rule in the database.
        if (!db.one("SELECT 1 AS x FROM meja_pesanan WHERE meja_id = ? AND status IN ('BUKA', 'DITAGIH')", {t}).is_null())
          throw status_error("Meja sudah terisi.");
        meja_id = t;
      } else if (!c.arg("mejaId").is_null()) {
        throw ApiError(400, "Pesanan bawa pulang tanpa meja.", "VALIDATION");
      }
      std::string id = uuid4();
      db.run("INSERT INTO meja_pesanan(id, store_id, kode, jenis, meja_id, label, pax, status, versi, holder, dibuka_pada) "
             "VALUES (?,?,?,?,?,?,?, 'BUKA', 1, ?, ?)",
             {id, m.a.store_id, order_code(db, m.a.store_id), jenis, meja_id, label, pax, m.user_id, iso_now()});
      // Uses bump_board and not touched: the new bill starts at version 1, which is the version
      // answered.
      bump_board(db, m.a.store_id, &id);
      json o = db.one("SELECT * FROM meja_pesanan WHERE id = ?", {id});
      out = {{"pesanan", order_json(db, o, json::array())}};
      remember(db, m, "buka", key, c.body, out);
    });
    c.send(out, 201);
  });

  app.on("GET", P, [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    json o = load_order(db, m, c.req.matches[1].str());
    c.send({{"bill", bill_json(db, o)}});
  });

  // Adds a product and its options as draft lines. It asks for no versi, since adding a line
  // overwrites nobody's change, and a repeat is caught by the client id.
  app.on("POST", P + "/item", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:add_item", "menambah item bill");
    std::string order_id = c.req.matches[1].str();
    std::string key = client_id(c.body);
    only_members(c.body, {"id", "kode", "satuan", "qty", "catatan", "opsi"});
    std::string kode = text_member(c.body, "kode", {.max = 64}, true);
    json satuan = opt_text(c.body, "satuan", 40);
    int64_t qty = int_member(c.body, "qty", 1, 1, 999);
    json catatan = opt_text(c.body, "catatan", 120);
    json out;
    db.tx([&] {
      if (auto r = replay(db, m, "item", key, c.body)) {
        out = *r;
        return;
      }
      json o = load_order(db, m, order_id);
      require_open(o);
      json p = db.one("SELECT * FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {m.a.store_id, kode});
      if (p.is_null()) throw ApiError(404, "Menu tidak ditemukan.", "TIDAK_DITEMUKAN");
      // The price is copied into the line, so a later change of the product's price does not alter
      // a bill that is already open.
      int64_t harga = p["hargajual"];
      if (satuan.is_string()) {
        // With a unit named, the price comes from that unit's entry. An unknown unit is refused
        // and does not fall back to the base price; an entry whose price is not a number gives 0.
        json units = json::parse(p["units"].get<std::string>(), nullptr, false);
        bool found = false;
        if (units.is_array())
          for (const auto& u : units)
            if (u.is_object() && u.value("namaSatuan", json("")) == satuan) {
              json hj = u.value("hargaJual", json(0));
              harga = hj.is_number() ? static_cast<int64_t>(std::llround(hj.get<double>())) : 0;
              found = true;
            }
        if (!found) throw ApiError(400, "Satuan " + satuan.get<std::string>() + " tidak dikenal.", "VALIDATION");
      }
      std::string line_id = uuid4();
      double urut = urut_after_all(db, order_id);
      insert_line(db, line_id, order_id, urut,
                  {{"kode", kode}, {"nama", p["nama"]}, {"satuan", satuan}, {"kategori", p["kategori"]}, {"qty", qty},
                   {"harga", harga}, {"catatan", catatan}});
      // The options are checked after the main line was inserted. A bad one throws out of the
      // transaction, so no line is left without its options.
      json opsi = c.arg("opsi", json::array());
      if (!opsi.is_array() || opsi.size() > 50) throw ApiError(400, "opsi harus berupa daftar.", "VALIDATION");
      auto choices = choices_for(m.a.store, kode);
      int step = 0;
      for (const auto& ch : opsi) {
        if (!ch.is_object()) throw ApiError(400, "opsi harus berupa daftar.", "VALIDATION");
        std::string cid = text_member(ch, "id", {.max = 128}, true);
        // Units per unit of the parent. Three coffees with 2 shots each store qty 6 and
        // qty_per_induk 2, and later changes of the parent's quantity are computed from that 2.
        int64_t per = int_member(ch, "qty", 1, 1, 99);
        auto it = choices.find(cid);
        if (it == choices.end()) throw ApiError(400, "Opsi " + cid + " tidak berlaku untuk menu ini.", "VALIDATION");
        json hj = it->second.value("harga", json(0));
        // Small steps place the options straight after their parent: at most 50 of them reach
        // 0.05, well below the next line. They take the parent's category as well. Without a
        // kodeBarang the choice id serves as the code.
        insert_line(db, uuid4(), order_id, urut + 0.001 * ++step,
                    {{"kode", it->second.value("kodeBarang", json(cid))}, {"nama", it->second.value("nama", json(cid))},
                     {"kategori", p["kategori"]}, {"qty", per * qty},
                     {"harga", hj.is_number() ? static_cast<int64_t>(std::llround(hj.get<double>())) : 0},
                     {"induk", line_id}, {"perInduk", per}});
      }
      touched(db, m, order_id);
      // Read again after touched so that the answer carries the raised version; the row loaded
      // earlier has the old one.
      json fresh = db.one("SELECT * FROM meja_pesanan WHERE id = ?", {order_id});
      out = {{"ok", true}, {"versi", fresh["versi"]}, {"item", item_json(line_of(db, fresh, line_id))}};
      remember(db, m, "item", key, c.body, out);
    });
    c.send(out, 201);
  });

  // Changes the quantity of a draft. Option lines are refused here, since their quantity follows
  // the parent's.
  app.on("POST", I + "/ubah", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:add_item", "mengubah item bill");
    int64_t qty = int_member(c.body, "qty", 0, 1, 999);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      json it = line_of(db, o, c.req.matches[2].str());
      if (it["status"] != "DRAFT" || it["induk_item_id"].is_string()) throw status_error("Item sudah dikirim ke dapur.");
      db.run("UPDATE meja_item SET qty = ? WHERE id = ?", {qty, it["id"]});
      // Recomputed from the stored ratio, not scaled from the old quantity: with 2 per unit, going
      // from 3 to 5 sets the option line to 10.
      db.run("UPDATE meja_item SET qty = qty_per_induk * ? WHERE induk_item_id = ?", {qty, it["id"]});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}};
    });
    c.send(out);
  });

  // Removes a draft and its options for good. A sent line must be voided instead, so that its row
  // stays as a record and the kitchen can be told.
  app.on("POST", I + "/hapus", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:add_item", "menghapus item bill");
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      json it = line_of(db, o, c.req.matches[2].str());
      if (it["status"] != "DRAFT" || it["induk_item_id"].is_string()) throw status_error("Item sudah dikirim ke dapur.");
      db.run("DELETE FROM meja_item WHERE id = ? OR induk_item_id = ?", {it["id"], it["id"]});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}};
    });
    c.send(out);
  });

  // Cancels a sent, unpaid line with its options and tells the kitchen through a round of its own.
  // The rows stay, with the reason and the cancelling round.
  app.on("POST", I + "/void", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:void_sent", "membatalkan item yang sudah dikirim");
    std::string alasan = required_reason(c.body);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      json it = line_of(db, o, c.req.matches[2].str());
      if ((it["status"] != "DIKIRIM" && it["status"] != "SIAP") || it["nota"].is_string() ||
          it["induk_item_id"].is_string())
        throw status_error("Item ini tidak bisa dibatalkan.");
      // The round comes first, because the lines store its id in batal_kirim_id and the tickets
      // refer to it.
      std::string round = new_round(db, m, o["id"], "VOID");
      std::vector<json> lines{it};
      // Options that were cancelled before are left alone, so they keep their own reason and round
      // and are not printed again.
      for (const auto& ch : children_of(db, it))
        if (ch["status"] != "BATAL") lines.push_back(ch);
      for (const auto& l : lines)
        db.run("UPDATE meja_item SET status = 'BATAL', batal_alasan = ?, batal_setelah_kirim = 1, batal_kirim_id = ? "
               "WHERE id = ?",
               {alasan, round, l["id"]});
      bool queued = queue_tickets(db, m.a.store_id, round, items_of(db, o["id"]), lines);
      db.run("UPDATE meja_ronde SET antre_cetak = ? WHERE id = ?", {queued ? 1 : 0, round});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}, {"antreCetak", queued}};
    });
    c.send(out);
  });

  // Splits n units off a line into a new line beside it, so that they can be charged apart. The
  // new line copies status and kirim_id, so it counts as sent in the same round and no ticket is
  // queued.
  app.on("POST", I + "/pecah", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:split", "memisah bill");
    int64_t n = int_member(c.body, "qty", 0, 1, 998);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      json it = line_of(db, o, c.req.matches[2].str());
      if (it["status"] == "BATAL" || it["nota"].is_string() || it["induk_item_id"].is_string())
        throw status_error("Item ini tidak bisa dipecah.");
      int64_t qty = it["qty"];
      // n must stay below the quantity, so both lines keep at least one unit.
      if (n >= qty) throw ApiError(400, "Jumlah pecahan harus kurang dari jumlah item.", "VALIDATION");
      // Finds the next line that is not one of this line's own options; the new line has to fit in
      // front of it.
      json next = db.one("SELECT min(urut) AS u FROM meja_item WHERE pesanan_id = ? AND urut > ? AND "
                         "(induk_item_id IS NULL OR induk_item_id <> ?)",
                         {o["id"], it["urut"], it["id"]});
      double base = it["urut"].get<double>();
      double after = 0;
      for (const auto& ch : children_of(db, it)) after = std::max(after, ch["urut"].get<double>());
      // The new line goes halfway between the last option (or the line itself) and the next line.
      // For a line at 4 with an option at 4.001 and the next at 5, place is 4.5005. With nothing
      // after it, the upper bound is lo + 1.
      double lo = std::max(base, after), hi = next["u"].is_null() ? lo + 1 : next["u"].get<double>();
      double place = (lo + hi) / 2;
      std::string new_id = uuid4();
      db.run("UPDATE meja_item SET qty = ? WHERE id = ?", {qty - n, it["id"]});
      json f = {{"kode", it["kode"]}, {"nama", it["nama"]}, {"satuan", it["satuan"]}, {"kategori", it["kategori"]},
                {"qty", n}, {"harga", it["harga"]}, {"catatan", it["catatan"]}, {"status", it["status"]},
                {"kirimId", it["kirim_id"]}};
      insert_line(db, new_id, o["id"], place, f);
      int step = 0;
      for (const auto& ch : children_of(db, it)) {
        if (ch["id"] == new_id) continue;
        int64_t per = ch["qty_per_induk"].is_number() ? ch["qty_per_induk"].get<int64_t>() : 1;
        // Both sides are computed from the ratio. Splitting 2 off 5 units with 2 options each
        // leaves 3 and 6 on the old line and gives 2 and 4 to the new one.
        db.run("UPDATE meja_item SET qty = ? WHERE id = ?", {per * (qty - n), ch["id"]});
        // Steps of a thousandth of the remaining gap keep the copied options after the new line
        // and before the next one.
        insert_line(db, uuid4(), o["id"], place + (hi - place) * 0.001 * ++step,
                    {{"kode", ch["kode"]}, {"nama", ch["nama"]}, {"satuan", ch["satuan"]}, {"kategori", ch["kategori"]},
                     {"qty", per * n}, {"harga", ch["harga"]}, {"catatan", ch["catatan"]}, {"status", ch["status"]},
                     {"kirimId", ch["kirim_id"]}, {"induk", new_id}, {"perInduk", per}});
      }
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}, {"itemBaru", item_json(line_of(db, o, new_id))}};
    });
    c.send(out);
  });

  // Sends chosen drafts to the kitchen as one round. It needs no versi: lines that are no longer
  // drafts are passed over, so they are not sent twice.
  app.on("POST", P + "/kirim", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:send", "mengirim pesanan ke dapur");
    std::string key = client_id(c.body);
    std::vector<std::string> ids = id_list(c.body, "itemIds", true);
    std::string order_id = c.req.matches[1].str();
    json out;
    db.tx([&] {
      if (auto r = replay(db, m, "kirim", key, c.body)) {
        out = *r;
        return;
      }
      json o = load_order(db, m, order_id);
      require_open(o);
      json items = items_of(db, order_id);
      std::set<std::string> want(ids.begin(), ids.end());
      std::vector<json> lines;
      json sent = json::array();
      for (const auto& it : items) {
        if (it["status"] != "DRAFT") continue;
        // Options go with their parent, even if the client named just the main line.
        bool chosen = want.count(it["id"].get<std::string>()) ||
                      (it["induk_item_id"].is_string() && want.count(it["induk_item_id"].get<std::string>()));
        if (!chosen) continue;
        lines.push_back(it);
        sent.push_back(it["id"]);
      }
      // Reached when the list is empty or none of its lines is a draft any more. Throwing here
      // keeps an empty round from being created.
      if (lines.empty()) throw status_error("Tidak ada item baru untuk dikirim.");
      std::string round = new_round(db, m, order_id, "KIRIM");
      for (const auto& l : lines) db.run("UPDATE meja_item SET status = 'DIKIRIM', kirim_id = ? WHERE id = ?", {round, l["id"]});
      // items was read before the status change, which does no harm: the queue uses it to find
      // parents and categories.
      bool queued = queue_tickets(db, m.a.store_id, round, items, lines);
      db.run("UPDATE meja_ronde SET antre_cetak = ? WHERE id = ?", {queued ? 1 : 0, round});
      touched(db, m, order_id);
      // Read back after antre_cetak was written, so the round in the answer has the final flag.
      json r = db.one("SELECT * FROM meja_ronde WHERE id = ?", {round});
      out = {{"ok", true}, {"itemIds", sent}, {"antreCetak", queued}, {"ronde", round_json(r)},
             {"versi", o["versi"].get<int64_t>() + 1}};
      remember(db, m, "kirim", key, c.body, out);
    });
    c.send(out);
  });

  // Moves a dine-in bill to a free table. The bill's current table counts as occupied too, by the
  // bill itself, so moving to it is refused.
  app.on("POST", P + "/pindah", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:move", "memindah meja");
    std::string target = text_member(c.body, "mejaId", {.max = 128, .id = true}, true);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      if (o["jenis"] != "DINE_IN") throw status_error("Hanya bill makan di tempat yang bisa pindah meja.");
      if (db.one("SELECT 1 AS x FROM meja WHERE id = ? AND store_id = ?", {target, m.a.store_id}).is_null())
        throw not_found("Meja tidak ditemukan.");
      if (!db.one("SELECT 1 AS x FROM meja_pesanan WHERE meja_id = ? AND status IN ('BUKA', 'DITAGIH')", {target}).is_null())
        throw status_error("Meja sudah terisi.");
      db.run("UPDATE meja_pesanan SET meja_id = ? WHERE id = ?", {target, o["id"]});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}};
    });
    c.send(out);
  });

  // Writes both values as sent. A member left out becomes null and clears what was stored, so
  // clients must send both.
  app.on("POST", P + "/pax", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:open", "mengubah tamu");
    json pax = c.arg("pax").is_null() ? json(nullptr) : json(int_member(c.body, "pax", 0, 1, 99));
    json label = opt_text(c.body, "label", 40);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      db.run("UPDATE meja_pesanan SET pax = ?, label = ? WHERE id = ?", {pax, label, o["id"]});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}};
    });
    c.send(out);
  });

  // Makes the caller the holder. The holder is shown with the bill; the other writes are governed
  // by rights and versi, not by who holds it.
  app.on("POST", P + "/ambil-alih", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:take_over", "mengambil alih bill");
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      db.run("UPDATE meja_pesanan SET holder = ? WHERE id = ?", {m.user_id, o["id"]});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}};
    });
    c.send(out);
  });

  // Closes a bill without payment. The new status also frees the table, since the unique index
  // covers open bills alone.
  app.on("POST", P + "/batal", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    std::string alasan = required_reason(c.body);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      // The right needed depends on whether anything went to the kitchen: a bill without rounds
      // may be cancelled by whoever may open one. That is why the check sits inside the
      // transaction, after the bill is loaded.
      bool rounds = !db.one("SELECT 1 AS x FROM meja_ronde WHERE pesanan_id = ?", {o["id"]}).is_null();
      if (rounds) m.need("pos.meja:cancel", "membatalkan bill yang sudah dikirim ke dapur");
      else m.need("pos.meja:open", "membatalkan bill");
      check_versi(o, c.body);
      require_open(o);
      // A receipt already stands for the paid lines, so a bill with even one of them cannot be
      // cancelled as a whole.
      if (!db.one("SELECT 1 AS x FROM meja_item WHERE pesanan_id = ? AND nota IS NOT NULL", {o["id"]}).is_null())
        throw status_error("Sebagian bill sudah dibayar.");
      db.run("UPDATE meja_item SET status = 'BATAL', batal_alasan = coalesce(batal_alasan, ?) WHERE pesanan_id = ? "
             "AND status <> 'BATAL'",
             {alasan, o["id"]});
      db.run("UPDATE meja_pesanan SET status = 'BATAL', batal_alasan = ?, ditutup_pada = ? WHERE id = ?",
             {alasan, iso_now(), o["id"]});
      touched(db, m, o["id"]);
      out = {{"ok", true}, {"versi", o["versi"].get<int64_t>() + 1}};
    });
    c.send(out);
  });

  // Shows the sums for the whole open bill or for chosen lines without changing anything. Either
  // the print or the charge right is enough.
  app.on("GET", P + "/pre-bill", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    if (!m.r.action("pos.meja:print_bill") && !m.r.action("pos.meja:charge")) throw forbidden("melihat pre-bill");
    std::vector<std::string> ids;
    std::string list = c.param("itemIds");
    size_t at = 0;
    // Splits the comma list and skips empty pieces, so "a,,b," gives a and b. Without the
    // parameter no ids result, which figures takes as the whole open bill.
    while (!list.empty() && at <= list.size()) {
      size_t comma = list.find(',', at);
      std::string id = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (!id.empty()) {
        check_text(id, "itemIds", {.max = 128, .id = true});
        ids.push_back(id);
      }
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    json out;
    {
      // Holds the lock so that the bill, its lines and the version sent along belong to the same
      // state.
      std::lock_guard<std::recursive_mutex> lk(db.mutex());
      json o = load_order(db, m, c.req.matches[1].str());
      Figures f = figures(db, m.a.store, o, ids);
      out = figures_json(f);
      out["versi"] = o["versi"];
    }
    c.send({{"tagihan", out}});
  });

  // Marks the bill DITAGIH and returns its sums. The bill stays open and the route can be
  // repeated, but merging is refused from then on, since a printed figure is in circulation.
  app.on("POST", P + "/pre-bill", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:print_bill", "mencetak pre-bill");
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      check_versi(o, c.body);
      require_open(o);
      db.run("UPDATE meja_pesanan SET status = 'DITAGIH' WHERE id = ?", {o["id"]});
      touched(db, m, o["id"]);
      json fresh = db.one("SELECT * FROM meja_pesanan WHERE id = ?", {o["id"]});
      out = {{"ok", true}, {"versi", fresh["versi"]}, {"tagihan", figures_json(figures(db, m.a.store, fresh, {}))}};
    });
    c.send(out);
  });

  // Moves lines and rounds of the bill in the path into the target and closes the source as
  // DIGABUNG. Both bills change, so the versions of both are checked.
  app.on("POST", P + "/gabung", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:merge", "menggabung bill");
    std::string target_id = text_member(c.body, "tujuanId", {.max = 128, .id = true}, true);
    int64_t target_versi = int_member(c.body, "tujuanVersi", -1, 0, INT64_MAX / 2);
    json out;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      json t = load_order(db, m, target_id);
      check_versi(o, c.body);
      if (target_versi != t["versi"].get<int64_t>()) throw conflict();
      require_open(o);
      require_open(t);
      if (o["id"] == t["id"]) throw status_error("Bill tidak bisa digabung ke dirinya sendiri.");
      if (o["status"] == "DITAGIH" || t["status"] == "DITAGIH") throw status_error("Pre-bill sudah dicetak");
      if (!db.one("SELECT 1 AS x FROM meja_item WHERE pesanan_id = ? AND nota IS NOT NULL", {o["id"]}).is_null())
        throw status_error("Sebagian bill sudah dibayar");
      // Shifting by one number keeps the source's own order and puts it behind the target's lines.
      // With the target's highest at 3, base is 4, and lines at 1 and 1.001 become 5 and 5.001.
      double base = urut_after_all(db, t["id"]);
      json shift = db.one("SELECT coalesce(max(nomor), 0) AS n FROM meja_ronde WHERE pesanan_id = ?", {t["id"]});
      db.run("UPDATE meja_item SET pesanan_id = ?, urut = urut + ? WHERE pesanan_id = ?", {t["id"], base, o["id"]});
      // Round numbers continue after the target's: if it has 2 rounds, the source's first becomes
      // 3. Waiting tickets refer to the round by id, so they move along and print with the
      // target's data.
      db.run("UPDATE meja_ronde SET pesanan_id = ?, nomor = nomor + ? WHERE pesanan_id = ?", {t["id"], shift["n"], o["id"]});
      db.run("UPDATE meja_pesanan SET status = 'DIGABUNG', ditutup_pada = ? WHERE id = ?", {iso_now(), o["id"]});
      // Both bills are marked: the source has to leave the board and the target's subtotal has
      // changed. The version answered is the target's.
      touched(db, m, o["id"]);
      touched(db, m, t["id"]);
      out = {{"ok", true}, {"versi", t["versi"].get<int64_t>() + 1}, {"tujuanId", t["id"]}};
    });
    c.send(out);
  });

  // Charges chosen lines and records the sale. Paid lines, bill status, receipt number, sale and
  // stored answer are written in one transaction, so none of them exists without the others.
  app.on("POST", P + "/tagih", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:charge", "menagih bill");
    m.need("pos.new:checkout", "menerbitkan nota");
    std::string key = client_id(c.body);
    std::vector<std::string> ids = id_list(c.body, "itemIds", true);
    if (ids.empty()) throw ApiError(400, "Pilih item yang ditagih.", "VALIDATION");
    std::string method = text_member(c.body, "paymentMethod", {.max = 40}, true);
    int64_t paid = money_member(c.body, "paymentAmount");
    json sesi = c.arg("sesiId");
    std::string created = text_member(c.body, "createdAt", {.max = 40});
    if (!created.empty() && !valid_timestamp(created)) throw ApiError(400, "createdAt harus waktu ISO 8601.", "VALIDATION");
    if (created.empty()) created = iso_now();
    std::string order_id = c.req.matches[1].str();
    json out;
    db.tx([&] {
      if (auto r = replay(db, m, "tagih", key, c.body)) {
        out = *r;
        return;
      }
      json o = load_order(db, m, order_id);
      check_versi(o, c.body);
      require_open(o);
      // Looks at the whole bill, so a single unsent line blocks the charge even when it is not
      // among the chosen ones.
      if (!db.one("SELECT 1 AS x FROM meja_item WHERE pesanan_id = ? AND status = 'DRAFT'", {order_id}).is_null())
        throw status_error("Masih ada item yang belum dikirim ke dapur.");
      Figures f = figures(db, m.a.store, o, ids);
      // Checked here because only the figures show whether open lines are left over.
      if (f.sebagian) m.need("pos.meja:split", "memisah bill");
      if (f.lines.empty()) throw status_error("Tidak ada item yang bisa ditagih.");
      bool cash = method == "TUNAI" || method == "CASH";
      // Cash may exceed the total and gives change: 50000 on 32300 returns 17700. Other methods
      // must match exactly, as no change is given for them.
      if (cash && paid < f.total) throw ApiError(400, "Jumlah bayar kurang dari total.", "VALIDATION");
      if (!cash && paid != f.total) throw ApiError(400, "Pembayaran non-tunai harus sama dengan total.", "VALIDATION");
      std::string nota = charge_nota(db, m.a.store_id);
      mark_paid(db, f, nota);
      // Asked after mark_paid: the bill is settled when no uncancelled line is without a receipt.
      // After a part payment it stays open, and the rest can be charged later under another nota.
      bool lunas = db.one("SELECT 1 AS x FROM meja_item WHERE pesanan_id = ? AND status <> 'BATAL' AND nota IS NULL",
                          {order_id})
                       .is_null();
      if (lunas) db.run("UPDATE meja_pesanan SET status = 'LUNAS', ditutup_pada = ? WHERE id = ?", {iso_now(), order_id});
      touched(db, m, order_id);
      json meja_kode = table_code(db, o);
      json sale_items = json::array(), baris = json::array();
      for (const auto& it : f.lines) {
        // In the sale, jumlah is the quantity, while in the rows of the figures the same name is
        // quantity × price. Do not swap the two lists.
        sale_items.push_back({{"kode", it["kode"]}, {"nama", it["nama"]}, {"harga", it["harga"]}, {"jumlah", it["qty"]},
                              {"diskon_persen", 0}, {"diskon_harga", 0}, {"catatan", json_or_null(it["catatan"])},
                              {"unit_name", json_or_null(it["satuan"])}});
        baris.push_back({{"nama", it["nama"]}, {"satuan", json_or_null(it["satuan"])}, {"qty", it["qty"]},
                         {"harga", it["harga"]}, {"catatan", json_or_null(it["catatan"])}});
      }
      int64_t change = cash ? paid - f.total : 0;
      json payload = {{"items", sale_items},
                      {"paymentMethod", method},
                      {"paymentAmount", paid},
                      {"discountNominal", 0},
                      {"taxNominal", f.pajak},
                      {"taxPercent", number_json(f.tax_pct)},
                      {"biaya", f.biaya},
                      {"biayaNama", "Service"},
                      {"pembulatan", f.pembulatan},
                      {"note", ""},
                      {"jenisOrder", o["jenis"]},
                      {"mejaLabel", meja_kode.is_null() ? json_or_null(o["label"]) : meja_kode},
                      {"mejaPesananId", o["id"]},
                      {"sesiId", sesi.is_string() ? sesi : json(nullptr)}};
      // The sale's running number comes from the counter POS, apart from the monthly one behind
      // nota.
      int64_t no = store_counter_next(db, m.a.store_id, "POS");
      // created_at takes the client's time if it sent one, and recorded_at the server's. The
      // client id is stored as the idempotency key, next to the device and user.
      db.run("INSERT INTO sales(store_id, kind, no, nota, client_nota, idempotency_key, device_id, user_id, total, payload,"
             " created_at, recorded_at) VALUES (?, 'POS', ?,?,?,?,?,?,?,?,?,?)",
             {m.a.store_id, no, nota, nota, key, m.device, m.user_id, f.total, payload.dump(), created, iso_now()});
      db.run("INSERT INTO meja_tagihan(id, store_id, pesanan_id, nota, total, lunas, created_at) VALUES (?,?,?,?,?,?,?)",
             {key, m.a.store_id, order_id, nota, f.total, lunas ? 1 : 0, iso_now()});
      out = {{"hasil",
              {{"nota", nota},
               {"subtotal", f.subtotal},
               {"biaya", f.biaya},
               {"pajak", f.pajak},
               {"pajakPersen", number_json(f.tax_pct)},
               {"pembulatan", f.pembulatan},
               {"total", f.total},
               {"dibayar", paid},
               {"kembalian", change},
               {"lunas", lunas},
               {"baris", baris}}}};
      remember(db, m, "tagih", key, c.body, out);
    });
    c.send(out);
  });

  // Lists the stations a hub can serve; those switched off are left out, as they get no tickets.
  app.on("GET", M + "/cetak/stasiun", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:send", "memakai hub cetak");
    json out = json::array();
    for (const auto& s : db.query("SELECT * FROM meja_stasiun WHERE store_id = ? AND aktif = 1 ORDER BY urut, nama", {m.a.store_id}))
      out.push_back({{"id", s["id"]}, {"nama", s["nama"]}, {"bawaan", s["bawaan"].get<int64_t>() != 0}});
    c.send({{"stasiun", out}});
  });

  // Leases waiting tickets to the calling hub, at most 10 at a time. A claim does not mean
  // printed: the hub confirms through /cetak/tandai, and a ticket it does not confirm can be
  // claimed by others once the lease ends.
  app.on("POST", M + "/cetak/klaim", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:send", "memakai hub cetak");
    std::vector<std::string> stations = id_list(c.body, "stasiunIds", false);
    int64_t limit = int_member(c.body, "batas", 10, 1, 10);
    json out = json::array();
    db.tx([&] {
      reroute_from_inactive(db, m.a.store_id);
      int64_t now = now_ms();
      std::string sql =
          "SELECT t.* FROM meja_tiket t JOIN meja_ronde r ON r.id = t.ronde_id "
          "JOIN meja_stasiun s ON s.id = t.stasiun_id WHERE t.store_id = ? AND t.dicetak_pada IS NULL AND "
          "(t.sewa_sampai_ms <= ? OR t.sewa_device = ?)";
      std::vector<json> params{m.a.store_id, now, m.device};
      if (!stations.empty()) {
        sql += " AND t.stasiun_id IN (";
        for (size_t i = 0; i < stations.size(); ++i) {
          sql += i ? ",?" : "?";
          params.push_back(stations[i]);
        }
        sql += ")";
      }
      // Oldest round first, so a busy hub works in the order the kitchen was told; the ticket id
      // settles the remaining ties.
      sql += " ORDER BY r.dikirim_ms, r.nomor, s.urut, t.id LIMIT ?";
      params.push_back(limit);
      for (const auto& t : db.query(sql, params)) {
        // Someone else's lease ran out: this may print a second time.
        bool ulang = t["diklaim_kali"].get<int64_t>() > 0 && t["sewa_device"] != m.device;
        db.run("UPDATE meja_tiket SET sewa_device = ?, sewa_sampai_ms = ?, diklaim_kali = diklaim_kali + 1 WHERE id = ?",
               {m.device, now + lease_ms(), t["id"]});
        out.push_back(ticket_json(db, t, ulang));
      }
    });
    c.send({{"tiket", out}});
  });

  // Confirms printed tickets. Ids the store does not have are skipped, and a ticket marked before
  // is not counted again, so a hub may repeat the call.
  app.on("POST", M + "/cetak/tandai", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:send", "memakai hub cetak");
    std::vector<std::string> ids = id_list(c.body, "ids", true);
    int64_t n = 0;
    db.tx([&] {
      std::set<std::string> rounds;
      for (const auto& id : ids) {
        json t = db.one("SELECT * FROM meja_tiket WHERE id = ? AND store_id = ?", {id, m.a.store_id});
        if (t.is_null()) continue;
        if (t["dicetak_pada"].is_null()) {
          db.run("UPDATE meja_tiket SET dicetak_pada = ? WHERE id = ?", {iso_now(), id});
          ++n;
        }
        // Collected even when the ticket was already marked, so its round is settled again if need
        // be; the set handles a round with several tickets once.
        rounds.insert(t["ronde_id"].get<std::string>());
      }
      for (const auto& r : rounds) {
        settle_round(db, r);
        json o = db.one("SELECT pesanan_id FROM meja_ronde WHERE id = ?", {r});
        // The print time is part of the bill's answer, so the bill's version rises and devices
        // showing it learn of the change.
        touched(db, m, o["pesanan_id"]);
      }
    });
    c.send({{"ditandai", n}});
  });

  // The waiter has printed the round himself: its waiting tickets are marked, so no hub claims
  // them later. The round gets its print time even when it has no tickets, as happens without
  // stations.
  app.on("POST", P + "/ronde/([^/]+)/cetak-manual", [&app, &db](Ctx& c) {
    Meja m = enter(app, c);
    m.need("pos.meja:send", "mencetak tiket dapur");
    int64_t n = 0;
    db.tx([&] {
      json o = load_order(db, m, c.req.matches[1].str());
      json r = db.one("SELECT * FROM meja_ronde WHERE id = ? AND pesanan_id = ?", {c.req.matches[2].str(), o["id"]});
      if (r.is_null()) throw not_found("Ronde tidak ditemukan.");
      n = db.run("UPDATE meja_tiket SET dicetak_pada = ? WHERE ronde_id = ? AND dicetak_pada IS NULL", {iso_now(), r["id"]});
      db.run("UPDATE meja_ronde SET dicetak_pada = coalesce(dicetak_pada, ?) WHERE id = ?", {iso_now(), r["id"]});
      touched(db, m, o["id"]);
    });
    c.send({{"ditandai", n}});
  });
}

// ---- layout and demo ----

void seed_meja(Db& db, const std::string& store_id, const json& layout) {
  create_tables(db);
  bump_board(db, store_id);
  std::map<std::string, std::string> areas, stations;
  int urut = 0;
  for (const auto& a : layout.value("area", json::array())) {
    std::string id = a.value("id", uuid4()), nama = a.value("nama", std::string("Area"));
    db.run("INSERT INTO meja_area(id, store_id, nama, urut) VALUES (?,?,?,?)", {id, store_id, nama, ++urut});
    areas[nama] = id;
  }
  urut = 0;
  for (const auto& t : layout.value("meja", json::array())) {
    std::string area = t.value("area", std::string());
    db.run("INSERT INTO meja(id, store_id, kode, area_id, urut) VALUES (?,?,?,?,?)",
           {t.value("id", uuid4()), store_id, t.value("kode", std::string("?")),
            areas.count(area) ? json(areas[area]) : json(nullptr), ++urut});
  }
  urut = 0;
  for (const auto& s : layout.value("stasiun", json::array())) {
    std::string id = s.value("id", uuid4()), nama = s.value("nama", std::string("Dapur"));
    db.run("INSERT INTO meja_stasiun(id, store_id, nama, bawaan, urut) VALUES (?,?,?,?,?)",
           {id, store_id, nama, s.value("bawaan", false) ? 1 : 0, ++urut});
    stations[nama] = id;
  }
  json peta = layout.value("peta", json::object());
  if (peta.is_object())
    for (auto& [kategori, nama] : peta.items())
      if (nama.is_string() && stations.count(nama.get<std::string>()))
        db.run("INSERT OR REPLACE INTO meja_peta(store_id, kategori, stasiun_id) VALUES (?,?,?)",
               {store_id, kategori, stations[nama.get<std::string>()]});
}

// Settings of the demo stores; the mode must be MEJA, or enter refuses every route. A coffee with
// an extra shot comes to 23000, plus 5 % = 1150 and 10 % of 24150 = 2415, together 26565, rounded
// to 26600.
static json resto_settings() {
  return {{"layananMejaMode", "MEJA"},
          {"resto", {{"serviceChargePersen", 5}, {"pajakPersen", 10}, {"pembulatanKelipatan", 100}}},
          {"opsi",
           {{"grup",
             {{{"id", "opsi-gula"}, {"nama", "Gula"}, {"items", {{{"id", "gula-kurang"}, {"nama", "Kurang gula"}, {"harga", 0}},
                                                                   {{"id", "gula-normal"}, {"nama", "Gula normal"}, {"harga", 0}}}}},
              {{"id", "opsi-tambah"},
               {"nama", "Tambahan"},
               {"items", {{{"id", "tambah-shot"}, {"nama", "Extra shot"}, {"kodeBarang", "TMB-SHOT"}, {"harga", 5000}},
                          {{"id", "tambah-telur"}, {"nama", "Telur ceplok"}, {"kodeBarang", "TMB-TELUR"}, {"harga", 4000}}}}}}},
            {"tempel", {{"MNM-KOPI", {"opsi-gula", "opsi-tambah"}}, {"MKN-NASGOR", {"opsi-tambah"}}}}}}};
}

// The TMB- codes are the ones the options name as kodeBarang, so an option is sold under a real
// product. Its price on a bill comes from the option setting, not from here, so change both
// together.
static json resto_menu() {
  auto p = [](const char* kode, const char* nama, const char* kat, int harga) {
    return json{{"kode", kode}, {"nama", nama}, {"kategori", kat}, {"satuan", "porsi"}, {"hargajual", harga},
                {"hargabeli", harga / 2}, {"sisa", 999}};
  };
  return json::array({p("MKN-NASGOR", "Nasi Goreng Spesial", "Makanan", 28000),
                      p("MKN-MIEAYAM", "Mie Ayam Bakso", "Makanan", 22000),
                      p("MKN-SATE", "Sate Ayam (10 tusuk)", "Makanan", 30000),
                      p("MKN-GADO", "Gado-gado", "Makanan", 20000),
                      p("MNM-KOPI", "Kopi Susu", "Minuman", 18000),
                      p("MNM-TEH", "Es Teh Manis", "Minuman", 6000),
                      p("MNM-JERUK", "Jus Jeruk", "Minuman", 15000),
                      p("TMB-SHOT", "Extra shot", "Tambahan", 5000),
                      p("TMB-TELUR", "Telur ceplok", "Tambahan", 4000)});
}

// Creates the demo owner, two restaurants and a waiter in one transaction. It does nothing once
// the first store exists. True means that the owner account was created in this call, not merely
// that stores were added.
bool seed_demo_resto(Db& db, const std::string& password) {
  create_tables(db);
  if (!db.one("SELECT 1 AS x FROM stores WHERE slug = 'demo-resto'").is_null()) return false;
  bool made = false;
  db.tx([&] {
    json owner = db.one("SELECT id FROM users WHERE email = ?", {kDemoRestoEmail});
    if (owner.is_null()) {
      owner = create_user(db, "Pemilik Resto Demo", kDemoRestoEmail, password);
      made = true;
    }
    std::string owner_id = owner["id"];
    json store = create_store(db, owner_id, "Demo Resto", "demo-resto", "FNB", resto_settings());
    std::string sid = store["id"];
    for (const auto& p : resto_menu()) upsert_product(db, sid, p);
    json tables = json::array();
    // Twelve tables: 1 to 8 become A1 to A8 indoors, 9 to 12 become T1 to T4 on the terrace.
    for (int i = 1; i <= 12; ++i)
      tables.push_back({{"kode", (i <= 8 ? "A" : "T") + std::to_string(i <= 8 ? i : i - 8)},
                        {"area", i <= 8 ? "Dalam" : "Teras"}});
    seed_meja(db, sid,
              {{"area", {{{"nama", "Dalam"}}, {{"nama", "Teras"}}}},
               {"meja", tables},
               {"stasiun", {{{"nama", "Dapur"}, {"bawaan", true}}, {{"nama", "Bar"}}}},
               {"peta", {{"Minuman", "Bar"}}}});
    // The second store has tables but no stations, so its sends queue no tickets and answer
    // antreCetak false, the case in which the waiter prints himself.
    json warung = create_store(db, owner_id, "Demo Warung Meja", "demo-warung-meja", "FNB", resto_settings());
    std::string wid = warung["id"];
    for (const auto& p : resto_menu()) upsert_product(db, wid, p);
    seed_meja(db, wid, {{"area", {{{"nama", "Dalam"}}}}, {"meja", {{{"kode", "1"}, {"area", "Dalam"}}, {{"kode", "2"}, {"area", "Dalam"}}}}});
    // The waiter of the demo: a KASIR of both restaurants.
    json w = db.one("SELECT id FROM users WHERE email = 'pelayan@kovra.local'");
    if (w.is_null()) w = create_user(db, "Pelayan Demo", "pelayan@kovra.local", uuid4());
    // OR IGNORE leaves a membership that is already there as it is, including its role.
    for (const auto& s : {sid, wid})
      db.run("INSERT OR IGNORE INTO memberships(store_id, user_id, role, jabatan) VALUES (?,?, 'KASIR', 'Pelayan')",
             {s, w["id"]});
  });
  return made;
}

}  // namespace qiro
