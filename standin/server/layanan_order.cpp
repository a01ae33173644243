// Scheduled service orders: created by the cashier (postpaid) or by a service sale (prepaid), assigned to a
// talent, checked in and out with the device position, given extra items, and charged once. Order writes carry
// the client id made when the dialog opened: a resend after a lost answer gets the first answer.
#include "layanan_order.h"

#include <cmath>

#include "fields.h"
#include "rights.h"
#include "stores.h"
#include "util.h"
#include "writes.h"

namespace qiro {

// Carries a scheduled service order from creation to payment. An order starts as DITUGASKAN,
// becomes BERJALAN at check-in and SELESAI at check-out, or BATAL when a manager cancels it; being
// charged is a separate flag, so an order can be paid before the work begins. The talent's writes
// run through once(), which supplies the transaction and replays stored answers, and they are
// limited to the talent's own orders. Managers list, assign and cancel on their own routes. The
// functions at the end let a service sale charge an existing order or create one already paid.
static constexpr Need kUseService{.module = "POS", .submenu = "pos.layanan", .what = "memakai layanan"};
static constexpr Need kManage{.module = "POS", .level = 2, .submenu = "pos.layanan_order", .what = "mengelola order"};
static constexpr Need kAssign{.module = "POS", .level = 2, .submenu = "pos.layanan_order",
                              .action = "pos.layanan_order:assign", .what = "menugaskan talent"};
static constexpr Need kCancel{.module = "POS", .level = 2, .submenu = "pos.layanan_order",
                              .action = "pos.layanan_order:cancel", .what = "membatalkan order"};
// Orders per page, for the talent's history and the manager's list alike.
static constexpr int64_t kPage = 20;

// Safe to repeat. The functions a sale calls run it as well, so they do not depend on the order
// routes being installed first.
static void ensure_tables(Db& db) {
  db.exec(R"SQL(
-- status BARU, DITUGASKAN, BERJALAN, SELESAI or BATAL; charged once (sudah_ditagih, with the sale's id).
CREATE TABLE IF NOT EXISTS layanan_order (
  id             TEXT PRIMARY KEY,
  store_id       TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  kode           TEXT NOT NULL,
  produk_id      TEXT,
  nama_layanan   TEXT NOT NULL,
  status         TEXT NOT NULL,
  jadwal         TEXT,
  pelanggan      TEXT,
  pelanggan_kode TEXT,
  telepon        TEXT,
  alamat         TEXT,
  latitude       REAL,
  longitude      REAL,
  durasi_menit   INTEGER,
  talent_id      TEXT,
  catatan        TEXT,
  lokasi_diverifikasi INTEGER NOT NULL DEFAULT 0,
  sudah_ditagih  INTEGER NOT NULL DEFAULT 0,
  transaksi_id   INTEGER,
  dibayar_metode TEXT,
  dibayar_total  INTEGER,
  created_at     TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS layanan_order_store ON layanan_order(store_id, status);
CREATE TABLE IF NOT EXISTS layanan_order_item (
  id         TEXT PRIMARY KEY,
  order_id   TEXT NOT NULL REFERENCES layanan_order(id) ON DELETE CASCADE,
  nama       TEXT NOT NULL,
  qty        REAL NOT NULL,
  harga      INTEGER NOT NULL,
  produk_id  TEXT,
  jenis      TEXT NOT NULL,
  fee        INTEGER NOT NULL DEFAULT 0,
  fee_mode   TEXT,
  modal      INTEGER NOT NULL DEFAULT 0,
  catatan    TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS layanan_sesi (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  order_id    TEXT NOT NULL REFERENCES layanan_order(id) ON DELETE CASCADE,
  talent_id   TEXT NOT NULL,
  check_in_ms INTEGER NOT NULL,
  check_out_ms INTEGER,
  lat_in REAL, lng_in REAL, lat_out REAL, lng_out REAL
);
-- The first answer to an order write per device and client id.
CREATE TABLE IF NOT EXISTS layanan_klien (
  store_id  TEXT NOT NULL,
  device_id TEXT NOT NULL,
  client_id TEXT NOT NULL,
  answer    TEXT NOT NULL,
  PRIMARY KEY (store_id, device_id, client_id)
);
)SQL");
}

// Part of the key under which once() stores answers: two devices that happen to use the same
// client id do not receive each other's answer.
static std::string device_of(Ctx& c) {
  std::string d = trim(c.header("x-device-id"));
  check_text(d, "x-device-id", {.max = 128, .id = true});
  return d;
}

// Runs a write once per device and client id; without a client id every call writes.
static json once(Db& db, const StoreAccess& a, Ctx& c, const std::string& client, const std::function<json()>& write) {
  // Lookup, write and stored answer share one transaction. If the write throws, no answer is kept,
  // so a resend tries again instead of repeating the error. The action is not part of the key, so
  // a client id must be new for each write; reusing one returns the earlier answer without running
  // anything. A replayed answer shows the order as it was then, not as it is now.
  json out;
  std::string dev = device_of(c);
  db.tx([&] {
    if (!client.empty()) {
      json row = db.one("SELECT answer FROM layanan_klien WHERE store_id = ? AND device_id = ? AND client_id = ?",
                        {a.store_id, dev, client});
      if (!row.is_null()) {
        out = json::parse(row["answer"].get<std::string>());
        return;
      }
    }
    out = write();
    if (!client.empty())
      db.run("INSERT INTO layanan_klien(store_id, device_id, client_id, answer) VALUES (?,?,?,?)",
             {a.store_id, dev, client, out.dump()});
  });
  return out;
}

// Turns a missing order into a 404, so callers can read members directly. Another store's order
// looks the same as an unknown one.
static json order_row(Db& db, const std::string& store, const std::string& id) {
  json o = db.one("SELECT * FROM layanan_order WHERE store_id = ? AND id = ?", {store, id});
  if (o.is_null()) throw ApiError(404, "Order tidak ditemukan.", "NOT_FOUND");
  return o;
}

// The id breaks ties between items created at the same time and keeps their order stable from one
// answer to the next.
static json items_of(Db& db, const std::string& order_id) {
  json out = json::array();
  for (const auto& r : db.query("SELECT * FROM layanan_order_item WHERE order_id = ? ORDER BY created_at, id", {order_id}))
    out.push_back({{"id", r["id"]}, {"nama", r["nama"]}, {"qty", r["qty"]}, {"harga", r["harga"]}, {"produkId", r["produk_id"]},
                   {"jenis", r["jenis"]}, {"fee", r["fee"]}, {"feeMode", r["fee_mode"]}, {"modal", r["modal"]},
                   {"catatan", r["catatan"]}});
  return out;
}

// Builds the shape shared by the talent's lists, the manager's list and the answers to writes. It
// runs one extra query per order for the items.
static json order_view(Db& db, const json& o) {
  json v = {{"id", o["id"]},           {"kode", o["kode"]},         {"namaLayanan", o["nama_layanan"]},
            {"produkId", o["produk_id"]}, {"status", o["status"]},  {"jadwal", o["jadwal"]},
            {"pelanggan", o["pelanggan"]}, {"alamat", o["alamat"]}, {"telepon", o["telepon"]},
            {"catatan", o["catatan"]},   {"talentId", o["talent_id"]},
            {"latitude", o["latitude"]}, {"longitude", o["longitude"]},
            {"lokasiDiverifikasi", o["lokasi_diverifikasi"] == 1}, {"sudahDitagih", o["sudah_ditagih"] == 1},
            {"items", items_of(db, o["id"])}};
  // The payment members are present only once a sale has charged the order. The sale id goes out
  // as a string.
  if (o["transaksi_id"].is_number()) {
    v["transaksiId"] = std::to_string(o["transaksi_id"].get<int64_t>());
    v["dibayar"] = {{"metode", o["dibayar_metode"]}, {"total", o["dibayar_total"]}};
  }
  return v;
}

static std::string text_or(const json& obj, const char* key, size_t max = 200, bool multiline = false) {
  return text_member(obj, key, {.max = max, .multiline = multiline});
}

// Optional texts left blank are stored as NULL, so the answers show null and not an empty string.
static json nullable(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// Returns nothing for an absent or null coordinate, but refuses a wrong type or a value beyond the
// bound. The bound itself is allowed: 90 for latitudes, 180 for longitudes.
static std::optional<double> coord(const json& obj, const char* key, double bound) {
  if (!obj.is_object() || !obj.contains(key) || obj[key].is_null()) return std::nullopt;
  if (!obj[key].is_number()) throw ApiError(400, std::string(key) + " harus angka.", "VALIDATION");
  double v = obj[key].get<double>();
  if (!std::isfinite(v) || v < -bound || v > bound) throw ApiError(400, std::string(key) + " di luar batas.", "VALIDATION");
  return v;
}

// Any member of the store except its owner can be given orders; their particular role does not
// matter.
static bool is_talent(Db& db, const std::string& store, const std::string& user) {
  json m = db.one("SELECT role FROM memberships WHERE store_id = ? AND user_id = ?", {store, user});
  return !m.is_null() && m["role"] != "OWNER";
}

// A schedule record (the `order` of a line or of create-order) as a new order row.
json create_layanan_order(Db& db, const std::string& store_id, const json& rec, const std::string& produk_id,
                          const std::string& nama) {
  ensure_tables(db);
  if (!rec.is_object()) throw ApiError(400, "Data order tidak valid.", "VALIDATION");
  std::string jadwal = text_or(rec, "jadwal", 40);
  if (jadwal.empty()) throw ApiError(400, "Jadwal order wajib diisi.", "VALIDATION");
  if (!valid_timestamp(jadwal)) throw ApiError(400, "Jadwal tidak valid.", "VALIDATION");
  // The talent is mandatory, which is why the row below starts as DITUGASKAN and not as BARU.
  std::string talent = text_member(rec, "talentId", {.max = 64, .id = true});
  if (talent.empty()) throw ApiError(400, "Talent wajib dipilih untuk order berjadwal.", "VALIDATION");
  if (!is_talent(db, store_id, talent)) throw ApiError(400, "Talent tidak dikenal di toko ini.", "VALIDATION");
  if (nama.empty()) throw ApiError(400, "Nama layanan wajib diisi.", "VALIDATION");
  auto lat = coord(rec, "latitude", 90), lng = coord(rec, "longitude", 180);
  // Half a position is refused, because the distance check at check-in needs both values.
  if (lat.has_value() != lng.has_value()) throw ApiError(400, "Koordinat harus lengkap.", "VALIDATION");
  // 0 stands for no duration given and is stored as NULL.
  int64_t durasi = int_member(rec, "durasiMenit", 0, 0, 100000);
  std::string id = uuid4();
  char kode[32];
  // Number 42 becomes ORD00042; beyond 99999 the code simply grows longer. The optional texts are
  // checked only while the insert below is being built, after this number is drawn, so call this
  // function inside a transaction that can undo both.
  std::snprintf(kode, sizeof kode, "ORD%05lld", static_cast<long long>(store_counter_next(db, store_id, "ORDER")));
  db.run("INSERT INTO layanan_order(id, store_id, kode, produk_id, nama_layanan, status, jadwal, pelanggan, pelanggan_kode,"
         " telepon, alamat, latitude, longitude, durasi_menit, talent_id, catatan, created_at)"
         " VALUES (?,?,?,?,?,'DITUGASKAN',?,?,?,?,?,?,?,?,?,?,?)",
         {id, store_id, kode, nullable(produk_id), nama, jadwal, nullable(text_or(rec, "pelanggan")),
          nullable(text_or(rec, "pelangganKode", 64)), nullable(text_or(rec, "telepon", 40)),
          nullable(text_or(rec, "alamat", 500, true)), lat ? json(*lat) : json(nullptr), lng ? json(*lng) : json(nullptr),
          durasi > 0 ? json(durasi) : json(nullptr), talent, nullable(text_or(rec, "catatan", 1000, true)), iso_now()});
  return order_row(db, store_id, id);
}

// Marks the order as charged by the given sale, at most once. It returns false and changes nothing
// when the order is unknown, already charged or cancelled. It does not ask for SELESAI, since a
// prepaid order is charged the moment it is created.
bool charge_layanan_order(Db& db, const std::string& store_id, const std::string& order_id, int64_t sale_id,
                          const std::string& metode, int64_t total) {
  ensure_tables(db);
  json o = db.one("SELECT * FROM layanan_order WHERE store_id = ? AND id = ?", {store_id, order_id});
  if (o.is_null() || o["sudah_ditagih"] == 1 || o["status"] == "BATAL") return false;
  db.run("UPDATE layanan_order SET sudah_ditagih = 1, transaksi_id = ?, dibayar_metode = ?, dibayar_total = ? WHERE id = ?",
         {sale_id, metode, total, order_id});
  return true;
}

static double haversine_m(double lat1, double lng1, double lat2, double lng2) {
  constexpr double r = 6371000.0, rad = M_PI / 180.0;
  double dlat = (lat2 - lat1) * rad, dlng = (lng2 - lng1) * rad;
  double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
             std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlng / 2) * std::sin(dlng / 2);
  // Rounding can push the root slightly above 1 for points on opposite sides of the globe; without
  // the cap asin would return NaN.
  return 2 * r * std::asin(std::min(1.0, std::sqrt(h)));
}

// Reads the store's location rules so that bad settings cannot break a check-in: a value of the
// wrong type falls back to RECORD or 200, and the radius is held within 1 to 100000. The mode is
// not compared with a list; only OFF and ENFORCE change behaviour, and any other text acts like
// RECORD.
static json config_of(const StoreAccess& a) {
  json st = store_settings(a.store);
  std::string mode = st.value("lokasiMode", json("RECORD")).is_string() ? st.value("lokasiMode", std::string("RECORD")) : "RECORD";
  int64_t radius = st.value("radiusM", json(200)).is_number_integer() ? st.value("radiusM", int64_t{200}) : 200;
  return {{"mode", mode}, {"defaultRadiusM", std::clamp<int64_t>(radius, 1, 100000)}};
}

// checkOut and durasiMenit stay null while the session is open.
static json sesi_view(const json& r) {
  json out = {{"orderId", r["order_id"]}, {"checkIn", iso_from_ms(r["check_in_ms"].get<int64_t>())}, {"checkOut", nullptr},
              {"durasiMenit", nullptr}};
  if (r["check_out_ms"].is_number()) {
    int64_t out_ms = r["check_out_ms"].get<int64_t>();
    out["checkOut"] = iso_from_ms(out_ms);
    // Whole minutes, rounded down: a session of 90 seconds shows 1.
    out["durasiMenit"] = (out_ms - r["check_in_ms"].get<int64_t>()) / 60000;
  }
  return out;
}

// The gate for the talent's actions: 404 if the order is not in this store, 403 if it belongs to
// someone else or to nobody. It checks neither status nor payment; each action does that itself.
static json own_order(Db& db, const StoreAccess& a, const Session& s, const std::string& id) {
  json o = order_row(db, a.store_id, id);
  if (o["talent_id"] != s.user_id) throw ApiError(403, "Anda tidak punya izin mengerjakan order talent lain.", "FORBIDDEN", "Forbidden");
  return o;
}

// Starts work on an order. A talent can have one open session per store, so the order in which the
// checks run decides how a repeated request is answered.
static json check_in(Db& db, const StoreAccess& a, const Session& s, const json& body) {
  json o = own_order(db, a, s, text_member(body, "orderId", {.max = 64, .id = true}, true));
  // Sessions carry no store id, so the join confines the search to this store; an open session in
  // another store does not block this one.
  json running = db.one("SELECT s.* FROM layanan_sesi s JOIN layanan_order o ON o.id = s.order_id WHERE o.store_id = ? AND "
                        "s.talent_id = ? AND s.check_out_ms IS NULL",
                        {a.store_id, s.user_id});
  if (!running.is_null()) {
    // Checking in again to the same order returns the session already running. This makes a resend
    // harmless even though check-in passes no client id to once().
    if (running["order_id"] == o["id"]) return {{"ok", true}, {"message", "Check-in tercatat."}, {"sesi", sesi_view(running)}};
    throw ApiError(409, "Selesaikan order berjalan dulu", "ORDER_RUNNING");
  }
  // Must come after the running-session test: a repeated check-in finds the order already at
  // BERJALAN and would be refused here.
  if (o["status"] != "DITUGASKAN") throw ApiError(409, "Order ini tidak bisa dimulai.", "INVALID_STATE");
  json cfg = config_of(a);
  auto lat = coord(body, "latitude", 90), lng = coord(body, "longitude", 180);
  bool verified = false;
  // With location off, a position that was sent is still validated above, but then dropped, so
  // none is stored and the order stays unverified.
  if (cfg["mode"] == "OFF") lat = lng = std::nullopt;
  // An order without coordinates has nothing to compare with, so its check-in goes through
  // unverified even under ENFORCE.
  if (o["latitude"].is_number() && o["longitude"].is_number()) {
    int64_t radius = cfg["defaultRadiusM"];
    if (lat && lng) {
      double d = haversine_m(*lat, *lng, o["latitude"].get<double>(), o["longitude"].get<double>());
      // With a radius of 200, a distance of 150 m verifies the order. At 350 m it still starts
      // under RECORD, only with the flag at 0, while ENFORCE refuses it.
      verified = d <= static_cast<double>(radius);
      if (cfg["mode"] == "ENFORCE" && !verified)
        throw ApiError(403, "Lokasi Anda " + std::to_string(std::llround(d)) + " m dari alamat order (batas " +
                                std::to_string(radius) + " m).",
                       "OUT_OF_RADIUS", "Forbidden");
    } else if (cfg["mode"] == "ENFORCE") {
      throw ApiError(400, "Izin lokasi diperlukan untuk order ini", "LOCATION_REQUIRED");
    }
  }
  int64_t now = now_ms();
  // The session keeps the position even when it lies outside the radius, as long as the mode let
  // the check-in through.
  db.run("INSERT INTO layanan_sesi(order_id, talent_id, check_in_ms, lat_in, lng_in) VALUES (?,?,?,?,?)",
         {o["id"], s.user_id, now, lat ? json(*lat) : json(nullptr), lng ? json(*lng) : json(nullptr)});
  db.run("UPDATE layanan_order SET status = 'BERJALAN', lokasi_diverifikasi = ? WHERE id = ?", {verified ? 1 : 0, o["id"]});
  // The update in between adds no row, so last_id still refers to the session just inserted.
  json row = db.one("SELECT * FROM layanan_sesi WHERE id = ?", {db.last_id()});
  return {{"ok", true}, {"message", "Check-in tercatat."}, {"sesi", sesi_view(row)}};
}

// Closes the open session and finishes the order together. The position is only recorded here;
// unlike check-in, the distance plays no part and a missing position is accepted in every mode.
static json check_out(Db& db, const StoreAccess& a, const Session& s, const json& body) {
  json o = own_order(db, a, s, text_member(body, "orderId", {.max = 64, .id = true}, true));
  json running = db.one("SELECT * FROM layanan_sesi WHERE order_id = ? AND check_out_ms IS NULL", {o["id"]});
  // A second check-out ends here, since the first one closed the session.
  if (running.is_null() || o["status"] != "BERJALAN") throw ApiError(409, "Order ini belum di-check-in.", "INVALID_STATE");
  json cfg = config_of(a);
  auto lat = coord(body, "latitude", 90), lng = coord(body, "longitude", 180);
  if (cfg["mode"] == "OFF") lat = lng = std::nullopt;
  db.run("UPDATE layanan_sesi SET check_out_ms = ?, lat_out = ?, lng_out = ? WHERE id = ?",
         {now_ms(), lat ? json(*lat) : json(nullptr), lng ? json(*lng) : json(nullptr), running["id"]});
  db.run("UPDATE layanan_order SET status = 'SELESAI' WHERE id = ?", {o["id"]});
  return {{"ok", true}, {"message", "Check-out tercatat."}, {"sesi", sesi_view(db.one("SELECT * FROM layanan_sesi WHERE id = ?", {running["id"]}))}};
}

// Takes the id as json because it may come from a nullable column or an unchecked request:
// anything but a string is treated as no preset.
static json preset_of(Db& db, const std::string& store, const json& id) {
  if (!id.is_string()) return nullptr;
  return db.one("SELECT * FROM layanan_preset WHERE store_id = ? AND id = ?", {store, id});
}

static bool margin_kind(const std::string& j) { return j != "TRANSFER" && j != "TARIK"; }

// Adds an extra item while the order is running. Name, kind, fee, fee mode and cost are copied
// from the preset rather than taken from the request, so later changes to the preset do not alter
// what this item is billed at.
static json add_item(Db& db, const StoreAccess& a, const Session& s, const json& body) {
  json o = own_order(db, a, s, text_member(body, "orderId", {.max = 64, .id = true}, true));
  // An order paid in advance can be running and charged at once; it takes no more items, as
  // nothing would bill them.
  if (o["status"] != "BERJALAN" || o["sudah_ditagih"] == 1) throw ApiError(409, "Item hanya bisa ditambah saat order berjalan.", "INVALID_STATE");
  json it = body.value("item", json::object());
  if (!it.is_object()) throw ApiError(400, "Item tidak valid.", "VALIDATION");
  json p = preset_of(db, a.store_id, it.value("produkId", json(nullptr)));
  if (p.is_null()) throw ApiError(400, "Pilih layanan dari katalog.", "VALIDATION");
  std::string jenis = p["jenis"];
  bool margin = margin_kind(jenis);
  double qty = 1;
  int64_t harga = p["hargajual"];
  if (margin) {
    // The type is tested first because value() throws its own exception when qty is present but
    // not a number. Fractions such as 1.5 are accepted, anything below 1 is not.
    if (it.contains("qty") && !it["qty"].is_number()) throw ApiError(400, "qty harus angka.", "VALIDATION");
    qty = it.value("qty", 1.0);
    if (!std::isfinite(qty) || qty < 1 || qty > 1e6) throw ApiError(400, "Jumlah minimal 1.", "VALIDATION");
  } else {
    // For a transfer or withdrawal harga carries the principal the talent entered, not a selling
    // price, and the quantity stays 1.
    harga = money_member(it, "harga");
    if (harga <= 0) throw ApiError(400, "Nominal pokok harus > 0.", "VALIDATION");
  }
  std::string id = uuid4();
  db.run("INSERT INTO layanan_order_item(id, order_id, nama, qty, harga, produk_id, jenis, fee, fee_mode, modal, catatan, created_at)"
         " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
         {id, o["id"], p["nama"], qty, harga, p["id"], jenis, margin ? 0 : p["fee"].get<int64_t>(), p["fee_mode"],
          p["modal"], nullable(text_or(it, "catatan", 500, true)), iso_now()});
  return {{"ok", true}, {"message", "Item ditambahkan."}, {"order", order_view(db, order_row(db, a.store_id, o["id"]))}};
}

// The lines a charge bills: the order's service at its preset's price, then its extra items.
static json charge_lines(Db& db, const StoreAccess& a, const json& o, bool& priced, int64_t& total) {
  // Serves both the payment preview and the charge itself, so the two show the same sum. The main
  // service takes its preset's current price, while extra items use the figures saved when they
  // were added. priced and total are results handed back through the references.
  json baris = json::array();
  json p = preset_of(db, a.store_id, o["produk_id"]);
  // Without a product, with a deleted preset or with a price of 0 the order counts as unpriced.
  // Its line then shows a null price, and total covers only the extra items.
  priced = !p.is_null() && p["hargajual"].get<int64_t>() > 0;
  total = 0;
  int64_t harga = priced ? p["hargajual"].get<int64_t>() : 0;
  baris.push_back({{"nama", o["nama_layanan"]}, {"qty", 1}, {"harga", priced ? json(harga) : json(nullptr)}, {"total", harga},
                   {"sumber", "ORDER"}, {"jenis", "JASA"}});
  total += harga;
  for (const auto& it : items_of(db, o["id"])) {
    std::string jenis = it["jenis"];
    // Follows the cart's rules: 500 at quantity 2.5 is 1250, a transfer of 100000 with a fee of
    // 6500 is 106500, and a withdrawal costs its fee, or 0 when the fee is deducted.
    int64_t t = margin_kind(jenis) ? std::llround(it["harga"].get<int64_t>() * it["qty"].get<double>())
                : jenis == "TRANSFER" ? it["harga"].get<int64_t>() + it["fee"].get<int64_t>()
                : it["feeMode"] == "DEDUCTED" ? 0 : it["fee"].get<int64_t>();
    baris.push_back({{"nama", it["nama"]}, {"qty", it["qty"]}, {"harga", it["harga"]}, {"total", t}, {"sumber", "TAMBAHAN"},
                     {"jenis", jenis}});
    total += t;
  }
  return baris;
}

// A method is offered unless the store has switched it off; a setting that is absent counts as on.
static json pay_methods(const StoreAccess& a) {
  json st = store_settings(a.store);
  json m = json::array();
  if (st.value("useCash", true)) m.push_back("TUNAI");
  if (st.value("useTransfer", true)) m.push_back("TRANSFER");
  if (st.value("useQris", true)) m.push_back("QRIS");
  return m;
}

// Bills a finished order from the talent's device: it inserts a service sale and marks the order
// as charged. Both happen in the transaction that once() opens, so a failure leaves neither a sale
// without a charged order nor the reverse.
static json charge(Db& db, const StoreAccess& a, const Session& s, Ctx& c) {
  json o = own_order(db, a, s, text_member(c.body, "orderId", {.max = 64, .id = true}, true));
  // Tested before the status, so an order paid in advance is reported as already charged even
  // while the work is unfinished.
  if (o["sudah_ditagih"] == 1) throw ApiError(409, "Order ini sudah ditagih", "ALREADY_CHARGED");
  if (o["status"] != "SELESAI") throw ApiError(409, "Selesaikan order dulu sebelum ditagih.", "INVALID_STATE");
  bool priced = false;
  int64_t total = 0;
  json baris = charge_lines(db, a, o, priced, total);
  // Stops before a receipt number is drawn. Such an order is left for the cashier, who can put an
  // amount on it.
  if (!priced) throw ApiError(400, "Layanan ini tidak punya harga di katalog, jadi pembayarannya dicatat kasir di toko.", "NO_PRICE");
  std::string metode = text_member(c.body, "metode", {.max = 100}, true);
  // Receipts count separately from order codes: number 123 becomes LY000123.
  int64_t no = store_counter_next(db, a.store_id, "LAYANAN");
  char nota[32];
  std::snprintf(nota, sizeof nota, "LY%06lld", static_cast<long long>(no));
  json payload = {{"items", json::array()}, {"metode", metode}, {"orderId", o["id"]}, {"sesiId", c.body.value("sesiId", json(nullptr))}};
  // The payload lists the billed lines the way a service sale does, under items. They carry no
  // destination, so the list of recent phone-credit numbers passes over them.
  for (const auto& b : baris)
    payload["items"].push_back({{"jenis", b["jenis"]}, {"nama", b["nama"]}, {"qty", b["qty"]}, {"hargajual", b["harga"]}});
  // The idempotency key is built from the order id, so any attempt to bill the same order carries
  // the same key.
  db.run("INSERT INTO sales(store_id, kind, no, nota, client_nota, idempotency_key, device_id, user_id, total, payload,"
         " created_at, recorded_at) VALUES (?, 'LAYANAN', ?,?,NULL,?,?,?,?,?,?,?)",
         {a.store_id, no, nota, "order-" + o["id"].get<std::string>(), device_of(c), s.user_id, total, payload.dump(), iso_now(),
          iso_now()});
  int64_t sale_id = db.last_id();
  // The sale has to be inserted first because the order stores its id. The result needs no test:
  // the checks above already ruled out the cases in which it returns false.
  charge_layanan_order(db, a.store_id, o["id"], sale_id, metode, total);
  return {{"ok", true}, {"message", "Pembayaran tercatat"}, {"nota", nota}, {"transaksiId", std::to_string(sale_id)}, {"total", total}};
}

void install_layanan_order_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/layanan/order", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    require(a, kUseService);
    if (c.param("only") == "bayar") {
      // Only a preview of the bill: nothing is written and the order need not be finished, a rule
      // that charge() applies later. An unpriced order gets a null total and cannot be charged
      // from the device.
      json o = own_order(db, a, s, trim(c.param("orderId")));
      bool priced = false;
      int64_t total = 0;
      json baris = charge_lines(db, a, o, priced, total);
      json st = store_settings(a.store);
      c.send({{"order", order_view(db, o)},
              {"baris", baris},
              {"total", priced ? json(total) : json(nullptr)},
              {"metode", pay_methods(a)},
              {"qris", st.value("qris", json(nullptr))},
              {"bisaDitagihDariHp", priced && o["sudah_ditagih"] != 1}});
      return;
    }
    json orders = json::array(), riwayat = json::array(), sesi = json::array(), active = nullptr;
    // Open orders are sent in full and unpaged, earliest schedule first.
    for (const auto& o : db.query("SELECT * FROM layanan_order WHERE store_id = ? AND talent_id = ? AND status IN "
                                  "('DITUGASKAN','BERJALAN') ORDER BY jadwal",
                                  {a.store_id, s.user_id}))
      orders.push_back(order_view(db, o));
    bool more = false;
    if (c.param("riwayat") == "1") {
      int64_t page = page_param(c.param("page"));
      // Asks for 21 rows to show 20: the extra one tells whether another page exists without a
      // separate count. Page 2 starts at offset 20.
      json rows = db.query("SELECT * FROM layanan_order WHERE store_id = ? AND talent_id = ? AND status IN ('SELESAI','BATAL') "
                           "ORDER BY jadwal DESC LIMIT ? OFFSET ?",
                           {a.store_id, s.user_id, kPage + 1, (page - 1) * kPage});
      more = rows.size() > static_cast<size_t>(kPage);
      for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kPage); ++i) riwayat.push_back(order_view(db, rows[i]));
    }
    for (const auto& r : db.query("SELECT s.* FROM layanan_sesi s JOIN layanan_order o ON o.id = s.order_id WHERE o.store_id = ? "
                                  "AND s.talent_id = ? ORDER BY s.check_in_ms DESC LIMIT 200",
                                  {a.store_id, s.user_id})) {
      json v = sesi_view(r);
      // Sessions come newest first, so active is the latest one without a check-out and stays null
      // if there is none.
      if (v["checkOut"].is_null() && active.is_null()) active = {{"orderId", v["orderId"]}, {"checkIn", v["checkIn"]}};
      sesi.push_back(v);
    }
    json out = {{"orders", orders}, {"sesi", sesi}, {"active", active}, {"config", config_of(a)}};
    if (c.param("riwayat") == "1") {
      out["riwayat"] = riwayat;
      out["riwayatHasMore"] = more;
    }
    c.send(out);
  });

  app.on("POST", "/api/mobile/layanan/order", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    require(a, kUseService);
    if (!c.body.is_object()) throw ApiError(400, "Data order tidak valid.", "VALIDATION");
    std::string action = text_member(c.body, "action", {.max = 32});
    // intent is an alternative name for the same member and is read only when action is empty.
    if (action.empty()) action = text_member(c.body, "intent", {.max = 32});
    std::string client = text_member(c.body, "clientId", {.max = 100, .id = true});
    json out;
    // Check-in and check-out pass no client id, so once() supplies just the transaction here. A
    // repeated check-in is answered by check_in itself, and a repeated check-out is refused by the
    // order's state.
    if (action == "check-in") out = once(db, a, c, "", [&] { return check_in(db, a, s, c.body); });
    else if (action == "check-out") out = once(db, a, c, "", [&] { return check_out(db, a, s, c.body); });
    else if (action == "create-order")
      out = once(db, a, c, client, [&] {
        // An order member that is not an object is passed on untouched; the guards here only keep
        // value() from throwing, and create_layanan_order then answers with a 400.
        json rec = c.body.value("order", json::object());
        json p = preset_of(db, a.store_id, rec.is_object() ? rec.value("produkId", json(nullptr)) : json(nullptr));
        std::string nama = rec.is_object() ? text_or(rec, "namaLayanan") : "";
        // A product id that is not in the catalogue is stored as NULL, so the client's own name
        // has to describe the service. With a known product, a blank name is filled in from the
        // preset.
        json o = create_layanan_order(db, a.store_id, rec, p.is_null() ? "" : p["id"].get<std::string>(),
                                      nama.empty() && !p.is_null() ? p["nama"].get<std::string>() : nama);
        return json{{"ok", true}, {"message", "Order " + o["kode"].get<std::string>() + " dibuat."}, {"order", order_view(db, o)}};
      });
    else if (action == "add-item") out = once(db, a, c, client, [&] { return add_item(db, a, s, c.body); });
    else if (action == "delete-item")
      out = once(db, a, c, "", [&] {
        std::string item = text_member(c.body, "itemId", {.max = 64, .id = true}, true);
        // An item knows only its order, so the join fetches what has to be checked: the store, the
        // talent and whether the order is charged.
        json row = db.one("SELECT i.*, o.talent_id, o.sudah_ditagih FROM layanan_order_item i JOIN layanan_order o ON o.id = i.order_id "
                          "WHERE o.store_id = ? AND i.id = ?",
                          {a.store_id, item});
        if (row.is_null()) throw ApiError(404, "Item tidak ditemukan.", "NOT_FOUND");
        if (row["talent_id"] != s.user_id) throw ApiError(403, "Anda tidak punya izin mengerjakan order talent lain.", "FORBIDDEN", "Forbidden");
        // Unlike adding, removing does not require a running order: an item can still be taken off
        // after check-out, until the order is charged.
        if (row["sudah_ditagih"] == 1) throw ApiError(409, "Order ini sudah ditagih", "ALREADY_CHARGED");
        db.run("DELETE FROM layanan_order_item WHERE id = ?", {item});
        return json{{"ok", true}, {"message", "Item dihapus."}};
      });
    else if (action == "selesaikan-tagih") out = once(db, a, c, client, [&] { return charge(db, a, s, c); });
    else throw ApiError(400, "Aksi order tidak dikenal.", "VALIDATION");
    c.send(out);
  });

  app.on("GET", "/api/mobile/layanan/order/manage", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kManage);
    json talents = json::array();
    // Leaves out owners, the same rule by which is_talent accepts an assignment, so everyone
    // listed here can be assigned.
    for (const auto& m : db.query("SELECT u.id, u.name, m.jabatan FROM memberships m JOIN users u ON u.id = m.user_id "
                                  "WHERE m.store_id = ? AND m.role != 'OWNER' ORDER BY u.name",
                                  {a.store_id}))
      talents.push_back({{"id", m["id"]}, {"nama", m["name"]}, {"jabatan", m["jabatan"]}});
    if (c.param("only") == "talents") {
      c.send({{"talents", talents}});
      return;
    }
    std::string status = c.param("status"), talent = c.param("talentId");
    std::string where = "store_id = ?";
    std::vector<json> params{a.store_id};
    // No status means the orders still open. AKTIF, PERLU_DITAGIH and SEMUA are filters of this
    // route; any other text is compared with the stored status as a bound value, so an unknown one
    // gives an empty list.
    if (status.empty() || status == "AKTIF") where += " AND status IN ('BARU','DITUGASKAN','BERJALAN')";
    else if (status == "PERLU_DITAGIH") where += " AND status = 'SELESAI' AND sudah_ditagih = 0";
    else if (status != "SEMUA") {
      where += " AND status = ?";
      params.push_back(status);
    }
    if (!talent.empty()) {
      where += " AND talent_id = ?";
      params.push_back(talent);
    }
    // Counted before the paging values are appended, because params must match the placeholders
    // exactly. The order of the pushes follows the query: store, status, talent, then limit and
    // offset.
    int64_t total = db.one("SELECT COUNT(*) AS n FROM layanan_order WHERE " + where, params)["n"];
    int64_t page = page_param(c.param("page"));
    // The sort order is picked from two fixed texts, so the request's own text does not enter the
    // SQL. The id added in the query keeps orders with the same schedule from moving between
    // pages.
    std::string order = c.param("sort") == "terdekat" ? "jadwal ASC" : "jadwal DESC";
    params.push_back(kPage);
    params.push_back((page - 1) * kPage);
    json orders = json::array();
    for (const auto& o : db.query("SELECT * FROM layanan_order WHERE " + where + " ORDER BY " + order + ", id LIMIT ? OFFSET ?", params))
      orders.push_back(order_view(db, o));
    Rights r = rights_of(a);
    // The page count rounds up: 41 orders give (41 + 19) / 20 = 3 pages, and an empty list still
    // counts as one. canWrite needs both the right to assign and the right to cancel.
    c.send({{"orders", orders},
            {"total", total},
            {"page", page},
            {"totalPages", std::max<int64_t>(1, (total + kPage - 1) / kPage)},
            {"talents", talents},
            {"canWrite", allows(r, kAssign) && allows(r, kCancel)}});
  });

  app.on("POST", "/api/mobile/layanan/order/manage", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    std::string action = c.str("action");
    std::string id = text_member(c.body, "orderId", {.max = 64, .id = true}, true);
    json out;
    // Each action asks for its own right, so a member may be allowed to assign but not to cancel.
    // Reading the order and updating it share this transaction, so the status that was tested is
    // the one being changed.
    db.tx([&] {
      if (action == "assign") {
        require(a, kAssign);
        json o = order_row(db, a.store_id, id);
        // An order can be handed to another talent until work has started.
        if (o["status"] != "BARU" && o["status"] != "DITUGASKAN") throw ApiError(409, "Order ini tidak bisa ditugaskan.", "INVALID_STATE");
        std::string talent = text_member(c.body, "talentId", {.max = 64, .id = true}, true);
        if (!is_talent(db, a.store_id, talent)) throw ApiError(400, "Talent tidak dikenal di toko ini.", "VALIDATION");
        db.run("UPDATE layanan_order SET talent_id = ?, status = 'DITUGASKAN' WHERE id = ?", {talent, id});
        out = {{"ok", true}, {"message", "Talent ditugaskan."}};
      } else if (action == "cancel") {
        require(a, kCancel);
        json o = order_row(db, a.store_id, id);
        if (o["status"] == "SELESAI" || o["status"] == "BATAL") throw ApiError(409, "Order ini tidak bisa dibatalkan.", "INVALID_STATE");
        db.run("UPDATE layanan_order SET status = 'BATAL' WHERE id = ?", {id});
        out = {{"ok", true}, {"message", "Order dibatalkan."}};
      } else {
        throw ApiError(400, "Aksi order tidak dikenal.", "VALIDATION");
      }
    });
    c.send(out);
  });
}

}  // namespace qiro

