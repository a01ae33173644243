// The product catalogue and customers of a store, and the catalogue pull of the pages.
#include "catalog.h"

#include <cctype>
#include <cmath>

#include "auth.h"
#include "util.h"

namespace qiro {

bool valid_scale(int64_t s) { return s == 1 || s == 10 || s == 100 || s == 1000; }

int64_t qty_from_wire(const json& v, int64_t scale, const std::string& field) {
  auto bad = [&] { return ApiError(400, "Jumlah tidak valid pada " + field + ".", "INVALID_QTY"); };
  if (v.is_number_integer()) return v.get<int64_t>() * scale;
  std::string t;
  if (v.is_number_float()) {
    // Floats come from sloppy clients; accept them only when they are exact at the scale.
    double d = v.get<double>() * static_cast<double>(scale);
    double r = static_cast<double>(static_cast<int64_t>(d >= 0 ? d + 0.5 : d - 0.5));
    if (std::abs(d - r) > 1e-6) throw bad();
    return static_cast<int64_t>(r);
  }
  if (!v.is_string()) throw bad();
  t = trim(v.get<std::string>());
  for (auto& ch : t)
    if (ch == ',') ch = '.';
  bool neg = !t.empty() && t[0] == '-';
  if (neg) t.erase(0, 1);
  auto dot = t.find('.');
  std::string whole = t.substr(0, dot), frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  if (whole.empty() && frac.empty()) throw bad();
  for (char ch : whole + frac)
    if (!std::isdigit(static_cast<unsigned char>(ch))) throw bad();
  if (whole.size() > 12) throw bad();
  int digits = scale == 1 ? 0 : scale == 10 ? 1 : scale == 100 ? 2 : 3;
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (static_cast<int>(frac.size()) > digits) throw bad();
  while (static_cast<int>(frac.size()) < digits) frac += '0';
  int64_t n = (whole.empty() ? 0 : std::stoll(whole)) * scale + (frac.empty() ? 0 : std::stoll(frac));
  return neg ? -n : n;
}

json qty_to_wire(int64_t scaled, int64_t scale) {
  if (scale <= 1) return scaled;
  bool neg = scaled < 0;
  int64_t a = neg ? -scaled : scaled;
  std::string whole = std::to_string(a / scale);
  std::string frac = std::to_string(a % scale);
  int digits = scale == 10 ? 1 : scale == 100 ? 2 : 3;
  while (static_cast<int>(frac.size()) < digits) frac = "0" + frac;
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = (neg ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
  return out;
}

int64_t next_rev(Db& db) {
  std::lock_guard<std::recursive_mutex> lk(db.mutex());
  db.run("UPDATE counters SET value = value + 1 WHERE name = 'rev'");
  return db.one("SELECT value FROM counters WHERE name = 'rev'")["value"].get<int64_t>();
}

static int64_t money(const json& v, const char* field) {
  if (v.is_null()) return 0;
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) return static_cast<int64_t>(v.get<double>() + (v.get<double>() >= 0 ? 0.5 : -0.5));
  if (v.is_string()) {
    std::string t = trim(v.get<std::string>());
    try {
      size_t used = 0;
      int64_t n = std::stoll(t, &used);
      if (used == t.size()) return n;
    } catch (...) {
    }
  }
  throw ApiError(400, std::string("Nilai uang tidak valid pada ") + field + ".", "VALIDATION");
}

void upsert_product(Db& db, const std::string& store_id, const json& f) {
  std::string kode = trim(f.value("kode", std::string()));
  std::string nama = trim(f.value("nama", std::string()));
  if (kode.empty() || nama.empty()) throw ApiError(400, "Kode dan nama barang wajib diisi.", "VALIDATION");
  int64_t scale = f.value("skalaQty", 1);
  if (!valid_scale(scale)) throw ApiError(400, "skalaQty harus 1, 10, 100 atau 1000.", "VALIDATION");
  int64_t sisa = f.contains("sisa") ? qty_from_wire(f["sisa"], scale, "sisa") : 0;
  json units = f.value("units", json::array());
  db.tx([&] {
    int64_t rev = next_rev(db);
    db.run(
        "INSERT INTO products(store_id, kode, nama, barcode, kategori, satuan, hargajual, hargabeli, skala_qty, sisa,"
        " terjual, avatar, units, rev, deleted, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,0,?,?,?,0,?) "
        "ON CONFLICT(store_id, kode) DO UPDATE SET nama=excluded.nama, barcode=excluded.barcode,"
        " kategori=excluded.kategori, satuan=excluded.satuan, hargajual=excluded.hargajual,"
        " hargabeli=excluded.hargabeli, skala_qty=excluded.skala_qty, sisa=excluded.sisa, avatar=excluded.avatar,"
        " units=excluded.units, rev=excluded.rev, deleted=0, updated_at=excluded.updated_at",
        {store_id, kode, nama, f.value("barcode", std::string()), f.value("kategori", std::string()),
         f.value("satuan", std::string("pcs")), money(f.value("hargajual", json(0)), "hargajual"),
         money(f.value("hargabeli", json(0)), "hargabeli"), scale, sisa,
         f.contains("avatar") && f["avatar"].is_string() ? f["avatar"] : json(nullptr), units.dump(), rev, iso_now()});
  });
}

void upsert_customer(Db& db, const std::string& store_id, const json& f) {
  std::string kode = trim(f.value("kode", std::string()));
  std::string nama = trim(f.value("nama", std::string()));
  if (kode.empty() || nama.empty()) throw ApiError(400, "Kode dan nama pelanggan wajib diisi.", "VALIDATION");
  db.tx([&] {
    int64_t rev = next_rev(db);
    db.run(
        "INSERT INTO customers(store_id, kode, nama, kode_tipe_harga, telp, alamat, rev, deleted, updated_at)"
        " VALUES (?,?,?,?,?,?,?,0,?) ON CONFLICT(store_id, kode) DO UPDATE SET nama=excluded.nama,"
        " kode_tipe_harga=excluded.kode_tipe_harga, telp=excluded.telp, alamat=excluded.alamat, rev=excluded.rev,"
        " deleted=0, updated_at=excluded.updated_at",
        {store_id, kode, nama, f.contains("kode_tipe_harga") ? f["kode_tipe_harga"] : json(nullptr),
         f.value("telp", std::string()), f.value("alamat", std::string()), rev, iso_now()});
  });
}

json product_json(const json& r) {
  int64_t scale = r["skala_qty"].get<int64_t>();
  json units = json::parse(r["units"].get<std::string>(), nullptr, false);
  if (!units.is_array()) units = json::array();
  json avatar = r["avatar"];
  json thumb = nullptr, full = nullptr;
  if (avatar.is_string() && !avatar.get<std::string>().empty()) {
    std::string src = url_encode(avatar.get<std::string>());
    thumb = "/resources/image?src=" + src + "&w=256&q=70";
    full = "/resources/image?src=" + src;
  }
  return {{"kode", r["kode"]},
          {"nama", r["nama"]},
          {"barcode", r["barcode"]},
          {"hargajual", r["hargajual"]},
          {"hargabeli", r["hargabeli"]},
          {"sisa", qty_to_wire(r["sisa"].get<int64_t>(), scale)},
          {"satuan", r["satuan"]},
          {"kategori", r["kategori"]},
          {"avatar", avatar},
          {"avatarThumbUrl", thumb},
          {"avatarUrl", full},
          {"terjual", qty_to_wire(r["terjual"].get<int64_t>(), scale)},
          {"skalaQty", scale},
          {"rugi", r["hargabeli"].get<int64_t>() > r["hargajual"].get<int64_t>()},
          {"units", units}};
}

json customer_json(const json& r) {
  return {{"kode", r["kode"]},
          {"nama", r["nama"]},
          {"kode_tipe_harga", r["kode_tipe_harga"]},
          {"telp", r["telp"]},
          {"alamat", r["alamat"]}};
}

void install_catalog_routes(App&) {}

}  // namespace qiro
