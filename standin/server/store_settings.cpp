// The owner's store settings: what the cash desk accepts besides cash, the store's bank accounts, the price
// types with their special prices, the cashier seats with the device lock and the cash-drawer switch, the
// ways the store sells, and the loyalty rules.
#include "store_settings.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "attendance.h"
#include "auth.h"
#include "catalog.h"
#include "field_sales.h"
#include "fields.h"
#include "rights.h"
#include "settings_roles.h"
#include "stores.h"
#include "util.h"

namespace qiro {

namespace {

// Reads and changes what an owner can set for a store, most of it kept as one JSON object in the
// store's row. Reads fill gaps and wrong types with defaults; writes go through change_settings,
// which loads the object afresh in a transaction, lets a callback edit it and saves it. A callback
// refuses a change by throwing, before the save is reached. The payment, device and service routes
// pass the body's intent to one function and then answer with the view their GET gives. Seats,
// special prices and pay schemes live in tables of their own.
constexpr Need kReadSettings{.module = "SETTINGS", .level = 1, .what = "melihat pengaturan toko"};
constexpr Need kEditSettings{.module = "SETTINGS", .level = 3, .what = "mengubah pengaturan pembayaran"};
constexpr Need kReadCustomers{.module = "CUSTOMERS", .submenu = "customers.list", .what = "melihat program loyalitas"};

// Tests the role itself rather than a level, so no set of granted rights can stand in for
// ownership. The caller's text completes the message.
void require_owner(const StoreAccess& a, const char* what) {
  if (a.role != "OWNER") throw ApiError(403, std::string("Anda tidak punya izin ") + what + ".", "FORBIDDEN", "Forbidden");
}

// Case and outer blanks do not count: " Qris " equals "QRIS". Both the duplicate check for payment
// methods and the retyped confirmations rest on this.
bool same_text(const std::string& a, const std::string& b) { return to_lower(trim(a)) == to_lower(trim(b)); }

// Changes the store's settings object inside one transaction and bumps the data revision (the catalogue
// pull carries the payment methods and price types).
void change_settings(Db& db, const std::string& store_id, const std::function<void(json&)>& fn) {
  // The row is read inside the transaction so that the callback edits the present settings and not
  // a copy that another request may have changed since. Some callers are already within a
  // transaction of their own, so this one has to work nested.
  db.tx([&] {
    json row = db.one("SELECT * FROM stores WHERE id = ?", {store_id});
    json st = store_settings(row);
    fn(st);
    db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), store_id});
    next_rev(db);
  });
}

// A list of records, each given a stable number `no` the first time it is read, so that a delete names the
// record the screen showed even after others were added or removed.
json numbered(const json& list) {
  // The first pass finds the highest number in use and the second numbers the rest above it, so a
  // new number cannot clash with one further down: 4, none, 2 becomes 4, 5, 2. Entries that are
  // not objects are dropped.
  json out = json::array();
  if (!list.is_array()) return out;
  int64_t top = 0;
  for (const auto& r : list)
    if (r.is_object() && r.value("no", json()).is_number_integer()) top = std::max(top, r["no"].get<int64_t>());
  for (auto r : list) {
    if (!r.is_object()) continue;
    // A read alone does not store this number. It comes out the same on the next read of an
    // unchanged list and becomes permanent when a change saves the list.
    if (!r.value("no", json()).is_number_integer()) r["no"] = ++top;
    out.push_back(r);
  }
  return out;
}

// One above the highest, not the first gap: 1 and 4 give 5, and an empty list gives 1. The list
// must have come through `numbered`, since each record is expected to have its number.
int64_t next_no(const json& list) {
  int64_t top = 0;
  for (const auto& r : list) top = std::max(top, r["no"].get<int64_t>());
  return top + 1;
}

// Gives the end of the list when no record has the number; callers must test for that before they
// use the result.
json::iterator find_no(json& list, int64_t no) {
  return std::find_if(list.begin(), list.end(), [&](const json& r) { return r["no"] == no; });
}

// Products of the store with a special price of this type.
int64_t price_type_usage(Db& db, const std::string& store_id, const std::string& kode) {
  // Counts products, not prices: leaving the inner loop at the first match makes a product with
  // two prices of this type count once. Products with unreadable prices are skipped.
  int64_t n = 0;
  for (const auto& r : db.query("SELECT prices FROM products WHERE store_id = ? AND deleted = 0", {store_id})) {
    json prices = json::parse(r["prices"].get<std::string>(), nullptr, false);
    if (!prices.is_array()) continue;
    for (const auto& p : prices)
      if (p.is_object() && p.value("kode_tipe", json()) == kode) {
        ++n;
        break;
      }
  }
  return n;
}

