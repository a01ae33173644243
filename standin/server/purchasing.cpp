// Buying from suppliers: purchase notes and their lines, receipts line by line (stock rises by exactly what
// arrived), full payments and dated debts, and the suppliers themselves.
#include "purchasing.h"

#include <cstdio>
#include <set>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "price_history.h"
#include "rights.h"
#include "util.h"
#include "writes.h"

namespace qiro {

namespace {

// The rights each route asks for. A Need without a level or action leaves that member at its
// default, as the read rights here do.
constexpr Need kList{.module = "PURCHASES", .submenu = "purchases.list", .what = "melihat data pembelian"};
constexpr Need kNew{.module = "PURCHASES", .submenu = "purchases.create", .what = "membuat pembelian"};
constexpr Need kCreate{.module = "PURCHASES", .level = 2, .submenu = "purchases.create", .action = "purchases.create:submit",
                       .what = "membuat pembelian"};
// Receiving, paying and cancelling name the same action key, purchases.list:delete. What separates
// them is the level: 3 for receiving and paying, 4 for cancelling.
constexpr Need kReceive{.module = "PURCHASES", .level = 3, .submenu = "purchases.list", .action = "purchases.list:delete",
                        .what = "menerima barang pembelian"};
constexpr Need kPay{.module = "PURCHASES", .level = 3, .submenu = "purchases.list", .action = "purchases.list:delete",
                    .what = "membayar pembelian"};
constexpr Need kCancel{.module = "PURCHASES", .level = 4, .submenu = "purchases.list", .action = "purchases.list:delete",
                       .what = "membatalkan pembelian"};
constexpr Need kDebts{.module = "PURCHASES", .submenu = "purchases.debts", .what = "melihat hutang pemasok"};
// Fills the can.pay flag of the debts listing. The payment itself goes through the POST route of
// the note, which asks for kPay.
constexpr Need kDebtPay{.module = "PURCHASES", .level = 3, .submenu = "purchases.debts", .action = "purchases.list:delete",
                        .what = "membayar hutang pemasok"};
constexpr Need kSupRead{.module = "PURCHASES", .submenu = "purchases.suppliers", .what = "melihat data supplier"};
constexpr Need kSupAdd{.module = "PURCHASES", .level = 2, .submenu = "purchases.suppliers", .what = "menambah supplier"};
constexpr Need kSupEdit{.module = "PURCHASES", .level = 3, .submenu = "purchases.suppliers", .what = "mengubah supplier"};
constexpr Need kSupDelete{.module = "PURCHASES", .level = 4, .submenu = "purchases.suppliers", .what = "menghapus supplier"};

// Used both as the LIMIT of the listings and in total_pages, so the page count and the rows sent
// stay in step.
constexpr int64_t kPageSize = 20;

// Year and month in local time. It is part of the printed number and of the counter name, so both
// change at the same local midnight.
std::string yymm() { return local_time("%y%m"); }
// In yyyy-MM-dd form text order is date order, which the comparisons with today() further down
// depend on.
std::string today() { return local_time("%Y-%m-%d"); }

// "PB/2512/0001": the store's series of the month; a peek shows the next one without taking it.
std::string series(const std::string& prefix, int64_t n) {
  // Four digits is a minimum width and not a limit: 7 gives 0007, while 12345 is printed in full.
  // Text order of the numbers therefore matches their numeric order just up to 9999.
  char b[64];
  std::snprintf(b, sizeof b, "%s/%s/%04lld", prefix.c_str(), yymm().c_str(), static_cast<long long>(n));
  return b;
}
// Reads the counter without moving it, so two open forms can show the same number. The binding
// number is taken by store_counter_next when the note is saved. With no row yet for the name, the
// next number is 1.
int64_t peek_counter(Db& db, const std::string& store, const std::string& name) {
  json r = db.one("SELECT value FROM store_counters WHERE store_id = ? AND name = ?", {store, name});
  return r.is_null() ? 1 : r["value"].get<int64_t>() + 1;
}
// The month is part of the name, for example PB-2512. A new month thus has no counter row at
// first, and peek_counter starts it at 1 with no reset step.
std::string counter_name(const char* what) { return std::string(what) + "-" + yymm(); }

// Rounds up and gives at least one page: 0 rows make 1 page, 20 rows make 1, 21 rows make 2.
int64_t total_pages(int64_t total) { return std::max<int64_t>(1, (total + kPageSize - 1) / kPageSize); }

json bank_list(Db& db, const std::string& store) {
  json out = json::array();
  for (const auto& r : db.query("SELECT kode, nama FROM banks WHERE store_id = ? ORDER BY kode", {store}))
    out.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}});
  return out;
}

// Falls back to the email when the name is empty, and to null when the user no longer exists.
json user_name(Db& db, const json& id) {
  json u = db.one("SELECT name, email FROM users WHERE id = ?", {id});
  if (u.is_null()) return nullptr;
  return u["name"].get<std::string>().empty() ? u["email"] : u["name"];
}

// Callers append their own WHERE, ORDER BY and LIMIT and may use the aliases p and s. The LEFT
// JOINs keep a note in the result when its supplier or user is gone; the joined name is then null.
// ada_terima counts the lines with goods received, which decides whether a note may be completed
// or cancelled.
constexpr const char* kPurchaseSelect =
    "SELECT p.*, s.nama AS supplier_name, u.name AS kasir_name, r.name AS penerima_name, "
    "(SELECT COUNT(*) FROM purchase_lines l WHERE l.purchase_id = p.id AND l.terima < l.jumlah) AS belum_penuh, "
    "(SELECT COUNT(*) FROM purchase_lines l WHERE l.purchase_id = p.id AND l.terima > 0) AS ada_terima "
    "FROM purchases p LEFT JOIN suppliers s ON s.store_id = p.store_id AND s.kode = p.supplier_kode "
    "LEFT JOIN users u ON u.id = p.user_id LEFT JOIN users r ON r.id = p.diterima_user ";

// Open for receiving until it is marked received (a fully received note still waits for that mark) or cancelled.
bool can_receive_row(const json& r) { return r["status"] != "BATAL" && r["selesai"].get<int64_t>() == 0; }

// Expects a row read through kPurchaseSelect, since the joined names are not columns of purchases.
// Used by the listing and by the detail view, which adds to it. The receiver is sent once selesai
// is set, and is null before that.
json list_row(const json& r) {
  return {{"nota", r["nota"]},
          {"supplierKode", r["supplier_kode"]},
          {"supplierName", r["supplier_name"]},
          {"tanggal", r["tanggal"]},
          {"status", r["status"]},
          {"total", r["total"]},
          {"diterimaOleh", r["selesai"].get<int64_t>() ? r["penerima_name"] : json(nullptr)},
          {"kasir", r["kasir_name"]},
          {"bisaTerima", can_receive_row(r)}};
}

