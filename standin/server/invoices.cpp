// Credit sales outside the counter. An invoice deducts its stock when issued and keeps its receivable until the
// instalments cover the total (overpayment is accepted). A salesman load (transaction type "canvaser") is an
// invoice to the salesman whose goods move into his consigned stock, which field sales then sells.
#include "invoices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "store_settings.h"
#include "selling.h"
#include "stores.h"
#include "util.h"
#include "writes.h"

namespace qiro {

namespace {

// Rights the routes ask for. The read and form needs name no level, while the ones guarding a
// write ask for level 2. Opening the form and saving it share the submenu sales.create, so a user
// can be let into the form and still be refused on save.
constexpr Need kInvoiceRead{.module = "SALES", .submenu = "sales.list", .what = "melihat data invoice"};
constexpr Need kInvoiceForm{.module = "SALES", .submenu = "sales.create", .what = "membuat invoice"};
constexpr Need kInvoiceCreate{.module = "SALES", .level = 2, .submenu = "sales.create", .what = "membuat invoice"};
// create_invoice asks for this instead of kInvoiceCreate once transactionType is "canvaser"; it
// names an action besides the submenu.
constexpr Need kLoad{.module = "SALES", .level = 2, .submenu = "sales.create", .action = "sales.load:submit",
                     .what = "memuat stok ke salesman"};
// Guards the payment route and also fills can.pay in the list, so the button shown and the check
// on submit follow one rule. kSuratCreate does the same for can.create.
constexpr Need kInvoicePay{.module = "SALES", .level = 2, .submenu = "sales.list", .action = "sales.list:payment",
                           .what = "mencatat pembayaran invoice"};
constexpr Need kSuratCreate{.module = "INVENTORY", .level = 2, .submenu = "surat_jalan", .what = "membuat surat jalan"};
constexpr Need kLoyaltyRead{.module = "CUSTOMERS", .submenu = "customers.list", .what = "melihat biaya loyalitas"};
// Decides only whether the loyalty answer carries its report; a user without it still gets a
// reply.
constexpr Need kReports{.module = "REPORTS", .what = "melihat laporan"};

// Quantities (jumlah, qty) are integers at the product's scale, as products.sisa is.
void ensure_tables(Db& db) {
  // IF NOT EXISTS lets this run at each start and again from the seed, but a column added here
  // does not reach a table that already exists. Names, unit, scale and price are copied into the
  // invoice and its lines, so later catalogue edits leave issued invoices as they were. The paid
  // amount has no column: it is the sum of invoice_payments. The UNIQUE on surat_jalan.invoice_id
  // allows one delivery note per invoice, and the primary key of consigned_stock is what the
  // upsert in create_invoice relies on.
  db.exec(R"(
CREATE TABLE IF NOT EXISTS invoices (
  id               INTEGER PRIMARY KEY,
  store_id         TEXT NOT NULL,
  nota             TEXT NOT NULL,
  tanggal          TEXT NOT NULL,
  transaction_type TEXT NOT NULL,
  pelanggan_kode   TEXT NOT NULL,
  pelanggan_nama   TEXT NOT NULL,
  salesman_id      TEXT,
  salesman_nama    TEXT,
  jatuh_tempo      TEXT,
  subtotal         INTEGER NOT NULL,
  diskon_nominal   INTEGER NOT NULL,
  diskon_persen    REAL NOT NULL,
  pajak_persen     REAL NOT NULL,
  pajak            INTEGER NOT NULL,
  biaya_lain       INTEGER NOT NULL,
  biaya_nama       TEXT,
  sales_komisi     INTEGER NOT NULL,
  total            INTEGER NOT NULL,
  keterangan       TEXT,
  no_resep         TEXT,
  kasir            TEXT NOT NULL,
  created_at       TEXT NOT NULL,
  UNIQUE (store_id, nota)
);
CREATE TABLE IF NOT EXISTS invoice_lines (
  id           INTEGER PRIMARY KEY,
  invoice_id   INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  kode         TEXT NOT NULL,
  nama         TEXT NOT NULL,
  jumlah       INTEGER NOT NULL,
  skala_qty    INTEGER NOT NULL,
  satuan       TEXT NOT NULL,
  harga_satuan INTEGER NOT NULL,
  subtotal     INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS invoice_payments (
  id         INTEGER PRIMARY KEY,
  invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  tgl        TEXT NOT NULL,
  jumlah     INTEGER NOT NULL,
  metode     TEXT NOT NULL,
  keterangan TEXT,
  oleh       TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS surat_jalan (
  id         INTEGER PRIMARY KEY,
  store_id   TEXT NOT NULL,
  invoice_id INTEGER NOT NULL UNIQUE REFERENCES invoices(id) ON DELETE CASCADE,
  nosurat    TEXT NOT NULL,
  tanggal    TEXT NOT NULL,
  tujuan     TEXT NOT NULL,
  alamat     TEXT NOT NULL,
  nohp       TEXT NOT NULL,
  notelp     TEXT NOT NULL,
  driver     TEXT NOT NULL,
  nopol      TEXT NOT NULL,
  oleh       TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS consigned_stock (
  store_id    TEXT NOT NULL,
  salesman_id TEXT NOT NULL,
  kode        TEXT NOT NULL,
  qty         INTEGER NOT NULL,
  harga       INTEGER NOT NULL,
  PRIMARY KEY (store_id, salesman_id, kode)
);
CREATE TABLE IF NOT EXISTS commissions (
  id          INTEGER PRIMARY KEY,
  store_id    TEXT NOT NULL,
  salesman_id TEXT NOT NULL,
  nota        TEXT NOT NULL,
  jenis       TEXT NOT NULL,
  nominal     INTEGER NOT NULL,
  created_at  TEXT NOT NULL
);
)");
}

// Touches only a to z, so the bytes of multi-byte UTF-8 characters pass unchanged. Used for nopol:
// "b 1234 xy" is stored as "B 1234 XY".
std::string to_upper_ascii(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// Exact halves go up: 4999.5 becomes 5000 and 4999.4 becomes 4999. Line subtotals and tax both
// round here, so the two follow the same rule.
int64_t round_half_up(double x) { return static_cast<int64_t>(std::floor(x + 0.5)); }

// "3", "1,5": the stock as the pages write it.
std::string qty_text(int64_t scaled, int64_t scale) {
  std::string t = qty_to_wire(scaled, scale).dump();
  // dump() puts quotes around a JSON string but not around a number; only the quoted form is
  // stripped.
  if (!t.empty() && t.front() == '"') t = t.substr(1, t.size() - 2);
  for (auto& ch : t)
    if (ch == '.') ch = ',';
  return t;
}

// Falls back to the email when the name is empty, and to "" when the user no longer exists.
// Callers store the result as text in kasir and oleh, so a later rename does not alter old
// records.
std::string user_name(Db& db, const std::string& id) {
  json u = db.one("SELECT name, email FROM users WHERE id = ?", {id});
  if (u.is_null()) return "";
  std::string n = u["name"].get<std::string>();
  return n.empty() ? u["email"].get<std::string>() : n;
}

// Members of the store whose role or jabatan is Sales; the user id is the salesman's code.
json salesmen(Db& db, const std::string& store_id) {
  // The role must match exactly, while jabatan is compared in lower case. A member with an empty
  // name is listed under the email.
  json out = json::array();
  for (const auto& m : db.query("SELECT u.id, u.name, u.email FROM memberships m JOIN users u ON u.id = m.user_id "
                                "WHERE m.store_id = ? AND (m.role = 'SALES' OR lower(m.jabatan) = 'sales') ORDER BY u.name",
                                {store_id}))
    out.push_back({{"kode", m["id"]}, {"nama", m["name"].get<std::string>().empty() ? m["email"] : m["name"]}});
  return out;
}

// Searches the store's own salesmen rather than looking up the user id directly, so a user of
// another store, or a member who is not in sales, comes back as null. create_invoice turns that
// null into a 422.
json salesman_named(Db& db, const std::string& store_id, const std::string& kode) {
  for (const auto& s : salesmen(db, store_id))
    if (s["kode"] == kode) return s;
  return nullptr;
}

// The price type whose special prices salesmen get.
constexpr const char* kSalesPriceType = "SALES";

// Product code → special price of a price type.
json special_prices(Db& db, const std::string& store_id, const std::string& tipe) {
  // Reads the price list of each undeleted product, so call it once per request and not per line.
  // A list holding {"kode_tipe":"SALES","harga":3000} under BRG006 yields {"BRG006":3000} for the
  // type SALES; products without that type are absent and the caller falls back to the normal
  // price.
  json out = json::object();
  // A customer without a price type lands here and gets an empty object without a scan of the
  // products.
  if (tipe.empty()) return out;
  for (const auto& r : db.query("SELECT kode, prices FROM products WHERE store_id = ? AND deleted = 0", {store_id})) {
    // With exceptions switched off, malformed text parses to a discarded value, which is not an
    // array, so that product is skipped instead of failing the request.
    json pl = json::parse(r["prices"].get<std::string>(), nullptr, false);
    if (!pl.is_array()) continue;
    // If a type occurs twice in one list, the later entry wins.
    for (const auto& p : pl)
      if (p.is_object() && p.value("kode_tipe", json()) == tipe && p.value("harga", json()).is_number())
        out[r["kode"].get<std::string>()] = p["harga"];
  }
  return out;
}

// Reads the prescriptions out of the store settings and copies just the fields named below, so a
// new field must be added here before the form can see it.
json open_prescriptions(const json& store_row) {
  json list = store_settings(store_row).value("resep", json::array());
  json out = json::array();
  if (!list.is_array()) return out;
  for (const auto& r : list) {
    // A prescription without a status counts as "BARU" and so as open; only "SELESAI" closes it.
    if (!r.is_object() || r.value("status", std::string("BARU")) == "SELESAI") continue;
    json items = json::array();
    for (const auto& it : r.value("items", json::array()))
      if (it.is_object())
        items.push_back({{"nama", it.value("nama", json(""))}, {"sisa", it.value("sisa", json(0))},
                         {"skalaQty", it.value("skalaQty", json(1))}, {"satuan", it.value("satuan", json(""))}});
    out.push_back({{"noResep", r.value("noResep", json(""))}, {"pasienNama", r.value("pasienNama", json(""))},
                   {"tipe", r.value("tipe", json(nullptr))}, {"items", items}});
  }
  return out;
}

// SQL's sum over no rows is NULL, hence the coalesce to 0. The sum is taken afresh on each call,
// so inserting a payment row is enough to change an invoice's status.
int64_t paid_of(Db& db, int64_t invoice_id) {
  return db.one("SELECT coalesce(sum(jumlah), 0) AS s FROM invoice_payments WHERE invoice_id = ?", {invoice_id})["s"];
}

// The full payment test comes first, so an invoice with total 0 is LUNAS without a payment. With
// total 32000, paid 0 gives PENDING, 10000 gives SEBAGIAN, and 32000 or more gives LUNAS.
std::string status_of(int64_t total, int64_t paid) {
  if (paid >= total) return "LUNAS";
  return paid > 0 ? "SEBAGIAN" : "PENDING";
}

// Expects a full invoices row and runs one sum query for it. An overpaid invoice shows sisa 0
// rather than a negative: total 32000 with 35000 paid keeps sudahbayar at 35000.
json invoice_row(Db& db, const json& r) {
  int64_t total = r["total"], paid = paid_of(db, r["id"]);
  return {{"nota", r["nota"]},
          {"pelangganKode", r["pelanggan_kode"]},
          {"pelangganNama", r["pelanggan_nama"]},
          {"tglsale", r["tanggal"]},
          {"total", total},
          {"sudahbayar", paid},
          {"sisa", std::max<int64_t>(0, total - paid)},
          {"status", status_of(total, paid)},
          {"duedate", r["jatuh_tempo"]},
          {"salesmanNama", r["salesman_nama"]},
          {"kasir", r["kasir"]}};
}

// A nota is unique only within its store, so the store must be part of the lookup; another store's
// nota gives the same 404 as one that does not exist.
json invoice_by_nota(Db& db, const std::string& store_id, const std::string& nota) {
  json r = db.one("SELECT * FROM invoices WHERE store_id = ? AND nota = ?", {store_id, nota});
  if (r.is_null()) throw ApiError(404, "Invoice tidak ditemukan.", "NOT_FOUND");
  return r;
}

// With `take` the store's counter moves on and the number is used up. Without it the next number
// is only read for display, so the saved invoice can carry a higher one if somebody else saves
// first.
std::string next_nota(Db& db, const std::string& store_id, bool take) {
  // The month comes from the clock, not from the invoice date, so a backdated invoice is numbered
  // in the current month. As the month is part of the counter's name, each month has its own
  // sequence.
  std::string ym = local_time("%y%m");
  std::string counter = "INV-" + ym;
  int64_t n;
  if (take) {
    n = store_counter_next(db, store_id, counter);
  } else {
    json r = db.one("SELECT value FROM store_counters WHERE store_id = ? AND name = ?", {store_id, counter});
    // No counter row yet means no invoice this month, so the preview shows 1.
    n = r.is_null() ? 1 : r["value"].get<int64_t>() + 1;
  }
  // The number is padded to at least four digits: 7 gives 0007, and 10000 is printed in full. The
  // longest 64-bit number still fits the buffer.
  char b[48];
  std::snprintf(b, sizeof b, "INV/%s/%04lld", ym.c_str(), static_cast<long long>(n));
  return b;
}

// A missing or null member is 0, but a number sent as text is refused. The upper bound is 1000,
// not 100, so a caller that calculates with the result must apply its own cap, as create_invoice
// does for tax.
double percent_member(const json& body, const char* key) {
  json v = body.is_object() && body.contains(key) ? body[key] : json(nullptr);
  if (v.is_null()) return 0;
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 1000)
    throw ApiError(400, std::string(key) + " harus angka 0 sampai 1000.", "VALIDATION");
  return v.get<double>();
}

// Returns "" when the date is not given and leaves the meaning to the caller: today for the
// invoice and payment dates, NULL for the due date, an error for the delivery note.
std::string optional_date(const json& body, const char* key) {
  std::string d = text_member(body, key, {.max = 10});
  if (!d.empty() && !valid_date(d)) throw ApiError(400, std::string(key) + " bukan tanggal yang sah.", "VALIDATION");
  return d;
}

// Stores NULL for an optional text left blank, so readers of these columns must be ready for null,
// as the list search is for salesman_nama.
json text_or_null(const std::string& t) { return t.empty() ? json(nullptr) : json(t); }

// A checked invoice line, held until the transaction writes it. `scaled` is the quantity times
// `scale`: 1.5 at scale 1000 is 1500. `harga` is rupiah for one whole unit.
struct Line {
  std::string kode, nama, satuan;
  int64_t scaled = 0, scale = 1, harga = 0, subtotal = 0;
};

// Party, items, stock and amounts are checked before the transaction opens, so a request refused
// by those checks takes no number from the counter.
json create_invoice(Db& db, const StoreAccess& a, const Session& s, const json& body) {
  std::string type = text_member(body, "transactionType", {.max = 20}, false, "retail");
  if (type != "retail" && type != "canvaser") throw ApiError(400, "transactionType harus retail atau canvaser.", "VALIDATION");
  const bool load = type == "canvaser";
  // The right depends on the type, so the type has to be read and checked first.
  require(a, load ? kLoad : kInvoiceCreate);

  std::string tanggal = optional_date(body, "tanggal");
  if (tanggal.empty()) tanggal = local_time("%Y-%m-%d");
  // Dates in year-month-day form sort as text in calendar order, so a string comparison is enough.
  // Earlier days are accepted.
  if (tanggal > local_time("%Y-%m-%d")) throw ApiError(422, "Tanggal invoice tidak boleh melewati hari ini.", "VALIDATION");
  std::string due = optional_date(body, "jatuhTempo");
  std::string party = text_member(body, "pelanggan", {.max = 64});
  if (party.empty()) throw ApiError(422, load ? "Pilih salesman tujuan." : "Pilih pelanggan.", "VALIDATION");

  // For a load the salesman is both the party and the salesman of the invoice. For a retail
  // invoice the party is a customer and the salesman is optional; when named, he is the one
  // credited with the commission.
  std::string party_name, salesman_id, salesman_name;
  if (load) {
    json sm = salesman_named(db, a.store_id, party);
    if (sm.is_null()) throw ApiError(422, "Salesman tujuan tidak dikenal.", "VALIDATION");
    party_name = sm["nama"];
    salesman_id = party;
    salesman_name = party_name;
  } else {
    json cu = db.one("SELECT nama, aktif FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, party});
    if (cu.is_null()) throw ApiError(422, "Pelanggan tidak dikenal.", "VALIDATION");
    if (cu["aktif"].get<int64_t>() == 0) throw ApiError(422, "Pelanggan nonaktif tidak bisa diberi invoice.", "VALIDATION");
    party_name = cu["nama"];
    std::string sm = text_member(body, "salesman", {.max = 64});
    if (!sm.empty()) {
      json row = salesman_named(db, a.store_id, sm);
      if (row.is_null()) throw ApiError(422, "Salesman pencatat tidak dikenal.", "VALIDATION");
      salesman_id = sm;
      salesman_name = row["nama"];
    }
  }

  json items = body.value("items", json(nullptr));
  if (!items.is_array() || items.empty()) throw ApiError(422, "Invoice belum punya barang.", "VALIDATION");
  if (items.size() > 1000) throw ApiError(400, "Terlalu banyak baris.", "VALIDATION");
  std::vector<Line> lines;
  // Totals per product, because one product may stand on several lines. With 10 in stock, two
  // lines of 6 would each pass alone, but together they ask for 12.
  std::map<std::string, int64_t> wanted;
  int64_t S = 0;
  for (const auto& it : items) {
    if (!it.is_object()) throw ApiError(400, "Baris invoice harus berupa objek.", "VALIDATION");
    Line l;
    l.kode = text_member(it, "kode", {.max = 64}, true);
    // Name, unit and scale come from the catalogue, not from the request; only the quantity and
    // the price are taken from the client.
    json p = db.one("SELECT * FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, l.kode});
    if (p.is_null()) throw ApiError(422, "Barang tidak ditemukan: " + l.kode, "UNKNOWN_PRODUCT");
    l.nama = p["nama"];
    l.satuan = p["satuan"];
    l.scale = p["skala_qty"];
    l.scaled = qty_from_wire(it.value("jumlah", json(nullptr)), l.scale, "jumlah");
    if (l.scaled <= 0) throw ApiError(422, "Jumlah " + l.nama + " harus lebih dari 0.", "VALIDATION");
    l.harga = money_member(it, "hargaSatuan");
    // Rounded per line, so the stored lines add up exactly to the invoice subtotal. 1500 at scale
    // 1000 and a price of 3333 is 4999.5, stored as 5000.
    l.subtotal = round_half_up(static_cast<double>(l.scaled) / static_cast<double>(l.scale) * static_cast<double>(l.harga));
    S = checked_add(S, l.subtotal, "subtotal");
    wanted[l.kode] += l.scaled;
    lines.push_back(l);
  }
  for (const auto& [kode, qty] : wanted) {
    json p = db.one("SELECT nama, sisa, skala_qty FROM products WHERE store_id = ? AND kode = ?", {a.store_id, kode});
    // Both sides are integers at the product's scale, so they compare directly; only the message
    // turns the stock back into a readable quantity.
    if (qty > p["sisa"].get<int64_t>())
      throw ApiError(409, "Stok " + p["nama"].get<std::string>() + " tidak cukup (sisa " +
                              qty_text(p["sisa"].get<int64_t>(), p["skala_qty"].get<int64_t>()) + ").",
                     "STOCK_SHORT");
  }

  // The discount honoured is the rupiah one; the percentage is kept for display. Tax counts at most 100 %.
  const int64_t D = std::min(money_member(body, "diskonNominal"), S);
  const double pajak_persen = percent_member(body, "pajakPersen");
  // Tax is taken after the discount and does not cover biayaLain. With S 100000, D 10000 and 11 %,
  // T is 9900; biayaLain of 5000 then makes the total 104900. The percentage is stored as entered,
  // even when the cap applied.
  const int64_t T = round_half_up(static_cast<double>(S - D) * std::min(pajak_persen, 100.0) / 100.0);
  const int64_t biaya = money_member(body, "biayaLain");
  const int64_t total = S - D + T + biaya;
  // The ceiling for the commission is the invoice without biayaLain, 99900 in the example above.
  const int64_t B = std::max<int64_t>(0, S - D + T);
  const int64_t K = std::min(money_member(body, "salesKomisi"), B);
  std::string biaya_nama = text_member(body, "biayaNama", {.max = 100});
  std::string ket = text_member(body, "keterangan", {.max = 2000, .multiline = true});
  std::string resep = text_member(body, "noResep", {.max = 64});

  json out;
  // The number, invoice, lines, stock and commission belong together: part of them alone would
  // leave goods deducted with no receivable, or a receivable for goods still in stock.
  db.tx([&] {
    // The prescription is redeemed first, so a failure there comes before a nota is taken. It
    // receives the lines as a sale, with quantities in whole units: 1500 at scale 1000 is passed
    // as 1.5.
    if (!resep.empty()) {
      json sale = {{"noResep", resep}, {"items", json::array()}};
      for (const auto& l : lines)
        sale["items"].push_back({{"kode", l.kode}, {"jumlah", static_cast<double>(l.scaled) / static_cast<double>(l.scale)}});
      redeem_prescription(db, a, sale);
    }
    std::string nota = next_nota(db, a.store_id, true);
    db.run("INSERT INTO invoices(store_id, nota, tanggal, transaction_type, pelanggan_kode, pelanggan_nama, salesman_id,"
           " salesman_nama, jatuh_tempo, subtotal, diskon_nominal, diskon_persen, pajak_persen, pajak, biaya_lain, biaya_nama,"
           " sales_komisi, total, keterangan, no_resep, kasir, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {a.store_id, nota, tanggal, type, party, party_name, text_or_null(salesman_id), text_or_null(salesman_name),
            text_or_null(due), S, D, percent_member(body, "diskonPersen"), pajak_persen, T, biaya, text_or_null(biaya_nama), K,
            total, text_or_null(ket), text_or_null(resep), user_name(db, s.user_id), iso_now()});
    // The pair of store and nota is unique, so this finds the row just inserted.
    int64_t id = db.one("SELECT id FROM invoices WHERE store_id = ? AND nota = ?", {a.store_id, nota})["id"];
    // Fetched once before the loop, since the lookup goes through the store's whole catalogue.
    json sales_prices = load ? special_prices(db, a.store_id, kSalesPriceType) : json::object();
    for (const auto& l : lines) {
      db.run("INSERT INTO invoice_lines(invoice_id, kode, nama, jumlah, skala_qty, satuan, harga_satuan, subtotal) VALUES (?,?,?,?,?,?,?,?)",
             {id, l.kode, l.nama, l.scaled, l.scale, l.satuan, l.harga, l.subtotal});
      // Subtracts from the current value instead of writing a computed one, so two lines of the
      // same product both count.
      db.run("UPDATE products SET sisa = sisa - ?, dipakai = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
             {l.scaled, next_rev(db), iso_now(), a.store_id, l.kode});
      if (load) {
        json p = db.one("SELECT hargajual FROM products WHERE store_id = ? AND kode = ?", {a.store_id, l.kode});
        // The consigned price is the SALES special price if the product has one, otherwise its
        // selling price. The price typed on the invoice line is not used here.
        json harga = sales_prices.contains(l.kode) ? sales_prices[l.kode] : p["hargajual"];
        // In the update, plain `qty` is the quantity already held and `excluded.qty` the one
        // arriving. The new price replaces the old for the whole holding: 5 units at 3000 plus 10
        // at 3200 become 15 at 3200.
        db.run("INSERT INTO consigned_stock(store_id, salesman_id, kode, qty, harga) VALUES (?,?,?,?,?) "
               "ON CONFLICT(store_id, salesman_id, kode) DO UPDATE SET qty = qty + excluded.qty, harga = excluded.harga",
               {a.store_id, salesman_id, l.kode, l.scaled, harga});
      }
    }
    // Without a salesman the amount stays on the invoice in sales_komisi, but there is nobody to
    // credit and no commissions row is written.
    if (K > 0 && !salesman_id.empty())
      db.run("INSERT INTO commissions(store_id, salesman_id, nota, jenis, nominal, created_at) VALUES (?,?,?,?,?,?)",
             {a.store_id, salesman_id, nota, load ? "CANVASER" : "RETAIL", K, iso_now()});
    out = {{"ok", true}, {"nota", nota}, {"total", total}};
  });
  return out;
}

json surat_json(const json& r) {
  return {{"nosurat", r["nosurat"]}, {"tanggal", r["tanggal"]}, {"tujuan", r["tujuan"]}, {"alamat", r["alamat"]},
          {"nohp", r["nohp"]},       {"notelp", r["notelp"]},   {"driver", r["driver"]}, {"nopol", r["nopol"]},
          {"oleh", r["oleh"]}};
}

// Sums of the period's counter sales by the day they were made (local time).
json loyalty_report(Db& db, const std::string& store_id, const std::string& start, const std::string& end) {
  // `n` and `omzet` cover only sales with a loyalty discount, not the period's whole turnover;
  // `manual` sums the discounts from other sources.
  int64_t diskon = 0, manual = 0, n = 0, omzet = 0;
  std::map<std::string, std::pair<int64_t, int64_t>> bulan;
  std::map<std::string, std::pair<int64_t, int64_t>> per_customer;
  // An empty bound switches its condition off, which is why each date is bound twice. Both ends
  // are inclusive. SQLite's localtime modifier takes created_at as UTC, so at UTC+7 a sale stored
  // at 18:00 counts for the following day, and possibly the following month.
  for (const auto& r : db.query(
           "SELECT total, strftime('%Y-%m', created_at, 'localtime') AS bln, json_extract(payload, '$.diskonSumber') AS sumber,"
           " coalesce(json_extract(payload, '$.discountNominal'), 0) AS dn, json_extract(payload, '$.pelangganKode') AS plg "
           "FROM sales WHERE store_id = ? AND kind = 'POS' AND deleted_at IS NULL"
           " AND (? = '' OR date(created_at, 'localtime') >= ?) AND (? = '' OR date(created_at, 'localtime') <= ?)",
           {store_id, start, start, end, end})) {
    // A discount stored as text rather than as a number counts as 0, and the sale is then skipped.
    // Fractions are cut off.
    int64_t dn = r["dn"].is_number() ? static_cast<int64_t>(r["dn"].get<double>()) : 0;
    if (dn <= 0) continue;
    // A discount without a diskonSumber reads as null and so counts as manual.
    if (r["sumber"] != "LOYALITAS") {
      manual += dn;
      continue;
    }
    diskon += dn;
    n += 1;
    omzet += r["total"].get<int64_t>();
    // The key is year and month, so walking the map later gives the months in calendar order.
    auto& b = bulan[r["bln"].get<std::string>()];
    b.first += 1;
    b.second += dn;
    // A sale with no customer adds to the totals and its month, but not to pelangganUnik or the
    // ranking.
    if (r["plg"].is_string() && !r["plg"].get<std::string>().empty()) {
      auto& c = per_customer[r["plg"].get<std::string>()];
      c.first += 1;
      c.second += dn;
    }
  }
  json per_bulan = json::array();
  for (const auto& [k, v] : bulan) per_bulan.push_back({{"bulan", k}, {"transaksi", v.first}, {"diskon", v.second}});
  // A map stays ordered by its key, so the entries are copied out to be ranked by discount.
  std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> top(per_customer.begin(), per_customer.end());
  // Largest discount first; equal amounts fall back to the customer code, so the ranking is the
  // same on each request.
  std::sort(top.begin(), top.end(), [](const auto& x, const auto& y) {
    return x.second.second != y.second.second ? x.second.second > y.second.second : x.first < y.first;
  });
  json teratas = json::array();
  // Names are looked up after the cut, which means ten queries at the most. Deleted customers keep
  // their name here because the lookup does not filter on `deleted`; a missing row gives null.
  for (size_t i = 0; i < top.size() && i < 10; ++i) {
    json cu = db.one("SELECT nama FROM customers WHERE store_id = ? AND kode = ?", {store_id, top[i].first});
    teratas.push_back({{"kode", top[i].first}, {"nama", cu.is_null() ? json(nullptr) : cu["nama"]},
                       {"transaksi", top[i].second.first}, {"diskon", top[i].second.second}});
  }
  return {{"totalDiskon", diskon},        {"diskonManual", manual}, {"jumlahTransaksi", n},
          {"pelangganUnik", per_customer.size()}, {"omzet", omzet}, {"perBulan", per_bulan},
          {"pelangganTeratas", teratas}};
}

}  // namespace

// Creates the tables itself, so it does not depend on the routes being installed first. There is
// no check for an earlier run: each successful call adds another invoice, so call it once per
// store.
void seed_demo_invoice(Db& db, const std::string& store_id, const std::string& owner_id) {
  ensure_tables(db);
  json p = db.one("SELECT nama, satuan, sisa FROM products WHERE store_id = ? AND kode = 'BRG006'", {store_id});
  json cu = db.one("SELECT nama FROM customers WHERE store_id = ? AND kode = 'PLG00003'", {store_id});
  // Without the demo product or customer nothing is written, and no nota is used up.
  if (p.is_null() || cu.is_null()) return;
  std::string nota = next_nota(db, store_id, true), today = local_time("%Y-%m-%d");
  // 10 units at 3200 make 32000. With the 10000 down payment below, the invoice shows as SEBAGIAN
  // with 22000 left. The line is written at scale 1, so the 10 means whole units.
  const int64_t qty = 10, harga = 3200, total = qty * harga;
  db.run("INSERT INTO invoices(store_id, nota, tanggal, transaction_type, pelanggan_kode, pelanggan_nama, subtotal, diskon_nominal,"
         " diskon_persen, pajak_persen, pajak, biaya_lain, sales_komisi, total, kasir, created_at)"
         " VALUES (?,?,?,'retail','PLG00003',?,?,0,0,0,0,0,0,?,?,?)",
         {store_id, nota, today, cu["nama"], total, total, user_name(db, owner_id), iso_now()});
  int64_t id = db.one("SELECT id FROM invoices WHERE store_id = ? AND nota = ?", {store_id, nota})["id"];
  db.run("INSERT INTO invoice_lines(invoice_id, kode, nama, jumlah, skala_qty, satuan, harga_satuan, subtotal) VALUES (?,'BRG006',?,?,1,?,?,?)",
         {id, p["nama"], qty, p["satuan"], harga, total});
  db.run("UPDATE products SET sisa = sisa - ?, rev = ?, updated_at = ? WHERE store_id = ? AND kode = 'BRG006'",
         {qty, next_rev(db), iso_now(), store_id});
  db.run("INSERT INTO invoice_payments(invoice_id, tgl, jumlah, metode, keterangan, oleh, created_at) VALUES (?,?,10000,'TUNAI','Uang muka',?,?)",
         {id, today, user_name(db, owner_id), iso_now()});
}

// Judged invoice by invoice, so an overpayment on one does not offset a debt on another. Loads are
// left out because their pelanggan_kode holds a salesman's user id, not a customer code.
bool customer_has_receivable(Db& db, const std::string& store_id, const std::string& kode) {
  for (const auto& r : db.query("SELECT id, total FROM invoices WHERE store_id = ? AND transaction_type = 'retail' AND pelanggan_kode = ?",
                                {store_id, kode}))
    if (paid_of(db, r["id"]) < r["total"].get<int64_t>()) return true;
  return false;
}

void install_invoice_routes(App& app) {
  // The handlers keep references to the app and its database, so both must outlive the routes.
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/invoices", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kInvoiceForm);
    json customers = json::array();
    for (const auto& r : db.query("SELECT kode, nama, kode_tipe_harga FROM customers WHERE store_id = ? AND deleted = 0 AND aktif = 1 "
                                  "ORDER BY nama, kode",
                                  {a.store_id}))
      customers.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}, {"kodeTipeHarga", r["kode_tipe_harga"]}});
    std::string pelanggan = trim(c.param("pelanggan"));
    std::string tipe;
    // The special prices belong to one chosen customer. No customer, an unknown one, or one
    // without a price type leaves `tipe` empty, and hargaKhusus is then an empty object.
    if (!pelanggan.empty()) {
      json cu = db.one("SELECT kode_tipe_harga FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, pelanggan});
      if (!cu.is_null() && cu["kode_tipe_harga"].is_string()) tipe = cu["kode_tipe_harga"];
    }
    json settings = store_settings(a.store);
    // The number is only previewed, so opening the form does not use one up.
    c.send({{"nextNota", next_nota(db, a.store_id, false)},
            {"customers", customers},
            {"salesmen", salesmen(db, a.store_id)},
            {"hargaKhusus", special_prices(db, a.store_id, tipe)},
            {"hargaKhususSalesman", special_prices(db, a.store_id, kSalesPriceType)},
            {"farmasiAktif", settings.value("farmasiAktif", json(false))},
            {"resepTerbuka", open_prescriptions(a.store)}});
  });