void drop_special_prices(Db& db, const std::string& store_id, const std::string& kode) {
  for (const auto& r : db.query("SELECT kode, prices FROM products WHERE store_id = ? AND deleted = 0", {store_id})) {
    json prices = json::parse(r["prices"].get<std::string>(), nullptr, false);
    if (!prices.is_array()) continue;
    json kept = json::array();
    for (const auto& p : prices)
      if (!(p.is_object() && p.value("kode_tipe", json()) == kode)) kept.push_back(p);
    // A product that had no such price is left untouched, so it gets no new revision and is not
    // reported as changed.
    if (kept.size() == prices.size()) continue;
    db.run("UPDATE products SET prices = ?, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
           {kept.dump(), next_rev(db), iso_now(), store_id, r["kode"]});
  }
}

json payment_of(Db& db, const StoreAccess& a) {
  // The row is read again instead of using the one in the access record, which was loaded before
  // the change when this answers a POST.
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json st = store_settings(row);
  json methods = json::array();
  // The screen gets its numbers from the same function that the delete uses, so both sides mean
  // the same record even when the numbers were not yet stored.
  for (const auto& m : numbered(st.value("paymentMethods", json::array())))
    methods.push_back({{"no", m["no"]}, {"nama", m.value("nama", "")}});
  json accounts = json::array();
  for (const auto& r : numbered(st.value("rekening", json::array())))
    accounts.push_back({{"no", r["no"]}, {"bank", r.value("bank", "")}, {"norek", r.value("norek", "")},
                        {"nama", r.value("nama", "")}, {"kode", r.value("kode", "")}});
  json types = json::array();
  // Price types are known by their code and need no number. The usage count reads the store's
  // products once per type.
  for (const auto& t : st.value("priceTypes", json::array())) {
    if (!t.is_object() || !t.value("kode", json()).is_string()) continue;
    std::string kode = t["kode"];
    types.push_back({{"kode", kode},
                     {"nama", t.value("nama", "")},
                     {"keterangan", t.value("keterangan", "")},
                     {"usageCount", price_type_usage(db, a.store_id, kode)}});
  }
  // The edit flag repeats the level that kEditSettings asks for; if one changes, the other must
  // follow, or the screen offers what the POST refuses.
  return {{"methods", methods},
          {"accounts", accounts},
          {"priceTypes", types},
          {"can", {{"edit", rights_of(a).level("SETTINGS") >= 3}}}};
}

// Compares the retyped text with what is stored now, so a screen that shows an outdated record
// fails here instead of deleting something else.
void require_confirm(const json& body, const std::string& expected, const char* what) {
  if (!same_text(text_member(body, "confirm", {.max = 200}), expected))
    throw ApiError(400, std::string(what) + " yang diketik tidak sama.", "CONFIRM_MISMATCH");
}