namespace qiro {

// Tells which existing order a cart line pays for, or returns an empty string for none. The id
// inside the line's order record is looked at first and tagihOrderId second; a non-string value
// counts as absent.
std::string charged_order_of(const json& line) {
  if (!line.is_object()) return "";
  if (line.contains("order") && line["order"].is_object()) {
    const json& rec = line["order"];
    if (rec.contains("existingOrderId") && rec["existingOrderId"].is_string()) return rec["existingOrderId"];
  }
  if (line.contains("tagihOrderId") && line["tagihOrderId"].is_string()) return line["tagihOrderId"];
  return "";
}

// Explains why the counter may not charge an order; an empty string means it may. The refusals are
// the same three cases in which charge_layanan_order returns false, so asking first avoids
// recording a sale that could not be attached. The work need not be finished.
std::string counter_charge_refusal(Db& db, const std::string& store_id, const std::string& order_id) {
  ensure_tables(db);
  json o = db.one("SELECT kode, status, sudah_ditagih FROM layanan_order WHERE store_id = ? AND id = ?", {store_id, order_id});
  if (o.is_null()) return "Order tidak ditemukan";
  if (o["status"] == "BATAL") return "Order " + o["kode"].get<std::string>() + " sudah dibatalkan";
  if (o["sudah_ditagih"] == 1) return "Order " + o["kode"].get<std::string>() + " sudah ditagih";
  return "";
}

void create_prepaid_orders(Db& db, const std::string& store_id, const json& lines, const std::vector<int64_t>& amounts,
                           int64_t sale_id, const std::string& metode) {
  // amounts runs parallel to lines, so the index must keep counting across lines that are skipped
  // for having no order record. If amounts is shorter, the order is recorded as paid with 0.
  for (size_t i = 0; i < lines.size(); ++i) {
    const json& it = lines[i];
    if (!it.is_object() || !it.contains("order") || !it["order"].is_object()) continue;
    std::string produk = it.contains("produkId") && it["produkId"].is_string() ? it["produkId"].get<std::string>() : "";
    std::string nama = it.contains("nama") && it["nama"].is_string() ? it["nama"].get<std::string>() : "";
    // The new order is charged right away, so the talent can carry it out as usual but gets a 409
    // when trying to bill it again.
    json o = create_layanan_order(db, store_id, it["order"], produk, nama);
    // Paid in advance: the order is charged by this very sale, for what its line cost.
    charge_layanan_order(db, store_id, o["id"], sale_id, metode, i < amounts.size() ? amounts[i] : 0);
  }
}

}  // namespace qiro