// The lookup is bound to the store, so a note number that exists in another store gives the same
// 404 as an unknown one.
json purchase_row(Db& db, const std::string& store, const std::string& nota) {
  json r = db.one(std::string(kPurchaseSelect) + "WHERE p.store_id = ? AND p.nota = ?", {store, nota});
  if (r.is_null()) throw ApiError(404, "Pembelian tidak ditemukan.", "NOT_FOUND");
  return r;
}

// The cumulative received value of a line: a number at scale 1, wire text at finer scales.
int64_t received_value(const json& body, int64_t scale) {
  // Missing and null are refused alike; neither is read as zero. The result is the total received
  // so far, not the size of this delivery, and confirm_item works out the difference.
  json v = body.contains("terima") ? body["terima"] : json(nullptr);
  if (v.is_null()) throw ApiError(400, "terima wajib diisi.", "INVALID_PAYLOAD");
  int64_t scaled = qty_from_wire(v, scale, "terima");
  if (scaled < 0) throw ApiError(422, "Jumlah diterima tidak boleh negatif.", "INVALID_QTY");
  return scaled;
}

// Quantity as text for an error message. The wire form may be JSON text, so its quotes are
// stripped after dump(), and the decimal point becomes a comma: 2.5 is shown as 2,5.
std::string shown_qty(int64_t scaled, int64_t scale) {
  std::string t = qty_to_wire(scaled, scale).dump();
  if (!t.empty() && t.front() == '"') t = t.substr(1, t.size() - 2);
  for (auto& ch : t)
    if (ch == '.') ch = ',';
  return t;
}