// Texts are checked before the settings are opened, while duplicates and missing records are
// judged inside the callback against the fresh list. An intent outside the known ones is an error,
// not a silent success.
void payment_intent(Db& db, const StoreAccess& a, const std::string& intent, const json& b) {
  if (intent == "add_method") {
    std::string nama = text_member(b, "nama", {.max = 60}, true);
    change_settings(db, a.store_id, [&](json& st) {
      json list = numbered(st.value("paymentMethods", json::array()));
      // The comparison is loose, so "Transfer" and "transfer " cannot stand side by side as two
      // methods.
      for (const auto& m : list)
        if (same_text(m.value("nama", ""), nama)) throw ApiError(409, "Metode " + nama + " sudah ada.", "DUPLICATE");
      list.push_back({{"no", next_no(list)}, {"nama", nama}});
      st["paymentMethods"] = list;
    });
  } else if (intent == "delete_method") {
    int64_t no = int_member(b, "no", 0, 1, 1'000'000);
    change_settings(db, a.store_id, [&](json& st) {
      json list = numbered(st.value("paymentMethods", json::array()));
      auto it = find_no(list, no);
      if (it == list.end()) throw ApiError(404, "Metode pembayaran tidak ditemukan.", "NOT_FOUND");
      require_confirm(b, it->value("nama", ""), "Nama metode");
      // Removing a record leaves the other numbers as they are, so a second delete from the same
      // screen still hits the right one.
      list.erase(it);
      st["paymentMethods"] = list;
    });
  } else if (intent == "add_account" || intent == "edit_account") {
    std::string bank = text_member(b, "bank", {.max = 60}, true);
    std::string norek = text_member(b, "norek", {.max = 40}, true);
    // The account number is checked as text and stays text, which preserves leading zeros.
    if (norek.find_first_not_of("0123456789") != std::string::npos)
      throw ApiError(400, "Nomor rekening hanya boleh angka.", "VALIDATION");
    std::string nama = text_member(b, "nama", {.max = 120}, true);
    std::string kode = text_member(b, "kode", {.max = 10});
    std::transform(kode.begin(), kode.end(), kode.begin(), ::toupper);
    if (kode.empty()) {
      // Without a code, the first three letters of the bank's name are used in capitals; digits
      // and blanks are passed over. "Bank Kota" gives BAN.
      for (char ch : bank)
        if (std::isalpha(static_cast<unsigned char>(ch)) && kode.size() < 3) kode += static_cast<char>(std::toupper(ch));
    }
    change_settings(db, a.store_id, [&](json& st) {
      json list = numbered(st.value("rekening", json::array()));
      json rec = {{"bank", bank}, {"norek", norek}, {"nama", nama}, {"kode", kode}};
      if (intent == "add_account") {
        rec["no"] = next_no(list);
        list.push_back(rec);
      } else {
        auto it = find_no(list, int_member(b, "no", 0, 1, 1'000'000));
        if (it == list.end()) throw ApiError(404, "Rekening tidak ditemukan.", "NOT_FOUND");
        // An edit replaces the whole record but keeps its number, so screens that are already open
        // still point at it. A code left empty on an edit is derived from the bank again.
        rec["no"] = (*it)["no"];
        *it = rec;
      }
      st["rekening"] = list;
    });
  } else if (intent == "delete_account") {
    int64_t no = int_member(b, "no", 0, 1, 1'000'000);
    change_settings(db, a.store_id, [&](json& st) {
      json list = numbered(st.value("rekening", json::array()));
      auto it = find_no(list, no);
      if (it == list.end()) throw ApiError(404, "Rekening tidak ditemukan.", "NOT_FOUND");
      require_confirm(b, it->value("norek", ""), "Nomor rekening");
      list.erase(it);
      st["rekening"] = list;
    });
  } else if (intent == "add_price_type" || intent == "edit_price_type") {
    std::string kode = text_member(b, "kode", {.max = 40, .id = true}, true);
    // Codes are put in capitals before the search below, so "grosir" and "GROSIR" are one type and
    // the second is refused as a duplicate.
    std::transform(kode.begin(), kode.end(), kode.begin(), ::toupper);
    std::string nama = text_member(b, "nama", {.max = 80}, true);
    std::string ket = text_member(b, "keterangan", {.max = 200});
    change_settings(db, a.store_id, [&](json& st) {
      // A stored value that is not a list is replaced by an empty one, so adding the first type
      // works whatever was there.
      json list = st.value("priceTypes", json::array());
      if (!list.is_array()) list = json::array();
      auto it = std::find_if(list.begin(), list.end(), [&](const json& t) { return t.is_object() && t.value("kode", json()) == kode; });
      json rec = {{"kode", kode}, {"nama", nama}, {"keterangan", ket}};
      if (intent == "add_price_type") {
        if (it != list.end()) throw ApiError(409, "Kode tipe harga " + kode + " sudah ada.", "DUPLICATE");
        list.push_back(rec);
      } else {
        if (it == list.end()) throw ApiError(404, "Tipe harga tidak ditemukan.", "NOT_FOUND");
        *it = rec;
      }
      st["priceTypes"] = list;
    });
  } else if (intent == "delete_price_type") {
    std::string kode = text_member(b, "kode", {.max = 40, .id = true}, true);
    // The outer transaction holds the count, the removal of the type and the removal of its prices
    // together. Otherwise a product could be given this price after the count, or keep a price
    // whose type is gone.
    db.tx([&] {
      int64_t used = price_type_usage(db, a.store_id, kode);
      // A screen read before special prices were given would delete them unseen: a type in use goes only
      // with the retyped code.
      if (used > 0) {
        // Just the JSON value true counts as force; a missing member or the text "true" leads to
        // the refusal. The refusal tells how many products are affected, so the client can ask
        // again with that figure.
        if (b.value("force", json(false)) != true)
          throw ApiError(409, "Tipe harga " + kode + " sekarang dipakai " + std::to_string(used) +
                                  " barang. Ketik ulang kodenya untuk menghapus.",
                         "IN_USE");
        require_confirm(b, kode, "Kode tipe");
      }
      change_settings(db, a.store_id, [&](json& st) {
        json list = st.value("priceTypes", json::array());
        json kept = json::array();
        bool found = false;
        for (const auto& t : list)
          if (t.is_object() && t.value("kode", json()) == kode)
            found = true;
          else
            kept.push_back(t);
        // Thrown before the new list is assigned, so an unknown code leaves the settings and the
        // product prices as they were.
        if (!found) throw ApiError(404, "Tipe harga tidak ditemukan.", "NOT_FOUND");
        st["priceTypes"] = kept;
      });
      if (used > 0) drop_special_prices(db, a.store_id, kode);
    });
  } else {
    throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
  }
}

// A missing or non-integer setting gives 3 seats. Other values are held between 1 and 1000, so 0
// becomes 1 and the store keeps at least one seat.
int64_t seat_limit(const json& store_row) {
  json n = store_settings(store_row).value("maxKursi", json(3));
  if (!n.is_number_integer()) return 3;
  return std::clamp<int64_t>(n.get<int64_t>(), 1, 1000);
}

