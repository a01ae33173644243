// The store assistant without a language model: a rule-based responder over the store's own rows, the
// proposals it issues (recorded only when the same user confirms the same proposal once), and the assistant's
// settings with the stock-optimisation configurations.
#include "assistant.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <regex>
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

// Answers chat questions by looking for fixed phrases and reading the store's rows, and keeps the
// assistant's settings. A chat request is tried in a set order: a confirmation, a queued scripted
// answer, the store's on/off switch, then the rules in answer_question. A rule that would add data
// only builds a proposal, which issue stores under a new id; confirm later matches that id to the
// store, user and tool, and claims it in the transaction that writes the data. The settings routes
// check a complete object against default_settings, and each change answers the full settings
// again. The scripted queue is the only state held in memory, guarded by its own mutex.
constexpr Need kSalesRead{.module = "REPORTS", .level = 1, .what = "melihat laporan penjualan"};
constexpr Need kStockRead{.module = "PRODUCTS", .level = 1, .what = "melihat stok barang"};
constexpr Need kProductCreate{.module = "PRODUCTS", .level = 2, .submenu = "products.list", .action = "products.list:create", .what = "menambah barang"};
constexpr Need kSupplierCreate{.module = "PURCHASES", .level = 2, .what = "menambah supplier"};
constexpr Need kSettingsRead{.module = "SETTINGS", .level = 1, .what = "melihat pengaturan asisten"};
constexpr Need kSettingsEdit{.module = "SETTINGS", .level = 2, .what = "mengubah pengaturan asisten"};

// The tools that confirm carries out. A name added here also needs its own branch there, because
// the last branch treats whatever is left as a new supplier.
const char* const kTools[] = {"customers.create", "suppliers.create", "expenses.create", "products.create"};
// Sent to the client as choices and checked again when the settings are saved.
const int kExpiryOptions[] = {7, 14, 30, 60, 90};
// The refusal text in checked_settings spells out these numbers, so change both together.
const int kIntervals[] = {3, 7, 14, 30};

// Runs at every start and creates only missing tables, so a column changed here does not reach a
// table that already exists. In ai_proposals a null used_at marks a proposal that is still open.
void ensure_tables(Db& db) {
  db.exec(R"(
CREATE TABLE IF NOT EXISTS ai_proposals (
  id        TEXT PRIMARY KEY,
  store_id  TEXT NOT NULL,
  user_id   TEXT NOT NULL,
  tool      TEXT NOT NULL,
  args      TEXT NOT NULL,
  issued_at TEXT NOT NULL,
  used_at   TEXT,
  kanal     TEXT,
  transkrip TEXT
);
CREATE TABLE IF NOT EXISTS ai_settings (
  store_id TEXT PRIMARY KEY,
  data     TEXT NOT NULL,
  last_run TEXT
);
CREATE TABLE IF NOT EXISTS ai_stock_opt_configs (
  id            INTEGER PRIMARY KEY,
  store_id      TEXT NOT NULL,
  name          TEXT NOT NULL,
  min_price     INTEGER NOT NULL,
  max_price     INTEGER,
  safety_buffer REAL NOT NULL,
  priority      INTEGER NOT NULL
);
)");
}

// Writes rupiah with dots between thousands and the sign before the unit: 1500000 gives
// "Rp1.500.000" and -2500 gives "-Rp2.500".
std::string rupiah(int64_t n) {
  std::string d = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    // A dot goes where the digits still to come are a multiple of three; with seven digits that is
    // before the second and the fifth.
    if (i > 0 && (d.size() - i) % 3 == 0) out += '.';
    out += d[i];
  }
  return std::string(n < 0 ? "-Rp" : "Rp") + out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Splits on any whitespace and never yields an empty word; name_from_file relies on that when it
// reads the first character.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : s) {
    if (std::isspace(static_cast<unsigned char>(ch))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Joins the words from `from` up to, but not including, `to`, with single spaces. An end beyond
// the list is cut off, and an empty range gives empty text.
std::string join(const std::vector<std::string>& w, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < w.size(); ++i) out += (out.empty() ? "" : " ") + w[i];
  return out;
}

// The words after a lower-case phrase, in the message's own spelling; none when the phrase is absent.
std::optional<std::vector<std::string>> after(const std::string& message, const std::string& lower, const std::string& phrase) {
  // The position is found in the lower-case copy and used in the original, so both must have the
  // same length in bytes. The phrase may stand anywhere in the message; whatever comes before it
  // is dropped.
  auto at = lower.find(phrase);
  if (at == std::string::npos) return std::nullopt;
  return words(message.substr(at + phrase.size()));
}

// Accepts 6 to 20 characters, all digits but for a leading "+". A number written with dashes or
// spaces is not recognised and stays part of the name.
bool phone_like(const std::string& w) {
  if (w.size() < 6 || w.size() > 20) return false;
  for (size_t i = 0; i < w.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(w[i])) && !(i == 0 && w[i] == '+')) return false;
  return true;
}

// A spoken or typed amount: digits with "." or "," groups, or with "rb"/"ribu"/"jt"/"juta" (also as the next
// word); "1,5jt" is one and a half million. Answers the amount and how many words it took from the end.
std::optional<std::pair<int64_t, size_t>> amount_at_end(const std::vector<std::string>& w) {
  if (w.empty()) return std::nullopt;
  // Answers 0 for a word that is no scale, which the caller below uses as its test.
  auto scale_of = [](std::string s) -> int64_t {
    s = to_lower(s);
    if (s == "rb" || s == "ribu" || s == "k") return 1000;
    if (s == "jt" || s == "juta") return 1000000;
    return 0;
  };
  auto read = [](std::string num, int64_t scale) -> std::optional<int64_t> {
    // "Rp250" is read as "250". What remains must start with a digit, so ordinary words end here.
    if (num.rfind("rp", 0) == 0 || num.rfind("Rp", 0) == 0) num = num.substr(2);
    if (num.empty() || !std::isdigit(static_cast<unsigned char>(num[0]))) return std::nullopt;
    for (char ch : num)
      if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '.' && ch != ',') return std::nullopt;
    // With a scale word the separator is a decimal point: "1,5" with juta is 1500000, and "1.500"
    // with rb is 1500. A second separator makes the number unreadable.
    if (scale > 1) {
      std::string t = num;
      std::replace(t.begin(), t.end(), ',', '.');
      if (std::count(t.begin(), t.end(), '.') > 1) return std::nullopt;
      double v = std::stod(t) * static_cast<double>(scale);
      // Refuses zero and keeps the product well inside 64 bits before it is rounded.
      if (!(v > 0) || v > 9e15) return std::nullopt;
      return static_cast<int64_t>(std::llround(v));
    }
    // Without a scale the separators only group digits and are dropped: "250.000" is 250000. At
    // most 15 digits are taken, which std::stoll can always hold.
    std::string digits;
    for (char ch : num)
      if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
    if (digits.empty() || digits.size() > 15) return std::nullopt;
    return std::stoll(digits);
  };
  const std::string last = w.back();
  // Covers "250 rb" as two words and answers 2, so the caller removes both from the name. If the
  // word before is no number, the later forms are still tried.
  if (int64_t sc = scale_of(last); sc && w.size() >= 2)
    if (auto v = read(w[w.size() - 2], sc)) return std::make_pair(*v, size_t{2});
  std::string l = to_lower(last);
  // Covers a scale stuck to the number, such as "250rb". A word that merely ends in one of these,
  // like "gembok", fails in read because "gembo" has no leading digit.
  for (const char* suf : {"ribu", "juta", "rb", "jt", "k"}) {
    std::string sfx = suf;
    if (l.size() > sfx.size() && l.compare(l.size() - sfx.size(), sfx.size(), sfx) == 0)
      if (auto v = read(last.substr(0, last.size() - sfx.size()), scale_of(sfx))) return std::make_pair(*v, size_t{1});
  }
  if (auto v = read(last, 1)) return std::make_pair(*v, size_t{1});
  return std::nullopt;
}