// A sales unit's content in base units, read at 1/1000 ("Dus (isi 12)" → 12000).
int64_t unit_milli(const json& item) {
  auto it = item.find("unitQtyDasar");
  // No content given means the purchase unit is the base unit itself, which is 1000 thousandths.
  if (it == item.end() || it->is_null()) return 1000;
  if (!it->is_number()) throw ApiError(400, "unitQtyDasar harus berupa angka.", "INVALID_PAYLOAD");
  int64_t m = qty_from_wire(*it, 1000, "unitQtyDasar");
  // The value is a divisor for the buying price later on, so zero must not get through. The upper
  // bound equals 1,000,000 base units in one purchase unit.
  if (m <= 0 || m > 1'000'000'000) throw ApiError(400, "unitQtyDasar tidak valid.", "INVALID_PAYLOAD");
  return m;
}

// Blocks cancelled notes and nothing else. A note that is LUNAS passes, so goods can still be
// received after it has been paid.
void refuse_closed(const json& p) {
  if (p["status"] == "BATAL") throw ApiError(409, "Nota sudah dibatalkan.", "CONFLICT");
}

// Checks the whole request first and writes afterwards. The writes cover the counters, the note,
// its lines and the product prices, so the caller should hold a transaction; the POST route does.
// Stock is not touched here but in confirm_item, as goods arrive.
json create_purchase(Db& db, const std::string& store, const std::string& user_id, const json& b, const std::string& changed_by) {
  only_members(b, {"nota", "nopo", "tanggal", "supplier", "jatuhTempo", "biayaLain", "keterangan", "items"});
  std::string supplier = text_member(b, "supplier", {.max = 64});
  if (supplier.empty()) throw ApiError(422, "Supplier wajib dipilih.", "VALIDATION");
  // purchases has no foreign key to suppliers, so this query is what ties a new note to an
  // existing supplier.
  if (db.one("SELECT 1 AS x FROM suppliers WHERE store_id = ? AND kode = ?", {store, supplier}).is_null())
    throw ApiError(422, "Supplier tidak ditemukan.", "VALIDATION");
  std::string tanggal = text_member(b, "tanggal", {.max = 10});
  if (tanggal.empty()) tanggal = today();
  if (!valid_date(tanggal)) throw ApiError(400, "tanggal harus tanggal yyyy-MM-dd.", "INVALID_PAYLOAD");
  // A plain text comparison, valid because valid_date has just accepted the yyyy-MM-dd form.
  if (tanggal > today()) throw ApiError(422, "Tanggal pembelian tidak boleh melewati hari ini.", "VALIDATION");
  std::string due = text_member(b, "jatuhTempo", {.max = 10});
  if (!due.empty() && !valid_date(due)) throw ApiError(400, "jatuhTempo harus tanggal yyyy-MM-dd.", "INVALID_PAYLOAD");
  int64_t biaya = money_member(b, "biayaLain");
  std::string ket = text_member(b, "keterangan", {.max = 2000, .multiline = true});
  std::string nopo = text_member(b, "nopo", {.max = 64});
  // Checked for form, then dropped. The note's number comes from the store counter below, whatever
  // number the form was showing.
  text_member(b, "nota", {.max = 64});
  const json items = b.contains("items") ? b["items"] : json(nullptr);
  if (!items.is_array() || items.empty()) throw ApiError(422, "Pembelian harus berisi barang.", "VALIDATION");
  if (items.size() > 500) throw ApiError(400, "Terlalu banyak baris.", "INVALID_PAYLOAD");

  struct Baris {
    std::string kode, nama, unit;
    int64_t jumlah, scale, harga, total, milli;
    bool update;
  };
  std::vector<Baris> lines;
  // Other costs are part of the note's total. With 5,000 in other costs and lines of 60,000 and
  // 20,000 the total becomes 85,000.
  int64_t total = biaya;
  for (const auto& it : items) {
    if (!it.is_object()) throw ApiError(400, "Setiap baris harus berupa objek.", "INVALID_PAYLOAD");
    Baris l;
    l.kode = text_member(it, "kode", {.max = 64});
    // Deleted products cannot be bought. The query also supplies the scale by which the quantity
    // has to be read.
    json p = db.one("SELECT nama, skala_qty FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {store, l.kode});
    if (p.is_null()) throw ApiError(422, "Barang tidak ditemukan: " + l.kode, "UNKNOWN_PRODUCT");
    l.nama = text_member(it, "nama", {.max = 200});
    // The name is copied onto the line, so renaming the product later leaves old notes as they
    // were.
    if (l.nama.empty()) l.nama = p["nama"];
    // The scale is saved with the line too. Its quantities stay readable by that scale even if the
    // product's own scale changes afterwards.
    l.scale = p["skala_qty"].get<int64_t>();
    json q = it.contains("jumlahBeli") ? it["jumlahBeli"] : json(nullptr);
    if (q.is_null()) throw ApiError(400, "jumlahBeli wajib diisi.", "INVALID_PAYLOAD");
    // From here on the quantity is an integer in steps of 1/scale: 2.5 at scale 1000 is 2500. That
    // is why the upper limit is multiplied by the scale as well.
    l.jumlah = qty_from_wire(q, l.scale, "jumlahBeli");
    if (l.jumlah <= 0) throw ApiError(422, "Jumlah beli " + l.nama + " harus lebih dari 0.", "INVALID_QTY");
    if (l.jumlah > kMaxUnits * l.scale) throw ApiError(400, "Jumlah beli terlalu besar.", "INVALID_QTY");
    l.harga = money_member(it, "hargaSatuan");
    l.total = money_member(it, "totalBayar");
    // Leaving the flag out counts as yes, so a caller that must keep the product's buying price
    // has to send false.
    l.update = bool_member(it, "updateBuyPrice", true);
    l.unit = text_member(it, "unitName", {.max = 40});
    l.milli = unit_milli(it);
    // Added with an overflow check on each step; the business limit is tested once, after the
    // loop, on the sum including other costs.
    total = checked_add(total, l.total, "Total pembelian");
    lines.push_back(l);
  }
  if (total > kMaxMoney) throw ApiError(400, "Total pembelian terlalu besar.", "INVALID_PAYLOAD");

  // Numbers are taken after the checks above, so a request refused there does not use one up. The
  // PO series moves on just when the request brought no PO number of its own.
  std::string nota = series("PB", store_counter_next(db, store, counter_name("PB")));
  if (nopo.empty()) nopo = series("PO", store_counter_next(db, store, counter_name("PO")));
  // A new note starts unpaid, PENDING and open for receiving. Optional texts go in as null and not
  // as empty text.
  db.run("INSERT INTO purchases(store_id, nota, nopo, tanggal, supplier_kode, jatuh_tempo, biaya_lain, keterangan, total,"
         " sudahbayar, status, selesai, user_id, created_at) VALUES (?,?,?,?,?,?,?,?,?,0,'PENDING',0,?,?)",
         {store, nota, nopo, tanggal, supplier, due.empty() ? json(nullptr) : json(due), biaya,
          ket.empty() ? json(nullptr) : json(ket), total, user_id, iso_now()});
  // Must be read before the line inserts, which change the last inserted id.
  int64_t id = db.last_id();
  int64_t no = 0;
  for (const auto& l : lines) {
    // Lines are numbered from 1 in the order of the request. confirm_item finds a line by this
    // number, and terima starts at 0.
    db.run("INSERT INTO purchase_lines(purchase_id, no, kode, nama, harga, jumlah, terima, skala, unit_name, unit_milli)"
           " VALUES (?,?,?,?,?,?,0,?,?,?)",
           {id, ++no, l.kode, l.nama, l.harga, l.jumlah, l.scale, l.unit.empty() ? json(nullptr) : json(l.unit), l.milli});
    // The buying price is kept per base unit; a box of 12 at 60,000 makes 5,000 a piece.
    // A changed buying price is written to the price history with this note as its source.
    if (l.update && l.harga > 0) {
      // Has to be read before the UPDATE. Taken afterwards it would already hold the new price,
      // and the comparison would find no change.
      const json before = product_before(db, store, l.kode);
      // Multiplying before dividing keeps the precision, and the division drops the remainder:
      // 10,000 for a unit of 3 is 10,000 * 1000 / 3000 = 3,333.
      db.run("UPDATE products SET hargabeli = ?, dipakai = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
             {l.harga * 1000 / l.milli, next_rev(db), iso_now(), store, l.kode});
      // Compares the earlier row with the row as it stands now, so it has to follow the UPDATE.
      record_price_changes(db, store, before, "purchase", changed_by, nota);
    }
  }
  return {{"ok", true}, {"nota", nota}, {"total", total}};
}

// Books the arrival on one line: sets the line's received total, raises the stock by the
// difference and adds a lot for a batch-tracked product. These writes have to succeed together, so
// it should run in the caller's transaction, with p read there through purchase_row.
json confirm_item(Db& db, const std::string& store, const json& p, const json& b) {
  refuse_closed(p);
  // Once the note is marked received its lines are frozen, even if some of them were not filled.
  if (p["selesai"].get<int64_t>()) throw ApiError(409, "Nota sudah ditandai selesai diterima.", "CONFLICT");
  // Lines count from 1, so a 0 finds no line and ends in the 404 below.
  int64_t no = int_member(b, "no", 0, 0, 100000);
  std::string kode = text_member(b, "kode", {.max = 64});
  json l = db.one("SELECT * FROM purchase_lines WHERE purchase_id = ? AND no = ?", {p["id"], no});
  // kode is an optional cross-check. When sent, it must match the line found by number, so goods
  // are not booked on another product's line.
  if (l.is_null() || (!kode.empty() && l["kode"] != kode)) throw ApiError(404, "Baris pembelian tidak ditemukan.", "NOT_FOUND");
  const int64_t scale = l["skala"].get<int64_t>(), old = l["terima"].get<int64_t>(), ordered = l["jumlah"].get<int64_t>();
  // With 20 ordered and 5 already in, a request of 12 means 12 in total, so 7 are added to stock.
  // A request of 4 or of 21 is refused below.
  int64_t v = received_value(b, scale);
  if (v < old)
    throw ApiError(422, "Tidak boleh kurang dari yang sudah diterima (" + shown_qty(old, scale) + ")", "INVALID_QTY");
  if (v > ordered) throw ApiError(422, "Melebihi qty dipesan", "INVALID_QTY");
  std::string batch = text_member(b, "batchNo", {.max = 64});
  std::string exp = text_member(b, "expired", {.max = 10});
  if (!exp.empty() && !valid_date(exp)) throw ApiError(400, "Tanggal kedaluwarsa tidak valid.", "INVALID_PAYLOAD");
  // There is no filter on deleted here: a product marked deleted after the order still gets its
  // stock. If the row is missing altogether, just the line is updated.
  json prod = db.one("SELECT sisa, skala_qty, batch_tracked FROM products WHERE store_id = ? AND kode = ?", {store, l["kode"]});
  bool tracked = !prod.is_null() && prod["batch_tracked"].get<int64_t>();
  // Answered before the expiry rule, so repeating a request whose quantity is already booked
  // succeeds even without an expiry date.
  if (v == old) return {{"ok", true}, {"terima", qty_to_wire(v, scale)}};  // a resend moves nothing
  if (tracked && exp.empty()) throw ApiError(422, "Tanggal kedaluwarsa wajib untuk barang berbatch.", "EXPIRY_REQUIRED");
  db.run("UPDATE purchase_lines SET terima = ? WHERE id = ?", {v, l["id"]});
  if (!prod.is_null()) {
    // Received in purchase units at the line's scale; stock is kept in base units at the product's scale.
    const int64_t pscale = prod["skala_qty"].get<int64_t>();
    // Two boxes of 12 at scale 1: 2 * 12000 = 24000, times product scale 1, divided by 1000 * 1,
    // gives 24. At scale 1000 on both sides, 2.5 boxes are 2500 * 12000 * 1000 / 1000000 = 30000,
    // which is 30 base units. Dividing last keeps fractions until the end, and checked_mul guards
    // the large products in between.
    int64_t base = checked_mul(v - old, l["unit_milli"].get<int64_t>(), "Jumlah diterima");
    base = checked_mul(base, pscale, "Jumlah diterima") / (1000 * scale);
    int64_t sisa = checked_add(prod["sisa"].get<int64_t>(), base, "Stok");
    // The error thrown here comes after the line was updated, so it relies on the caller's
    // transaction to take that write back.
    if (sisa > kMaxStockUnits * pscale) throw ApiError(400, "Stok barang melampaui batas.", "INVALID_QTY");
    db.run("UPDATE products SET sisa = ?, dipakai = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
           {sisa, next_rev(db), iso_now(), store, l["kode"]});
    // The lot gets the same base quantity that was added to sisa, so both move by equal amounts.
    // Without a batch number the lot is named after the note and line, such as PB/2512/0001-1.
    if (tracked)
      db.run("INSERT INTO stock_lots(store_id, kode, batch, expired, qty, supplier, note, nota, created_at) VALUES (?,?,?,?,?,?,?,?,?)",
             {store, l["kode"], batch.empty() ? p["nota"].get<std::string>() + "-" + std::to_string(no) : batch, exp, base,
              p["supplier_kode"], "Penerimaan pembelian", p["nota"], iso_now()});
  }
  return {{"ok", true}, {"terima", qty_to_wire(v, scale)}};
}

// Handles both payment intents: pay_credit turns the note into a dated debt and returns early,
// anything else records money paid. Call it in a transaction, because the note and its payment row
// are written separately.
json pay(Db& db, const std::string& store, const json& p, const json& b, const std::string& intent) {
  refuse_closed(p);
  const int64_t total = p["total"].get<int64_t>(), paid = p["sudahbayar"].get<int64_t>();
  if (intent == "pay_credit") {
    if (p["status"] == "LUNAS") throw ApiError(409, "Nota sudah lunas.", "CONFLICT");
    std::string due = text_member(b, "due", {.max = 10});
    if (due.empty()) throw ApiError(422, "Tanggal jatuh tempo wajib diisi.", "VALIDATION");
    if (!valid_date(due)) throw ApiError(400, "due harus tanggal yyyy-MM-dd.", "INVALID_PAYLOAD");
    // Defaults to what is still owed. The lower bound of 0 keeps an overpaid note from producing a
    // negative default.
    int64_t jumlah = money_member(b, "jumlah", std::max<int64_t>(0, total - paid));
    std::string ket = text_member(b, "keterangan", {.max = 2000, .multiline = true});
    // Booking a debt changes the status and the due date but not sudahbayar, since no money has
    // moved. The HUTANG row in purchase_payments records the agreement next to the BAYAR rows.
    db.run("UPDATE purchases SET status = 'HUTANG', jatuh_tempo = ? WHERE id = ?", {due, p["id"]});
    db.run("INSERT INTO purchase_payments(purchase_id, jenis, tgl, jumlah, due, keterangan, created_at) VALUES (?,'HUTANG',?,?,?,?,?)",
           {p["id"], today(), jumlah, due, ket.empty() ? json(nullptr) : json(ket), iso_now()});
    return {{"ok", true}, {"status", "HUTANG"}};
  }
  int64_t jumlah = money_member(b, "jumlah");
  // money_member yields a default when jumlah is missing, so a payment without an amount has to be
  // caught here.
  if (jumlah <= 0) throw ApiError(422, "Jumlah bayar harus lebih dari 0.", "VALIDATION");
  std::string metode = text_member(b, "metode", {.max = 20});
  if (metode.empty()) metode = "TUNAI";
  if (metode != "TUNAI" && metode != "TRANSFER") throw ApiError(400, "metode harus TUNAI atau TRANSFER.", "INVALID_PAYLOAD");
  std::string bank = text_member(b, "bank", {.max = 64});
  if (metode == "TRANSFER") {
    // A store with no bank accounts set up may record a transfer without naming one. As soon as it
    // has an account, one must be chosen, and a named account must belong to the store.
    bool any = !db.one("SELECT 1 AS x FROM banks WHERE store_id = ? LIMIT 1", {store}).is_null();
    if (bank.empty() && any) throw ApiError(422, "Pilih rekening untuk transfer.", "VALIDATION");
    if (!bank.empty() && db.one("SELECT 1 AS x FROM banks WHERE store_id = ? AND kode = ?", {store, bank}).is_null())
      throw ApiError(422, "Rekening tidak ditemukan.", "VALIDATION");
  } else {
    // A bank sent along with a cash payment is dropped, so cash rows hold null there.
    bank.clear();
  }
  std::string tgl = text_member(b, "tgl", {.max = 10});
  if (tgl.empty()) tgl = today();
  if (!valid_date(tgl)) throw ApiError(400, "tgl harus tanggal yyyy-MM-dd.", "INVALID_PAYLOAD");
  std::string ref = text_member(b, "referensi", {.max = 100});
  // Payments add up over several calls. With a total of 65,000 and 40,000 paid, another 25,000
  // makes the note LUNAS, while 10,000 brings it to 50,000 and leaves the status as it was.
  int64_t now_paid = checked_add(paid, jumlah, "Jumlah bayar");
  // Paid only when the whole total is covered; a part payment keeps the note pending or in debt.
  std::string status = now_paid >= total ? "LUNAS" : p["status"].get<std::string>();
  db.run("UPDATE purchases SET sudahbayar = ?, status = ? WHERE id = ?", {now_paid, status, p["id"]});
  db.run("INSERT INTO purchase_payments(purchase_id, jenis, tgl, jumlah, metode, bank, referensi, created_at) VALUES (?,'BAYAR',?,?,?,?,?,?)",
         {p["id"], tgl, jumlah, metode, bank.empty() ? json(nullptr) : json(bank), ref.empty() ? json(nullptr) : json(ref), iso_now()});
  return {{"ok", true}, {"status", status}, {"sudahbayar", now_paid}};
}

// Builds a contains pattern in lower case. The query must apply lower() to the column and declare
// backslash as ESCAPE, as the callers here do.
std::string like(const std::string& s) {
  std::string out = "%";
  for (char ch : to_lower(s)) {
    // Wildcards typed by the user are matched literally: a search for 50% becomes %50\%%, where
    // just the outer signs are wildcards.
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

json supplier_json(const json& r) {
  return {{"kode", r["kode"]}, {"nama", r["nama"]}, {"nohp", r["nohp"]}, {"alamat", r["alamat"]}, {"tgldaftar", r["tgldaftar"]}};
}

// Proposes one more than the highest number in use, so gaps are not filled: SUP001 and SUP009 give
// SUP010. Codes of another shape are passed over. Nothing is reserved, so the code must be checked
// again when it is saved.
std::string next_supplier_code(Db& db, const std::string& store) {
  int64_t n = 0;
  for (const auto& r : db.query("SELECT kode FROM suppliers WHERE store_id = ?", {store})) {
    std::string k = r["kode"];
    // The length cap leaves at most 9 digits after SUP, which keeps stoll within range. The digit
    // test ensures that the whole remainder is a number.
    if (k.size() > 3 && k.rfind("SUP", 0) == 0 && k.size() <= 12 && k.find_first_not_of("0123456789", 3) == std::string::npos)
      n = std::max<int64_t>(n, std::stoll(k.substr(3)));
  }
  char b[32];
  // Three digits is a minimum width, so SUP999 is followed by SUP1000.
  std::snprintf(b, sizeof b, "SUP%03lld", static_cast<long long>(n + 1));
  return b;
}

// Shared by create and update. Empty and missing phone or address both become null, so an update
// has to send the values it wants to keep.
json supplier_body(const json& b) {
  std::string nama = text_member(b, "nama", {.max = 200});
  if (nama.empty()) throw ApiError(422, "Nama supplier wajib diisi.", "VALIDATION");
  std::string nohp = text_member(b, "nohp", {.max = 40});
  std::string alamat = text_member(b, "alamat", {.max = 2000, .multiline = true});
  return {{"nama", nama}, {"nohp", nohp.empty() ? json(nullptr) : json(nohp)}, {"alamat", alamat.empty() ? json(nullptr) : json(alamat)}};
}

}  // namespace

// Called by the route setup and by both seeding functions, so whichever comes first creates the
// tables and later calls change nothing.
void ensure_purchasing_tables(Db& db) {
  // IF NOT EXISTS leaves an existing table as it is, so a column added to this text does not reach
  // databases that already have the table. The unique keys on (store_id, nota) and (purchase_id,
  // no) are what let the code above treat those pairs as naming a single row.
  db.exec(R"(
CREATE TABLE IF NOT EXISTS purchases (
  id            INTEGER PRIMARY KEY,
  store_id      TEXT NOT NULL,
  nota          TEXT NOT NULL,
  nopo          TEXT NOT NULL,
  tanggal       TEXT NOT NULL,
  supplier_kode TEXT,
  jatuh_tempo   TEXT,
  biaya_lain    INTEGER NOT NULL DEFAULT 0,
  keterangan    TEXT,
  total         INTEGER NOT NULL,
  sudahbayar    INTEGER NOT NULL DEFAULT 0,
  status        TEXT NOT NULL,
  selesai       INTEGER NOT NULL DEFAULT 0,
  diterima_user TEXT,
  user_id       TEXT,
  created_at    TEXT NOT NULL,
  UNIQUE (store_id, nota)
);
-- Quantities ordered and received in the line's purchase unit, at the product's scale.
CREATE TABLE IF NOT EXISTS purchase_lines (
  id          INTEGER PRIMARY KEY,
  purchase_id INTEGER NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,
  no          INTEGER NOT NULL,
  kode        TEXT NOT NULL,
  nama        TEXT NOT NULL,
  harga       INTEGER NOT NULL,
  jumlah      INTEGER NOT NULL,
  terima      INTEGER NOT NULL DEFAULT 0,
  skala       INTEGER NOT NULL DEFAULT 1,
  unit_name   TEXT,
  unit_milli  INTEGER NOT NULL DEFAULT 1000,
  UNIQUE (purchase_id, no)
);
CREATE TABLE IF NOT EXISTS purchase_payments (
  id          INTEGER PRIMARY KEY,
  purchase_id INTEGER NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,
  jenis       TEXT NOT NULL,
  tgl         TEXT NOT NULL,
  jumlah      INTEGER NOT NULL,
  metode      TEXT,
  bank        TEXT,
  referensi   TEXT,
  due         TEXT,
  keterangan  TEXT,
  created_at  TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS banks (
  store_id TEXT NOT NULL,
  kode     TEXT NOT NULL,
  nama     TEXT NOT NULL,
  PRIMARY KEY (store_id, kode)
);
)");
}

// Goes through the same functions as real requests, so stock, lots and payments agree with the
// notes. Running it again leaves the bank rows alone but adds three more notes.
void seed_demo_purchases(Db& db, const std::string& store, const std::string& owner_id) {
  ensure_purchasing_tables(db);
  db.run("INSERT OR IGNORE INTO banks(store_id, kode, nama) VALUES (?,?,?), (?,?,?)",
         {store, "BCA01", "BCA 123-456-7890 a.n. Toko Demo", store, "BRI01", "BRI 0987-01-000123-50-1 a.n. Toko Demo"});
  // One note fully received and paid, one received and booked as a dated debt, one still waiting for goods.
  struct Contoh {
    const char* supplier;
    const char* kode;
    int64_t jumlah, harga;
    const char* akhir;
  } contoh[] = {{"SUP001", "BRG005", 20, 14000, "LUNAS"}, {"SUP002", "BRG003", 30, 9000, "HUTANG"}, {"SUP001", "BRG004", 48, 2500, "PENDING"}};
  for (const auto& c : contoh) {
    // updateBuyPrice is false, so the products keep their prices and no price history is written;
    // that is why changed_by can be empty in the call below.
    json b = {{"supplier", c.supplier}, {"tanggal", today()}, {"biayaLain", 0},
              {"items", {{{"kode", c.kode}, {"jumlahBeli", c.jumlah}, {"hargaSatuan", c.harga}, {"totalBayar", c.jumlah * c.harga},
                          {"updateBuyPrice", false}}}}};
    json made = create_purchase(db, store, owner_id, b, "");
    json p = purchase_row(db, store, made["nota"]);
    // The PENDING example ends here, with nothing received and no stock moved.
    if (std::string(c.akhir) == "PENDING") continue;
    // Receives the full quantity of the single line. The expiry date is sent so that the call also
    // works for a batch-tracked product.
    confirm_item(db, store, p, {{"no", 1}, {"terima", c.jumlah}, {"expired", "2027-06-30"}});
    // Sets the same two columns as the complete intent in the POST route.
    db.run("UPDATE purchases SET selesai = 1, diterima_user = ? WHERE id = ?", {owner_id, p["id"]});
    // Read again so that pay works on the row as it is now stored.
    p = purchase_row(db, store, made["nota"]);
    // Other costs are 0, so quantity times price covers the total: 20 * 14,000 = 280,000 makes the
    // note LUNAS. The debt falls due on the 28th of the current month, a day that exists in every
    // month.
    if (std::string(c.akhir) == "LUNAS")
      pay(db, store, p, {{"jumlah", c.jumlah * c.harga}, {"metode", "TUNAI"}}, "pay_full");
    else
      pay(db, store, p, {{"due", local_time("%Y-%m-28")}}, "pay_credit");
  }
}

// Fills the store with n one-line notes for volume. It writes the rows directly, bypassing
// create_purchase, so prices and stock stay untouched and nothing is received.
void seed_generated_purchases(Db& db, const std::string& store, const std::string& user_id, int64_t n) {
  ensure_purchasing_tables(db);
  json sup = db.one("SELECT kode FROM suppliers WHERE store_id = ? ORDER BY kode LIMIT 1", {store});
  json prod = db.one("SELECT kode, nama FROM products WHERE store_id = ? AND deleted = 0 ORDER BY kode LIMIT 1", {store});
  if (sup.is_null() || prod.is_null()) throw ApiError(400, "generatePurchases butuh satu supplier dan satu barang.", "VALIDATION");
  static const char* kStatus[] = {"PENDING", "HUTANG", "LUNAS", "BATAL"};
  // A single transaction around the loop spares a commit per note, and a failure part way leaves
  // none of them behind.
  db.tx([&] {
    for (int64_t i = 1; i <= n; ++i) {
      std::string nota = series("PB", store_counter_next(db, store, counter_name("PB")));
      // Values follow from i, so the pattern repeats: i = 1 gives 2 pieces at 1,500, total 3,000,
      // status HUTANG; i = 4 gives 5 pieces at 3,000 and PENDING.
      const int64_t jumlah = 1 + i % 20, harga = 1000 + (i % 50) * 500;
      db.run("INSERT INTO purchases(store_id, nota, nopo, tanggal, supplier_kode, biaya_lain, total, sudahbayar, status, selesai,"
             " user_id, created_at) VALUES (?,?,?,?,?,0,?,0,?,0,?,?)",
             {store, nota, "PO-" + std::to_string(i), today(), sup["kode"], jumlah * harga, kStatus[i % 4], user_id, iso_now()});
      // last_id() is evaluated before this insert runs, so it is the id of the note just written.
      db.run("INSERT INTO purchase_lines(purchase_id, no, kode, nama, harga, jumlah, skala) VALUES (?,1,?,?,?,?,1)",
             {db.last_id(), prod["kode"], prod["nama"], harga, jumlah});
    }
  });
}

// Creates the tables first, as the handlers query them without checking. The handlers keep
// references to app and its database, so both must outlive the routes.
void install_purchasing_routes(App& app) {
  Db& db = app.db();
  ensure_purchasing_tables(db);

  // Data for an empty purchase form. The general purchases/([^/]+) pattern further down matches
  // this path and the debts path as well, so keep these two registered ahead of it.
  app.on("GET", "/api/mobile/purchases/__baru__", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kNew);
    json sup = json::array();
    for (const auto& r : db.query("SELECT kode, nama FROM suppliers WHERE store_id = ? ORDER BY nama, kode", {a.store_id}))
      sup.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}});
    // Both numbers are previews. Saving takes its own, which may be higher if another note was
    // saved in between.
    c.send({{"nextNota", series("PB", peek_counter(db, a.store_id, counter_name("PB")))},
            {"nextPo", series("PO", peek_counter(db, a.store_id, counter_name("PO")))},
            {"suppliers", sup}});
  });

  app.on("GET", "/api/mobile/purchases/debts", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kDebts);
    // A debt is an open balance, not the status HUTANG: a PENDING note that is not fully paid is
    // listed too.
    std::string where = "WHERE p.store_id = ? AND p.status NOT IN ('LUNAS','BATAL') AND p.total - p.sudahbayar > 0";
    std::vector<json> params{a.store_id};
    const std::string search = trim(c.param("search"));
    if (!search.empty()) {
      where += " AND (lower(p.nota) LIKE ? ESCAPE '\\' OR lower(coalesce(s.nama, '')) LIKE ? ESCAPE '\\')";
      params.push_back(like(search));
      params.push_back(like(search));
    }
    // The sums cover the whole filtered set and not just the page sent. The supplier join is
    // needed here too, because the search condition refers to s.nama. coalesce turns the null sum
    // of an empty set into 0.
    json agg = db.one("SELECT COUNT(*) AS n, coalesce(SUM(p.total - p.sudahbayar), 0) AS sisa, coalesce(SUM(p.total), 0) AS nilai "
                      "FROM purchases p LEFT JOIN suppliers s ON s.store_id = p.store_id AND s.kode = p.supplier_kode " + where,
                      params);
    const int64_t page = page_param(c.param("page")), total = agg["n"].get<int64_t>();
    // LIMIT and OFFSET come last in the statement, so their values must follow those of the
    // filter.
    std::vector<json> lp = params;
    lp.push_back(kPageSize);
    lp.push_back((page - 1) * kPageSize);
    json rows = json::array();
    // Taken once before the loop, so the rows are judged against the same day even around
    // midnight.
    const std::string now = today();
    for (const auto& r : db.query(std::string(kPurchaseSelect) + where + " ORDER BY p.tanggal DESC, p.id DESC LIMIT ? OFFSET ?", lp)) {
      const int64_t t = r["total"].get<int64_t>(), paid = r["sudahbayar"].get<int64_t>();
      // A note due today is not late yet; it becomes so the day after. Without a due date the flag
      // is false.
      rows.push_back({{"nota", r["nota"]}, {"supplierName", r["supplier_name"]}, {"tanggal", r["tanggal"]}, {"total", t},
                      {"sudahbayar", paid}, {"sisa", t - paid}, {"jatuhTempo", r["jatuh_tempo"]},
                      {"lewatTempo", r["jatuh_tempo"].is_string() && r["jatuh_tempo"].get<std::string>() < now},
                      {"status", r["status"]}});
    }
    c.send({{"debts", rows}, {"page", page}, {"total", total}, {"totalPages", total_pages(total)},
            {"aggregates", {{"debtValue", agg["sisa"]}, {"totalValue", agg["nilai"]}}},
            {"can", {{"pay", allows(rights_of(a), kDebtPay)}}}, {"banks", bank_list(db, a.store_id)}});
  });

  app.on("GET", "/api/mobile/purchases", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kList);
    std::string where = "WHERE p.store_id = ?";
    std::vector<json> params{a.store_id};
    const std::string search = trim(c.param("search")), status = c.param("status"), start = c.param("start"), end = c.param("end");
    if (!search.empty()) {
      where += " AND (lower(p.nota) LIKE ? ESCAPE '\\' OR lower(coalesce(s.nama, '')) LIKE ? ESCAPE '\\' OR lower(coalesce(p.supplier_kode, '')) LIKE ? ESCAPE '\\')";
      // One value for each of the three placeholders just added; a change to the condition has to
      // change this count.
      for (int i = 0; i < 3; ++i) params.push_back(like(search));
    }
    if (!status.empty()) {
      // An unknown status is refused, because filtering by it would look like a store without
      // purchases.
      if (status != "PENDING" && status != "HUTANG" && status != "LUNAS" && status != "BATAL")
        throw ApiError(400, "status tidak dikenal.", "VALIDATION");
      where += " AND p.status = ?";
      params.push_back(status);
    }
    // Both ends of the period are inclusive, and either may be left out. op comes from the fixed
    // pairs here, while the date itself is bound as a parameter.
    for (const auto& [v, op] : {std::pair{start, ">="}, std::pair{end, "<="}}) {
      if (v.empty()) continue;
      if (!valid_date(v)) throw ApiError(400, "Periode harus tanggal yyyy-MM-dd.", "VALIDATION");
      where += std::string(" AND p.tanggal ") + op + " ?";
      params.push_back(v);
    }
    // ORDER BY cannot take a bound parameter, so the request just picks between two fixed texts.
    // The id settles the order of notes with the same date, which keeps pages from repeating or
    // skipping rows.
    const std::string order = c.param("sort") == "oldest" ? "p.tanggal ASC, p.id ASC" : "p.tanggal DESC, p.id DESC";
    // Runs before the page values are added to params, since this statement has no placeholders
    // for them.
    json n = db.one("SELECT COUNT(*) AS n FROM purchases p LEFT JOIN suppliers s ON s.store_id = p.store_id AND s.kode = p.supplier_kode " + where, params);
    const int64_t page = page_param(c.param("page")), total = n["n"].get<int64_t>();
    params.push_back(kPageSize);
    params.push_back((page - 1) * kPageSize);
    json rows = json::array();
    for (const auto& r : db.query(std::string(kPurchaseSelect) + where + " ORDER BY " + order + " LIMIT ? OFFSET ?", params))
      rows.push_back(list_row(r));
    Rights rt = rights_of(a);
    c.send({{"purchases", rows}, {"page", page}, {"total", total}, {"totalPages", total_pages(total)},
            {"can", {{"receive", allows(rt, kReceive)}, {"cancel", allows(rt, kCancel)}}}});
  });

  app.on("POST", "/api/mobile/purchases", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kCreate);
    Session& s = app.auth(c);
    json out;
    // One transaction for the note: an error on a later line also takes back the header, the
    // earlier lines and their price changes.
    db.tx([&] { out = create_purchase(db, a.store_id, s.user_id, c.body, s.name); });
    c.send(out);
  });

  app.on("GET", "/api/mobile/purchases/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kList);
    json p = purchase_row(db, a.store_id, c.req.matches[1].str());
    json row = list_row(p);
    row["sudahbayar"] = p["sudahbayar"];
    row["keterangan"] = p["keterangan"];
    json items = json::array();
    // semua turns false at the first line that is short, and ada turns true at the first line with
    // goods. The client can use them to tell untouched, partial and complete receipts apart.
    bool semua = true, ada = false;
    for (const auto& l : db.query("SELECT l.*, pr.satuan, pr.batch_tracked FROM purchase_lines l LEFT JOIN products pr ON "
                                  "pr.store_id = ? AND pr.kode = l.kode WHERE l.purchase_id = ? ORDER BY l.no",
                                  {a.store_id, p["id"]})) {
      const int64_t scale = l["skala"].get<int64_t>();
      if (l["terima"].get<int64_t>() < l["jumlah"].get<int64_t>()) semua = false;
      if (l["terima"].get<int64_t>() > 0) ada = true;
      // The unit shown is the one the line was bought in, or the product's own unit if none was
      // named. Quantities are converted with the line's saved scale. A product row that is gone
      // gives a null unit and batchTracked false.
      items.push_back({{"no", l["no"]}, {"kode", l["kode"]}, {"nama", l["nama"]}, {"harga", l["harga"]},
                       {"satuan", l["unit_name"].is_string() ? l["unit_name"] : l["satuan"]},
                       {"jumlah", qty_to_wire(l["jumlah"].get<int64_t>(), scale)}, {"terima", qty_to_wire(l["terima"].get<int64_t>(), scale)},
                       {"skalaQty", scale}, {"batchTracked", l["batch_tracked"].is_number() && l["batch_tracked"].get<int64_t>() != 0}});
    }
    Rights rt = rights_of(a);
    c.send({{"purchase", row}, {"items", items}, {"can", {{"receive", allows(rt, kReceive)}, {"pay", allows(rt, kPay)}}},
            {"semuaDiterima", semua}, {"adaDiterima", ada}, {"banks", bank_list(db, a.store_id)}});
  });

  app.on("POST", "/api/mobile/purchases/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string intent = c.str("intent");
    static const std::set<std::string> known{"confirm_item", "complete", "cancel", "pay_full", "pay_credit"};
    // Has to come before the rights check, whose last branch treats whatever is left as a payment.
    if (!known.count(intent)) throw ApiError(400, "intent tidak dikenal.", "INVALID_PAYLOAD");
    // The right depends on the intent, so it can be chosen just after the intent is known to be
    // valid.
    if (intent == "confirm_item" || intent == "complete") require(a, kReceive);
    else if (intent == "cancel") require(a, kCancel);
    else require(a, kPay);
    Session& s = app.auth(c);
    json out;
    db.tx([&] {
      // Read inside the transaction, so the state checks and the writes that rest on them see the
      // same note.
      json p = purchase_row(db, a.store_id, c.req.matches[1].str());
      if (intent == "confirm_item") {
        out = confirm_item(db, a.store_id, p, c.body);
      } else if (intent == "complete") {
        refuse_closed(p);
        if (p["selesai"].get<int64_t>()) throw ApiError(409, "Nota sudah ditandai selesai diterima.", "CONFLICT");
        // One line with goods is enough: a note can be completed short, and confirm_item then
        // refuses further receipts on it.
        if (p["ada_terima"].get<int64_t>() == 0) throw ApiError(409, "Belum ada barang diterima.", "CONFLICT");
        db.run("UPDATE purchases SET selesai = 1, diterima_user = ? WHERE id = ?", {s.user_id, p["id"]});
        out = {{"ok", true}, {"diterimaOleh", user_name(db, s.user_id)}};
      } else if (intent == "cancel") {
        refuse_closed(p);
        // Cancelling does not take stock back, so it is limited to notes with nothing received.
        if (p["selesai"].get<int64_t>() || p["ada_terima"].get<int64_t>() > 0)
          throw ApiError(409, "Hanya bisa bila belum ada barang diterima.", "CONFLICT");
        db.run("UPDATE purchases SET status = 'BATAL' WHERE id = ?", {p["id"]});
        out = {{"ok", true}, {"status", "BATAL"}};
      } else {
        out = pay(db, a.store_id, p, c.body, intent);
      }
    });
    c.send(out);
  });

  // ---- suppliers ----

  app.on("GET", "/api/mobile/suppliers", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSupRead);
    std::string where = "WHERE store_id = ?";
    std::vector<json> params{a.store_id};
    const std::string search = trim(c.param("search"));
    if (!search.empty()) {
      where += " AND (lower(kode) LIKE ? ESCAPE '\\' OR lower(nama) LIKE ? ESCAPE '\\' OR lower(coalesce(alamat, '')) LIKE ? ESCAPE '\\')";
      for (int i = 0; i < 3; ++i) params.push_back(like(search));
    }
    const std::string sort = c.param("sort");
    // The client's sort word selects one of three fixed orders, with anything unknown falling back
    // to kode. kode also breaks ties in the other two.
    const std::string order = sort == "name" ? "lower(nama), kode" : sort == "latest" ? "tgldaftar DESC, kode DESC" : "kode";
    json n = db.one("SELECT COUNT(*) AS n FROM suppliers " + where, params);
    const int64_t page = page_param(c.param("page")), total = n["n"].get<int64_t>();
    params.push_back(kPageSize);
    params.push_back((page - 1) * kPageSize);
    json rows = json::array();
    for (const auto& r : db.query("SELECT * FROM suppliers " + where + " ORDER BY " + order + " LIMIT ? OFFSET ?", params))
      rows.push_back(supplier_json(r));
    Rights rt = rights_of(a);
    c.send({{"suppliers", rows}, {"page", page}, {"total", total}, {"totalPages", total_pages(total)},
            {"can", {{"create", allows(rt, kSupAdd)}, {"edit", allows(rt, kSupEdit)}, {"delete", allows(rt, kSupDelete)}}}});
  });

  app.on("GET", "/api/mobile/suppliers/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSupRead);
    const std::string kode = c.req.matches[1].str();
    json sup = nullptr;
    // __baru__ stands for the empty form: supplier stays null and the client gets the proposed
    // code.
    if (kode != "__baru__") {
      json r = db.one("SELECT * FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, kode});
      if (r.is_null()) throw ApiError(404, "Supplier tidak ditemukan.", "NOT_FOUND");
      sup = supplier_json(r);
    }
    c.send({{"supplier", sup}, {"nextKode", next_supplier_code(db, a.store_id)}});
  });

  app.on("POST", "/api/mobile/suppliers", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSupAdd);
    // The body is checked before the transaction opens, so a bad name or address is refused
    // without touching the database.
    json f = supplier_body(c.body);
    json out;
    db.tx([&] {
      // The code is chosen, tested and inserted in one transaction, so the proposal and the
      // duplicate check work on the same list. A code sent by the client takes precedence over the
      // proposal.
      std::string kode = text_member(c.body, "kode", {.max = 40, .id = true});
      if (kode.empty()) kode = next_supplier_code(db, a.store_id);
      if (!db.one("SELECT 1 AS x FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, kode}).is_null())
        throw ApiError(409, "Kode supplier sudah dipakai.", "CONFLICT");
      db.run("INSERT INTO suppliers(store_id, kode, nama, nohp, alamat, tgldaftar) VALUES (?,?,?,?,?,?)",
             {a.store_id, kode, f["nama"], f["nohp"], f["alamat"], today()});
      // Read back, so the reply has the row as stored, including the registration date set here.
      out = supplier_json(db.one("SELECT * FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, kode}));
    });
    c.send({{"ok", true}, {"supplier", out}});
  });

  app.on("PUT", "/api/mobile/suppliers/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSupEdit);
    const std::string kode = c.req.matches[1].str();
    json f = supplier_body(c.body);
    // run returns the number of rows touched, and 0 means the store has no such supplier. kode is
    // not among the columns set, because purchases refer to the supplier by it.
    if (db.run("UPDATE suppliers SET nama = ?, nohp = ?, alamat = ? WHERE store_id = ? AND kode = ?",
               {f["nama"], f["nohp"], f["alamat"], a.store_id, kode}) == 0)
      throw ApiError(404, "Supplier tidak ditemukan.", "NOT_FOUND");
    c.send({{"ok", true}, {"supplier", supplier_json(db.one("SELECT * FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, kode}))}});
  });

  // Purchases keep the code of a deleted supplier; its name is gone with it.
  app.on("DELETE", "/api/mobile/suppliers/([^/]+)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSupDelete);
    // No check for purchases is made before deleting. Their notes stay listed through the LEFT
    // JOIN, with a null supplier name.
    if (db.run("DELETE FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, c.req.matches[1].str()}) == 0)
      throw ApiError(404, "Supplier tidak ditemukan.", "NOT_FOUND");
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
