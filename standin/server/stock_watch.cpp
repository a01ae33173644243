// The routes that watch and correct stock. Quantities stay integers at each product's scale; the answers
// that carry `skalaQty` carry stock as stored, the rest real quantities.
#include "stock_watch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "stores.h"
#include "util.h"
#include "writes.h"

namespace qiro {

namespace {

// Answers the requests that list, value and correct a store's stock, and keeps its shopping list.
// A handler resolves the store and checks a Need before it touches the data; the searchable lists
// then extend a base query with filters, pushing parameters in the order of their question marks.
// A stock count rewrites product stock, draws down the lots and stores an OPNAME note in one
// transaction, and the history route reads those notes back from their JSON payload. The ABC
// analysis is worked out in memory from the sale payloads of its window.
constexpr Need kAdjustRead{.module = "INVENTORY", .submenu = "stock.adjustment", .what = "melihat penyesuaian stok"};
constexpr Need kAdjustWrite{.module = "INVENTORY", .level = 2, .submenu = "stock.adjustment",
                            .action = "stock.adjustment:submit", .what = "menyimpan penyesuaian stok"};
constexpr Need kStockData{.module = "INVENTORY", .submenu = "stock.data", .what = "melihat data stok"};
constexpr Need kStockLow{.module = "INVENTORY", .submenu = "stock.low", .what = "melihat stok menipis"};
constexpr Need kExpiring{.module = "INVENTORY", .submenu = "stock.expiring", .what = "melihat barang kadaluarsa"};
constexpr Need kAbc{.module = "TOOLS", .submenu = "tools.abc", .what = "melihat analisis ABC"};
constexpr Need kShoppingRead{.module = "TOOLS", .submenu = "tools.reminders", .what = "melihat daftar belanja"};
constexpr Need kShoppingWrite{.module = "TOOLS", .level = 2, .submenu = "tools.reminders", .what = "mengubah daftar belanja"};

constexpr int64_t kOverviewPage = 25;
constexpr int64_t kAdjustPage = 25;

// Runs whenever the routes are installed; IF NOT EXISTS keeps the rows of earlier runs. The insert
// in the shopping route names no status, so a new item starts as TERBUKA through the column
// default.
void ensure_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS shopping_items (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  nama       TEXT NOT NULL,
  qty        INTEGER NOT NULL,
  source     TEXT NOT NULL DEFAULT 'MANUAL',
  kode       TEXT,
  catatan    TEXT,
  status     TEXT NOT NULL DEFAULT 'TERBUKA',
  created_at TEXT NOT NULL
);
)SQL");
}

// Builds a "contains" pattern in which the user's own wildcards count as plain characters: 50%
// becomes %50\%%. The backslash works only where the LIKE says ESCAPE '\', so a new search
// condition must say it too.
std::string like_of(const std::string& text) {
  std::string out = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// Turns a stored integer into a real quantity: 1500 at scale 1000 is 1.5. A scale below 1 is taken
// as 1, so a zero cannot divide.
double real_qty(const json& stored, const json& scale) {
  return static_cast<double>(stored.get<int64_t>()) / static_cast<double>(std::max<int64_t>(1, scale.get<int64_t>()));
}

// A sale line's quantity as it was kept: a number, or wire text.
double line_qty(const json& v) {
  // Text is read up to its first non-numeric character, and text without a leading number ends up
  // as 0. One odd line therefore adds nothing instead of failing the whole analysis.
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      return std::stod(v.get<std::string>());
    } catch (...) {
    }
  }
  return 0;
}

// A line's revenue: price × quantity less its own discount (a line may carry no discount members at all).
double number_of(const json& it, const char* key) {
  auto f = it.find(key);
  return f != it.end() && f->is_number() ? f->get<double>() : 0;
}
double line_revenue(const json& it) {
  double q = line_qty(it.value("jumlah", json(0)));
  double gross = number_of(it, "harga") * q;
  double pct = number_of(it, "diskon_persen");
  // A percentage wins over an amount, and the amount is per unit. With price 10000 and quantity 2,
  // 10 percent leaves 18000, while an amount of 500 leaves 19000.
  if (pct > 0) return gross - gross * pct / 100;
  return gross - number_of(it, "diskon_harga") * q;
}