json devices_of(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json devices = json::array();
  // A device row without a seat number belongs to a device that holds no seat; it is neither
  // listed nor counted as used.
  for (const auto& r : db.query("SELECT * FROM seats WHERE store_id = ? AND seat_no IS NOT NULL ORDER BY seat_no", {a.store_id}))
    devices.push_back({{"deviceId", r["device_id"]},
                       {"seatNo", r["seat_no"]},
                       {"label", r["label"]},
                       {"platform", r["platform"]},
                       {"pendingCount", r["pending"]},
                       {"lastSeenAt", iso_from_ms(r["last_seen_ms"].get<int64_t>())},
                       {"claimedAt", r["claimed_at"]}});
  // A drawer session without a closing time is still open. The count goes out beside the drawer
  // switch, so the screen can show how many sessions are running.
  json open = db.one("SELECT COUNT(*) AS n FROM kas_sesi WHERE store_id = ? AND ditutup_pada IS NULL", {a.store_id});
  return {{"lockEnabled", device_lock_on(row)},
          {"used", devices.size()},
          {"limit", seat_limit(row)},
          {"devices", devices},
          {"cashDrawerEnabled", cash_drawer_on(row)},
          {"sesiLaciTerbuka", open["n"]}};
}

void device_intent(Db& db, const StoreAccess& a, const std::string& intent, const json& b) {
  if (intent == "toggle-lock" || intent == "toggle-cash-drawer") {
    // A missing member reads as null and fails the same test as a wrong type, so a switch cannot
    // change without an explicit value.
    json on = b.value("enabled", json());
    if (!on.is_boolean()) throw ApiError(400, "enabled harus true atau false.", "VALIDATION");
    // The two intents differ just in the settings key they write.
    change_settings(db, a.store_id, [&](json& st) { st[intent == "toggle-lock" ? "kunciPerangkat" : "laciKasirAktif"] = on; });
  } else if (intent == "release-device") {
    std::string id = text_member(b, "deviceId", {.max = 128, .id = true}, true);
    db.tx([&] {
      // The seat is read inside the transaction, so the pending count judged here is the one that
      // holds when the seat is given up.
      json r = db.one("SELECT * FROM seats WHERE store_id = ? AND device_id = ? AND seat_no IS NOT NULL", {a.store_id, id});
      if (r.is_null()) throw ApiError(404, "Perangkat tidak memegang kursi kasir.", "NOT_FOUND");
      int64_t pending = r["pending"].get<int64_t>();
      // The screen may have been read before the device queued sales: those would be lost unseen.
      if (pending > 0) {
        if (b.value("force", json(false)) != true)
          throw ApiError(409, "Perangkat ini sekarang punya " + std::to_string(pending) +
                                  " transaksi yang belum terkirim. Ketik ulang labelnya untuk melepas.",
                         "HAS_PENDING");
        std::string label = r["label"];
        // A device with a blank label is confirmed by its id, because a blank expected text would
        // be matched by typing nothing.
        require_confirm(b, trim(label).empty() ? id : label, "Label perangkat");
      }
      // Clearing the number frees the seat but keeps the device's row, with its label, pending
      // count and last contact.
      db.run("UPDATE seats SET seat_no = NULL WHERE store_id = ? AND device_id = ?", {a.store_id, id});
    });
  } else {
    throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
  }
}

