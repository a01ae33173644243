// Selling at the counter beyond recording a sale: the rights a sale uses, the history of goods and service
// sales, the loyalty offer for a customer and the prescriptions still to be redeemed.
#include "selling.h"

#include <cmath>
#include <map>

#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Each Need names the right that a call to require checks. The first two go down to a single
// action of the new-sale menu, while kSeeSales asks for the module alone.
static constexpr Need kPriceOverride{.module = "POS", .submenu = "pos.new", .pos_action = "pos.new:price_override",
                                     .what = "mengubah harga jual"};
static constexpr Need kDiscount{.module = "POS", .submenu = "pos.new", .pos_action = "pos.new:discount",
                                .what = "memberi diskon"};
static constexpr Need kSeeSales{.module = "POS", .what = "melihat riwayat penjualan"};

// sales_page asks for one row more than this, to learn whether another page follows.
static constexpr int64_t kPageSize = 30;

// A JSON number or numeric text; 0 for anything else.
static double number(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      size_t used = 0;
      std::string t = trim(v.get<std::string>());
      double d = std::stod(t, &used);
      if (used == t.size() && std::isfinite(d)) return d;
    } catch (...) {
    }
  }
  return 0;
}

// A missing key, or an o that is not an object, reads as 0, so callers can compare amounts without
// testing for presence first.
static double field(const json& o, const char* key) { return o.is_object() && o.contains(key) ? number(o[key]) : 0; }

// Scans the whole sale first and asks for rights afterwards, so each right is checked once however
// many lines use it. An ordinary sale needs neither. When both are needed, the price override is
// checked first.
void require_sale_rights(const StoreAccess& a, const json& sale) {
  bool override_price = false, discount = false;
  for (const auto& it : sale.value("items", json::array())) {
    if (!it.is_object()) continue;
    // A line counts as overridden when it carries a numeric harga_asli that differs from harga:
    // 9000 against 10000 needs the right, 10000 against 10000 does not.
    if (it.contains("harga_asli") && it["harga_asli"].is_number() && field(it, "harga") != number(it["harga_asli"]))
      override_price = true;
    if (field(it, "diskon_persen") > 0 || field(it, "diskon_harga") > 0) discount = true;
  }
  if (field(sale, "discountPercent") > 0 || field(sale, "discountNominal") > 0) discount = true;
  Rights r = rights_of(a);
  if (override_price) require(r, kPriceOverride);
  if (discount) require(r, kDiscount);
}

// Returns the discount for a whole line in rupiah. A positive percent wins and diskon_harga is
// then ignored; otherwise the amount per unit goes through per_unit_total, with which the caller
// decides how it scales to the line.
int64_t line_discount(const json& item, int64_t gross, const std::function<int64_t(int64_t)>& per_unit_total) {
  double p = field(item, "diskon_persen");
  if (p > 0) {
    // The percent in thousandths, so 12.5 % is exact; halves of a rupiah go up.
    __int128 thousandths = std::llround(p * 1000);
    // 128 bits, because gross times thousandths may not fit in 64.
    __int128 n = static_cast<__int128>(gross) * thousandths;
    // Adds half and divides, all doubled to stay in whole numbers. 12.5 % of 1004 is 125.5: n is
    // 12550000, and 25200000 / 200000 gives 126.
    __int128 q = (2 * n + 100000) / 200000;
    // C++ division cuts towards zero, so a negative inexact result is stepped down to get the
    // floor. For -1001 at 12.5 % the quotient -124.625 is cut to -124 and becomes -125.
    if ((2 * n + 100000) % 200000 != 0 && 2 * n + 100000 < 0) --q;
    return static_cast<int64_t>(q);
  }
  // Rounded to whole rupiah before it is multiplied; zero or a negative amount means no discount.
  int64_t per_unit = static_cast<int64_t>(std::llround(field(item, "diskon_harga")));
  return per_unit > 0 ? per_unit_total(per_unit) : 0;
}