// ---- the store's rows ----

struct Period {
  // Looked up in the lower-cased message, so it must be lower case. sales_answer also compares it
  // with "hari ini" to choose hourly bars.
  const char* phrase;
  const char* label;
  const char* where;  // over the sale's local day `d`
};
// The week starts on Monday: six days back, then forward to the next Monday unless it already is
// one. For Wednesday 2024-01-10 that is the 4th, then Monday the 8th; for Sunday the 14th it is
// the 8th directly.
const Period kPeriods[] = {
    {"hari ini", "hari ini", "d = date('now', 'localtime')"},
    {"minggu ini", "minggu ini", "d >= date('now', 'localtime', '-6 days', 'weekday 1') AND d <= date('now', 'localtime')"},
    {"bulan ini", "bulan ini", "substr(d, 1, 7) = strftime('%Y-%m', 'now', 'localtime')"},
};

// A bar chart of the totals per day (or per hour for one day), white background, brand-coloured bars.
std::string bar_chart_png(const std::vector<std::pair<std::string, int64_t>>& bars, const std::string& title) {
  // The margins leave room for the amounts on the left, the title on top and the bar names below.
  // Cairo's y axis points down, so heights are subtracted from the bottom of the plot.
  const int W = 640, H = 360, left = 70, right = 20, top = 44, bottom = 48;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(surf);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 16);
  cairo_set_source_rgb(cr, 0.12, 0.14, 0.18);
  cairo_move_to(cr, left, 28);
  cairo_show_text(cr, title.c_str());
  // Starts at 1, so a chart without bars or with only zero totals does not divide by zero.
  int64_t top_value = 1;
  for (const auto& b : bars) top_value = std::max(top_value, b.second);
  const double plot_w = W - left - right, plot_h = H - top - bottom;
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  // Five lines from zero to the highest bar: with a top of 100000 they stand at 0, 25.000, 50.000,
  // 75.000 and 100.000.
  for (int i = 0; i <= 4; ++i) {
    double y = top + plot_h - plot_h * i / 4.0;
    cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
    // The half pixel puts a line of width 1 on exactly one pixel row, which keeps it sharp.
    cairo_move_to(cr, left, y + 0.5);
    cairo_line_to(cr, W - right, y + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.4, 0.42, 0.46);
    std::string lab = rupiah(static_cast<int64_t>(std::llround(static_cast<double>(top_value) * i / 4.0)));
    cairo_text_extents_t ext;
    cairo_text_extents(cr, lab.c_str(), &ext);
    // Moves the start left by the width of the text, so every amount ends 6 pixels before the
    // axis.
    cairo_move_to(cr, left - 6 - ext.width, y + 4);
    cairo_show_text(cr, lab.c_str());
  }
  // Counts at least one slot, so an empty list still draws the title and grid.
  const size_t n = std::max<size_t>(1, bars.size());
  // A bar fills 70% of its slot but never less than 2 pixels. With 31 days the plot of 550 pixels
  // gives slots of about 17.7 and bars of about 12.4.
  const double slot = plot_w / static_cast<double>(n), bw = std::max(2.0, slot * 0.7);
  for (size_t i = 0; i < bars.size(); ++i) {
    double h = plot_h * static_cast<double>(bars[i].second) / static_cast<double>(top_value);
    double x = left + slot * static_cast<double>(i) + (slot - bw) / 2;
    cairo_set_source_rgb(cr, 0.09, 0.45, 0.85);
    cairo_rectangle(cr, x, top + plot_h - h, bw, h);
    cairo_fill(cr);
    // Up to 16 bars each get a name; beyond that only every second, third and so on does. For 31
    // bars (31 + 15) / 16 = 2, so every second bar is named.
    if (bars.size() <= 16 || i % ((bars.size() + 15) / 16) == 0) {
      cairo_set_source_rgb(cr, 0.3, 0.32, 0.36);
      cairo_text_extents_t ext;
      cairo_text_extents(cr, bars[i].first.c_str(), &ext);
      cairo_move_to(cr, x + bw / 2 - ext.width / 2, H - bottom + 18);
      cairo_show_text(cr, bars[i].first.c_str());
    }
  }
  // The drawing context goes first, but the surface must live until the PNG is written from it.
  cairo_destroy(cr);
  std::string png;
  // Cairo hands over the file in pieces, and the lambda appends each to `png` through the closure
  // pointer. It may capture nothing, since only then does it convert to the plain function pointer
  // that Cairo takes.
  cairo_surface_write_to_png_stream(
      surf,
      [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surf);
  return png;
}

// Stores the picture as a row in the database and answers its address. Each sales answer with a
// chart adds a new row, even when the same question is repeated.
std::string keep_image(Db& db, const std::string& store, const std::string& png) {
  std::string id = random_hex(16);
  db.run("INSERT INTO images(id, store_id, mime, data, created_at) VALUES (?,?,?,?,?)",
         {id, store, "image/png", json::binary(std::vector<uint8_t>(png.begin(), png.end())), iso_now()});
  return image_url("/uploads/" + id + ".png");
}

