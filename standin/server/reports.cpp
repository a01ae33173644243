// Reports built from the recorded rows: a kind names its columns and how a row of the store becomes its cells;
// the view pages them, the export writes all of them (CSV, XLSX or PDF) in the same column order.
#include "reports.h"

#include <sodium.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <functional>
#include <map>

#include "auth.h"
#include "fields.h"
#include "menu_reads.h"
#include "report_files.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

// Rows per page of the view; both the SQL path and the in-memory path page by it.
constexpr int64_t kPage = 50;
// Upper limit for an export, checked in file_answer after search and filter have narrowed the
// rows.
constexpr size_t kMaxExportRows = 100000;

// The key names the cell in the view's JSON rows, the label heads the column in view and export. A
// width of 0 is left out of the answer.
struct Column {
  const char* key;
  const char* label;
  bool right = false;
  int width = 0;
};

// The cells stand in the order of the kind's columns, one for each: the view reads cells[k] for
// column k without a bounds check.
struct Row {
  std::string key;
  std::vector<ReportCell> cells;
  std::string haystack;  // lower-cased text the search looks in
  std::string filter;    // the value the kind's filter matches
};

// Both ends are inclusive. The dates stay yyyy-MM-dd text, which sorts in date order, so plain
// string comparison and SQL BETWEEN work on them.
struct Period {
  std::string start, end;
};

// A whole report before search, filter and paging. A null filter is left out of the answer, and an
// empty search_placeholder makes the view report itself as not searchable.
struct Built {
  std::string title;
  std::vector<Column> columns;
  std::vector<Row> rows;
  json stats = json::array();
  json filter = nullptr;
  bool dated = true;
  std::string search_placeholder;
};

// Puts a dot wherever the number of digits still to come is a multiple of three: 1234567 gets one
// with six left and one with three left, giving 1.234.567. The sign is taken off first so that it
// does not count as a digit.
std::string thousands(int64_t n) {
  std::string d = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i && (d.size() - i) % 3 == 0) out += '.';
    out += d[i];
  }
  return (n < 0 ? "-" : "") + out;
}
// The sign goes before the currency, so -1500 reads "-Rp 1.500".
std::string rupiah(int64_t n) { return (n < 0 ? "-Rp " : "Rp ") + thousands(n < 0 ? -n : n); }
// Carries both forms: CSV and XLSX write the number, the PDF and the view show the dotted text.
ReportCell money_cell(int64_t n) { return {thousands(n), n}; }
ReportCell text_cell(const std::string& s) { return {s, std::nullopt}; }

// Turns SQL NULL and any other non-string into an empty string, so callers need no null check.
std::string str_of(const json& v) { return v.is_string() ? v.get<std::string>() : ""; }

// Falls back from name to email to an empty string. The caller's map lives for one report, so each
// user is queried once however many rows they have; an unknown id is cached as empty too.
std::string user_name(Db& db, const json& id, std::map<std::string, std::string>& cache) {
  std::string k = str_of(id);
  auto it = cache.find(k);
  if (it != cache.end()) return it->second;
  json u = db.one("SELECT name, email FROM users WHERE id = ?", {k});
  std::string n = u.is_null() ? "" : (str_of(u["name"]).empty() ? str_of(u["email"]) : str_of(u["name"]));
  return cache[k] = n;
}

// Counter sales of the period (by the sale's own date), newest first.
Built pos_columns() {
  // Kept apart from pos_report because the paged view needs the title and columns without loading
  // any sales. The order here fixes the order of the cells in pos_report.
  return Built{.title = "Laporan Kasir",
               .columns = {{"nota", "Nota"}, {"tanggal", "Tanggal"}, {"kasir", "Kasir"}, {"metode", "Metode"}, {"item", "Item", true}, {"total", "Total", true}},
               .search_placeholder = "Cari nota atau kasir…"};
}