// Collects the product codes that the store's option groups point to, from
// opsi.grup[].items[].kodeBarang. Entries of another shape are skipped without an error, and a
// product used by several options appears once.
std::set<std::string> option_products(const json& store_row) {
  std::set<std::string> out;
  json opsi = store_settings(store_row).value("opsi", json::object());
  if (!opsi.is_object() || !opsi.contains("grup") || !opsi["grup"].is_array()) return out;
  for (const auto& g : opsi["grup"])
    if (g.is_object() && g.contains("items") && g["items"].is_array())
      for (const auto& c : g["items"])
        if (c.is_object() && c.contains("kodeBarang") && c["kodeBarang"].is_string()) out.insert(c["kodeBarang"].get<std::string>());
  return out;
}

// ---- prescriptions (kept with the store's settings under "resep") ----

static json prescriptions_of(const json& store_row) {
  json list = store_settings(store_row).value("resep", json::array());
  return list.is_array() ? list : json::array();
}

// A prescription without a status counts as new. SEBAGIAN, partly redeemed, is still open; only
// SELESAI closes it.
static bool is_open(const json& r) { return r.is_object() && r.value("status", std::string("BARU")) != "SELESAI"; }

// Takes the goods of a sale off the prescription it names; a sale without noResep passes
// untouched. It reads the store row anew instead of using a.store, then writes the whole settings
// text back. It opens no transaction, so the read and the write hold together only inside the
// caller's.
void redeem_prescription(Db& db, const StoreAccess& a, const json& sale) {
  if (!sale.contains("noResep") || !sale["noResep"].is_string()) return;
  std::string no = trim(sale["noResep"].get<std::string>());
  if (no.empty()) return;
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json settings = store_settings(row);
  json list = prescriptions_of(row);
  for (auto& r : list) {
    if (!r.is_object() || r.value("noResep", std::string()) != no) continue;
    // The first entry with this number decides. If it is closed, the loop ends and the error below
    // is thrown, the same as for a number that was not found.
    if (!is_open(r)) break;
    // What the sale sold of each product, in base units.
    std::map<std::string, double> sold;
    // unit_qty_dasar is the size of the sold unit: 2 packs of 10 count as 20. Where it is missing
    // it reads as 0, and max makes that 1. Lines with the same product add up.
    for (const auto& it : sale.value("items", json::array()))
      if (it.is_object() && it.contains("kode") && it["kode"].is_string())
        sold[it["kode"].get<std::string>()] += field(it, "jumlah") * std::max(1.0, field(it, "unit_qty_dasar"));
    bool left = false;
    for (auto& item : r["items"]) {
      if (!item.is_object()) continue;
      std::string kode = item.value("kode", std::string());
      double sisa = field(item, "sisa");
      // Stops at zero when more was sold than was left. With 30 left, a sale of 20 leaves 10 and
      // the status SEBAGIAN; a further 10 brings it to SELESAI if no other item is outstanding.
      if (!kode.empty() && sold.count(kode)) sisa = std::max(0.0, sisa - sold[kode]);
      item["sisa"] = sisa;
      if (sisa > 0) left = true;
    }
    r["status"] = left ? "SEBAGIAN" : "SELESAI";
    // list is a copy, so the changes are lost unless it is assigned back before the dump.
    settings["resep"] = list;
    db.run("UPDATE stores SET settings = ? WHERE id = ?", {settings.dump(), a.store_id});
    return;
  }
  throw ApiError(400, "Resep " + no + " tidak ditemukan atau sudah selesai ditebus.", "INVALID_PAYLOAD");
}

// ---- history ----

static int64_t page_of(Ctx& c) { return page_param(c.param("page")); }

// Tests the shape only: ten characters, the two dashes, and a digit in front. Text that fails
// makes sales_page drop that bound rather than report an error.
static bool is_date(const std::string& t) {
  return t.size() == 10 && t[4] == '-' && t[7] == '-' && std::isdigit(static_cast<unsigned char>(t[0]));
}

// Parses without exceptions: damaged text, or JSON that is not an object, becomes {}, so one bad
// row does not break a whole history page.
static json payload_of(const json& row) {
  json p = json::parse(row["payload"].get<std::string>(), nullptr, false);
  return p.is_object() ? p : json::object();
}