json sales_answer(Db& db, const StoreAccess& a, const Period& p, bool chart) {
  require(a, kSalesRead);
  // The inner query names the local day `d`, which the conditions in kPeriods refer to. SQLite's
  // 'localtime' takes the stored time as UTC, so with a server at UTC+7 a sale at 18:00 UTC counts
  // for the next day. coalesce turns the null sum of a period without sales into 0.
  const std::string base = "SELECT count(*) AS n, coalesce(sum(total), 0) AS t FROM (SELECT total, date(created_at, 'localtime') AS d "
                           "FROM sales WHERE store_id = ? AND deleted_at IS NULL) WHERE ";
  json r = db.one(base + p.where, {a.store_id});
  int64_t n = r["n"].get<int64_t>(), t = r["t"].get<int64_t>();
  std::string label = p.label;
  // The table repeats the label with a capital first letter: "hari ini" becomes "Hari ini".
  std::string text = "**Omzet " + label + "**: " + rupiah(t) + " dari " + std::to_string(n) + " transaksi.\n\n" +
                     "| Periode | Transaksi | Omzet |\n|---|---|---|\n| " + std::string(1, static_cast<char>(std::toupper(label[0]))) +
                     label.substr(1) + " | " + std::to_string(n) + " | " + rupiah(t) + " |\n\n" +
                     "Rinciannya ada di [riwayat transaksi](/store/pos/transactions).";
  json out = {{"available", true}, {"response", text}};
  if (chart) {
    const bool day = std::string(p.phrase) == "hari ini";
    // One of two fixed expressions, joined into the query as the grouping key: the hour for today,
    // the day for a longer period.
    std::string key = day ? "strftime('%H', created_at, 'localtime')" : "date(created_at, 'localtime')";
    std::vector<std::pair<std::string, int64_t>> bars;
    // Grouping yields only hours or days with at least one sale, so a quiet day is left out of the
    // chart instead of showing as zero.
    for (const auto& row : db.query("SELECT k, sum(total) AS t FROM (SELECT total, date(created_at, 'localtime') AS d, " + key +
                                        " AS k FROM sales WHERE store_id = ? AND deleted_at IS NULL) WHERE " + p.where +
                                        " GROUP BY k ORDER BY k",
                                    {a.store_id})) {
      std::string k = row["k"].get<std::string>();
      // Names a bar "14:00" from the hour "14", or "09/01" from the day "2024-01-09".
      bars.emplace_back(day ? k + ":00" : k.substr(8, 2) + "/" + k.substr(5, 2), row["t"].get<int64_t>());
    }
    std::string caption = "Grafik omzet " + label;
    out["gambar"] = json::array({{{"url", keep_image(db, a.store_id, bar_chart_png(bars, caption))}, {"caption", caption}}});
  }
  return out;
}

json stock_low_answer(Db& db, const StoreAccess& a) {
  require(a, kStockRead);
  // Quantities are whole numbers multiplied by skala_qty, so 1500 at scale 1000 means 1.5. Within
  // one row they compare directly; ordering across products needs the division, and the cast keeps
  // its fraction.
  json rows = db.query("SELECT nama, sisa, stokmin, skala_qty, satuan FROM products WHERE store_id = ? AND deleted = 0 "
                       "AND stokmin > 0 AND sisa < stokmin ORDER BY CAST(sisa AS REAL) / skala_qty, nama LIMIT 50",
                       {a.store_id});
  if (rows.empty()) return {{"available", true}, {"response", "Tidak ada barang di bawah stok minimal."}};
  // The number in the heading counts the rows listed, so it stops at 50.
  std::string text = "Barang di bawah stok minimal (" + std::to_string(rows.size()) + "):\n\n| Barang | Stok | Minimal |\n|---|---|---|\n";
  for (const auto& r : rows) {
    int64_t sc = r["skala_qty"].get<int64_t>();
    text += "| " + r["nama"].get<std::string>() + " | " + qty_to_wire(r["sisa"].get<int64_t>(), sc).dump() + " " +
            r["satuan"].get<std::string>() + " | " + qty_to_wire(r["stokmin"].get<int64_t>(), sc).dump() + " |\n";
  }
  // Takes off the line break after the last table row.
  text = text.substr(0, text.size() - 1);
  // A quantity that qty_to_wire answers as text is dumped with JSON quotes. They become spaces
  // here, as do quotes inside product names.
  for (auto& ch : text)
    if (ch == '"') ch = ' ';
  return {{"available", true}, {"response", text}, {"aksi", {{"label", "Buka stok barang"}, {"href", "/store/stock/low"}}}};
}

// Builds a "contains" pattern in which the wildcards stand for themselves: "teh_botol" becomes
// "%teh\_botol%". The query must name the backslash with ESCAPE.
std::string like(const std::string& text) {
  std::string out = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// Of all products containing the text, the shortest name wins: "teh" finds "Teh Botol" before "Teh
// Botol 350ml". Ties are settled by the alphabet, so a repeated question gets the same product.
json stock_answer(Db& db, const StoreAccess& a, const std::string& name) {
  require(a, kStockRead);
  json r = db.one("SELECT nama, sisa, skala_qty, satuan FROM products WHERE store_id = ? AND deleted = 0 AND "
                  "nama LIKE ? ESCAPE '\\' ORDER BY length(nama), nama LIMIT 1",
                  {a.store_id, like(name)});
  if (r.is_null()) return {{"available", true}, {"response", "Barang \"" + name + "\" tidak ditemukan di katalog toko."}};
  std::string q = qty_to_wire(r["sisa"].get<int64_t>(), r["skala_qty"].get<int64_t>()).dump();
  // Removes the JSON quotes around a quantity answered as text.
  q.erase(std::remove(q.begin(), q.end(), '"'), q.end());
  return {{"available", true},
          {"response", "Stok **" + r["nama"].get<std::string>() + "**: " + q + " " + r["satuan"].get<std::string>() + "."}};
}

std::string today() { return local_time("%Y-%m-%d"); }

}  // namespace

// The scripted answers waiting to be served. The chat route, the test route and the reset hook
// share one instance, and each takes `mu` before touching `queued`.
struct AssistantState {
  std::mutex mu;
  std::deque<json> queued;
};