// Builds every sale of the period in memory, which the export needs; the view goes through
// pos_page instead. A change to what a column shows has to be made in both.
Built pos_report(Db& db, const std::string& store, const Period& p) {
  Built b = pos_columns();
  std::map<std::string, std::string> names;
  std::map<std::string, bool> methods;
  int64_t omzet = 0;
  // Only the date part of created_at is compared, so sales at any hour of the last day are
  // included. The id breaks ties between equal times and keeps the order stable.
  for (const auto& r : db.query("SELECT nota, user_id, total, payload, substr(created_at, 1, 10) AS tgl FROM sales WHERE store_id = ? AND kind = 'POS' "
                                "AND deleted_at IS NULL AND substr(created_at, 1, 10) BETWEEN ? AND ? ORDER BY created_at DESC, id DESC",
                                {store, p.start, p.end})) {
    // Parsing without exceptions: a payload that is not valid JSON gives a non-object, and the
    // sale is still listed, with no method and 0 items.
    json pay = json::parse(str_of(r["payload"]), nullptr, false);
    std::string metode = pay.is_object() ? str_of(pay.value("paymentMethod", json(""))) : "";
    int64_t item = 0;
    // Counts the lines of the sale, not the quantities: one line with jumlah 5 counts as 1.
    if (pay.is_object() && pay["items"].is_array()) item = static_cast<int64_t>(pay["items"].size());
    int64_t total = r["total"].get<int64_t>();
    omzet += total;
    std::string kasir = user_name(db, r["user_id"], names);
    std::string nota = str_of(r["nota"]);
    // The map serves as a sorted set, so each method is offered once and in alphabetical order.
    methods[metode] = true;
    b.rows.push_back({nota,
                      {text_cell(nota), text_cell(str_of(r["tgl"])), text_cell(kasir), text_cell(metode), money_cell(item), money_cell(total)},
                      to_lower(nota + " " + kasir),
                      metode});
  }
  // Taken over the whole period before search and filter, as narrowed runs later on the finished
  // report.
  b.stats = json::array({{{"label", "Transaksi"}, {"value", thousands(static_cast<int64_t>(b.rows.size()))}, {"tone", "neutral"}},
                         {{"label", "Omzet"}, {"value", rupiah(omzet)}, {"tone", "success"}}});
  json opts = json::array();
  // Sales without a method stay in the rows but get no filter option.
  for (const auto& [m, _] : methods)
    if (!m.empty()) opts.push_back({{"value", m}, {"label", m}});
  b.filter = {{"label", "Metode"}, {"options", opts}};
  return b;
}

// Operating expenses of the period, newest first.
Built operational_report(Db& db, const std::string& store, const Period& p) {
  // The search text below also holds keterangan, which has no column, so a search can match a row
  // on words the table does not show.
  Built b{.title = "Laporan Operasional",
          .columns = {{"kode", "Kode"}, {"tanggal", "Tanggal"}, {"nama", "Nama"}, {"tipe", "Tipe"}, {"kasir", "Dicatat oleh"}, {"biaya", "Biaya", true}},
          .search_placeholder = "Cari nama, kode, keterangan…"};
  std::map<std::string, std::string> names;
  std::map<std::string, bool> types;
  int64_t sum = 0;
  // Expenses carry a plain date in tanggal, so it is compared directly, without cutting a
  // timestamp as for sales.
  for (const auto& r : db.query("SELECT * FROM expenses WHERE store_id = ? AND tanggal BETWEEN ? AND ? ORDER BY tanggal DESC, id DESC",
                                {store, p.start, p.end})) {
    int64_t biaya = r["biaya"].get<int64_t>();
    sum += biaya;
    std::string kode = str_of(r["kode"]), tipe = str_of(r["tipe"]);
    // Collects the distinct types in sorted order for the filter options below.
    types[tipe] = true;
    b.rows.push_back({kode,
                      {text_cell(kode), text_cell(str_of(r["tanggal"])), text_cell(str_of(r["nama"])), text_cell(tipe),
                       text_cell(user_name(db, r["user_id"], names)), money_cell(biaya)},
                      to_lower(kode + " " + str_of(r["nama"]) + " " + str_of(r["keterangan"])),
                      tipe});
  }
  b.stats = json::array({{{"label", "Catatan"}, {"value", thousands(static_cast<int64_t>(b.rows.size()))}, {"tone", "neutral"}},
                         {{"label", "Total biaya"}, {"value", rupiah(sum)}, {"tone", "error"}}});
  json opts = json::array();
  for (const auto& [t, _] : types)
    if (!t.empty()) opts.push_back({{"value", t}, {"label", t}});
  b.filter = {{"label", "Tipe biaya"}, {"options", opts}};
  return b;
}