// A value of the wrong type is treated as missing. The fallback is the caller's, so code that
// reads the same key elsewhere must pass the same one, or an unset switch would look on in one
// place and off in another.
bool flag_of(const json& st, const char* key, bool fallback) {
  auto it = st.find(key);
  return it != st.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

json selling_of(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json st = store_settings(row);
  // One row is enough to know that the store has service presets, so the query stops there.
  bool presets = !db.one("SELECT 1 AS x FROM layanan_preset WHERE store_id = ? LIMIT 1", {a.store_id}).is_null();
  return {{"bolehUbah", a.role == "OWNER"},
          {"jualBarang", flag_of(st, "jualBarang", true)},
          {"jualJasa", flag_of(st, "jualJasa", false)},
          {"punyaLayanan", presets},
          {"layananTerjadwal", flag_of(st, "layananTerjadwal", false)},
          {"layananMejaMode", receipt_profile(row)["layananMejaMode"]},
          {"laciKasirAktif", cash_drawer_on(row)},
          {"salesLapanganAktif", flag_of(st, "jualSalesLapangan", true)},
          {"absensiAktif", attendance_active(db, row)}};
}

// Gives a complete rule whatever is stored, so readers need no checks of their own. The rule
// applies to goods unless that is stored as false, whereas the rule itself and its use on services
// are off unless stored as true.
json loyalty_rule(const json& st) {
  json r = st.value("loyalitas", json::object());
  if (!r.is_object()) r = json::object();
  // The spending threshold travels as text and the other two figures as numbers, so each has a
  // zero of its own kind to fall back on.
  json nominal = r.value("ambangNominal", json("0"));
  json count = r.value("ambangTransaksi", json(0)), percent = r.value("diskonPersen", json(0));
  return {{"aktif", r.value("aktif", json(false)) == true},
          {"ambangTransaksi", count.is_number() ? count : json(0)},
          {"ambangNominal", nominal.is_string() ? nominal : json("0")},
          {"diskonPersen", percent.is_number() ? percent : json(0)},
          {"berlakuBarang", r.value("berlakuBarang", json(true)) != false},
          {"berlakuJasa", r.value("berlakuJasa", json(false)) == true}};
}

// Switching field sales off while salesmen still carry consigned stock would hide the stock screens that bring
// it back: the goods would be stranded on the road. Unpaid notes do not block it; their data stays.
std::string field_sales_off_refusal(const json& ringkasan) {
  // An empty text means that switching off is allowed. The view shows the reason in advance and
  // the PUT enforces it, both through this one function.
  int64_t n = ringkasan["salesmanBerstok"].get<int64_t>();
  if (n == 0) return "";
  return "Masih ada stok titipan di " + std::to_string(n) +
         " salesman. Tarik kembali stoknya sebelum mematikan penjualan lapangan.";
}

json field_sales_of(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json st = store_settings(row);
  // Remembers whether the invoice switch was ever set, since the flag below reads as on in both
  // cases. `ikutTemplate` is true while the owner has made no choice.
  bool faktur_set = st.value("salesFakturAktif", json()).is_boolean();
  bool aktif = flag_of(st, "jualSalesLapangan", true);
  json ringkasan = field_sales_summary(db, a.store_id);
  // A store with field sales already off has nothing left to refuse, so no reason is given even if
  // stock is still out.
  std::string tolak = aktif ? field_sales_off_refusal(ringkasan) : "";
  return {{"bolehUbah", a.role == "OWNER"},
          {"aktif", aktif},
          {"bolehMenyalakan", true},
          {"alasanTolakMati", tolak.empty() ? json(nullptr) : json(tolak)},
          {"alasanTolakNyala", nullptr},
          {"ringkasan", ringkasan},
          {"faktur",
           {{"aktif", flag_of(st, "salesFakturAktif", true)},
            {"bolehMenyalakan", true},
            {"alasanTolakMati", nullptr},
            {"alasanTolakNyala", nullptr},
            {"ikutTemplate", !faktur_set}}}};
}

// Must have run before the service routes read the table. The index matches their query, which
// selects by store and orders by start date.
void ensure_scheme_table(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS layanan_skema (
  id TEXT PRIMARY KEY, store_id TEXT NOT NULL, talent_id TEXT, skema TEXT NOT NULL, persen_talent REAL NOT NULL DEFAULT 0,
  basis TEXT NOT NULL DEFAULT 'BRUTO', ikut_item_nonjasa INTEGER NOT NULL DEFAULT 0, gaji_per_periode INTEGER NOT NULL DEFAULT 0,
  periode TEXT NOT NULL DEFAULT 'BULANAN', insentif_per_order INTEGER NOT NULL DEFAULT 0, berlaku_dari TEXT NOT NULL,
  catatan TEXT, created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS layanan_skema_store ON layanan_skema(store_id, berlaku_dari);
)SQL");
}

json number_json(double v) {
  // Whole values are sent as integers, so 40.0 shows as 40 while 12.5 stays as it is. The bound
  // keeps the conversion well inside the range where a double holds whole numbers exactly.
  if (std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<int64_t>(v);
  return v;
}

json services_of(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json st = store_settings(row);
  json mode = st.value("lokasiMode", json("RECORD"));
  json radius = st.value("radiusM", json(200));
  json talent = json::array();
  std::map<std::string, std::string> names;
  // Those who can be given a scheme are the members other than the owner. The map beside the list
  // lets the schemes below find a name without one query each.
  for (const auto& m : db.query("SELECT u.id, u.name FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.store_id = ? AND m.role != 'OWNER' "
                                "ORDER BY u.name",
                                {a.store_id})) {
    talent.push_back({{"id", m["id"]}, {"nama", m["name"]}});
    names[m["id"].get<std::string>()] = m["name"].get<std::string>();
  }
  json skema = json::array();
  // The newest start comes first, and the creation time orders the schemes that begin on the same
  // day. Older schemes stay in the list as history.
  for (const auto& r : db.query("SELECT * FROM layanan_skema WHERE store_id = ? ORDER BY berlaku_dari DESC, created_at DESC", {a.store_id})) {
    // A scheme may name no one, which gives a null name. If the person is no longer among the
    // members, the id is shown in place of the name.
    json tid = r["talent_id"];
    skema.push_back({{"id", r["id"]},
                     {"talentNama", tid.is_string() ? json(names.count(tid) ? names[tid] : tid.get<std::string>()) : json(nullptr)},
                     {"skema", r["skema"]},
                     {"persenTalent", number_json(r["persen_talent"].get<double>())},
                     {"basis", r["basis"]},
                     {"ikutItemNonjasa", r["ikut_item_nonjasa"] == 1},
                     {"gajiPerPeriode", std::to_string(r["gaji_per_periode"].get<int64_t>())},
                     {"periode", r["periode"]},
                     {"insentifPerOrder", std::to_string(r["insentif_per_order"].get<int64_t>())},
                     {"berlakuDari", r["berlaku_dari"]},
                     {"catatan", r["catatan"]}});
  }
  // Counts the orders still under way and, among them, those lacking either coordinate. Summing
  // over no rows gives null, which coalesce turns into 0.
  json active = db.one("SELECT COUNT(*) AS aktif, COALESCE(SUM(CASE WHEN latitude IS NULL OR longitude IS NULL THEN 1 ELSE 0 END), 0) AS tanpa "
                       "FROM layanan_order WHERE store_id = ? AND status IN ('BARU', 'DITUGASKAN', 'BERJALAN')",
                       {a.store_id});
  return {{"kebijakan", {{"mode", mode.is_string() ? mode : json("RECORD")}, {"defaultRadiusM", radius.is_number_integer() ? radius : json(200)}}},
          {"order", {{"tanpaKoordinat", active["tanpa"]}, {"aktif", active["aktif"]}}},
          {"talent", talent},
          {"skema", skema}};
}

int64_t digit_money(const json& body, const char* key, const char* label) {
  json v = body.value(key, json("0"));
  std::string t = v.is_string() ? v.get<std::string>() : "";
  // The amount must be text of 1 to 13 digits, so a JSON number is refused and a missing member
  // counts as 0. Thirteen digits stay far below the 64-bit limit, so the conversion cannot
  // overflow.
  if (t.empty() || t.size() > 13 || t.find_first_not_of("0123456789") != std::string::npos)
    throw ApiError(400, std::string(label) + " harus berupa angka rupiah.", "VALIDATION");
  return std::stoll(t);
}

void services_intent(Db& db, const StoreAccess& a, const std::string& intent, const json& b) {
  if (intent == "set-kebijakan") {
    std::string mode = b.value("mode", json("")).is_string() ? b["mode"].get<std::string>() : "";
    if (mode != "OFF" && mode != "RECORD" && mode != "ENFORCE") throw ApiError(400, "Mode verifikasi lokasi tidak dikenal.", "VALIDATION");
    int64_t radius = int_member(b, "defaultRadiusM", 500, 1, 100000);
    // Mode and radius are saved in one change, so no reader sees the new mode with the old radius.
    change_settings(db, a.store_id, [&](json& st) {
      st["lokasiMode"] = mode;
      st["radiusM"] = radius;
    });
  } else if (intent == "set-skema") {
    std::string skema = b.value("skema", json("")).is_string() ? b["skema"].get<std::string>() : "";
    if (skema != "BAGI_HASIL" && skema != "GAJI") throw ApiError(400, "Skema harus BAGI_HASIL atau GAJI.", "VALIDATION");
    // A share above 100 % would pay the talent more than the order brings in.
    json p = b.value("persenTalent", json(0));
    if (!p.is_number() || p.get<double>() < 0 || p.get<double>() > 100) throw ApiError(400, "Persen talent harus 0-100%.", "VALIDATION");
    std::string basis = b.value("basis", json("BRUTO")).is_string() ? b["basis"].get<std::string>() : "";
    if (basis != "BRUTO" && basis != "NETO") throw ApiError(400, "Basis harus BRUTO atau NETO.", "VALIDATION");
    std::string periode = b.value("periode", json("BULANAN")).is_string() ? b["periode"].get<std::string>() : "";
    if (periode != "BULANAN" && periode != "MINGGUAN" && periode != "HARIAN") throw ApiError(400, "Periode tidak dikenal.", "VALIDATION");
    json talent = b.value("talentId", json());
    // Naming no one is allowed. A name that is given must be a member of this very store and not
    // its owner, the same group that the view offers.
    if (!talent.is_null()) {
      if (!talent.is_string() ||
          db.one("SELECT 1 AS x FROM memberships WHERE store_id = ? AND user_id = ? AND role != 'OWNER'", {a.store_id, talent}).is_null())
        throw ApiError(400, "Talent tidak dikenal di toko ini.", "VALIDATION");
    }
    std::string catatan = text_member(b, "catatan", {.max = 500});
    // A scheme is added, not replaced, and starts on today's local date. The amounts are parsed
    // while the parameters are built, so a bad one throws before the row is written.
    db.run("INSERT INTO layanan_skema(id, store_id, talent_id, skema, persen_talent, basis, ikut_item_nonjasa, gaji_per_periode, periode,"
           " insentif_per_order, berlaku_dari, catatan, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {uuid4(), a.store_id, talent, skema, p.get<double>(), basis, bool_member(b, "ikutItemNonjasa", false) ? 1 : 0,
            digit_money(b, "gajiPerPeriode", "Gaji per periode"), periode, digit_money(b, "insentifPerOrder", "Insentif per order"),
            local_time("%Y-%m-%d"), catatan.empty() ? json(nullptr) : json(catatan), iso_now()});
  } else if (intent == "hapus-skema") {
    std::string id = text_member(b, "id", {.max = 64, .id = true}, true);
    // The number of deleted rows serves as the existence check. Since the store is part of the
    // condition, an id from another store is reported as not found.
    if (db.run("DELETE FROM layanan_skema WHERE store_id = ? AND id = ?", {a.store_id, id}) == 0)
      throw ApiError(404, "Skema tidak ditemukan.", "NOT_FOUND");
  } else {
    throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
  }
}

}  // namespace

