// Field sales: a salesman sells from the stock the store consigned to him, at a price not below its deposit price;
// what he sells above it is his commission. Every read here is of his own rows only.
#include "field_sales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

constexpr Need kFieldRead{.module = "SALES", .submenu = "sales_force", .what = "melihat data sales lapangan"};
constexpr Need kFieldReturn{.module = "SALES", .submenu = "sales_force", .what = "meretur penjualan sales"};
constexpr Need kFieldExpense{.module = "SALES", .submenu = "sales_force", .what = "mencatat pengeluaran sales"};

constexpr int64_t kPageSize = 20;
constexpr const char* kNoSalesPrice = "Barang ini belum punya harga SALES — hubungi admin toko.";

// consigned_stock and commissions belong to the invoice routes (loading a salesman, invoices), which are
// installed first; field sales only read and book into them.
void ensure_tables(Db& db) {
  db.exec(R"(
CREATE TABLE IF NOT EXISTS field_expenses (
  id          INTEGER PRIMARY KEY,
  store_id    TEXT NOT NULL,
  salesman_id TEXT NOT NULL,
  tanggal     TEXT NOT NULL,
  kategori    TEXT NOT NULL,
  jumlah      INTEGER NOT NULL,
  keterangan  TEXT NOT NULL DEFAULT '',
  created_at  TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS field_returns (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL,
  nota       TEXT NOT NULL,
  kode       TEXT NOT NULL,
  qty        REAL NOT NULL,
  harga      INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS field_return_final (
  store_id   TEXT NOT NULL,
  nota       TEXT NOT NULL,
  dana       INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (store_id, nota)
);
)");
}

std::string qty_text(double q) {
  char b[32];
  if (std::fabs(q - std::round(q)) < 1e-9)
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(std::llround(q)));
  else
    std::snprintf(b, sizeof b, "%.3g", q);
  return b;
}

json qty_json(double q) {
  if (std::fabs(q - std::round(q)) < 1e-9) return json(static_cast<int64_t>(std::llround(q)));
  return json(q);
}

double num(const json& v) {
  if (v.is_number()) return v.get<double>();
  return 0;
}

json consigned_row(Db& db, const std::string& store, const std::string& user, const std::string& kode) {
  return db.one("SELECT rowid AS rid, qty, harga FROM consigned_stock WHERE store_id = ? AND salesman_id = ? AND kode = ?",
                {store, user, kode});
}

void add_consigned(Db& db, const std::string& store, const std::string& user, const std::string& kode, double qty) {
  json row = consigned_row(db, store, user, kode);
  if (row.is_null())
    db.run("INSERT INTO consigned_stock(store_id, salesman_id, kode, qty, harga) VALUES (?,?,?,?,0)", {store, user, kode, qty});
  else
    db.run("UPDATE consigned_stock SET qty = qty + ? WHERE rowid = ?", {qty, row["rid"]});
}

// What a field sale's payload says was paid at the time of sale.
int64_t paid_of(const json& p, int64_t total) {
  std::string metode = p.value("metode", std::string("TUNAI"));
  if (metode == "TEMPO") return 0;
  if (metode == "SEBAGIAN") return p.contains("bayarAwal") && p["bayarAwal"].is_number() ? p["bayarAwal"].get<int64_t>() : 0;
  return total;
}

// His cash from a sale: cash sales whole, a partly paid sale's cash first payment.
int64_t cash_of(const json& p, int64_t total) {
  std::string metode = p.value("metode", std::string("TUNAI"));
  if (metode == "TUNAI") return total;
  if (metode == "SEBAGIAN" && p.value("metodeBayarAwal", std::string("TUNAI")) == "TUNAI") return paid_of(p, total);
  return 0;
}

json payload_of(const json& row) {
  json p = json::parse(row["payload"].get<std::string>(), nullptr, false);
  return p.is_object() ? p : json::object();
}

json own_sale(Db& db, const std::string& store, const std::string& user, const std::string& nota) {
  json row = db.one("SELECT * FROM sales WHERE store_id = ? AND kind = 'SALES' AND user_id = ? AND nota = ? AND deleted_at IS NULL",
                    {store, user, nota});
  if (row.is_null()) throw ApiError(404, "Transaksi tidak ditemukan.", "NOT_FOUND");
  return row;
}

int64_t commission_of(Db& db, const std::string& store, const std::string& user, const std::string& nota) {
  json r = db.one("SELECT COALESCE(SUM(nominal), 0) AS n FROM commissions WHERE store_id = ? AND salesman_id = ? AND nota = ?",
                  {store, user, nota});
  return r["n"].get<int64_t>();
}

std::string pelanggan_of(const json& p) {
  std::string n = p.value("pelanggan", std::string());
  return trim(n).empty() ? "Pelanggan Umum" : n;
}

json final_of(Db& db, const std::string& store, const std::string& nota) {
  return db.one("SELECT dana FROM field_return_final WHERE store_id = ? AND nota = ?", {store, nota});
}

std::string status_of(Db& db, const std::string& store, const json& row, const json& p) {
  if (!final_of(db, store, row["nota"].get<std::string>()).is_null()) return "RETUR";
  return paid_of(p, row["total"].get<int64_t>()) >= row["total"].get<int64_t>() ? "LUNAS" : "BELUM LUNAS";
}

std::string date_param(Ctx& c, const char* a, const char* b) {
  std::string v = c.param(a);
  if (v.empty()) v = c.param(b);
  if (!v.empty() && !valid_date(v)) throw ApiError(400, std::string(a) + " harus tanggal yyyy-MM-dd.", "VALIDATION");
  return v;
}

struct Period {
  std::string start, end;
};
Period period_of(Ctx& c) { return {date_param(c, "startDate", "start"), date_param(c, "endDate", "end")}; }

// His sales rows in a period (local dates of the sale), newest first.
json own_sales(Db& db, const std::string& store, const std::string& user, const Period& p) {
  std::string sql = "SELECT * FROM sales WHERE store_id = ? AND kind = 'SALES' AND user_id = ? AND deleted_at IS NULL";
  std::vector<json> params{store, user};
  if (!p.start.empty()) {
    sql += " AND date(created_at, 'localtime') >= ?";
    params.push_back(p.start);
  }
  if (!p.end.empty()) {
    sql += " AND date(created_at, 'localtime') <= ?";
    params.push_back(p.end);
  }
  return db.query(sql + " ORDER BY created_at DESC, id DESC", params);
}

json returned_by_kode(Db& db, const std::string& store, const std::string& nota) {
  json out = json::object();
  for (const auto& r : db.query("SELECT kode, SUM(qty) AS q, SUM(qty * harga) AS v FROM field_returns WHERE store_id = ? AND nota = ? GROUP BY kode",
                                {store, nota}))
    out[r["kode"].get<std::string>()] = {{"qty", num(r["q"])}, {"nilai", std::llround(num(r["v"]))}};
  return out;
}

int64_t returned_total(Db& db, const std::string& store, const std::string& nota) {
  json r = db.one("SELECT COALESCE(SUM(qty * harga), 0) AS v FROM field_returns WHERE store_id = ? AND nota = ?", {store, nota});
  return std::llround(num(r["v"]));
}

std::string next_nota_preview(Db& db, const std::string& store) {
  json r = db.one("SELECT value FROM store_counters WHERE store_id = ? AND name = 'SALES'", {store});
  int64_t n = r.is_null() ? 1 : r["value"].get<int64_t>() + 1;
  char b[64];
  std::snprintf(b, sizeof b, "S%s%05lld", local_time("%y%m").c_str(), static_cast<long long>(n));
  return b;
}

json product_of(Db& db, const std::string& store, const std::string& kode) {
  return db.one("SELECT nama, kategori, satuan, avatar FROM products WHERE store_id = ? AND kode = ?", {store, kode});
}

std::string text_or(const json& row, const char* key, const std::string& fallback = "") {
  if (row.is_object() && row.contains(key) && row[key].is_string()) return row[key].get<std::string>();
  return fallback;
}

// The figures of his reports, from his own rows.
struct Figures {
  int64_t omzet = 0, setor = 0, komisi = 0, cash = 0, pengeluaran = 0, retur = 0, piutang = 0;
  int64_t transaksi = 0;
};

Figures figures_of(Db& db, const std::string& store, const std::string& user, const Period& p) {
  Figures f;
  for (const auto& row : own_sales(db, store, user, p)) {
    json pl = payload_of(row);
    int64_t total = row["total"].get<int64_t>();
    std::string nota = row["nota"];
    f.transaksi++;
    f.omzet += total;
    int64_t kom = commission_of(db, store, user, nota);
    f.komisi += kom;
    f.setor += total - kom;
    f.cash += cash_of(pl, total);
    f.piutang += std::max<int64_t>(0, total - paid_of(pl, total));
    if (!final_of(db, store, nota).is_null()) f.retur += returned_total(db, store, nota);
  }
  std::string sql = "SELECT COALESCE(SUM(jumlah), 0) AS n FROM field_expenses WHERE store_id = ? AND salesman_id = ?";
  std::vector<json> params{store, user};
  if (!p.start.empty()) {
    sql += " AND tanggal >= ?";
    params.push_back(p.start);
  }
  if (!p.end.empty()) {
    sql += " AND tanggal <= ?";
    params.push_back(p.end);
  }
  f.pengeluaran = db.one(sql, params)["n"].get<int64_t>();
  return f;
}

json stock_rows(Db& db, const std::string& store, const std::string& user) {
  return db.query("SELECT c.kode, c.qty, c.harga, p.nama, p.kategori, p.satuan, p.avatar FROM consigned_stock c "
                  "LEFT JOIN products p ON p.store_id = c.store_id AND p.kode = c.kode "
                  "WHERE c.store_id = ? AND c.salesman_id = ? AND c.qty > 0 ORDER BY COALESCE(p.nama, c.kode), c.kode",
                  {store, user});
}

json report_of(Db& db, const std::string& store, const std::string& user, const std::string& kind, const Period& p) {
  if (kind == "stock-assets") {
    json items = json::array();
    int64_t nilai = 0;
    double jumlah = 0;
    for (const auto& r : stock_rows(db, store, user)) {
      int64_t v = std::llround(num(r["qty"]) * r["harga"].get<int64_t>());
      nilai += v;
      jumlah += num(r["qty"]);
      items.push_back({{"kode", r["kode"]}, {"nama", r["nama"].is_null() ? r["kode"] : r["nama"]}, {"jumlah", qty_json(num(r["qty"]))},
                       {"hargaSetor", r["harga"]}, {"nilaiSetor", v}});
    }
    if (items.empty()) return json::object();
    return {{"totalItem", items.size()}, {"jumlah", qty_json(jumlah)}, {"nilaiStok", nilai}, {"items", items}};
  }
  Figures f = figures_of(db, store, user, p);
  if (kind == "summary")
    return {{"totalTransaksi", f.transaksi}, {"omzet", f.omzet}, {"wajibSetor", f.setor}, {"komisi", f.komisi},
            {"pengeluaran", f.pengeluaran}, {"cashDiTangan", f.cash - f.pengeluaran}, {"totalPiutang", f.piutang}};
  if (kind == "revenue") {
    json harian = json::array();
    json by_day = json::object();
    for (const auto& row : own_sales(db, store, user, p)) {
      std::string d = db.one("SELECT date(?, 'localtime') AS d", {row["created_at"]})["d"];
      auto& e = by_day[d];
      if (e.is_null()) e = {{"tanggal", d}, {"jumlahTransaksi", 0}, {"omzet", 0}};
      e["jumlahTransaksi"] = e["jumlahTransaksi"].get<int64_t>() + 1;
      e["omzet"] = e["omzet"].get<int64_t>() + row["total"].get<int64_t>();
    }
    for (auto it = by_day.begin(); it != by_day.end(); ++it) harian.push_back(it.value());
    return {{"totalTransaksi", f.transaksi}, {"omzet", f.omzet}, {"harian", harian}};
  }
  if (kind == "gross-profit")
    return {{"omzet", f.omzet}, {"wajibSetor", f.setor}, {"labaKotor", f.komisi}};
  if (kind == "net-profit")
    return {{"labaKotor", f.komisi}, {"pengeluaran", f.pengeluaran}, {"labaBersih", f.komisi - f.pengeluaran}};
  if (kind == "expenses") {
    json rows = json::array();
    std::string sql = "SELECT tanggal, kategori, jumlah, keterangan FROM field_expenses WHERE store_id = ? AND salesman_id = ?";
    std::vector<json> params{store, user};
    if (!p.start.empty()) {
      sql += " AND tanggal >= ?";
      params.push_back(p.start);
    }
    if (!p.end.empty()) {
      sql += " AND tanggal <= ?";
      params.push_back(p.end);
    }
    for (const auto& r : db.query(sql + " ORDER BY tanggal DESC, id DESC", params)) rows.push_back(r);
    return {{"totalPengeluaran", f.pengeluaran}, {"rincian", rows}};
  }
  // deposits: what he owes the store for his sales, what his returns take off it and his cash to hand over.
  return {{"wajibSetor", f.setor}, {"retur", f.retur}, {"cashDiTangan", f.cash - f.pengeluaran}};
}

}  // namespace