  app.on("POST", "/api/mobile/invoices", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    if (!c.body.is_object()) throw ApiError(400, "Data invoice harus berupa objek.", "VALIDATION");
    // No right is checked in this handler because it depends on the transaction type;
    // create_invoice makes that check before it looks at the rest of the body.
    c.send(create_invoice(db, a, s, c.body), 201);
  });

  app.on("GET", "/api/mobile/invoices/list", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kInvoiceRead);
    std::string search = to_lower(trim(c.param("search")));
    std::string status = c.param("status");
    std::string start = c.param("start"), end = c.param("end");
    // The status is derived from payments and has no column to filter on, so the period's invoices
    // are loaded and filtered here before paging. `total` and the page count therefore describe
    // the filtered list.
    std::vector<json> kept;
    for (const auto& r : db.query("SELECT * FROM invoices WHERE store_id = ? AND (? = '' OR tanggal >= ?) AND (? = '' OR tanggal <= ?) "
                                  "ORDER BY tanggal DESC, id DESC",
                                  {a.store_id, start, start, end, end})) {
      json row = invoice_row(db, r);
      if (!search.empty()) {
        std::string hay = to_lower(r["nota"].get<std::string>() + " " + r["pelanggan_nama"].get<std::string>() + " " +
                                   r["pelanggan_kode"].get<std::string>() + " " +
                                   (r["salesman_nama"].is_string() ? r["salesman_nama"].get<std::string>() : ""));
        if (hay.find(search) == std::string::npos) continue;
      }
      // A status other than these three, such as an empty one, filters nothing.
      if ((status == "pending" && row["status"] != "PENDING") || (status == "sebagian" && row["status"] != "SEBAGIAN") ||
          (status == "lunas" && row["status"] != "LUNAS"))
        continue;
      kept.push_back(row);
    }
    const int64_t size = 30, page = page_param(c.param("page")), total = static_cast<int64_t>(kept.size());
    json invoices = json::array();
    // Page 2 covers positions 30 to 59, and a page past the end is empty. With 61 invoices there
    // are 3 pages and page 2 still reports hasMore, as 60 is below 61; an empty list counts as 1
    // page.
    for (int64_t i = (page - 1) * size; i < total && i < page * size; ++i) invoices.push_back(kept[i]);
    json methods = json::array();
    json pm = store_settings(a.store).value("paymentMethods", json::array());
    if (pm.is_array())
      for (const auto& m : pm)
        if (m.is_object() && m.value("nama", json()).is_string()) methods.push_back(m["nama"]);
    c.send({{"invoices", invoices},
            {"page", page},
            {"total", total},
            {"totalPages", std::max<int64_t>(1, (total + size - 1) / size)},
            {"hasMore", page * size < total},
            {"can", {{"pay", allows(rights_of(a), kInvoicePay)}}},
            {"paymentMethods", methods}});
  });

  // The pattern stops at a slash, so a path ending in /surat is left to its own route.
  app.on("POST", R"(/api/mobile/invoices/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    require(a, kInvoicePay);
    json inv = invoice_by_nota(db, a.store_id, c.req.matches[1].str());
    if (c.str("intent") != "pay") throw ApiError(400, "intent tidak dikenal.", "VALIDATION");
    int64_t jumlah = money_member(c.body, "jumlah");
    if (jumlah <= 0) throw ApiError(422, "Jumlah bayar harus lebih dari 0.", "VALIDATION");
    std::string tgl = optional_date(c.body, "tgl");
    if (tgl.empty()) tgl = local_time("%Y-%m-%d");
    if (tgl > local_time("%Y-%m-%d")) throw ApiError(422, "Tanggal bayar tidak boleh melewati hari ini.", "VALIDATION");
    std::string metode = text_member(c.body, "metode", {.max = 60}, true);
    std::string ket = text_member(c.body, "keterangan", {.max = 500, .multiline = true});
    db.run("INSERT INTO invoice_payments(invoice_id, tgl, jumlah, metode, keterangan, oleh, created_at) VALUES (?,?,?,?,?,?,?)",
           {inv["id"], tgl, jumlah, metode, text_or_null(ket), user_name(db, s.user_id), iso_now()});
    // `inv` was read before the insert but is still good here, because invoice_row sums the
    // payments anew. With total 32000 and 10000 already paid, a payment of 22000 returns LUNAS and
    // sisa 0.
    json row = invoice_row(db, inv);
    c.send({{"ok", true}, {"nota", inv["nota"]}, {"sudahbayar", row["sudahbayar"]}, {"sisa", row["sisa"]}, {"status", row["status"]}});
  });

  app.on("GET", R"(/api/mobile/invoices/([^/]+)/surat)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kInvoiceRead);
    json inv = invoice_by_nota(db, a.store_id, c.req.matches[1].str());
    json items = json::array();
    // Quantities go out as stored integers together with their scale, and the page has to divide:
    // 1500 with skalaQty 1000 is 1.5.
    for (const auto& l : db.query("SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY id", {inv["id"]}))
      items.push_back({{"kode", l["kode"]}, {"nama", l["nama"]}, {"jumlah", l["jumlah"]}, {"skalaQty", l["skala_qty"]},
                       {"satuan", l["satuan"]}});
    json prefill = {{"tujuan", inv["pelanggan_nama"]}, {"alamat", ""}, {"nohp", ""}};
    // Only a retail invoice has a customer row to take an address from; for a load the address and
    // phone stay blank.
    if (inv["transaction_type"] == "retail") {
      json cu = db.one("SELECT alamat, nohp FROM customers WHERE store_id = ? AND kode = ?", {a.store_id, inv["pelanggan_kode"]});
      // The name is the one on the invoice as issued, while address and phone are the customer's
      // current ones.
      if (!cu.is_null()) prefill = {{"tujuan", inv["pelanggan_nama"]}, {"alamat", cu["alamat"]}, {"nohp", cu["nohp"]}};
    }
    json sj = db.one("SELECT * FROM surat_jalan WHERE invoice_id = ?", {inv["id"]});
    json st = store_settings(a.store);
    c.send({{"nota", inv["nota"]},
            {"items", items},
            {"prefill", prefill},
            {"surat", sj.is_null() ? json(nullptr) : surat_json(sj)},
            {"toko", {{"nama", a.store["name"]}, {"alamat", st.value("alamat", json(nullptr))}, {"notelp", st.value("notelp", json(nullptr))}}},
            {"can", {{"create", allows(rights_of(a), kSuratCreate)}}}});
  });

  app.on("POST", R"(/api/mobile/invoices/([^/]+)/surat)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    require(a, kSuratCreate);
    json inv = invoice_by_nota(db, a.store_id, c.req.matches[1].str());
    std::string no = text_member(c.body, "nosurat", {.max = 64}, true);
    std::string tanggal = optional_date(c.body, "tanggal");
    // Unlike the invoice and payment dates, this one does not default to today, and a day still to
    // come is accepted.
    if (tanggal.empty()) throw ApiError(422, "Tanggal kirim wajib diisi.", "VALIDATION");
    // Only the address may run over several lines.
    auto t = [&](const char* k, size_t max) { return text_member(c.body, k, {.max = max, .multiline = std::string(k) == "alamat"}); };
    std::string tujuan = t("tujuan", 200), alamat = t("alamat", 500), nohp = t("nohp", 40), notelp = t("notelp", 40),
                driver = t("driver", 100), nopol = to_upper_ascii(t("nopol", 20));
    db.tx([&] {
      // Looked up before the insert so a second note gets a clear 409 instead of a failure of the
      // UNIQUE constraint on invoice_id.
      if (!db.one("SELECT 1 AS x FROM surat_jalan WHERE invoice_id = ?", {inv["id"]}).is_null())
        throw ApiError(409, "Surat Jalan untuk invoice ini sudah ada.", "DUPLICATE");
      db.run("INSERT INTO surat_jalan(store_id, invoice_id, nosurat, tanggal, tujuan, alamat, nohp, notelp, driver, nopol, oleh,"
             " created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
             {a.store_id, inv["id"], no, tanggal, tujuan, alamat, nohp, notelp, driver, nopol, user_name(db, s.user_id), iso_now()});
    });
    c.send({{"ok", true}, {"nosurat", no}}, 201);
  });

  app.on("GET", "/api/mobile/loyalitas", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kLoyaltyRead);
    std::string start = trim(c.param("start")), end = trim(c.param("end"));
    // A blank bound is allowed and leaves that side of the period open.
    if ((!start.empty() && !valid_date(start)) || (!end.empty() && !valid_date(end)))
      throw ApiError(400, "Periode bukan tanggal yang sah.", "VALIDATION");
    json out = json::object();
    // Without the reports right the `laporan` key is left out altogether, whereas `aturan` is
    // always present and may be null.
    if (allows(rights_of(a), kReports)) out["laporan"] = loyalty_report(db, a.store_id, start, end);
    // The rules ride along for the owner, who edits them in the settings (null for everyone else).
    out["aturan"] = a.role == "OWNER" ? loyalty_rule_of_store(db, a.store_id) : json(nullptr);
    c.send(out);
  });
}

}  // namespace qiro