// The kinds whose rows this stand-in does not record yet answer their title and columns.
Built columns_only(const std::string& kind) {
  // Built once, on first use. The columns point at string literals, so copies of them stay valid
  // for as long as the program runs.
  static const std::map<std::string, std::pair<const char*, std::vector<Column>>> kinds = {
      {"mutasi", {"Mutasi Stok", {{"tanggal", "Tanggal"}, {"kode", "Kode"}, {"nama", "Nama"}, {"masuk", "Masuk", true}, {"keluar", "Keluar", true}}}},
      {"valuasi", {"Valuasi Stok", {{"kode", "Kode"}, {"nama", "Nama"}, {"stok", "Stok", true}, {"nilai", "Nilai", true}}}},
      {"surat-jalan", {"Surat Jalan", {{"nota", "Nota"}, {"tanggal", "Tanggal"}, {"pelanggan", "Pelanggan"}}}},
      {"retur", {"Barang Retur", {{"kode", "Kode"}, {"nama", "Nama"}, {"jumlah", "Jumlah", true}}}},
      {"purchases", {"Laporan Pembelian", {{"nota", "Nota"}, {"tanggal", "Tanggal"}, {"supplier", "Supplier"}, {"total", "Total", true}}}},
      {"debts", {"Laporan Hutang", {{"nota", "Nota"}, {"supplier", "Supplier"}, {"sisa", "Sisa", true}}}},
      {"sales-invoice", {"Laporan Sales Invoice", {{"nota", "Nota"}, {"tanggal", "Tanggal"}, {"pelanggan", "Pelanggan"}, {"total", "Total", true}}}},
      {"receivables", {"Laporan Piutang", {{"nota", "Nota"}, {"pelanggan", "Pelanggan"}, {"sisa", "Sisa", true}}}},
      {"attendance", {"Laporan Kehadiran", {{"tanggal", "Tanggal"}, {"nama", "Nama"}, {"masuk", "Masuk"}, {"pulang", "Pulang"}}}},
      {"layanan", {"Laporan Layanan", {{"nota", "Nota"}, {"tanggal", "Tanggal"}, {"layanan", "Layanan"}, {"total", "Total", true}}}},
      {"sesi-talent", {"Sesi Talent", {{"tanggal", "Tanggal"}, {"talent", "Talent"}, {"durasi", "Durasi", true}}}},
      {"performa-talent", {"Performa Talent", {{"talent", "Talent"}, {"order", "Order", true}, {"omzet", "Omzet", true}}}},
      {"fee-talent", {"Fee Talent", {{"talent", "Talent"}, {"fee", "Fee", true}}}},
      {"meja", {"Laporan Meja", {{"meja", "Meja"}, {"transaksi", "Transaksi", true}, {"omzet", "Omzet", true}}}},
  };
  // A kind missing from the table gives an empty report rather than an error; the handlers have
  // already turned unknown kinds away through view_need.
  auto it = kinds.find(kind);
  Built b;
  if (it != kinds.end()) {
    b.title = it->second.first;
    b.columns = it->second.second;
  }
  return b;
}