// Escapes the wildcards of LIKE so they match as plain characters: 50% becomes %50\%%. It works
// only together with ESCAPE '\' in the query.
static std::string like(const std::string& text) {
  std::string out = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// One page of a store's sales of a kind, newest first, with the period (local business dates) and search.
static json sales_page(Db& db, const StoreAccess& a, Ctx& c, const char* kind, bool search, int64_t& page, bool& more) {
  std::string sql =
      "SELECT s.*, u.name AS kasir FROM sales s LEFT JOIN users u ON u.id = s.user_id "
      "WHERE s.store_id = ? AND s.kind = ? AND s.deleted_at IS NULL";
  // Values must be pushed in the order in which their question marks join the SQL, so each
  // condition adds its text and its values together.
  std::vector<json> params{a.store_id, kind};
  std::string q = search ? trim(c.param("search")) : "";
  if (!q.empty()) {
    sql += " AND (s.nota LIKE ? ESCAPE '\\' OR s.client_nota LIKE ? ESCAPE '\\' OR u.name LIKE ? ESCAPE '\\')";
    for (int i = 0; i < 3; ++i) params.push_back(like(q));
  }
  if (is_date(c.param("start"))) {
    // created_at is turned into local time before the comparison, so a sale late in the UTC day
    // may count for the next local day. Both bounds are inclusive.
    sql += " AND date(s.created_at, 'localtime') >= ?";
    params.push_back(c.param("start"));
  }
  if (is_date(c.param("end"))) {
    sql += " AND date(s.created_at, 'localtime') <= ?";
    params.push_back(c.param("end"));
  }
  page = page_of(c);
  // The id settles ties between sales with the same timestamp; without it, rows could repeat or go
  // missing from one page to the next.
  sql += " ORDER BY s.created_at DESC, s.id DESC LIMIT ? OFFSET ?";
  // Page 3 skips 60 rows and asks for 31. If the 31st comes back, more is set and that row is
  // dropped.
  params.push_back(kPageSize + 1);
  params.push_back((page - 1) * kPageSize);
  json rows = db.query(sql, params);
  more = static_cast<int64_t>(rows.size()) > kPageSize;
  if (more) rows.erase(rows.end() - 1);
  return rows;
}

// Copies a fixed list of keys, so other data in the stored line does not reach the client, and
// keys missing from a line still appear with a default.
static json goods_line(const json& it) {
  json out = {{"kode", it.value("kode", json(""))},
              {"nama", it.value("nama", json(""))},
              {"harga", it.value("harga", json(0))},
              {"jumlah", it.value("jumlah", json(0))},
              {"diskon_persen", it.value("diskon_persen", json(0))},
              {"diskon_harga", it.value("diskon_harga", json(0))},
              {"catatan", it.value("catatan", json(nullptr))},
              {"unit_name", it.value("unit_name", json(nullptr))}};
  return out;
}

static json goods_detail(const json& row) {
  json p = payload_of(row);
  json items = json::array();
  for (const auto& it : p.value("items", json::array()))
    if (it.is_object()) items.push_back(goods_line(it));
  // The two charges are sent as one sum. The label "Biaya racik" is filled in only if racik is the
  // sole charge and no name is stored: 0 and 5000 give 5000 with the label, while 2000 and 5000
  // give 7000 without it.
  double biaya = field(p, "biaya"), racik = field(p, "biayaRacik");
  json nama = p.value("biayaNama", json(nullptr));
  if (nama.is_null() && biaya <= 0 && racik > 0) nama = "Biaya racik";
  return {{"nota", row["nota"]},
          {"clientNota", row["client_nota"]},
          {"transactionId", row["idempotency_key"]},
          {"tanggal", row["created_at"]},
          {"kasir", row["kasir"]},
          {"paymentMethod", p.value("paymentMethod", json(""))},
          {"paymentAmount", p.value("paymentAmount", json(0))},
          {"discountNominal", p.value("discountNominal", json(0))},
          {"taxNominal", p.value("taxNominal", json(0))},
          {"biaya", static_cast<int64_t>(std::llround(biaya + racik))},
          {"biayaNama", nama},
          {"pembulatan", p.value("pembulatan", json(0))},
          {"note", p.value("note", json(""))},
          {"jenisOrder", p.value("jenisOrder", json(nullptr))},
          {"mejaLabel", p.value("mejaLabel", json(nullptr))},
          {"pelangganKode", p.value("pelangganKode", json(nullptr))},
          {"total", row["total"]},
          {"items", items}};
}

static json service_lines(const json& p) {
  json out = json::array();
  for (const auto& it : p.value("items", json::array()))
    if (it.is_object()) out.push_back(it);
  return out;
}

static json service_entry(const json& row) {
  json lines = service_lines(payload_of(row));
  json nama = nullptr, jenis = nullptr;
  // A single line lends its name and jenis to the entry. Several are summed up as, say, "3
  // layanan" with jenis null, and with none both stay null.
  if (lines.size() == 1) {
    nama = lines[0].value("nama", json(nullptr));
    jenis = lines[0].value("jenis", json(nullptr));
  } else if (!lines.empty()) {
    nama = std::to_string(lines.size()) + " layanan";
  }
  return {{"id", std::to_string(row["id"].get<int64_t>())},
          {"nota", row["nota"]},
          {"clientId", row["idempotency_key"]},
          {"nama", nama},
          {"jenis", jenis},
          {"kasir", row["kasir"]},
          {"total", row["total"]},
          {"tanggal", row["created_at"]},
          {"jumlahBaris", lines.size()}};
}

// Puts a dot wherever the digits still to come are a multiple of three: 1234567 gives "Rp
// 1.234.567" and -5000 gives "-Rp 5.000".
static std::string rupiah(int64_t n) {
  std::string d = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i && (d.size() - i) % 3 == 0) out += '.';
    out += d[i];
  }
  return (n < 0 ? "-Rp " : "Rp ") + out;
}