// Takes `amount` (at the product's scale) out of its lots, earliest expiry first (lots without one last).
void take_from_lots(Db& db, const std::string& store, const std::string& kode, int64_t amount) {
  // `expired IS NULL` is 0 for dated lots and 1 for the others, which puts the undated ones last;
  // the id settles equal dates by age of entry.
  for (const auto& lot : db.query("SELECT id, qty FROM stock_lots WHERE store_id = ? AND kode = ? AND qty > 0 "
                                  "ORDER BY expired IS NULL, expired, id",
                                  {store, kode})) {
    if (amount <= 0) break;
    int64_t q = lot["qty"].get<int64_t>();
    // Taking 4 from lots of 3 and 5 empties the first and leaves 4 in the second. If the lots hold
    // less than the amount, they stop at zero and the remainder is borne by the product's stock
    // figure alone.
    int64_t take = std::min(q, amount);
    db.run("UPDATE stock_lots SET qty = ? WHERE id = ?", {q - take, lot["id"]});
    amount -= take;
  }
}

// Parsing is told not to throw: an unreadable payload becomes an empty object, so the note is
// still listed, with a null remark and no lines.
json adjustment_note(const json& row) {
  json p = json::parse(row["payload"].get<std::string>(), nullptr, false);
  if (!p.is_object()) p = json::object();
  return {{"nota", row["nota"]},
          {"tgl", row["created_at"]},
          {"oleh", row["oleh"]},
          {"keterangan", p.value("keterangan", json(nullptr))},
          {"lines", p.value("lines", json::array())}};
}

}  // namespace