// The counter-sales view's page straight from SQL: a year of sales is not built row by row for 50 of them.
// The statistics and filter options cover the whole period, the rows and total the search and filter.
json pos_page(Db& db, const std::string& store, const Period& p, const std::string& search, const std::string& filter, int64_t page,
              json& stats, json& options) {
  // Shared by the statistics, the options, the count and the rows, so they agree on which sales
  // belong to the period. The LEFT JOIN keeps sales whose user no longer has a row.
  const std::string base =
      " FROM sales s LEFT JOIN users u ON u.id = s.user_id WHERE s.store_id = ? AND s.kind = 'POS' AND s.deleted_at IS NULL"
      " AND substr(s.created_at, 1, 10) BETWEEN ? AND ?";
  // Bound by position: store, start, end, then the filter, then the search twice, in the order the
  // conditions are appended below.
  std::vector<json> args{store, p.start, p.end};
  stats = json::array();
  options = json::array();
  // -1 means not counted yet, which tells it apart from a period with 0 sales.
  int64_t period_count = -1;
  // Later pages only add rows: the screen takes the statistics and filter from the first.
  if (page == 1) {
    // The coalesce is needed because sum over no rows is NULL, which could not be read as an
    // integer.
    json sum = db.one("SELECT count(*) AS n, coalesce(sum(s.total), 0) AS t" + base, args);
    period_count = sum["n"].get<int64_t>();
    stats = json::array({{{"label", "Transaksi"}, {"value", thousands(sum["n"].get<int64_t>())}, {"tone", "neutral"}},
                         {{"label", "Omzet"}, {"value", rupiah(sum["t"].get<int64_t>())}, {"tone", "success"}}});
    // Runs on the period alone, so picking one method does not make the others vanish from the
    // filter.
    for (const auto& r : db.query("SELECT DISTINCT json_extract(s.payload, '$.paymentMethod') AS m" + base + " ORDER BY m", args))
      if (r["m"].is_string() && !r["m"].get<std::string>().empty()) options.push_back({{"value", r["m"]}, {"label", r["m"]}});
  }
  std::string where = base;
  if (!filter.empty() && filter != "all") {
    where += " AND json_extract(s.payload, '$.paymentMethod') = ?";
    args.push_back(filter);
  }
  if (!search.empty()) {
    // Wildcards typed by the user are escaped to match literally: 50% becomes %50\%%, where only
    // the outer signs are wildcards. The search must arrive in lower case, since it is compared
    // with lower() of the columns.
    std::string like = "%";
    for (char ch : search) {
      if (ch == '%' || ch == '_' || ch == '\\') like += '\\';
      like += ch;
    }
    like += "%";
    where += " AND (lower(s.nota) LIKE ? ESCAPE '\\' OR lower(coalesce(nullif(u.name, ''), u.email, '')) LIKE ? ESCAPE '\\')";
    // Bound twice, once for the nota and once for the cashier's name or email.
    args.push_back(like);
    args.push_back(like);
  }
  const bool searched = where != base;
  // On the first page without search or filter the period's count is already the total, which
  // saves a second count. Later pages and narrowed ones have to count.
  const int64_t total = !searched && period_count >= 0 ? period_count : db.one("SELECT count(*) AS n" + where, args)["n"].get<int64_t>();
  // A copy, so that the limit and offset are added only for the row query. Page 3 skips (3 - 1) *
  // 50 = 100 rows.
  std::vector<json> paged = args;
  paged.push_back(kPage);
  paged.push_back((page - 1) * kPage);
  json rows = json::array();
  // The cashier falls back from name to email to empty just as user_name does, but inside the
  // query, so no lookup per row is needed. A payload without items counts 0.
  for (const auto& r : db.query("SELECT s.nota, s.total, substr(s.created_at, 1, 10) AS tgl, coalesce(nullif(u.name, ''), u.email, '') AS kasir,"
                                " json_extract(s.payload, '$.paymentMethod') AS m, coalesce(json_array_length(s.payload, '$.items'), 0) AS n" +
                                    where + " ORDER BY s.created_at DESC, s.id DESC LIMIT ? OFFSET ?",
                                paged)) {
    const std::string nota = str_of(r["nota"]);
    rows.push_back({{"_key", nota}, {"nota", nota}, {"tanggal", r["tgl"]}, {"kasir", r["kasir"]}, {"metode", str_of(r["m"])},
                    {"item", thousands(r["n"].get<int64_t>())}, {"total", thousands(r["total"].get<int64_t>())}});
  }
  json out = {{"rows", rows}, {"total", total}};
  return out;
}

// Gives the report of any kind held in memory. For pos this is reached from the export only, since
// the view handler branches off earlier.
Built build(Db& db, const std::string& store, const std::string& kind, const Period& p) {
  if (kind == "pos") return pos_report(db, store, p);
  if (kind == "operational") return operational_report(db, store, p);
  return columns_only(kind);
}