json field_sales_summary(Db& db, const std::string& store_id) {
  json c = db.one("SELECT COUNT(*) AS n, COUNT(DISTINCT salesman_id) AS s FROM consigned_stock WHERE store_id = ? AND qty > 0",
                  {store_id});
  int64_t unpaid = 0;
  for (const auto& row : db.query("SELECT nota, total, payload FROM sales WHERE store_id = ? AND kind = 'SALES' AND deleted_at IS NULL",
                                  {store_id}))
    if (status_of(db, store_id, row, payload_of(row)) == "BELUM LUNAS") ++unpaid;
  return {{"stokTitipan", c["n"]}, {"salesmanBerstok", c["s"]}, {"notaBelumLunas", unpaid}};
}

void book_field_sale(Db& db, const std::string& store, const std::string& user, const std::string& nota, const json& sale,
                     int64_t total) {
  if (sale.contains("bayarAwal") && sale["bayarAwal"].is_number() && sale["bayarAwal"].get<int64_t>() > total)
    throw ApiError(422, "Bayar awal melebihi total", "VALIDATION");
  int64_t komisi = 0;
  // Lines of one product are summed before the stock is checked: two lines of the last unit are one too many.
  json want = json::object();
  for (const auto& it : sale.value("items", json::array())) {
    std::string kode = it.value("kode", std::string());
    std::string nama = trim(it.value("nama", std::string()));
    json row = consigned_row(db, store, user, kode);
    if (nama.empty()) nama = text_or(product_of(db, store, kode), "nama", kode);
    if (row.is_null() || row["harga"].get<int64_t>() <= 0) throw ApiError(422, kNoSalesPrice, "NOT_SELLABLE");
    int64_t harga = it.value("harga", json(0)).is_number() ? it["harga"].get<int64_t>() : 0;
    int64_t setor = row["harga"].get<int64_t>();
    if (harga < setor) throw ApiError(422, "Harga jual \"" + nama + "\" di bawah harga setor", "BELOW_DEPOSIT");
    double qty = num(it.value("jumlah", json(0)));
    double before = want.contains(kode) ? want[kode]["qty"].get<double>() : 0;
    want[kode] = {{"qty", before + qty}, {"nama", nama}, {"have", num(row["qty"])}};
    komisi += std::llround((harga - setor) * qty);
  }
  for (auto it = want.begin(); it != want.end(); ++it) {
    double q = it.value()["qty"].get<double>(), have = it.value()["have"].get<double>();
    if (q > have + 1e-9)
      throw ApiError(409, "Stok titipan \"" + it.value()["nama"].get<std::string>() + "\" tidak mencukupi (sisa " + qty_text(have) + ").",
                     "STOCK_SHORT");
  }
  for (auto it = want.begin(); it != want.end(); ++it)
    add_consigned(db, store, user, it.key(), -it.value()["qty"].get<double>());
  db.run("INSERT INTO commissions(store_id, salesman_id, nota, jenis, nominal, created_at) VALUES (?,?,?,'LAPANGAN',?,?)",
         {store, user, nota, komisi, iso_now()});
}