void install_stock_watch_routes(App& app) {
  // The handlers keep references to the app and the database and run after this function has
  // returned, so both must outlive the routes.
  Db& db = app.db();
  ensure_tables(db);

  // ---- stock counts ----
  app.on("GET", "/api/mobile/stock/adjustment", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kAdjustRead);
    // The left join keeps notes whose user row cannot be found; `oleh` is then null. An inner join
    // would drop them from the history.
    std::string sql = "SELECT m.*, u.name AS oleh FROM stock_moves m LEFT JOIN users u ON u.id = m.user_id "
                      "WHERE m.store_id = ? AND m.arah = 'OPNAME'";
    std::vector<json> params{a.store_id};
    // Both bounds are optional and inclusive, and the first letter of the name picks the
    // comparison. The stored moment is turned into a local day first, so a note made just after
    // local midnight falls on the day the shop saw.
    for (const char* k : {"start", "end"}) {
      const std::string v = c.param(k);
      if (v.empty()) continue;
      if (!valid_date(v)) throw ApiError(400, std::string(k) + " harus tanggal yyyy-MM-dd.", "VALIDATION");
      sql += std::string(" AND date(m.created_at, 'localtime') ") + (k[0] == 's' ? ">= ?" : "<= ?");
      params.push_back(v);
    }
    const std::string q = trim(c.param("search"));
    if (!q.empty()) {
      // Three question marks need three parameters, hence the loop after this line. A column added
      // here needs one more turn.
      sql += " AND (m.nota LIKE ? ESCAPE '\\' OR u.name LIKE ? ESCAPE '\\' OR json_extract(m.payload, '$.keterangan') LIKE ? ESCAPE '\\')";
      for (int i = 0; i < 3; ++i) params.push_back(like_of(q));
    }
    const int64_t page = page_param(c.param("page"));
    // The count reuses the filtered query and must run before the limit and offset are pushed, or
    // there would be more parameters than question marks.
    const int64_t total = db.one("SELECT count(*) AS n FROM (" + sql + ")", params)["n"].get<int64_t>();
    params.push_back(kAdjustPage);
    // Page 1 skips nothing and page 3 skips 50 rows.
    params.push_back((page - 1) * kAdjustPage);
    json items = json::array();
    for (const auto& r : db.query(sql + " ORDER BY m.id DESC LIMIT ? OFFSET ?", params)) items.push_back(adjustment_note(r));
    // The page count rounds up: 51 notes give (51 + 24) / 25 = 3 pages. An empty history still
    // reports one page.
    c.send({{"items", items}, {"page", page}, {"total", total},
            {"totalPages", std::max<int64_t>(1, (total + kAdjustPage - 1) / kAdjustPage)},
            {"can", {{"submit", allows(rights_of(a), kAdjustWrite)}}}});
  });

  // The counted stock replaces the recorded one, less what moved since the count's line was filled in: a line
  // that says what it started from (`sebelum`) sets current + (counted − started), so a sale made while
  // counting is not undone.
  app.on("POST", "/api/mobile/stock/adjustment", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kAdjustWrite);
    Session& s = app.auth(c);
    const std::string ket = text_member(c.body, "keterangan", {.max = 500, .multiline = true});
    const json& items = c.arg("items");
    if (!items.is_array() || items.empty()) throw ApiError(400, "Penyesuaian tanpa barang.", "INVALID_PAYLOAD");
    if (items.size() > 1000) throw ApiError(400, "Terlalu banyak baris penyesuaian.", "INVALID_PAYLOAD");
    json out;
    // One transaction spans the lines and the note, because a bad line late in the list must not
    // leave the earlier products corrected without a note.
    db.tx([&] {
      json lines = json::array();
      std::set<std::string> seen;
      for (const auto& it : items) {
        if (!it.is_object()) throw ApiError(400, "Baris penyesuaian tidak valid.", "INVALID_PAYLOAD");
        const std::string kode = text_member(it, "kode", {.max = 64}, true);
        // A second line for the same product would work from the stock the first had just set, so
        // the difference could be applied twice.
        if (!seen.insert(kode).second) throw ApiError(400, "Barang " + kode + " tercantum dua kali.", "INVALID_PAYLOAD");
        const std::string catatan = text_member(it, "catatan", {.max = 500});
        json p = db.one("SELECT nama, sisa, skala_qty, satuan FROM products WHERE store_id = ? AND kode = ? AND deleted = 0",
                        {a.store_id, kode});
        if (p.is_null()) throw ApiError(400, "Barang tidak ditemukan: " + kode, "UNKNOWN_PRODUCT");
        const int64_t scale = p["skala_qty"].get<int64_t>();
        // Zero is a valid count, so a missing figure has to be refused rather than read as zero.
        if (!it.contains("sesudah") || it["sesudah"].is_null()) throw ApiError(400, "Baris " + kode + " tanpa stok fisik.", "INVALID_QTY");
        const int64_t counted = qty_from_wire(it["sesudah"], scale, "sesudah");
        // The limit is given in whole units and is scaled to match the stored integers. A physical
        // count cannot be negative, but recorded stock can be, so the starting and final figures
        // may go down to the negative limit.
        const int64_t bound = kMaxStockUnits * scale;
        if (counted < 0 || counted > bound) throw ApiError(400, "Stok fisik " + kode + " di luar batas.", "INVALID_QTY");
        const int64_t current = p["sisa"].get<int64_t>();
        int64_t target = counted;
        if (it.contains("sebelum") && !it["sebelum"].is_null()) {
          const int64_t started = qty_from_wire(it["sebelum"], scale, "sebelum");
          if (started < -bound || started > bound) throw ApiError(400, "Stok tercatat " + kode + " di luar batas.", "INVALID_QTY");
          // Counting starts at 10, three are sold meanwhile so the record says 7, and 8 were
          // counted: the target is 7 + (8 - 10) = 5. Without `sebelum` the target would simply be
          // 8.
          target = current + (counted - started);
        }
        if (target < -bound || target > bound) throw ApiError(400, "Stok barang " + kode + " melampaui batas.", "INVALID_QTY");
        db.run("UPDATE products SET sisa = ?, dipakai = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
               {target, next_rev(db), iso_now(), a.store_id, kode});
        // The lots follow a fall in stock only. A rise leaves them alone, since a count line
        // brings no batch or expiry from which to make a lot.
        if (target < current) take_from_lots(db, a.store_id, kode, current - target);
        // The note records the stock found at saving time, not the client's starting figure, so
        // `sebelum` plus `selisih` equals `sesudah`. In the example above it holds 7, -2 and 5, as
        // scaled integers.
        lines.push_back({{"kode", kode}, {"nama", p["nama"]}, {"sebelum", current}, {"sesudah", target},
                         {"selisih", target - current}, {"satuan", p["satuan"]}, {"skalaQty", scale},
                         {"catatan", catatan.empty() ? json(nullptr) : json(catatan)}});
      }
      char buf[64];
      // The number is drawn once the lines have passed, inside the same transaction. Number 7 in
      // January 2025 reads PS250100007.
      std::snprintf(buf, sizeof buf, "PS%s%05lld", local_time("%y%m").c_str(),
                    static_cast<long long>(store_counter_next(db, a.store_id, "PENYESUAIAN")));
      const std::string nota = buf;
      json payload = {{"keterangan", ket.empty() ? json(nullptr) : json(ket)}, {"lines", lines}};
      db.run("INSERT INTO stock_moves(store_id, arah, nota, idempotency_key, user_id, payload, created_at) VALUES (?,?,?,?,?,?,?)",
             {a.store_id, "OPNAME", nota, nullptr, s.user_id, payload.dump(), iso_now()});
      out = {{"ok", true}, {"nota", nota}};
    });
    c.send(out);
  });

  // ---- overview ----
  app.on("GET", "/api/mobile/admin/stock", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    // The view chooses both the permission and the filter, so someone allowed to see low stock
    // does not need the right to the full list.
    const bool low = c.param("view") == "low";
    require(a, low ? kStockLow : kStockData);
    std::string where = " FROM products WHERE store_id = ? AND deleted = 0";
    std::vector<json> params{a.store_id};
    // A minimum of 0 means none is set. The comparison is strict: stock equal to its minimum is
    // not low yet. Both figures are at the product's scale and compare directly.
    if (low) where += " AND stokmin > 0 AND sisa < stokmin";
    const std::string q = trim(c.param("search"));
    if (!q.empty()) {
      where += " AND (kode LIKE ? ESCAPE '\\' OR nama LIKE ? ESCAPE '\\' OR kategori LIKE ? ESCAPE '\\')";
      for (int i = 0; i < 3; ++i) params.push_back(like_of(q));
    }
    const int64_t page = page_param(c.param("page"));
    const int64_t total = db.one("SELECT count(*) AS n" + where, params)["n"].get<int64_t>();
    // These totals cover the whole store whatever the view or search. The cast prevents integer
    // division, which would make 1500 at scale 1000 count as 1 instead of 1.5, and coalesce gives
    // an empty store 0 instead of null.
    json st = db.one("SELECT count(*) AS n, coalesce(sum(CAST(sisa AS REAL) / skala_qty), 0) AS stok, "
                     "coalesce(sum(CAST(terjual AS REAL) / skala_qty), 0) AS keluar FROM products WHERE store_id = ? AND deleted = 0",
                     {a.store_id});
    params.push_back(kOverviewPage);
    params.push_back((page - 1) * kOverviewPage);
    json items = json::array();
    // Names can repeat, so the code completes the order; otherwise a product could show on two
    // pages or on none.
    for (const auto& r : db.query("SELECT kode, nama, kategori, sisa, stokmin, skala_qty" + where + " ORDER BY nama, kode LIMIT ? OFFSET ?", params))
      items.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}, {"kategori", r["kategori"]}, {"sisa", r["sisa"]},
                       {"stokmin", r["stokmin"].get<int64_t>() > 0 ? r["stokmin"] : json(nullptr)}, {"skalaQty", r["skala_qty"]}});
    // Three decimals are kept, which hides the tails that summing fractions leaves behind.
    auto rounded = [](const json& v) { return std::round(v.get<double>() * 1000) / 1000; };
    c.send({{"items", items}, {"page", page}, {"totalCount", total},
            {"stats", {{"jumlah_produk", st["n"]}, {"stok_tersedia", rounded(st["stok"])}, {"barang_keluar", rounded(st["keluar"])}}}});
  });

  // ---- expiring lots ----
  app.on("GET", "/api/mobile/stock/expiring", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kExpiring);
    json settings = store_settings(a.store);
    const json set_days = settings.value("expiringDays", json(30));
    // A stored setting that is negative or not a whole number is ignored in favour of 30 days.
    const int64_t def = set_days.is_number_integer() && set_days.get<int64_t>() >= 0 ? set_days.get<int64_t>() : 30;
    int64_t days = def;
    if (!c.param("days").empty()) {
      const std::string d = c.param("days");
      // Digits only and at most four of them: this rules out signs and blanks, and the conversion
      // below cannot overflow.
      if (d.size() > 4 || d.find_first_not_of("0123456789") != std::string::npos)
        throw ApiError(400, "days harus bilangan bulat 0-9999.", "VALIDATION");
      days = std::stoll(d);
    }
    // Days left are counted between local calendar dates, so a lot that expired yesterday has -1.
    // There is no lower bound: lots already past their date stay listed while they hold stock.
    // Joining the products drops the lots of deleted ones, and a lot without a known supplier
    // stays.
    std::string sql =
        "SELECT l.id, l.kode, p.nama, l.batch, l.qty, l.expired, l.nota, p.satuan, p.skala_qty, p.hargabeli, s.nama AS supplier, "
        "CAST(julianday(l.expired) - julianday(date('now', 'localtime')) AS INTEGER) AS sisa_hari "
        "FROM stock_lots l JOIN products p ON p.store_id = l.store_id AND p.kode = l.kode AND p.deleted = 0 "
        "LEFT JOIN suppliers s ON s.store_id = l.store_id AND s.kode = l.supplier "
        "WHERE l.store_id = ? AND l.qty > 0 AND l.expired IS NOT NULL "
        "AND julianday(l.expired) - julianday(date('now', 'localtime')) <= ?";
    std::vector<json> params{a.store_id, days};
    const std::string q = trim(c.param("search"));
    if (!q.empty()) {
      sql += " AND (p.nama LIKE ? ESCAPE '\\' OR l.kode LIKE ? ESCAPE '\\' OR l.batch LIKE ? ESCAPE '\\' OR s.nama LIKE ? ESCAPE '\\')";
      for (int i = 0; i < 4; ++i) params.push_back(like_of(q));
    }
    json items = json::array();
    int64_t kritis = 0, risiko = 0;
    for (const auto& r : db.query(sql + " ORDER BY l.expired, l.id", params)) {
      const double qty = real_qty(r["qty"], r["skala_qty"]);
      const int64_t nilai = std::llround(qty * r["hargabeli"].get<double>());
      const int64_t sisa = r["sisa_hari"].get<int64_t>();
      // The critical mark is fixed at 30 days and includes expired lots. It does not follow the
      // requested window: with `days` at 7 it counts the full list.
      if (sisa <= 30) ++kritis;
      // Adding the rounded values makes the summary equal the sum of the rows shown.
      risiko += nilai;
      items.push_back({{"id", r["id"]}, {"kode", r["kode"]}, {"nama", r["nama"]}, {"batchNo", r["batch"]},
                       {"qtyRemaining", qty}, {"satuan", r["satuan"]}, {"expired", r["expired"]}, {"sisaHari", sisa},
                       {"nilaiRisiko", nilai}, {"supplier", r["supplier"]}, {"sourceNota", r["nota"]}});
    }
    c.send({{"items", items}, {"days", days}, {"defaultDays", def}, {"dayOptions", {7, 30, 90}},
            {"summary", {{"total", items.size()}, {"kritis", kritis}, {"nilaiRisiko", risiko}}}});
  });

  // ---- ABC ----
  // Products ordered by revenue in the window: A while the running share stays within 80 % (the top seller
  // always A), B within 95 %, C the rest that sold; MATI sold nothing and still holds stock.
  app.on("GET", "/api/mobile/analysis/abc", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    // The owner check comes on top of the Need, so a staff role granted this submenu is still
    // refused.
    if (a.role != "OWNER") throw ApiError(403, std::string("Anda tidak punya izin ") + kAbc.what + ".", "FORBIDDEN", "Forbidden");
    require(a, kAbc);
    const int64_t window = 90;
    struct Agg {
      double omzet = 0, qty = 0;
    };
    std::map<std::string, Agg> sold;
    // The window runs 90 days back from this moment, not from the start of a day. Sales marked as
    // deleted do not count.
    for (const auto& r : db.query("SELECT payload FROM sales WHERE store_id = ? AND deleted_at IS NULL "
                                  "AND julianday(created_at) >= julianday('now') - ?",
                                  {a.store_id, window})) {
      json p = json::parse(r["payload"].get<std::string>(), nullptr, false);
      // An unreadable sale, or one without an item list, is passed over so that it cannot stop the
      // analysis.
      if (!p.is_object() || !p.contains("items") || !p["items"].is_array()) continue;
      for (const auto& it : p["items"]) {
        if (!it.is_object() || !it.value("kode", json()).is_string()) continue;
        Agg& g = sold[it["kode"].get<std::string>()];
        g.omzet += line_revenue(it);
        g.qty += line_qty(it.value("jumlah", json(0)));
      }
    }
    struct Row {
      json p;
      double omzet, qty, modal;
      std::string grade;
    };
    std::vector<Row> rows;
    double total = 0;
    // The loop goes over the present products, so revenue from codes that no longer match one
    // enters neither the rows nor the total that the shares are measured against.
    for (const auto& p : db.query("SELECT kode, nama, sisa, skala_qty, hargabeli FROM products WHERE store_id = ? AND deleted = 0", {a.store_id})) {
      auto it = sold.find(p["kode"].get<std::string>());
      const double stock = real_qty(p["sisa"], p["skala_qty"]);
      // Negative stock ties up no money, so it is valued as zero.
      const double modal = std::max(0.0, stock) * p["hargabeli"].get<double>();
      // Sales that add up to zero or less count as unsold. Such a product is MATI while it has
      // stock and is left out when it has none.
      if (it == sold.end() || it->second.qty <= 0) {
        if (stock > 0) rows.push_back({p, 0, 0, modal, "MATI"});
        continue;
      }
      rows.push_back({p, it->second.omzet, it->second.qty, modal, ""});
      total += it->second.omzet;
    }
    // Equal revenue is settled by code, so the grades near a boundary do not depend on the order
    // in which the database returned the rows.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
      if (x.omzet != y.omzet) return x.omzet > y.omzet;
      return x.p["kode"].get<std::string>() < y.p["kode"].get<std::string>();
    });
    double running = 0;
    bool first = true;
    for (auto& r : rows) {
      if (r.grade == "MATI") continue;
      running += r.omzet;
      // Revenues of 700, 200 and 100 give running shares of 70, 90 and 100: A, B and C. A single
      // product with 90 percent is still A because it comes first. The tiny allowance keeps an
      // exact 80 or 95 on the better side despite rounding, and a zero total counts as 100 to
      // avoid dividing by it.
      const double share = total > 0 ? running / total * 100 : 100;
      r.grade = first || share <= 80 + 1e-9 ? "A" : share <= 95 + 1e-9 ? "B" : "C";
      first = false;
    }
    json ringkasan = json::object();
    // The four grades are set up in advance, so the answer shows zeros for a grade that no product
    // reached.
    for (const char* g : {"A", "B", "C", "MATI"}) ringkasan[g] = {{"jumlahSku", 0}, {"omzet", 0}, {"modalTerikat", 0}};
    const std::string grade = c.param("grade");
    const std::string q = to_lower(trim(c.param("search")));
    json out = json::array();
    for (const auto& r : rows) {
      // The summary is filled before the grade and search filters below, so it describes the whole
      // store while the rows show the selection.
      json& s = ringkasan[r.grade];
      s["jumlahSku"] = s["jumlahSku"].get<int64_t>() + 1;
      s["omzet"] = s["omzet"].get<int64_t>() + std::llround(r.omzet);
      s["modalTerikat"] = s["modalTerikat"].get<int64_t>() + std::llround(r.modal);
      if (!grade.empty() && grade != r.grade) continue;
      if (!q.empty() && to_lower(r.p["nama"].get<std::string>()).find(q) == std::string::npos &&
          to_lower(r.p["kode"].get<std::string>()).find(q) == std::string::npos)
        continue;
      // The share has one decimal: a third of the revenue shows as 33.3. `ads` spreads the
      // quantity over the full window, so 45 sold gives 0.5 a day even for a product that is new.
      out.push_back({{"kode", r.p["kode"]}, {"nama", r.p["nama"]}, {"sisa", r.p["sisa"]}, {"skalaQty", r.p["skala_qty"]},
                     {"omzet", std::llround(r.omzet)},
                     {"porsiOmzet", total > 0 ? std::round(r.omzet / total * 1000) / 10 : 0.0},
                     {"grade", r.grade}, {"qtyTerjual", r.qty},
                     {"ads", std::round(r.qty / static_cast<double>(window) * 100) / 100},
                     {"modalTerikat", std::llround(r.modal)}});
    }
    c.send({{"windowDays", window}, {"ringkasan", ringkasan}, {"rows", out}, {"total", out.size()}});
  });

  // ---- shopping list ----
  app.on("GET", "/api/mobile/shopping", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kShoppingRead);
    const bool all = c.param("termasukDibeli") == "1";
    json items = json::array();
    // The comparison in the order is 0 for open items and 1 for bought ones, which keeps the open
    // ones on top.
    for (const auto& r : db.query(std::string("SELECT * FROM shopping_items WHERE store_id = ?") +
                                      (all ? "" : " AND status = 'TERBUKA'") + " ORDER BY status = 'DIBELI', id",
                                  {a.store_id}))
      items.push_back({{"id", r["id"]}, {"nama", r["nama"]}, {"qty", r["qty"]}, {"source", r["source"]},
                       {"kode", r["kode"]}, {"catatan", r["catatan"]}, {"status", r["status"]}});
    c.send({{"items", items}});
  });

  app.on("POST", "/api/mobile/shopping", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kShoppingWrite);
    const std::string intent = c.str("intent");
    // A function rather than a value, so the quantity is demanded by the intents that use it;
    // ticking off or deleting an item works without one.
    auto qty = [&]() {
      if (!c.body.contains("qty") || c.body["qty"].is_null()) throw ApiError(400, "qty wajib diisi.", "VALIDATION");
      return int_member(c.body, "qty", 1, 1, 1'000'000);
    };
    json out = {{"ok", true}};
    db.tx([&] {
      if (intent == "tambah") {
        const std::string nama = text_member(c.body, "nama", {.max = 200}, true);
        db.run("INSERT INTO shopping_items(store_id, nama, qty, source, created_at) VALUES (?,?,?,?,?)",
               {a.store_id, nama, qty(), "MANUAL", iso_now()});
        out["id"] = db.last_id();
        // This leaves the transaction body, not the handler: the answer with the new id is still
        // sent below.
        return;
      }
      const int64_t id = int_member(c.body, "id", 0, 1, INT64_MAX);
      // The updates that follow name the row by id alone, so this lookup is what ties the item to
      // the caller's store. It must stay ahead of them.
      if (db.one("SELECT 1 AS x FROM shopping_items WHERE store_id = ? AND id = ?", {a.store_id, id}).is_null())
        throw ApiError(404, "Barang tidak ada di daftar belanja.", "NOT_FOUND");
      if (intent == "qty") db.run("UPDATE shopping_items SET qty = ? WHERE id = ?", {qty(), id});
      else if (intent == "dibeli") db.run("UPDATE shopping_items SET status = 'DIBELI' WHERE id = ?", {id});
      else if (intent == "buka-lagi") db.run("UPDATE shopping_items SET status = 'TERBUKA' WHERE id = ?", {id});
      else if (intent == "hapus") db.run("DELETE FROM shopping_items WHERE id = ?", {id});
      else throw ApiError(400, "Intent tidak dikenal.", "VALIDATION");
    });
    c.send(out);
  });
}

}  // namespace qiro