// Gives a proposal a fresh id, records it as open for this user and store, and answers what the
// client is to show. Only the tool, the args and the three optional hints are copied; any other
// member of `usulan`, an id included, is dropped.
static json issue(Db& db, const StoreAccess& a, const std::string& user, json usulan) {
  std::string id = "u-" + random_hex(12);
  json u = {{"id", id}, {"tool", usulan["tool"]}, {"args", usulan["args"]}};
  for (const char* k : {"tebakan", "pilihan", "peringatan"})
    if (usulan.contains(k)) u[k] = usulan[k];
  db.run("INSERT INTO ai_proposals(id, store_id, user_id, tool, args, issued_at) VALUES (?,?,?,?,?,?)",
         {id, a.store_id, user, u["tool"], u["args"].dump(), iso_now()});
  return u;
}

// The category of the catalogue product that shares the most words with the new name, marked as guessed.
static void guess_category(Db& db, const std::string& store, json& u) {
  // A set, so a word repeated in the new name is looked up only once. The proposal must already
  // carry args.nama.
  std::set<std::string> mine;
  for (const auto& x : words(to_lower(u["args"]["nama"].get<std::string>()))) mine.insert(x);
  int best = 0;
  std::string kategori;
  for (const auto& p : db.query("SELECT nama, kategori FROM products WHERE store_id = ? AND deleted = 0 AND kategori <> '' ORDER BY nama",
                                {store})) {
    int shared = 0;
    for (const auto& x : words(to_lower(p["nama"].get<std::string>()))) shared += mine.count(x) ? 1 : 0;
    // Only a higher count replaces the best, so among equals the first name in the alphabet
    // decides, and no shared word means no guess. "Teh Botol 350ml" shares two words with "Teh
    // Botol" but one with "Teh Celup".
    if (shared > best) {
      best = shared;
      kategori = p["kategori"].get<std::string>();
    }
  }
  if (!kategori.empty()) {
    u["args"]["kategori"] = kategori;
    // Lists the fields that were guessed rather than stated by the user.
    u["tebakan"] = json::array({"kategori"});
  }
}

// No model reads pixels here. A product photo's file name stands in for what a model would read from the
// package ("teh-botol_350ml.jpg" → "Teh Botol 350ml"); a camera's own name ("IMG_2041.jpg") reads as nothing.
static std::string name_from_file(const std::string& file) {
  // Cuts at the last dot, so only the final extension goes; a name without a dot is kept whole.
  std::string stem = file.substr(0, file.rfind('.') == std::string::npos ? file.size() : file.rfind('.'));
  for (char& ch : stem)
    if (ch == '-' || ch == '_') ch = ' ';
  std::string out;
  bool letters = false;
  for (const auto& w : words(stem)) {
    std::string x = w;
    // Raises only the first letter of a word; one that starts with a digit, like "350ml", stays as
    // it is.
    if (std::isalpha(static_cast<unsigned char>(x[0]))) x[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(x[0])));
    for (char ch : x) letters = letters || std::isalpha(static_cast<unsigned char>(ch));
    out += (out.empty() ? "" : " ") + x;
  }
  // Tested after dashes and underscores have become spaces, so "IMG_2041" arrives as "IMG 2041"
  // and matches, while "Foto Kopi" does not. Being static, the expression is built only once.
  static const std::regex camera(R"(^(img|image|photo|foto|dsc|dcim|pxl|screenshot|papan klip|gambar)( ?\d+)*$)", std::regex::icase);
  // A name without a single letter, such as "20240101", is no product name either.
  if (!letters || std::regex_match(out, camera)) return "";
  return out.substr(0, 200);
}

// Looks for the phrases that ask for new data and answers null when there is none, so that
// answer_question goes on with its other rules. A phrase with missing details gets a question back
// and stores nothing; only a complete request passes through `answer`, which issues the proposal.
static json propose(Db& db, const StoreAccess& a, const std::string& user, const std::string& message, const std::string& lower) {
  auto answer = [&](const std::string& text, json usulan) {
    return json{{"available", true}, {"response", text}, {"usulan", issue(db, a, user, std::move(usulan))}};
  };
  for (const auto& [phrase, tool, who] : {std::tuple{"daftarkan pelanggan", "customers.create", "pelanggan"},
                                          std::tuple{"daftarkan supplier", "suppliers.create", "supplier"}}) {
    auto w = after(message, lower, phrase);
    if (!w) continue;
    std::string nohp;
    // Only the last word can be the phone number: "daftarkan pelanggan Budi 08123456789" gives the
    // name "Budi" and that number. If nothing else was said, the name is empty and is asked for.
    if (!w->empty() && phone_like(w->back())) {
      nohp = w->back();
      w->pop_back();
    }
    std::string nama = join(*w, 0, w->size());
    if (nama.empty()) return json{{"available", true}, {"response", std::string("Sebutkan nama ") + who + " yang mau didaftarkan."}};
    json args = {{"nama", nama}};
    if (!nohp.empty()) args["nohp"] = nohp;
    json u = {{"tool", tool}, {"args", args}};
    if (!nohp.empty() && std::string(tool) == "customers.create") {
      json dup = db.one("SELECT nama FROM customers WHERE store_id = ? AND deleted = 0 AND nohp = ?", {a.store_id, nohp});
      // A number already in use only adds a warning; the proposal is still issued and the user
      // decides.
      if (!dup.is_null()) u["peringatan"] = "No. HP " + nohp + " sudah terdaftar atas nama " + dup["nama"].get<std::string>() + ".";
    }
    return answer(std::string("Saya siapkan data ") + who + " baru. Periksa lalu tekan tombol untuk menyimpan.", u);
  }
  if (auto w = after(message, lower, "catat biaya")) {
    auto amt = amount_at_end(*w);
    // Leaves out as many words as the amount took: "listrik 250 rb" drops two and keeps "listrik".
    std::string nama = amt ? join(*w, 0, w->size() - amt->second) : join(*w, 0, w->size());
    if (!amt || nama.empty())
      return json{{"available", true}, {"response", "Sebutkan keperluan dan nominalnya, misalnya \"catat biaya listrik 250rb\"."}};
    json u = {{"tool", "expenses.create"}, {"args", {{"nama", nama}, {"biaya", amt->first}, {"tanggal", today()}}}};
    json types = db.query("SELECT nama FROM expense_types WHERE store_id = ? ORDER BY kode", {a.store_id});
    // A single expense type is filled in and marked as a guess, several are offered as a choice,
    // and without any the field is left out.
    if (types.size() == 1) {
      u["args"]["tipe"] = types[0]["nama"];
      u["tebakan"] = json::array({"tipe"});
    } else if (types.size() > 1) {
      json opsi = json::array();
      for (const auto& t : types) opsi.push_back(t["nama"]);
      u["pilihan"] = {{"bidang", "tipe"}, {"label", "Tipe biaya"}, {"opsi", opsi}};
    }
    return answer("Saya siapkan catatan biaya " + rupiah(amt->first) + ". Periksa lalu tekan tombol untuk menyimpan.", u);
  }
  if (auto w = after(message, lower, "tambah barang")) {
    // Starts past the end, meaning "harga" was not found. The loop does not stop early, so the
    // last "harga" splits name from price.
    size_t at = w->size();
    for (size_t i = 0; i < w->size(); ++i)
      if (to_lower((*w)[i]) == "harga") at = i;
    std::string nama = join(*w, 0, at);
    // The limit keeps the start inside the list when "harga" is missing or is the last word;
    // `rest` is then empty, no amount is found, and the user is asked for the price.
    std::vector<std::string> rest(w->begin() + static_cast<long>(std::min(at + 1, w->size())), w->end());
    auto amt = amount_at_end(rest);
    if (nama.empty() || !amt)
      return json{{"available", true}, {"response", "Sebutkan nama dan harganya, misalnya \"tambah barang Teh Botol harga 5000\"."}};
    // The purchase price is never read from the message, so it starts at 0.
    json u = {{"tool", "products.create"}, {"args", {{"nama", nama}, {"hargajual", amt->first}, {"hargabeli", 0}}}};
    guess_category(db, a.store_id, u);
    return answer("Saya siapkan barang baru. Periksa lalu tekan tombol untuk menyimpan.", u);
  }
  return nullptr;
}