// Missing ends default to the first of the current month and to today: on 2024-05-17 that is
// 2024-05-01 to 2024-05-17. Each end defaults on its own, so an end of 2024-04-30 sent alone that
// day falls before the default start and is answered with 400.
Period period_of(Ctx& c) {
  Period p{trim(c.param("start")), trim(c.param("end"))};
  std::string today = local_time("%Y-%m-%d");
  if (p.start.empty()) p.start = today.substr(0, 8) + "01";
  if (p.end.empty()) p.end = today;
  if (!valid_date(p.start) || !valid_date(p.end)) throw ApiError(400, "Periode harus tanggal yyyy-MM-dd.", "VALIDATION");
  // Comparing the text is enough, because both dates passed valid_date just above.
  if (p.start > p.end) throw ApiError(400, "Awal periode sesudah akhirnya.", "VALIDATION");
  return p;
}

// Search (every word in the row's text) and the kind's filter ("all" or empty: none).
std::vector<const Row*> narrowed(const Built& b, Ctx& c) {
  std::string q = to_lower(trim(c.param("search")));
  check_text(q, "search", {.max = 200});
  std::string f = trim(c.param("filter"));
  check_text(f, "filter", {.max = 100});
  // The pointers lead into b.rows, so the report must outlive the result and its rows must not
  // change meanwhile. The order of the rows is kept.
  std::vector<const Row*> out;
  for (const Row& r : b.rows) {
    if (!f.empty() && f != "all" && r.filter != f) continue;
    // The search is looked up as one piece, spaces included: "t12 budi" matches the text "t12
    // budi" but "budi t12" does not.
    if (!q.empty() && r.haystack.find(q) == std::string::npos) continue;
    out.push_back(&r);
  }
  return out;
}

// Serves as the check that a kind exists as well as the lookup of its right, so an unknown kind is
// answered with 404 before rights are examined.
const Need& view_need(const std::string& kind) {
  auto it = report_needs().find(kind);
  if (it == report_needs().end()) throw ApiError(404, "Jenis laporan tidak dikenal.", "NOT_FOUND");
  return it->second;
}