void install_selling_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/pos/history", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSeeSales);
    int64_t page = 1;
    bool more = false;
    json items = json::array();
    for (const auto& r : sales_page(db, a, c, "POS", true, page, more)) {
      json p = payload_of(r);
      items.push_back({{"nota", r["nota"]},
                       {"transactionId", r["idempotency_key"]},
                       {"tanggal", r["created_at"]},
                       {"kasir", r["kasir"]},
                       {"metode", p.value("paymentMethod", json(nullptr))},
                       {"total", r["total"]},
                       {"jumlahBaris", p.value("items", json::array()).size()}});
    }
    c.send({{"items", items}, {"page", page}, {"hasMore", more}});
  });

  app.on("GET", R"(/api/mobile/pos/history/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSeeSales);
    json row = db.one(
        "SELECT s.*, u.name AS kasir FROM sales s LEFT JOIN users u ON u.id = s.user_id "
        "WHERE s.store_id = ? AND s.kind = 'POS' AND s.nota = ? AND s.deleted_at IS NULL",
        {a.store_id, c.req.matches[1].str()});
    if (row.is_null()) throw ApiError(404, "Transaksi tidak ditemukan.", "NOT_FOUND");
    c.send(goods_detail(row));
  });

  app.on("GET", "/api/mobile/layanan/history", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSeeSales);
    std::string id = trim(c.param("id"));
    if (!id.empty()) {
      // The id may be the row id or the idempotency key, so it is bound twice. The row id is
      // compared as text, so "012" does not find sale 12.
      json row = db.one(
          "SELECT s.*, u.name AS kasir FROM sales s LEFT JOIN users u ON u.id = s.user_id "
          "WHERE s.store_id = ? AND s.kind = 'LAYANAN' AND s.deleted_at IS NULL AND (CAST(s.id AS TEXT) = ? OR "
          "s.idempotency_key = ?)",
          {a.store_id, id, id});
      if (row.is_null()) throw ApiError(404, "Transaksi layanan tidak ditemukan.", "NOT_FOUND");
      json p = payload_of(row);
      json out = service_entry(row);
      out["metode"] = p.value("metode", json(nullptr));
      out["pelangganKode"] = p.value("pelangganKode", json(nullptr));
      out["pelanggan"] = p.value("pelanggan", json(nullptr));
      out["baris"] = service_lines(p);
      c.send(out);
      return;
    }
    int64_t page = 1;
    bool more = false;
    json items = json::array();
    for (const auto& r : sales_page(db, a, c, "LAYANAN", false, page, more)) items.push_back(service_entry(r));
    c.send({{"items", items}, {"page", page}, {"hasMore", more}});
  });

  // The loyalty offer: the store's rule against the customer's sales this (local) month.
  app.on("GET", "/api/mobile/pos/loyalitas", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    std::string kode = trim(c.param("pelanggan"));
    std::string konteks = c.param("konteks");
    if (konteks != "BARANG" && konteks != "JASA") throw ApiError(400, "Konteks loyalitas tidak dikenal.", "VALIDATION");
    if (db.one("SELECT 1 AS x FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, kode}).is_null())
      throw ApiError(404, "Pelanggan tidak ditemukan.", "NOT_FOUND");
    json rule = store_settings(a.store).value("loyalitas", json::object());
    if (!rule.is_object()) rule = json::object();
    double persen = field(rule, "diskonPersen");
    int64_t ambang_n = static_cast<int64_t>(field(rule, "ambangTransaksi"));
    int64_t ambang_rp = static_cast<int64_t>(field(rule, "ambangNominal"));
    // A rule that does not mention this context applies to it, whereas aktif below must be set to
    // true explicitly. A store without a rule therefore has no offer.
    bool berlaku = konteks == "BARANG" ? rule.value("berlakuBarang", true) : rule.value("berlakuJasa", true);
    // Goods and service sales count together, whichever context is asked about. Only recorded
    // sales are seen, so one still being entered does not count.
    json agg = db.one(
        "SELECT count(*) AS n, coalesce(sum(total), 0) AS t FROM sales WHERE store_id = ? AND kind IN ('POS', 'LAYANAN') "
        "AND deleted_at IS NULL AND json_extract(payload, '$.pelangganKode') = ? "
        "AND strftime('%Y-%m', created_at, 'localtime') = strftime('%Y-%m', 'now', 'localtime')",
        {a.store_id, kode});
    int64_t n = agg["n"].get<int64_t>(), total = agg["t"].get<int64_t>();
    json out;
    if (!rule.value("aktif", false) || !berlaku || persen <= 0) {
      out = {{"memenuhi", false}, {"diskonPersen", 0}, {"alasan", "Program pelanggan setia tidak aktif untuk transaksi ini."}};
    } else if ((ambang_n > 0 && n < ambang_n) || (ambang_rp > 0 && total < ambang_rp)) {
      out = {{"memenuhi", false},
             {"diskonPersen", persen},
             {"alasan", "Baru " + std::to_string(n) + " transaksi (" + rupiah(total) + ") bulan ini."}};
    } else {
      out = {{"memenuhi", true},
             {"diskonPersen", persen},
             {"alasan", "Sudah " + std::to_string(n) + " transaksi (" + rupiah(total) + ") bulan ini."}};
    }
    c.send(out);
  });

  app.on("GET", "/api/mobile/pos/resep", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSeeSales);
    std::string q = to_lower(trim(c.param("q")));
    auto has = [&](const json& r, const char* key) {
      return r.contains(key) && r[key].is_string() && to_lower(r[key].get<std::string>()).find(q) != std::string::npos;
    };
    json items = json::array();
    // Lists open prescriptions only; an empty q matches them all, otherwise one of the three
    // fields must contain it, whatever the case.
    for (const auto& r : prescriptions_of(db.one("SELECT * FROM stores WHERE id = ?", {a.store_id})))
      if (is_open(r) && (q.empty() || has(r, "noResep") || has(r, "pasienNama") || has(r, "dokterNama"))) items.push_back(r);
    c.send({{"items", items}});
  });
}

}  // namespace qiro