// Answered when no rule matches. It quotes the phrases the rules search for, so a changed phrase
// has to be changed here as well.
static const char* const kHelp =
    "Saya bisa membantu dengan:\n\n"
    "- **omzet hari ini**, **minggu ini** atau **bulan ini** (aktifkan grafik untuk diagramnya)\n"
    "- **stok <nama barang>** dan **stok menipis**\n"
    "- **daftarkan pelanggan <nama> <no. HP>** atau **daftarkan supplier <nama>**\n"
    "- **catat biaya <keperluan> <nominal>**, misalnya catat biaya listrik 250rb\n"
    "- **tambah barang <nama> harga <harga>**\n"
    "- **halaman ini** untuk penjelasan layar yang sedang dibuka";

// Tries the rules in a fixed order and answers with the first that fits. The order matters because
// phrases overlap, and rules that read or propose business data may throw when the user lacks the
// right.
static json answer_question(Db& db, const StoreAccess& a, const std::string& user, const json& body) {
  std::string message = body.contains("message") && body["message"].is_string() ? body["message"].get<std::string>() : "";
  // The page's chart request rides at the end of the question; it names no product or customer.
  bool chart = false;
  // Cut off before any rule runs; otherwise its words would end up in a product name or hide the
  // amount at the end.
  if (auto cut = message.find("(Sertakan grafik"); cut != std::string::npos) {
    chart = true;
    message = trim(message.substr(0, cut));
  }
  const std::string lower = to_lower(message);
  chart = chart || has(lower, "grafik");
  const json konteks = body.contains("konteks") && body["konteks"].is_object() ? body["konteks"] : json::object();
  // A message with an attachment is fully handled in this block, so its text never reaches the
  // phrase rules below.
  if (body.contains("lampiran") && body["lampiran"].is_object()) {
    const json& l = body["lampiran"];
    std::string b64 = l.contains("base64") && l["base64"].is_string() ? l["base64"].get<std::string>() : "";
    size_t pad = b64.size() >= 2 && b64.compare(b64.size() - 2, 2, "==") == 0 ? 2 : (!b64.empty() && b64.back() == '=' ? 1 : 0);
    // Gets the decoded size without decoding: four Base64 characters carry three bytes, less one
    // for each "=" at the end. "QUI=" gives 3 - 1 = 2.
    size_t bytes = b64.size() / 4 * 3 - pad;
    std::string mime = l.contains("mimetype") && l["mimetype"].is_string() ? l["mimetype"].get<std::string>() : "";
    // The photo intake asks for a new product: only a member who may add products gets a proposal.
    if (has(message, "products.create")) {
      require(a, kProductCreate);
      std::string nama = name_from_file(l.contains("fileName") && l["fileName"].is_string() ? l["fileName"].get<std::string>() : "");
      // A file name that tells nothing issues no proposal and falls through to the general reply
      // about the picture.
      if (!nama.empty()) {
        json u = {{"tool", "products.create"}, {"args", {{"nama", nama}, {"hargajual", 0}, {"hargabeli", 0}}}};
        guess_category(db, a.store_id, u);
        return {{"available", true}, {"response", "Saya siapkan barang dari foto. Lengkapi harganya lalu simpan."}, {"usulan", issue(db, a, user, u)}};
      }
    }
    return {{"available", true},
            {"response", "Gambar diterima (" + mime + ", " + std::to_string(bytes) + " byte), tetapi isinya belum bisa saya baca."}};
  }
  // Has to come before the "stok " rule, which would look for a product called "menipis".
  if (has(lower, "stok menipis")) return stock_low_answer(db, a);
  // Comes before the sales rule, so "catat biaya promo penjualan hari ini 50rb" becomes an expense
  // and not a question about today's sales.
  if (json p = propose(db, a, user, message, lower); !p.is_null()) return p;
  // Needs a period as well; "omzet" alone goes on to the later rules and usually ends at the help
  // text.
  if (has(lower, "omzet") || has(lower, "penjualan"))
    for (const auto& p : kPeriods)
      if (has(lower, p.phrase)) return sales_answer(db, a, p, chart);
  // The trailing space is part of the phrase, and everything after it is taken as the product
  // name.
  if (auto w = after(message, lower, "stok "); w && !w->empty()) {
    return stock_answer(db, a, join(*w, 0, w->size()));
  }
  // Only for a client that says it can carry out a plan and sends its `peta`. The answer lists
  // steps for the cashier screen; no sale is recorded here.
  if (has(lower, "bantu jual") && body.value("dukungRencana", false) && body.contains("peta")) {
    auto w = after(message, lower, "bantu jual");
    int64_t n = 1;
    // A first word of up to four digits is the quantity: "bantu jual 3 teh botol" is 3 of "teh
    // botol". Without one the quantity is 1, and a longer number counts as part of the name.
    if (!w->empty() && std::all_of(w->front().begin(), w->front().end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) &&
        w->front().size() <= 4) {
      n = std::stoll(w->front());
      w->erase(w->begin());
    }
    std::string produk = join(*w, 0, w->size());
    if (!produk.empty())
      return {{"available", true},
              {"response", "Saya siapkan langkahnya di layar kasir."},
              {"rencana",
               {{"ringkasan", "Jual " + std::to_string(n) + " " + produk},
                {"langkah", json::array({{{"aksi", "buka"}, {"target", "kasir"}},
                                          {{"aksi", "tambah"}, {"target", produk}, {"nilai", std::to_string(n)}}})}}}};
  }
  if (has(lower, "halaman ini")) {
    // The page title comes from the client's context; without it there is nothing to explain.
    std::string judul = konteks.contains("judul") && konteks["judul"].is_string() ? konteks["judul"].get<std::string>() : "";
    if (judul.empty()) return {{"available", true}, {"response", "Saya belum tahu halaman apa yang sedang dibuka."}};
    return {{"available", true},
            {"response", "Anda sedang membuka **" + judul + "**. Tanyakan datanya, misalnya stok atau omzet, dan saya bantu dari data toko."}};
  }
  return {{"available", true}, {"response", kHelp}};
}