std::string base64(const std::string& bytes) {
  // The length from libsodium includes the closing NUL: 3 bytes need 5 characters here, and the
  // resize below cuts the string back to the 4 that count.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Returns the file inside the JSON answer as base64 text. The format doubles as the file
// extension, which works because anything but the three known words has thrown by then.
json file_answer(const ReportTable& t, const std::string& format, const std::string& stem) {
  // Checked before any writer runs, so an oversized report costs no file building. Exactly 100000
  // rows still pass.
  if (t.rows.size() > kMaxExportRows) throw ApiError(422, "Terlalu banyak baris — persempit periode.", "TOO_MANY_ROWS");
  std::string bytes, mime;
  if (format == "csv") {
    bytes = report_csv(t);
    mime = "text/csv";
  } else if (format == "xlsx") {
    bytes = report_xlsx(t);
    mime = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  } else if (format == "pdf") {
    bytes = report_pdf(t);
    mime = "application/pdf";
  } else {
    throw ApiError(400, "Format ekspor tidak dikenal.", "VALIDATION");
  }
  return {{"base64", base64(bytes)}, {"fileName", stem + "." + format}, {"mimeType", mime}};
}

std::string period_label(const Period& p) { return "Periode " + p.start + " s.d. " + p.end; }

// Profit and loss of the period from the counter and service sales and the expenses.
struct LabaRugi {
  // Whole rupiah. Goods sales fill pendapatan, cogs and sales; service sales fill jasa and
  // jasa_count.
  int64_t pendapatan = 0, cogs = 0, expenses = 0, jasa = 0, sales = 0, jasa_count = 0;
  json recent = json::array();
  int64_t laba_kotor() const { return pendapatan - cogs; }
  // With pendapatan 100000, cogs 60000, jasa 20000 and expenses 30000 the gross profit is 40000
  // and the net 30000.
  int64_t net() const { return laba_kotor() + jasa - expenses; }
  // Net profit as a percentage of goods and service revenue together: 30000 of 120000 is 25.0. A
  // period without revenue gives 0 instead of dividing by zero, even if it had expenses.
  double margin() const {
    int64_t omzet = pendapatan + jasa;
    return omzet ? static_cast<double>(net()) * 100.0 / static_cast<double>(omzet) : 0.0;
  }
};

LabaRugi laba_rugi(Db& db, const std::string& store, const Period& p) {
  LabaRugi l;
  for (const auto& r : db.query("SELECT kind, total, payload FROM sales WHERE store_id = ? AND deleted_at IS NULL AND "
                                "substr(created_at, 1, 10) BETWEEN ? AND ?",
                                {store, p.start, p.end})) {
    int64_t total = r["total"].get<int64_t>();
    // Service sales add no cost of goods, so their items are skipped. Every other kind, not just
    // POS, counts as goods revenue.
    if (str_of(r["kind"]) == "LAYANAN") {
      l.jasa += total;
      ++l.jasa_count;
      continue;
    }
    l.pendapatan += total;
    ++l.sales;
    // An unreadable payload adds no cost, while the sale's total has already been counted as
    // revenue.
    json pay = json::parse(str_of(r["payload"]), nullptr, false);
    if (pay.is_object() && pay["items"].is_array())
      for (const auto& it : pay["items"]) {
        // A missing or non-numeric quantity or purchase price counts as 0, so that line adds no
        // cost.
        double jumlah = it.value("jumlah", json(0)).is_number() ? it["jumlah"].get<double>() : 0;
        double beli = it.value("hargabeli", json(0)).is_number() ? it["hargabeli"].get<double>() : 0;
        // Rounded per line to whole rupiah, since quantities can be fractions: 0.25 of an item
        // bought at 9999 is 2499.75 and is booked as 2500.
        l.cogs += static_cast<int64_t>(jumlah * beli + 0.5);
      }
  }
  // Summed over the whole period in its own query, because the list below stops at the ten latest
  // expenses.
  l.expenses = db.one("SELECT coalesce(sum(biaya), 0) AS s FROM expenses WHERE store_id = ? AND tanggal BETWEEN ? AND ?",
                      {store, p.start, p.end})["s"].get<int64_t>();
  for (const auto& r : db.query("SELECT id, nama, tanggal, tipe, biaya FROM expenses WHERE store_id = ? AND tanggal BETWEEN ? AND ? "
                                "ORDER BY tanggal DESC, id DESC LIMIT 10",
                                {store, p.start, p.end}))
    l.recent.push_back({{"no", r["id"]}, {"nama", r["nama"]}, {"tanggal", r["tanggal"]}, {"tipe", r["tipe"]}, {"biaya", r["biaya"]}});
  return l;
}

// One right covers both the profit and loss view and its export.
constexpr Need kLabaRugi{.module = "REPORTS", .submenu = "reports.profit_loss", .action = "reports.profit_loss:view", .what = "melihat laba rugi"};

}  // namespace