// Lets code elsewhere read the rule with the same defaults that the settings use.
json loyalty_rule_of_store(Db& db, const std::string& store_id) {
  return loyalty_rule(store_settings(db.one("SELECT * FROM stores WHERE id = ?", {store_id})));
}

// A store that has set neither switch has the cash drawer on and the device lock off.
bool cash_drawer_on(const json& store_row) { return flag_of(store_settings(store_row), "laciKasirAktif", true); }
bool device_lock_on(const json& store_row) { return flag_of(store_settings(store_row), "kunciPerangkat", false); }

void install_store_settings_routes(App& app) {
  Db& db = app.db();
  const std::string S = "/api/mobile/settings";

  app.on("GET", S + "/payment", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadSettings);
    c.send(payment_of(db, a));
  });
  app.on("POST", S + "/payment", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kEditSettings);
    // The intent functions read members with defaults, which throws on anything but an object, so
    // this check turns such a body into a proper 400.
    if (!c.body.is_object()) throw ApiError(400, "Isi permintaan harus berupa objek.", "VALIDATION");
    payment_intent(db, a, c.str("intent"), c.body);
    // The view is built after the change is saved, so the client can redraw from the answer
    // without another request.
    c.send(payment_of(db, a));
  });

  app.on("GET", S + "/devices", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengatur perangkat");
    c.send(devices_of(db, a));
  });
  app.on("POST", S + "/devices", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengatur perangkat");
    if (!c.body.is_object()) throw ApiError(400, "Isi permintaan harus berupa objek.", "VALIDATION");
    device_intent(db, a, c.str("intent"), c.body);
    c.send(devices_of(db, a));
  });

  app.on("GET", S + "/cara-berjualan", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    // This view needs access to the store but not ownership; `bolehUbah` tells the screen whether
    // to offer the switches.
    c.send(selling_of(db, a));
  });
  app.on("PUT", S + "/cara-berjualan", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengubah cara berjualan");
    if (!c.body.is_object() || c.body.empty()) throw ApiError(400, "Kirim satu pengaturan yang diubah.", "VALIDATION");
    // The loop below writes member names straight into the settings, so this list decides which
    // keys a request can reach. Without it a body could set the seat limit, for instance.
    only_members(c.body, {"jualBarang", "jualJasa", "layananTerjadwal", "laciKasirAktif", "salesLapanganAktif"});
    for (auto& [k, v] : c.body.items())
      if (!v.is_boolean()) throw ApiError(400, k + " harus true atau false.", "VALIDATION");
    change_settings(db, a.store_id, [&](json& st) {
      // One switch is stored under a different name from the one it travels by; the others keep
      // theirs.
      for (auto& [k, v] : c.body.items()) st[k == "salesLapanganAktif" ? "jualSalesLapangan" : k] = v;
      // Checked after the new values are merged, so it judges the outcome: turning goods off alone
      // fails if services were off already. Throwing here leaves the old settings in place.
      if (!flag_of(st, "jualBarang", true) && !flag_of(st, "jualJasa", false))
        throw ApiError(400, "Toko tidak boleh mematikan barang dan jasa sekaligus.", "VALIDATION");
    });
    c.send(selling_of(db, a));
  });

  ensure_scheme_table(db);
  app.on("GET", S + "/layanan-jasa", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengatur layanan jasa");
    c.send(services_of(db, a));
  });
  app.on("POST", S + "/layanan-jasa", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengatur layanan jasa");
    if (!c.body.is_object()) throw ApiError(400, "Isi permintaan harus berupa objek.", "VALIDATION");
    services_intent(db, a, c.str("intent"), c.body);
    c.send(services_of(db, a));
  });

  app.on("GET", S + "/sales-lapangan", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    c.send(field_sales_of(db, a));
  });
  app.on("PUT", S + "/sales-lapangan", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengubah penjualan lapangan");
    // One switch per request, because the steps below branch on a single key.
    if (!c.body.is_object() || c.body.size() != 1) throw ApiError(400, "Kirim aktif atau fakturAktif.", "VALIDATION");
    only_members(c.body, {"aktif", "fakturAktif"});
    const auto& [key, value] = *c.body.items().begin();
    if (!value.is_boolean()) throw ApiError(400, key + " harus true atau false.", "VALIDATION");
    bool made = false;
    // The stock check, the switch and the role share one transaction, so no goods can be handed to
    // a salesman between the check and the switch.
    db.tx([&] {
      if (key == "aktif" && value == false) {
        std::string tolak = field_sales_off_refusal(field_sales_summary(db, a.store_id));
        if (!tolak.empty()) throw ApiError(409, tolak, "CONFLICT");
      }
      change_settings(db, a.store_id, [&](json& st) { st[key == "aktif" ? "jualSalesLapangan" : "salesFakturAktif"] = value; });
      // Field sales need a role for the salesmen; one is made when the store has none.
      if (key == "aktif" && value == true) {
        ensure_roles(db, a.store_id);
        // An existing SALES role is left as it is, so switching off and on again does not reset
        // the levels an owner may have adjusted.
        if (!role_exists(db, a.store_id, "SALES")) {
          db.run("INSERT INTO roles(store_id, kode, nama, levels) VALUES (?,?,?,?)",
                 {a.store_id, "SALES", "Sales", json({{"SALES", 3}, {"CUSTOMERS", 1}, {"PRODUCTS", 1}}).dump()});
          made = true;
        }
      }
    });
    json out = field_sales_of(db, a);
    // Tells the client that a role has just been made; it stays false when the role was there
    // already.
    out["jabatanSalesDibuat"] = made;
    c.send(out);
  });

  app.on("PUT", "/api/mobile/loyalitas", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a, "mengatur program loyalitas");
    if (!c.body.is_object()) throw ApiError(400, "Isi permintaan harus berupa objek.", "VALIDATION");
    only_members(c.body, {"aktif", "ambangTransaksi", "ambangNominal", "diskonPersen", "berlakuBarang", "berlakuJasa"});
    // A missing threshold counts as "0". The length limit keeps the later conversion to a number
    // within range.
    json nominal = c.arg("ambangNominal", "0");
    if (!nominal.is_string() || nominal.get<std::string>().empty() || nominal.get<std::string>().size() > 13 ||
        nominal.get<std::string>().find_first_not_of("0123456789") != std::string::npos)
      throw ApiError(400, "Minimal total belanja harus berupa angka rupiah.", "VALIDATION");
    // An offer above 100 % would turn the cashier's total negative.
    json d = c.arg("diskonPersen", 0);
    if (!d.is_number() || d.get<double>() < 0 || d.get<double>() > 100)
      throw ApiError(400, "Diskon harus 0-100%.", "VALIDATION");
    // Converting the threshold to a number and back drops leading zeros, so "00500" is stored as
    // "500". Members left out of the request take the defaults given here, not the values stored
    // before.
    json rule = {{"aktif", bool_member(c.body, "aktif", false)},
                 {"ambangTransaksi", int_member(c.body, "ambangTransaksi", 0, 0, 1'000'000)},
                 {"ambangNominal", std::to_string(std::stoll(nominal.get<std::string>()))},
                 {"diskonPersen", d},
                 {"berlakuBarang", bool_member(c.body, "berlakuBarang", true)},
                 {"berlakuJasa", bool_member(c.body, "berlakuJasa", false)}};
    // The rule is replaced as a whole, so a client has to send the parts it wants to keep.
    change_settings(db, a.store_id, [&](json& st) { st["loyalitas"] = rule; });
    c.send({{"aturan", rule}});
  });

  // Past this point the routes exist only when test control is on, so anything meant for normal
  // use has to be registered above.
  if (!app.settings().test_control) return;
  // {storeId, deviceId, agoMs}: the device was last seen that long ago (a seat left unused for a while).
  app.on("POST", "/api/_test/seat-seen", [&db](Ctx& c) {
    // An `agoMs` of 60000 sets the last contact to one minute before now. No changed row means
    // that the store and device do not belong together.
    int64_t n = db.run("UPDATE seats SET last_seen_ms = ? WHERE store_id = ? AND device_id = ?",
                       {now_ms() - c.arg("agoMs", 0).get<int64_t>(), c.str("storeId"), c.str("deviceId")});
    if (n == 0) throw ApiError(404, "Perangkat tidak ditemukan.", "NOT_FOUND");
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