void install_field_sales_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);
  const std::string base = "/api/mobile/sales";

  app.on("GET", base + "/dashboard", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    const std::string user = app.auth(c).user_id;
    std::string today = local_time("%Y-%m-%d");
    Figures t = figures_of(db, a.store_id, user, {today, today});
    Figures all = figures_of(db, a.store_id, user, {});
    c.send({{"stockCount", stock_rows(db, a.store_id, user).size()}, {"todaySalesCount", t.transaksi},
            {"todaySalesTotal", t.omzet}, {"cashOnHand", all.cash - all.pengeluaran}});
  });

  app.on("GET", base + "/stock", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    json out = json::array();
    for (const auto& r : stock_rows(db, a.store_id, app.auth(c).user_id))
      out.push_back({{"kode", r["kode"]}, {"nama", r["nama"].is_null() ? r["kode"] : r["nama"]}, {"kategori", r["kategori"]},
                     {"jumlah", qty_json(num(r["qty"]))}, {"satuan", r["satuan"]}, {"harga_sales", r["harga"]},
                     {"sellable", r["harga"].get<int64_t>() > 0}});
    c.send({{"stocks", out}});
  });

  app.on("GET", base + "/catalog", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    json products = json::array(), categories = json::array();
    for (const auto& r : stock_rows(db, a.store_id, app.auth(c).user_id)) {
      products.push_back({{"kode", r["kode"]}, {"nama", r["nama"].is_null() ? r["kode"] : r["nama"]}, {"kategori", r["kategori"]},
                          {"setorPrice", r["harga"]}, {"price", r["harga"]}, {"stock", qty_json(num(r["qty"]))},
                          {"satuan", r["satuan"]}, {"avatar", r["avatar"]}, {"sellable", r["harga"].get<int64_t>() > 0}});
      if (r["kategori"].is_string() && !r["kategori"].get<std::string>().empty() &&
          std::find(categories.begin(), categories.end(), r["kategori"]) == categories.end())
        categories.push_back(r["kategori"]);
    }
    c.send({{"products", products}, {"categories", categories}, {"nextNota", next_nota_preview(db, a.store_id)}});
  });

  app.on("GET", base + "/transactions", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    int64_t page = page_param(c.param("page"));
    json rows = own_sales(db, a.store_id, app.auth(c).user_id, period_of(c));
    json out = json::array();
    for (size_t i = (page - 1) * kPageSize; i < rows.size() && out.size() < static_cast<size_t>(kPageSize); ++i) {
      json p = payload_of(rows[i]);
      out.push_back({{"nota", rows[i]["nota"]}, {"pelanggan", pelanggan_of(p)}, {"tglsale", rows[i]["created_at"]},
                     {"status", status_of(db, a.store_id, rows[i], p)}, {"total", rows[i]["total"]}});
    }
    c.send({{"sales", out}, {"page", page}, {"hasMore", static_cast<int64_t>(rows.size()) > page * kPageSize}});
  });

  app.on("GET", base + "/transactions/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    const std::string user = app.auth(c).user_id;
    json row = own_sale(db, a.store_id, user, c.req.matches[1].str());
    json p = payload_of(row);
    int64_t total = row["total"];
    json items = json::array();
    for (const auto& it : p.value("items", json::array()))
      items.push_back({{"kode", it.value("kode", json(""))}, {"nama", it.value("nama", json(""))}, {"jumlah", it.value("jumlah", json(0))},
                       {"harga", it.value("harga", json(0))}});
    c.send({{"sale",
             {{"nota", row["nota"]}, {"pelangganNama", pelanggan_of(p)}, {"pelangganKode", nullptr}, {"tglsale", row["created_at"]},
              {"status", status_of(db, a.store_id, row, p)}, {"total", total}, {"sudahbayar", paid_of(p, total)},
              {"sales_komisi", commission_of(db, a.store_id, user, row["nota"])}}},
            {"items", items}});
  });

  app.on("GET", base + "/transactions/([^/]+)/print", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    Session& s = app.auth(c);
    json row = own_sale(db, a.store_id, s.user_id, c.req.matches[1].str());
    json p = payload_of(row);
    int64_t total = row["total"];
    json items = json::array();
    for (const auto& it : p.value("items", json::array()))
      items.push_back({{"kode", it.value("kode", json(""))}, {"nama", it.value("nama", json(""))}, {"jumlah", it.value("jumlah", json(0))},
                       {"harga", it.value("harga", json(0))}});
    json st = receipt_profile(a.store);
    c.send({{"transaction",
             {{"nota", row["nota"]}, {"salesman", s.name}, {"tglsale", row["created_at"]}, {"subtotal", total}, {"diskon", 0},
              {"pajak", 0}, {"total", total}, {"sudahbayar", paid_of(p, total)}, {"pelangganNama", pelanggan_of(p)},
              {"pelangganKode", nullptr}, {"duedate", p.value("jatuhTempo", json(nullptr))}}},
            {"items", items},
            {"store",
             {{"nama", text_or(st, "nama")}, {"namabisnis1", text_or(st, "nama")}, {"tagline", text_or(st, "tagline")},
              {"alamat", text_or(st, "alamat")}, {"notelp", text_or(st, "notelp")}}}});
  });

  auto return_data = [&db](const std::string& store, const std::string& nota, const json& p) {
    json back = returned_by_kode(db, store, nota);
    json items = json::array();
    for (const auto& it : p.value("items", json::array())) {
      std::string kode = it.value("kode", std::string());
      double r = back.contains(kode) ? back[kode]["qty"].get<double>() : 0;
      double sold = num(it.value("jumlah", json(0)));
      items.push_back({{"kode", kode}, {"nama", it.value("nama", json(""))}, {"jumlah", it.value("jumlah", json(0))},
                       {"harga", it.value("harga", json(0))}, {"returnedQty", qty_json(r)}, {"isReturned", r >= sold - 1e-9}});
    }
    json fin = final_of(db, store, nota);
    return json{{"items", items}, {"totalReturned", returned_total(db, store, nota)},
                {"returHeader", fin.is_null() ? json(nullptr) : json{{"dana", fin["dana"]}}}};
  };

  app.on("GET", base + "/transactions/([^/]+)/return", [&app, &db, return_data](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    json row = own_sale(db, a.store_id, app.auth(c).user_id, c.req.matches[1].str());
    c.send(return_data(a.store_id, row["nota"], payload_of(row)));
  });

  app.on("POST", base + "/transactions/([^/]+)/return", [&app, &db, return_data](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldReturn);
    const std::string user = app.auth(c).user_id;
    json out;
    db.tx([&] {
      json row = own_sale(db, a.store_id, user, c.req.matches[1].str());
      std::string nota = row["nota"];
      json p = payload_of(row);
      if (!final_of(db, a.store_id, nota).is_null()) throw ApiError(409, "Nota ini sudah diretur.", "ALREADY_RETURNED");
      std::string intent = c.str("intent");
      if (intent == "return-item") {
        std::string kode = c.str("kode");
        json q = c.arg("qty");
        double qty = q.is_number() ? q.get<double>() : q.is_string() ? std::atof(q.get<std::string>().c_str()) : 0;
        if (!(qty > 0)) throw ApiError(422, "Jumlah retur harus lebih dari 0", "VALIDATION");
        json back = returned_by_kode(db, a.store_id, nota);
        double sold = 0;
        int64_t harga = 0;
        bool found = false;
        for (const auto& it : p.value("items", json::array()))
          if (it.value("kode", std::string()) == kode) {
            sold += num(it.value("jumlah", json(0)));
            harga = it.value("harga", json(0)).is_number() ? it["harga"].get<int64_t>() : 0;
            found = true;
          }
        if (!found) throw ApiError(404, "Barang tidak ada di nota ini.", "NOT_FOUND");
        double left = sold - (back.contains(kode) ? back[kode]["qty"].get<double>() : 0);
        if (qty > left + 1e-9) throw ApiError(422, "Maksimal " + qty_text(std::max(0.0, left)) + " bisa diretur", "VALIDATION");
        db.run("INSERT INTO field_returns(store_id, nota, kode, qty, harga, created_at) VALUES (?,?,?,?,?,?)",
               {a.store_id, nota, kode, qty, harga, iso_now()});
        // The returned goods go back into his bag: they are the store's consigned stock again.
        add_consigned(db, a.store_id, user, kode, qty);
        out = return_data(a.store_id, nota, p);
        out["ok"] = true;
      } else if (intent == "finalize") {
        int64_t sum = returned_total(db, a.store_id, nota);
        if (sum <= 0) throw ApiError(422, "Belum ada barang yang diretur", "VALIDATION");
        json claimed = c.arg("totalReturned");
        if (!claimed.is_number() || std::llround(claimed.get<double>()) != sum)
          throw ApiError(409, "Total retur berubah — muat ulang data retur.", "RETURN_CHANGED");
        db.run("INSERT INTO field_return_final(store_id, nota, dana, created_at) VALUES (?,?,?,?)", {a.store_id, nota, sum, iso_now()});
        out = return_data(a.store_id, nota, p);
        out["ok"] = true;
      } else {
        throw ApiError(400, "intent harus return-item atau finalize.", "VALIDATION");
      }
    });
    c.send(out);
  });

  app.on("GET", base + "/expenses", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    Period p = period_of(c);
    int64_t page = page_param(c.param("page"));
    std::string sql = "SELECT id, kategori, tanggal, jumlah, keterangan FROM field_expenses WHERE store_id = ? AND salesman_id = ?";
    std::vector<json> params{a.store_id, app.auth(c).user_id};
    if (!p.start.empty()) {
      sql += " AND tanggal >= ?";
      params.push_back(p.start);
    }
    if (!p.end.empty()) {
      sql += " AND tanggal <= ?";
      params.push_back(p.end);
    }
    params.push_back(kPageSize + 1);
    params.push_back((page - 1) * kPageSize);
    json rows = db.query(sql + " ORDER BY tanggal DESC, id DESC LIMIT ? OFFSET ?", params);
    bool more = rows.size() > static_cast<size_t>(kPageSize);
    if (more) rows.erase(rows.end() - 1);
    for (auto& r : rows) r["id"] = std::to_string(r["id"].get<int64_t>());
    c.send({{"expenses", rows}, {"page", page}, {"hasMore", more}});
  });

  app.on("POST", base + "/expenses", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldExpense);
    std::string tanggal = text_member(c.body, "tanggal", {.max = 10});
    if (!valid_date(tanggal)) throw ApiError(422, "Tanggal tidak valid (yyyy-mm-dd)", "VALIDATION");
    std::string kategori = trim(text_member(c.body, "kategori", {.max = 60}));
    if (kategori.empty()) throw ApiError(422, "Kategori wajib diisi", "VALIDATION");
    int64_t jumlah = money_member(c.body, "jumlah", 0, -kMaxMoney);
    if (jumlah <= 0) throw ApiError(422, "Jumlah harus lebih dari 0", "VALIDATION");
    std::string ket = text_member(c.body, "keterangan", {.max = 500, .multiline = true});
    db.run("INSERT INTO field_expenses(store_id, salesman_id, tanggal, kategori, jumlah, keterangan, created_at) VALUES (?,?,?,?,?,?,?)",
           {a.store_id, app.auth(c).user_id, tanggal, kategori, jumlah, ket, iso_now()});
    c.send({{"ok", true}, {"id", std::to_string(db.last_id())}});
  });

  app.on("DELETE", base + "/expenses/([0-9]{1,18})", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldExpense);
    int64_t n = db.run("DELETE FROM field_expenses WHERE store_id = ? AND salesman_id = ? AND id = ?",
                       {a.store_id, app.auth(c).user_id, std::stoll(c.req.matches[1].str())});
    if (n == 0) throw ApiError(404, "Pengeluaran tidak ditemukan.", "NOT_FOUND");
    c.send({{"ok", true}});
  });

  app.on("GET", base + "/reports/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kFieldRead);
    static const char* kinds[] = {"summary", "revenue", "gross-profit", "net-profit", "expenses", "deposits", "stock-assets"};
    std::string kind = c.req.matches[1].str();
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
      throw ApiError(404, "Jenis laporan tidak dikenal.", "NOT_FOUND");
    c.send(report_of(db, a.store_id, app.auth(c).user_id, kind, period_of(c)));
  });

  if (app.settings().test_control) {
    // Loads consigned stock onto a salesman (until the store's own loading does it): {storeId, email, items:[{kode, qty,
    // harga}]}; each item sets his quantity and deposit price of that product.
    app.on("POST", "/api/_test/consigned-stock", [&db](Ctx& c) {
      std::string store = c.str("storeId");
      json u = db.one("SELECT id FROM users WHERE email = ?", {c.str("email")});
      if (u.is_null() || store.empty()) throw ApiError(404, "Pengguna atau toko tidak ditemukan.", "NOT_FOUND");
      std::string user = u["id"];
      db.tx([&] {
        for (const auto& it : c.arg("items", json::array())) {
          std::string kode = it.value("kode", std::string());
          json row = consigned_row(db, store, user, kode);
          if (row.is_null())
            db.run("INSERT INTO consigned_stock(store_id, salesman_id, kode, qty, harga) VALUES (?,?,?,?,?)",
                   {store, user, kode, it.value("qty", json(0)), it.value("harga", json(0))});
          else
            db.run("UPDATE consigned_stock SET qty = ?, harga = ? WHERE rowid = ?", {it.value("qty", json(0)), it.value("harga", json(0)), row["rid"]});
        }
      });
      json out = json::array();
      for (const auto& r : db.query("SELECT kode, qty, harga FROM consigned_stock WHERE store_id = ? AND salesman_id = ? ORDER BY kode", {store, user}))
        out.push_back({{"kode", r["kode"]}, {"qty", qty_json(num(r["qty"]))}, {"harga", r["harga"]}});
      c.send({{"stock", out}});
    });
    app.on("GET", "/api/_test/commissions", [&db](Ctx& c) {
      c.send({{"commissions", db.query("SELECT * FROM commissions WHERE store_id = ? ORDER BY rowid", {c.param("storeId")})}});
    });
  }
}

}  // namespace qiro