// The handlers keep references to the app and its database, so both must outlive the registered
// routes.
void install_report_routes(App& app) {
  Db& db = app.db();

  // Store access comes first, then the right for the kind, then the period, so a caller without
  // the right gets no data and no remarks on the dates.
  app.on("GET", R"(/api/mobile/reports/([a-z-]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string kind = c.req.matches[1].str();
    require(a, view_need(kind));
    Period p = period_of(c);
    const int64_t page = page_param(c.param("page"));
    // Counter sales are paged in SQL and answered here; all other kinds are built in full and cut
    // to a page further down. Both answers must keep the same members, as one screen reads them.
    if (kind == "pos") {
      // Lower case is what pos_page expects; the filter keeps its case because it is compared
      // exactly.
      std::string q = to_lower(trim(c.param("search"))), f = trim(c.param("filter"));
      check_text(q, "search", {.max = 200});
      check_text(f, "filter", {.max = 100});
      json stats, options;
      json part = pos_page(db, a.store_id, p, q, f, page, stats, options);
      Built cols = pos_columns();
      json columns = json::array();
      for (const Column& col : cols.columns) columns.push_back({{"key", col.key}, {"label", col.label}, {"align", col.right ? "right" : "left"}});
      const int64_t total = part["total"].get<int64_t>();
      // Total pages round up and never fall below 1: 101 sales give 3 pages and none gives 1.
      c.send({{"title", cols.title}, {"columns", columns}, {"rows", part["rows"]}, {"stats", stats}, {"page", page},
              {"totalPages", std::max<int64_t>(1, (total + kPage - 1) / kPage)}, {"total", total}, {"start", p.start}, {"end", p.end},
              {"dated", true}, {"searchable", true}, {"searchPlaceholder", cols.search_placeholder},
              {"filter", {{"label", "Metode"}, {"options", options}}}});
      return;
    }
    Built b = build(db, a.store_id, kind, p);
    // Points into b, which therefore has to stay in place until the page has been written out.
    auto rows = narrowed(b, c);
    const int64_t total = static_cast<int64_t>(rows.size());
    const int64_t pages = std::max<int64_t>(1, (total + kPage - 1) / kPage);
    json cols = json::array(), out = json::array();
    for (const Column& col : b.columns) {
      json j = {{"key", col.key}, {"label", col.label}, {"align", col.right ? "right" : "left"}};
      if (col.width) j["width"] = col.width;
      cols.push_back(j);
    }
    // With 70 rows page 2 covers 50 to 69. A page past the end starts beyond the total, so the
    // loop does not run and the rows come back empty.
    for (int64_t i = (page - 1) * kPage; i < std::min(total, page * kPage); ++i) {
      json r = {{"_key", rows[i]->key}};
      // The view sends the shown text only; the raw numbers are for the exports.
      for (size_t k = 0; k < b.columns.size(); ++k) r[b.columns[k].key] = rows[i]->cells[k].text;
      out.push_back(r);
    }
    json answer = {{"title", b.title}, {"columns", cols}, {"rows", out}, {"stats", b.stats}, {"page", page},
                   {"totalPages", pages}, {"total", total}, {"start", p.start}, {"end", p.end}, {"dated", b.dated},
                   {"searchable", !b.search_placeholder.empty()}, {"searchPlaceholder", b.search_placeholder}};
    if (!b.filter.is_null()) answer["filter"] = b.filter;
    c.send(answer);
  });

  app.on("GET", R"(/api/mobile/reports/([a-z-]+)/export)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string kind = c.req.matches[1].str();
    require(a, view_need(kind));
    // Exporting counter sales needs this right on top of the view right, and the same goes for
    // sales invoices below. Other kinds need the view right alone.
    if (kind == "pos") require(a, Need{.module = "REPORTS", .submenu = "reports.pos", .action = "reports.pos:export", .what = "mengekspor laporan kasir"});
    if (kind == "sales-invoice")
      require(a, Need{.module = "REPORTS", .submenu = "reports.sales_invoice", .action = "reports.sales_invoice:export", .what = "mengekspor laporan sales invoice"});
    Period p = period_of(c);
    Built b = build(db, a.store_id, kind, p);
    // The creation date is the end of the period rather than today, so the same export does not
    // differ from day to day on that account.
    ReportTable t{.title = b.title, .subtitle = period_label(p), .created = p.end};
    for (const Column& col : b.columns) {
      t.headers.push_back(col.label);
      t.right.push_back(col.right);
    }
    // Applies the same search and filter parameters as the view but no paging, so the file holds
    // all matching rows.
    for (const Row* r : narrowed(b, c)) t.rows.push_back(r->cells);
    // The name carries the kind and period, such as pos-2024-05-01_2024-05-31.csv.
    c.send(file_answer(t, c.param("format"), kind + "-" + p.start + "_" + p.end));
  });

  app.on("GET", "/api/mobile/admin/reports", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kLabaRugi);
    Period p = period_of(c);
    LabaRugi l = laba_rugi(db, a.store_id, p);
    // Rounded to one decimal: 12.345 becomes 123.45, then 123, then 12.3.
    double margin = std::round(l.margin() * 10.0) / 10.0;
    // The members set to a fixed 0 have no source in laba_rugi. With jasaModal at 0, the gross
    // profit on services equals their revenue.
    c.send({{"financials",
             {{"netProfit", l.net()}, {"marginBersihTotal", margin}, {"pendapatan", l.pendapatan}, {"cogs", l.cogs},
              {"labaKotorTotal", l.laba_kotor()}, {"expenses", l.expenses}, {"layananLain", 0}, {"jasaOmzetBruto", l.jasa},
              {"jasaModal", 0}, {"feeTalent", 0}, {"gajiTalent", 0}, {"jasaLabaKotor", l.jasa}}},
            {"details", {{"salesCount", l.sales}, {"transaksiJasa", l.jasa_count}, {"transaksiLayananLain", 0}}},
            {"operational", {{"recent", l.recent}}},
            {"start", p.start},
            {"end", p.end}});
  });

  app.on("GET", "/api/mobile/admin/reports/export", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kLabaRugi);
    Period p = period_of(c);
    LabaRugi l = laba_rugi(db, a.store_id, p);
    ReportTable t{.title = "Laba Rugi", .subtitle = period_label(p), .headers = {"Pos", "Nilai"}, .right = {false, true}, .created = p.end};
    // The order of this list is the order of the lines in the file, each total following the
    // figures it is made from.
    for (const auto& [label, n] : std::vector<std::pair<std::string, int64_t>>{{"Pendapatan", l.pendapatan},
                                                                              {"Modal barang (HPP)", l.cogs},
                                                                              {"Laba Kotor", l.laba_kotor()},
                                                                              {"Pendapatan jasa", l.jasa},
                                                                              {"Biaya Operasional", l.expenses},
                                                                              {"Laba Bersih", l.net()}})
      t.rows.push_back({text_cell(label), money_cell(n)});
    c.send(file_answer(t, c.param("format"), "laba-rugi-" + p.start + "_" + p.end));
  });

  // Everything registered below exists only with test_control on, so ordinary routes have to go
  // above this line.
  if (!app.settings().test_control) return;

  // A year of counter sales in one step, for the large-report tests: `count` sales of one product, spread over
  // the days from `start` (one a day round-robin over `days`), each "T<n>" for `total`, paid in cash.
  app.on("POST", "/api/_test/report-sales", [&db](Ctx& c) {
    const std::string store = c.str("storeId"), start = c.str("start");
    const int64_t count = int_member(c.body, "count", 0, 0, 200000), days = int_member(c.body, "days", 1, 1, 366),
                  total = int_member(c.body, "total", 10000, 0, 1000000000);
    if (!valid_date(start)) throw ApiError(400, "start harus yyyy-MM-dd.", "VALIDATION");
    // The sales are booked under the store's owner, because the reports look up a cashier for each
    // sale.
    json owner = db.one("SELECT user_id FROM memberships WHERE store_id = ? AND role = 'OWNER'", {store});
    if (owner.is_null()) throw ApiError(404, "Toko tidak ditemukan.", "NOT_FOUND");
    std::tm tm{};
    std::sscanf(start.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_hour = 12;
    // Noon UTC of the first day; adding whole days of 86400 seconds then lands on noon of each
    // later date.
    const time_t t0 = timegm(&tm);
    db.tx([&] {
      for (int64_t i = 0; i < count; ++i) {
        // Wraps around after the last day: with 30 days, sale 0 and sale 30 both fall on the start
        // date.
        time_t t = t0 + static_cast<time_t>(i % days) * 86400;
        std::tm d{};
        gmtime_r(&t, &d);
        char iso[32];
        // The first ten characters are the date the reports compare with the period.
        std::strftime(iso, sizeof iso, "%Y-%m-%dT12:00:00.000Z", &d);
        std::string nota = "T" + std::to_string(i + 1);
        // Shaped as the reports read it: a method and one item line whose purchase price is half
        // the total, so a sale of 10000 brings 5000 cost of goods.
        json payload = {{"nota", nota}, {"paymentMethod", "TUNAI"},
                        {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", total}, {"hargabeli", total / 2}, {"jumlah", 1}}}}};
        db.run("INSERT INTO sales(store_id, kind, no, nota, idempotency_key, device_id, user_id, total, payload, created_at, recorded_at)"
               " VALUES (?,?,?,?,?,?,?,?,?,?,?)",
               {store, "POS", i + 1, nota, "lap-" + std::to_string(i + 1), "uji", owner["user_id"], total, payload.dump(), iso, iso});
      }
    });
    c.send({{"ok", true}, {"count", count}});
  });
}

}  // namespace qiro