// Turns an issued proposal into data, once. Failed checks are answered as tercatat false with a
// reason instead of an error status. Id, store, user and tool must match the stored proposal,
// while the args are taken from the confirmation, so values changed after the proposal was issued
// are the ones saved.
static json confirm(Db& db, const StoreAccess& a, const std::string& user, const json& body) {
  const json& k = body["konfirmasi"];
  auto refuse = [](const std::string& pesan) { return json{{"tercatat", false}, {"pesan", pesan}}; };
  if (!k.is_object() || !k.contains("id") || !k["id"].is_string() || !k.contains("tool") || !k["tool"].is_string())
    return refuse("Usulan tidak dikenal.");
  const std::string tool = k["tool"];
  json args = k.contains("args") && k["args"].is_object() ? k["args"] : json::object();
  json row = db.one("SELECT * FROM ai_proposals WHERE id = ?", {k["id"]});
  // An unknown id and a proposal of another store or user get the same answer.
  if (row.is_null() || row["store_id"] != a.store_id || row["user_id"] != user) return refuse("Usulan tidak dikenal.");
  // issue stores whatever tool it is given, scripted ones included, so the list is checked here
  // before anything is carried out.
  if (row["tool"] != tool || std::find(std::begin(kTools), std::end(kTools), tool) == std::end(kTools))
    return refuse("Usulan tidak cocok dengan yang diberikan asisten.");
  std::string kanal = body.contains("kanal") && body["kanal"].is_string() ? body["kanal"].get<std::string>() : "";
  if (!kanal.empty() && kanal != "suara" && kanal != "ketik") return refuse("Kanal tidak dikenal.");
  // Stands before the try block, so an ApiError thrown here reaches the route wrapper and keeps
  // its status.
  std::string transkrip = text_member(body, "transkrip", {.max = 2000, .multiline = true});
  try {
    // The return inside the transaction leaves only the lambda; this flag carries the result out
    // to the refusal below.
    bool used = false;
    db.tx([&] {
      // Claimed in the same transaction as the write: two confirmations of one proposal record one row.
      if (db.run("UPDATE ai_proposals SET used_at = ?, kanal = ?, transkrip = ? WHERE id = ? AND used_at IS NULL",
                 {iso_now(), kanal.empty() ? json(nullptr) : json(kanal), transkrip.empty() ? json(nullptr) : json(transkrip),
                  row["id"]}) == 0) {
        used = true;
        return;
      }
      if (tool == "customers.create") {
        create_customer(db, a, args);
      } else if (tool == "products.create") {
        // Dropped so that a confirmation cannot pass this member on to create_product.
        args.erase("force");
        create_product(db, a, user, args);
      } else if (tool == "expenses.create") {
        create_expense(db, a, user, args);
      } else {
        // The supplier row is written right here, so its right and its name are checked here as
        // well.
        require(a, kSupplierCreate);
        std::string nama = text_member(args, "nama", {.max = 200});
        if (nama.empty()) throw ApiError(400, "Nama supplier wajib diisi.", "VALIDATION");
        int64_t n = db.one("SELECT count(*) AS n FROM suppliers WHERE store_id = ?", {a.store_id})["n"].get<int64_t>() + 1;
        // Starts at the number of suppliers plus one and moves on until a code is free. With
        // SUP00001, SUP00002 and SUP00004 it starts at 4, finds that taken and uses SUP00005.
        for (;; ++n) {
          char kode[32];
          std::snprintf(kode, sizeof kode, "SUP%05lld", static_cast<long long>(n));
          if (db.one("SELECT 1 AS x FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, kode}).is_null()) {
            db.run("INSERT INTO suppliers(store_id, kode, nama) VALUES (?,?,?)", {a.store_id, kode, nama});
            break;
          }
        }
      }
    });
    if (used) return refuse("Usulan ini sudah dipakai.");
  } catch (const ApiError& e) {
    // The message of a failed check becomes the reason shown to the user. Other exceptions are not
    // caught and go on to the route wrapper.
    return refuse(e.what());
  }
  return {{"tercatat", true}};
}

// ---- settings ----

static json staff_of(Db& db, const std::string& store) {
  json out = json::array();
  // Members without a username are left out. The same list is offered to the client and used to
  // check reportRecipients.
  for (const auto& r : db.query("SELECT u.username FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.store_id = ? "
                                "AND u.username <> '' ORDER BY u.username",
                                {store}))
    out.push_back({{"username", r["username"]}});
  return out;
}

// Also the schema of the settings: checked_settings takes the allowed keys and their types from
// it. A key added here becomes mandatory on saving and must be added to settings_answer to be
// shown.
static json default_settings() {
  return {{"reportEnabled", false},       {"reportTime", "21:00"},     {"reportRecipients", ""},
          {"reportOnZeroSales", false},   {"lowStockAlert", true},     {"debtReminder", true},
          {"weeklyAnalysis", false},      {"onboardingWa", true},      {"expiryAlert", false},
          {"expiryAlertDays", 30},        {"stockOptimizeEnabled", false}, {"stockOptimizeIntervalDays", 7}};
}

// Decides both the can.edit flag sent to the client and the check in require_edit, so the two
// always agree. An owner passes by role alone.
static bool can_edit(const StoreAccess& a) { return a.role == "OWNER" || allows(rights_of(a), kSettingsEdit); }

static json config_json(const json& r) {
  return {{"id", r["id"]},
          {"name", r["name"]},
          {"minPrice", r["min_price"]},
          {"maxPrice", r["max_price"]},
          {"safetyBuffer", r["safety_buffer"]},
          {"priority", r["priority"]}};
}

static json settings_answer(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT data, last_run FROM ai_settings WHERE store_id = ?", {a.store_id});
  json out = default_settings();
  if (!row.is_null()) {
    const json saved = json::parse(row["data"].get<std::string>());
    // Saved values are laid over the defaults, so a store whose saved data lacks a newer key gets
    // the default for it.
    for (auto& [k, v] : saved.items()) out[k] = v;
  }
  json opts = json::array();
  for (int d : kExpiryOptions) opts.push_back(d);
  json ordered = json::object();
  // Copies named keys only, so a key left in old saved data is not sent on.
  for (const char* k : {"reportEnabled", "reportTime", "reportRecipients", "reportOnZeroSales", "lowStockAlert", "debtReminder",
                        "weeklyAnalysis", "onboardingWa", "expiryAlert", "expiryAlertDays"})
    ordered[k] = out[k];
  ordered["expiryAlertDayOptions"] = opts;
  ordered["stockOptimizeEnabled"] = out["stockOptimizeEnabled"];
  ordered["stockOptimizeIntervalDays"] = out["stockOptimizeIntervalDays"];
  // Null until a last run is stored; saving the settings does not touch that column.
  ordered["stockOptimizeLastRunDate"] = row.is_null() ? json(nullptr) : row["last_run"];
  json configs = json::array();
  // Highest priority first, then the lowest price; the id keeps the order of equal ones steady.
  for (const auto& r : db.query("SELECT * FROM ai_stock_opt_configs WHERE store_id = ? ORDER BY priority DESC, min_price, id",
                                {a.store_id}))
    configs.push_back(config_json(r));
  ordered["stockOptConfigs"] = configs;
  ordered["staff"] = staff_of(db, a.store_id);
  ordered["can"] = {{"edit", can_edit(a)}};
  return ordered;
}

static void require_edit(const StoreAccess& a) {
  if (!can_edit(a)) throw ApiError(403, "Anda tidak punya izin mengubah pengaturan asisten.", "FORBIDDEN", "Forbidden");
}

// Takes a complete object, not a patch: first unknown keys are refused, then missing ones and
// wrong types, then values out of range. It answers a cleaned copy for storing and writes nothing
// itself.
static json checked_settings(Db& db, const StoreAccess& a, const json& body) {
  if (!body.is_object()) throw ApiError(400, "Pengaturan harus berupa objek.", "VALIDATION");
  json d = default_settings();
  for (auto& [k, v] : body.items())
    if (!d.contains(k)) throw ApiError(400, "Kolom tidak dikenal: " + k + ".", "VALIDATION");
  json out = json::object();
  for (auto& [k, def] : d.items()) {
    if (!body.contains(k)) throw ApiError(400, "Kolom " + k + " wajib dikirim.", "VALIDATION");
    const json& v = body[k];
    // The type of the default decides what is accepted; numbers must be whole.
    if (def.is_boolean() && !v.is_boolean()) throw ApiError(400, k + " harus true atau false.", "VALIDATION");
    if (def.is_string() && !v.is_string()) throw ApiError(400, k + " harus berupa teks.", "VALIDATION");
    if (def.is_number() && !v.is_number_integer()) throw ApiError(400, k + " harus bilangan bulat.", "VALIDATION");
    out[k] = v;
  }
  std::string time = trim(out["reportTime"].get<std::string>());
  // The length is tested first so that the positions exist, and the digits before std::stoi reads
  // them. "9:30" fails on its length and "24:00" on the hour.
  bool ok = time.size() == 5 && time[2] == ':' && std::isdigit(static_cast<unsigned char>(time[0])) &&
            std::isdigit(static_cast<unsigned char>(time[1])) && std::isdigit(static_cast<unsigned char>(time[3])) &&
            std::isdigit(static_cast<unsigned char>(time[4])) && std::stoi(time.substr(0, 2)) <= 23 && std::stoi(time.substr(3)) <= 59;
  if (!ok) throw ApiError(400, "Jam kirim harus antara 00:00 dan 23:59 (HH:mm).", "VALIDATION");
  out["reportTime"] = time;
  check_text(out["reportRecipients"].get<std::string>(), "reportRecipients", {.max = 1000});
  std::set<std::string> staff;
  for (const auto& s : staff_of(db, a.store_id)) staff.insert(to_lower(s["username"].get<std::string>()));
  std::vector<std::string> names, unknown;
  std::string cur;
  // The added comma closes the last name, which would otherwise stay in `cur`.
  for (char ch : out["reportRecipients"].get<std::string>() + ",") {
    if (ch != ',') {
      cur += ch;
      continue;
    }
    std::string n = trim(cur);
    cur.clear();
    if (n.empty()) continue;
    names.push_back(n);
    // Compared without regard to case. Unknown names are collected, so one refusal lists them all.
    if (!staff.count(to_lower(n))) unknown.push_back(n);
  }
  if (!unknown.empty()) {
    std::string list;
    for (const auto& u : unknown) list += (list.empty() ? "" : ", ") + u;
    throw ApiError(400, "Penerima bukan staf toko: " + list + ".", "VALIDATION");
  }
  std::string joined;
  for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
  // Stores the names trimmed and without empty entries: " ani ,,budi" becomes "ani, budi". The
  // spelling typed by the user is kept.
  out["reportRecipients"] = joined;
  int days = out["expiryAlertDays"].get<int>();
  if (std::find(std::begin(kExpiryOptions), std::end(kExpiryOptions), days) == std::end(kExpiryOptions))
    throw ApiError(400, "Horizon kadaluarsa harus salah satu pilihan.", "VALIDATION");
  int every = out["stockOptimizeIntervalDays"].get<int>();
  if (std::find(std::begin(kIntervals), std::end(kIntervals), every) == std::end(kIntervals))
    throw ApiError(400, "Jarak antar-optimasi harus 3, 7, 14 atau 30 hari.", "VALIDATION");
  return out;
}

// A checked configuration, ready for the insert or update. `max` is JSON because null, meaning no
// upper limit, has to reach the database as such.
struct ConfigIn {
  std::string name;
  int64_t min = 0;
  json max;
  double buffer = 1;
  int64_t priority = 0;
};

static ConfigIn checked_config(const json& body) {
  ConfigIn in;
  in.name = text_member(body, "name", {.max = 100});
  if (in.name.empty()) throw ApiError(400, "Nama konfigurasi wajib diisi.", "VALIDATION");
  in.min = money_member(body, "minPrice");
  in.max = body.contains("maxPrice") ? body["maxPrice"] : json(nullptr);
  if (!in.max.is_null()) {
    int64_t m = money_member(body, "maxPrice");
    // An upper limit equal to the lower one is allowed and describes a single price.
    if (m < in.min) throw ApiError(400, "Harga maks harus kosong atau tidak kurang dari harga min.", "VALIDATION");
    in.max = m;
  }
  // A missing buffer counts as 1, but an explicit null is refused because it is not a number.
  json b = body.contains("safetyBuffer") ? body["safetyBuffer"] : json(1);
  if (!b.is_number() || !(b.get<double>() > 0) || !std::isfinite(b.get<double>()) || b.get<double>() > 100)
    throw ApiError(400, "Safety buffer harus angka lebih dari 0.", "VALIDATION");
  in.buffer = b.get<double>();
  in.priority = int_member(body, "priority", 0, 0, 1000000);
  return in;
}

// The tables come first because the routes rely on them. The test route is added last, and only
// when test control is on.
void install_assistant_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);
  // Shared ownership keeps the queue alive in the stored handlers after this function has
  // returned.
  auto state = std::make_shared<AssistantState>();
  app.reset_hooks.push_back([state] {
    std::lock_guard<std::mutex> lk(state->mu);
    state->queued.clear();
  });

  // A question carries at most one image of 5 MB, which is about 7 MB as Base64.
  app.on("POST", "/api/ai/chat", {.max_body = kUploadBodyLimit}, [&app, &db, state](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string user = app.auth(c).user_id;
    if (!c.body.is_object()) throw ApiError(400, "Permintaan harus berupa objek.", "VALIDATION");
    // Comes before the queue and the on/off switch, so an open proposal can still be confirmed
    // while scripted answers wait or after the assistant was switched off.
    if (c.body.contains("konfirmasi") && !c.body["konfirmasi"].is_null()) {
      c.send(confirm(db, a, user, c.body));
      return;
    }
    {
      std::unique_lock<std::mutex> lk(state->mu);
      if (!state->queued.empty()) {
        json j = state->queued.front();
        state->queued.pop_front();
        // The lock covers only taking the answer out; the database write and the reply happen
        // without it, so they hold up no other request.
        lk.unlock();
        // A scripted proposal with the four known operations is issued like any other, so it can be confirmed.
        if (j.is_object() && j.contains("usulan") && j["usulan"].is_object() && j["usulan"].contains("tool") &&
            j["usulan"].contains("args"))
          j["usulan"] = issue(db, a, user, j["usulan"]);
        c.send(j);
        return;
      }
    }
    json st = store_settings(a.store);
    // Only an explicit false switches the assistant off; a store without this setting has it on.
    if (st.contains("asistenAktif") && st["asistenAktif"] == false) {
      c.send({{"available", false}, {"message", "Asisten AI belum aktif untuk toko ini."}});
      return;
    }
    c.send(answer_question(db, a, user, c.body));
  });

  app.on("GET", "/api/mobile/settings/ai", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSettingsRead);
    c.send(settings_answer(db, a));
  });

  app.on("PUT", "/api/mobile/settings/ai", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSettingsRead);
    require_edit(a);
    json s = checked_settings(db, a, c.body);
    // One row per store, replaced on every save. Only `data` is updated, so last_run survives.
    db.run("INSERT INTO ai_settings(store_id, data) VALUES (?, ?) ON CONFLICT(store_id) DO UPDATE SET data = excluded.data",
           {a.store_id, s.dump()});
    c.send(settings_answer(db, a));
  });

  app.on("POST", "/api/mobile/settings/ai", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSettingsRead);
    require_edit(a);
    const std::string intent = c.str("intent");
    if (intent == "stock_opt_add" || intent == "stock_opt_edit") {
      // Adding and editing share the checks, and an edit replaces every field: a maxPrice left out
      // removes the upper limit.
      ConfigIn in = checked_config(c.body);
      if (intent == "stock_opt_add") {
        db.run("INSERT INTO ai_stock_opt_configs(store_id, name, min_price, max_price, safety_buffer, priority) VALUES (?,?,?,?,?,?)",
               {a.store_id, in.name, in.min, in.max, in.buffer, in.priority});
      } else if (db.run("UPDATE ai_stock_opt_configs SET name = ?, min_price = ?, max_price = ?, safety_buffer = ?, priority = ? "
                        "WHERE id = ? AND store_id = ?",
                        {in.name, in.min, in.max, in.buffer, in.priority, c.arg("id"), a.store_id}) == 0) {
        // No changed row means that the id is unknown or belongs to another store.
        throw ApiError(404, "Konfigurasi tidak ditemukan.", "NOT_FOUND");
      }
    } else if (intent == "stock_opt_delete") {
      json row = db.one("SELECT name FROM ai_stock_opt_configs WHERE id = ? AND store_id = ?", {c.arg("id"), a.store_id});
      if (row.is_null()) throw ApiError(404, "Konfigurasi tidak ditemukan.", "NOT_FOUND");
      // The name must be typed again before deletion; case and outer spaces do not matter.
      if (to_lower(trim(c.str("confirm"))) != to_lower(trim(row["name"].get<std::string>())))
        throw ApiError(400, "Nama yang diketik tidak sama dengan nama konfigurasi.", "CONFIRM_MISMATCH");
      db.run("DELETE FROM ai_stock_opt_configs WHERE id = ? AND store_id = ?", {c.arg("id"), a.store_id});
    } else {
      throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
    }
    // Every intent answers the full settings, so the client needs no second request to refresh its
    // list.
    c.send(settings_answer(db, a));
  });

  // Without test control the route below does not exist, and since nothing else fills the queue,
  // the chat always goes by its rules.
  if (!app.settings().test_control) return;

  // Verbatim answers served ahead of the rules, oldest first.
  app.on("POST", "/api/_test/ai", [state](Ctx& c) {
    json j = c.arg("jawaban");
    if (!j.is_array()) throw ApiError(400, "jawaban harus berupa daftar.", "VALIDATION");
    std::lock_guard<std::mutex> lk(state->mu);
    // Added behind the answers still waiting; the size reported next is read under the same lock.
    for (const auto& x : j) state->queued.push_back(x);
    c.send({{"ok", true}, {"antre", state->queued.size()}});
  });
}

}  // namespace qiro
