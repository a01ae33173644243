/*
 * Records what the devices of a store send in (counter, service and field sales, stock notes,
 * expenses) and manages the numbered seats that counter and service sales need. A route reads the
 * store access, session and device, then hands record_once a key, the payload and a function that
 * checks rights, writes the rows and returns the answer. That answer is stored in the same
 * transaction as the write, so a repeated request gets it back; the batch route does the same row
 * by row. Document numbers come from per-store counters. Quantities are integers at a product's
 * scale and money is whole rupiah.
 */
#include "writes.h"

#include "store_settings.h"

#include <algorithm>
#include <set>

#include "auth.h"
#include "catalog.h"
#include "field_sales.h"
#include "fields.h"
#include "layanan.h"
#include "layanan_order.h"
#include "log.h"
#include "menu_reads.h"
#include "rights.h"
#include "selling.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Thirty minutes, 1,800,000 ms. Claiming, takeover, the device list and the seat-ageing test route
// share this limit, so what the list shows as inactive is also what another device may take.
static constexpr int64_t kSeatStaleMs = 30LL * 60 * 1000;
// The refusal text of the batch route spells out the number 25, so the two have to change
// together.
static constexpr size_t kBatchLimit = 25;

// What each write needs of the rights that admin/meta publishes (README, "Rights").
static constexpr Need kSellAtCounter{.module = "POS", .submenu = "pos.new", .pos_action = "pos.new:checkout",
                                     .what = "mencatat penjualan kasir"};
static constexpr Need kSellService{.module = "POS", .submenu = "pos.layanan", .what = "mencatat penjualan layanan"};
static constexpr Need kSellInField{.module = "SALES", .submenu = "sales_force", .what = "mencatat penjualan sales"};
static constexpr Need kHoldSeat{.module = "POS", .what = "memakai kursi kasir"};
static constexpr Need kStockIn{.module = "INVENTORY", .level = 2, .submenu = "stock.in", .action = "stock.in:submit",
                               .what = "mencatat stok masuk"};
static constexpr Need kStockOut{.module = "INVENTORY", .level = 2, .submenu = "stock.out", .action = "stock.out:submit",
                                .what = "mencatat stok keluar"};
static constexpr Need kExpense{.module = "EXPENSES", .level = 2, .submenu = "expenses.data",
                               .action = "expenses.data:create", .what = "mencatat biaya"};

// The first call for a name inserts 1, later calls add one, and the select reads the result back.
// The lock spans both statements so that no other holder of it can raise the counter in between.
// Each name is a sequence of its own within a store, and a number drawn inside a caller's
// transaction is given back when that transaction fails.
int64_t store_counter_next(Db& db, const std::string& store_id, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lk(db.mutex());
  db.run("INSERT INTO store_counters(store_id, name, value) VALUES (?,?,1) "
         "ON CONFLICT(store_id, name) DO UPDATE SET value = value + 1",
         {store_id, name});
  return db.one("SELECT value FROM store_counters WHERE store_id = ? AND name = ?", {store_id, name})["value"];
}

// Local year and month, "2503" for March 2025. It is part of a printed number but not of a
// counter's name, so a sequence runs on over the month's end: BY250300041 can be followed by
// BY250400042.
static std::string yymm() { return local_time("%y%m"); }

// The width is a minimum: 7 becomes 00007, while 123456 keeps all six digits. The buffer holds 63
// characters and snprintf cuts off the rest, so prefixes have to stay short.
static std::string numbered(const std::string& prefix, int64_t n, int width = 5) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%0*lld", prefix.c_str(), width, static_cast<long long>(n));
  return buf;
}

// ---- device identity of a request ----

struct Device {
  // May be empty at this point. The claim route then falls back on the id in the body, and
  // require_seat answers that no seat was claimed.
  std::string id;
  // The seats table holds its SHA-256 and not the text itself; later requests are matched by
  // hashing what they send.
  std::string secret;
};

// The device headers, checked: the id is stored and listed, so it must be a short printable id.
static Device device_of(Ctx& c) {
  // The id is trimmed but the secret is taken as sent, because its hash has to equal the one
  // stored when the seat was claimed.
  Device d{trim(c.header("x-device-id")), c.header("x-device-secret")};
  check_text(d.id, "x-device-id", {.max = 128, .id = true});
  check_text(d.secret, "x-device-secret", {.max = 256, .id = true});
  return d;
}

// Falls back to 3 when the setting is absent or not an integer (2.5 or "5" give 3) and keeps
// integers within 1 to 1000, so 0 gives 1. Lowering the setting takes no seat away: a device that
// holds a higher number keeps it, and claim_seat just stops handing such numbers out.
static int64_t max_seats(const StoreAccess& a) {
  json st = store_settings(a.store);
  json n = st.value("maxKursi", json(3));
  if (!n.is_number_integer()) return 3;
  return std::clamp<int64_t>(n.get<int64_t>(), 1, 1000);
}

// Tells three states apart by the device's row: no row means never claimed, a row with a NULL
// seat_no means the seat was released or taken, and a different hash means another secret. Passing
// also renews last_seen_ms, so a device that keeps selling does not become stale even without
// heartbeats.
static void require_seat(Db& db, const StoreAccess& a, const Device& d) {
  if (d.id.empty()) throw ApiError(409, "Perangkat ini belum mengklaim kursi kasir.", "DEVICE_NOT_CLAIMED");
  json row = db.one("SELECT * FROM seats WHERE store_id = ? AND device_id = ?", {a.store_id, d.id});
  if (row.is_null()) throw ApiError(409, "Perangkat ini belum mengklaim kursi kasir.", "DEVICE_NOT_CLAIMED");
  if (!row["seat_no"].is_number_integer())
    throw ApiError(409, "Kursi kasir perangkat ini sudah lepas atau diambil perangkat lain.", "CLAIM_LOST");
  if (row["secret_hash"] != sha256_hex(d.secret))
    throw ApiError(409, "Rahasia perangkat tidak cocok dengan kursi kasir.", "DEVICE_SECRET_MISMATCH");
  db.run("UPDATE seats SET last_seen_ms = ? WHERE store_id = ? AND device_id = ?", {now_ms(), a.store_id, d.id});
}

// Tries in order the seat the device already holds, the lowest free number, and the seat unseen
// for longest if it is stale and devices are not locked. Finding no seat is an ordinary answer
// with a null seatNo and a message, not an error. The transaction keeps the loss of a stale seat
// and its new holder together.
static json claim_seat(Db& db, const StoreAccess& a, const Session& s, const Device& d, const std::string& label,
                       const std::string& platform) {
  json out;
  db.tx([&] {
    int64_t now = now_ms();
    json row = db.one("SELECT * FROM seats WHERE store_id = ? AND device_id = ?", {a.store_id, d.id});
    // A row alone is not enough, since a device that lost its seat still has one with a NULL
    // seat_no and must go on to the search below. A device that keeps its seat also keeps its
    // claimed_at.
    if (!row.is_null() && row["seat_no"].is_number_integer()) {
      // The same device claiming again (e.g. after a new sign-in with a fresh secret) keeps its seat.
      db.run("UPDATE seats SET secret_hash = ?, label = ?, platform = ?, user_id = ?, last_seen_ms = ? "
             "WHERE store_id = ? AND device_id = ?",
             {sha256_hex(d.secret), label, platform, s.user_id, now, a.store_id, d.id});
      out = {{"seatNo", row["seat_no"]}};
      return;
    }
    std::set<int64_t> used;
    for (const auto& r : db.query("SELECT device_id, seat_no, last_seen_ms FROM seats WHERE store_id = ? AND seat_no IS NOT NULL",
                                  {a.store_id}))
      used.insert(r["seat_no"].get<int64_t>());
    int64_t limit = max_seats(a), seat = 0;
    // Gaps are filled from below: with seats 1 and 3 held and a limit of 4, the claimer gets 2.
    // Held numbers above the limit are in the set too but are not reached by this loop.
    for (int64_t n = 1; n <= limit; ++n)
      if (!used.count(n)) {
        seat = n;
        break;
      }
    if (seat == 0 && device_lock_on(a.store)) {
      // Locked devices: a seat moves only when the owner releases it.
      out = {{"seatNo", nullptr}, {"message", "Semua kursi kasir sedang dipakai perangkat lain."}};
      return;
    }
    if (seat == 0) {
      // A seat whose device has not been seen for a long time is given to the claimer; that device loses it.
      json stale = db.one("SELECT device_id, seat_no FROM seats WHERE store_id = ? AND seat_no IS NOT NULL AND "
                          "last_seen_ms < ? ORDER BY last_seen_ms LIMIT 1",
                          {a.store_id, now - kSeatStaleMs});
      // All seats were seen within the last thirty minutes, so there is none to hand over.
      if (stale.is_null()) {
        out = {{"seatNo", nullptr}, {"message", "Semua kursi kasir sedang dipakai perangkat lain."}};
        return;
      }
      seat = stale["seat_no"].get<int64_t>();
      // The row is kept with a NULL seat so that the former holder's next sale is answered
      // CLAIM_LOST, which differs from a device that never claimed. It must be cleared before the
      // insert below, or two rows would hold the same number.
      db.run("UPDATE seats SET seat_no = NULL WHERE store_id = ? AND device_id = ?", {a.store_id, stale["device_id"]});
    }
    // A device that held a seat before still has its row, so the insert turns into an update of
    // it. The pending count is not among the updated columns and stays as last reported.
    db.run("INSERT INTO seats(store_id, device_id, seat_no, secret_hash, label, platform, user_id, claimed_at, last_seen_ms)"
           " VALUES (?,?,?,?,?,?,?,?,?) ON CONFLICT(store_id, device_id) DO UPDATE SET seat_no = excluded.seat_no,"
           " secret_hash = excluded.secret_hash, label = excluded.label, platform = excluded.platform,"
           " user_id = excluded.user_id, claimed_at = excluded.claimed_at, last_seen_ms = excluded.last_seen_ms",
           {a.store_id, d.id, seat, sha256_hex(d.secret), label, platform, s.user_id, iso_now(), now});
    out = {{"seatNo", seat}};
  });
  return out;
}

// ---- idempotency ----

// What a key was first used for: the SHA-256 of the payload's JSON (members in name order).
static std::string fingerprint(const json& payload) { return sha256_hex(payload.dump()); }

static ApiError key_reused(const std::string& key) {
  return ApiError(409, "Kunci idempotensi " + key + " sudah dipakai untuk data lain; data ini tidak dicatat.",
                  "IDEMPOTENCY_KEY_REUSED");
}

// The first answer to a recorded key; 409 when the key was recorded for another payload (a changed sale must
// never be answered as if it had been recorded).
static std::optional<json> replay(Db& db, const std::string& store, const Device& d, const std::string& kind,
                                  const std::string& key, const json& payload) {
  // Device and kind belong to the lookup: the same key sent by another device, or for another kind
  // of write, counts as new.
  json row = db.one("SELECT answer, payload_hash FROM idempotency WHERE store_id = ? AND device_id = ? AND kind = ? "
                    "AND key = ?",
                    {store, d.id, kind, key});
  if (row.is_null()) return std::nullopt;
  // A row without a stored hash cannot be compared, so its answer is returned without this check.
  if (row["payload_hash"].is_string() && row["payload_hash"] != fingerprint(payload)) throw key_reused(key);
  return json::parse(row["answer"].get<std::string>());
}

// Has to run in the transaction that made the write. If the two were apart, a failure between them
// would leave a sale without its key, and a resend would record it a second time.
static void remember(Db& db, const std::string& store, const Device& d, const std::string& kind, const std::string& key,
                     const json& payload, const json& answer) {
  db.run("INSERT INTO idempotency(store_id, device_id, kind, key, answer, created_at, payload_hash) "
         "VALUES (?,?,?,?,?,?,?)",
         {store, d.id, kind, key, answer.dump(), iso_now(), fingerprint(payload)});
}

// Records a write once per device and key: a repeated key with the same payload answers the first answer
// unchanged and records nothing; with another payload it is refused (409). Without a key (where the route
// allows none) every call records.
static json record_once(Db& db, const std::string& store, const Device& d, const std::string& kind,
                        const std::string& key, const json& payload, const std::function<json()>& record) {
  // When the function throws, the exception leaves the transaction before anything is remembered,
  // so the key stays free. A checkout refused because the seat was lost can therefore be sent
  // again with the same key once the device has claimed a seat.
  json out;
  db.tx([&] {
    if (!key.empty())
      if (auto first = replay(db, store, d, kind, key, payload)) {
        out = *first;
        return;
      }
    out = record();
    if (!key.empty()) remember(db, store, d, kind, key, payload, out);
  });
  return out;
}

// An idempotency key or sale number as sent: printable ASCII. Missing is "".
static std::string key_of(const json& body, const char* field, size_t max = 200) {
  // A body that is not an object counts as having no key, so the caller's own check for a missing
  // key answers it. The batch route relies on this for rows that are not objects.
  if (!body.is_object()) return "";
  return text_member(body, field, {.max = max, .id = true});
}

// Used by the routes that insist on a key. Stock notes and expenses do not call it, so without a
// key each of their calls records anew.
static void check_key(const std::string& key, const char* field) {
  if (key.empty()) throw ApiError(400, std::string(field) + " wajib diisi.", "INVALID_PAYLOAD");
}

// ---- amounts ----

// price × scaled quantity / scale, halves away from zero; refused beyond the money bound.
static int64_t times_qty(int64_t price, int64_t scaled, int64_t scale) {
  // The product of two 64-bit values fits in 128 bits, so nothing can wrap before the bound is
  // checked on the result. The scale must be positive.
  __int128 p = static_cast<__int128>(price) * scaled;
  __int128 q = p / scale, r = p % scale;
  // Division truncates toward zero and the remainder takes the sign of the product, so the
  // correction does too. 333 × 1500 / 1000 gives 499 with remainder 500; twice 500 reaches the
  // scale and the result is 500. For -333 it is -500.
  if (2 * (r < 0 ? -r : r) >= scale) q += p < 0 ? -1 : 1;
  if (q > kMaxMoney || q < -kMaxMoney) throw ApiError(400, "Nilai baris transaksi terlalu besar.", "INVALID_PAYLOAD");
  return static_cast<int64_t>(q);
}

// A running total that stays within the money bound.
static void add_money(int64_t& total, int64_t amount) {
  // The bound is checked after each addition, so a step that passes it is refused even if a later
  // discount would bring the total back within it.
  total = checked_add(total, amount, "Total transaksi");
  if (total > kMaxMoney || total < -kMaxMoney) throw ApiError(400, "Total transaksi terlalu besar.", "INVALID_PAYLOAD");
}

// One line as read_lines leaves it, with two quantities: sold is what the money is computed from,
// scaled is what the stock moves by. Two boxes of 12 of a product at scale 1 have sold 2 and
// scaled 24, and harga is then the price of one box.
struct Line {
  std::string kode;
  int64_t scaled = 0;  // stock moved, in the product's base units at its scale
  // The product's skala_qty, or 1000 when the store has no such product. At 1000 a quantity of 1.5
  // is held as 1500.
  int64_t scale = 1;
  int64_t harga = 0;
  // Whether the store has a product with this code. Sales accept unknown ones and move no stock
  // for them; a stock note refuses them.
  bool known = false;
  int64_t sold = 0;  // the quantity as sold (a sales unit counts one), at sold_scale
  int64_t sold_scale = 1;
};

// How many base units one sales unit holds: a positive number (decimals to three places), read at 1/1000.
static int64_t unit_factor_milli(const json& item) {
  // An absent or null factor means one base unit, 1000 thousandths. A box of 12 reads as 12,000
  // and half a unit as 500; the upper limit stands for one million base units.
  auto it = item.find("unit_qty_dasar");
  if (it == item.end() || it->is_null()) return 1000;
  // qty_from_wire also reads text, so this check is what keeps the factor a JSON number.
  if (!it->is_number()) throw ApiError(400, "unit_qty_dasar harus berupa angka.", "INVALID_PAYLOAD");
  int64_t milli = 0;
  // Whatever the reader refuses is answered with the same text and code as a factor out of range,
  // not with the reader's own error.
  try {
    milli = qty_from_wire(*it, 1000, "unit_qty_dasar");
  } catch (const ApiError&) {
    throw ApiError(400, "unit_qty_dasar tidak valid.", "INVALID_PAYLOAD");
  }
  if (milli <= 0 || milli > 1'000'000'000) throw ApiError(400, "unit_qty_dasar tidak valid.", "INVALID_PAYLOAD");
  return milli;
}

// A line's own discount and general price, checked before any arithmetic uses them; the stored line keeps
// the checked amounts.
static void check_line_amounts(const json& item, json& stored) {
  // The percentage is checked but not rewritten, so the stored line keeps it as sent.
  auto pct = item.find("diskon_persen");
  if (pct != item.end() && !pct->is_null() &&
      (!pct->is_number() || !(pct->get<double>() >= 0 && pct->get<double>() <= 100)))
    throw ApiError(400, "diskon_persen harus angka 0 sampai 100.", "INVALID_PAYLOAD");
  // Absent and null amounts are left alone, so the stored line does not gain zeros that the device
  // never sent.
  for (const char* key : {"diskon_harga", "harga_asli", "hargabeli"})
    if (item.contains(key) && !item[key].is_null()) stored[key] = money_member(item, key);
}

// The texts a sale line carries: the product's name, the line's note and its sales unit, each bounded as the
// product's own texts are (they are stored and answered back in the history).
static void check_line_texts(const json& item) {
  // Called for their refusals alone; the results are dropped and the stored line keeps the texts
  // as sent.
  text_member(item, "nama", {.max = 200});
  text_member(item, "catatan", {.max = 500, .multiline = true});
  text_member(item, "unit_name", {.max = 40});
}

// A quantity as it is stored: in the form it came in (a number, or wire text at the scale it was read at),
// with the checked value, so the history answers what the stock moved by.
static json stored_qty(const json& sent, int64_t scaled, int64_t scale) {
  // A quantity that came as text stays text: where qty_to_wire does not give a string, the integer
  // is written out as one.
  if (sent.is_string()) {
    json wire = qty_to_wire(scaled, scale);
    return wire.is_string() ? wire : json(std::to_string(scaled));
  }
  // Whole quantities are kept as integers and others as fractions: at scale 1000, 2000 is stored
  // as 2 and 1500 as 1.5.
  if (scaled % scale == 0) return scaled / scale;
  return static_cast<double>(scaled) / static_cast<double>(scale);
}

// Checks sale lines and reads their quantities at each product's scale (unknown products at 1000). For the
// products in `finer_ok` a quantity finer than the scale is read at 1000 and its stock move rounded to the
// scale: in a counter sale, a product that a menu option links to carries the quantity of the weighed line
// it came with (1.5 kg of coffee with a 5,000 topping sells 1.5 toppings), so the money stays exact. A
// quantity is a number for a product counted in whole units and wire text (or a number) at a finer scale.
// `stored` gets the lines as they are to be kept: their quantities and amounts as checked.
static std::vector<Line> read_lines(Db& db, const std::string& store, const json& items, const char* qty_field,
                                    json& stored, const std::set<std::string>& finer_ok = {}) {
  if (!items.is_array() || items.empty()) throw ApiError(400, "Transaksi tanpa barang.", "INVALID_PAYLOAD");
  if (items.size() > 1000) throw ApiError(400, "Terlalu banyak baris transaksi.", "INVALID_PAYLOAD");
  // Each item is either added to both lists or ends the call with an error, so items[i], lines[i]
  // and stored[i] belong together. The counter sale and the stock note index by this.
  std::vector<Line> lines;
  // Callers pass a member of their copy of the payload, which still holds the lines as sent. It
  // starts again empty so that it ends up with the checked lines alone.
  stored = json::array();
  for (const auto& it : items) {
    if (!it.is_object()) throw ApiError(400, "Baris transaksi tidak valid.", "INVALID_PAYLOAD");
    Line l;
    l.kode = text_member(it, "kode", {.max = 64});
    if (l.kode.empty()) throw ApiError(400, "Baris transaksi tanpa kode barang.", "INVALID_PAYLOAD");
    check_line_texts(it);
    json p = db.one("SELECT skala_qty FROM products WHERE store_id = ? AND kode = ?", {store, l.kode});
    l.known = !p.is_null();
    l.scale = l.known ? p["skala_qty"].get<int64_t>() : 1000;
    if (!it.contains(qty_field)) throw ApiError(400, "Baris " + l.kode + " tanpa jumlah.", "INVALID_PAYLOAD");
    // Whole-unit products take plain numbers. Linked option products are let through because they
    // may carry the quantity text of the weighed line they came with.
    if (it[qty_field].is_string() && l.scale == 1 && !finer_ok.count(l.kode))
      throw ApiError(400, std::string(qty_field) + " barang " + l.kode + " harus berupa angka.", "INVALID_QTY");
    try {
      l.scaled = qty_from_wire(it[qty_field], l.scale, qty_field);
      l.sold = l.scaled;
      l.sold_scale = l.scale;
    } catch (const ApiError&) {
      // At scale 1000 a second reading would fail in the same way, so the first error goes out
      // unchanged.
      if (!finer_ok.count(l.kode) || l.scale == 1000) throw;
      l.sold = qty_from_wire(it[qty_field], 1000, qty_field);
      l.sold_scale = 1000;
      // With 1.5 toppings at scale 1, sold is 1500 at scale 1000 and the stock moves by 1 × 1500 /
      // 1000, rounded to 2. The price still uses 1500, so 5,000 each comes to 7,500 and not
      // 10,000.
      l.scaled = times_qty(l.scale, l.sold, 1000);
    }
    // The check is on the quantity sold, not on the stock move: 0.4 of a linked option product at
    // scale 1 is a valid sale although its stock move rounds to 0.
    if (l.sold <= 0) throw ApiError(400, "Jumlah barang " + l.kode + " harus lebih dari 0.", "INVALID_QTY");
    if (l.sold > kMaxUnits * l.sold_scale)
      throw ApiError(400, "Jumlah barang " + l.kode + " di luar batas.", "INVALID_QTY");
    // In base units, halves away from zero; bounded so stock arithmetic can never wrap.
    __int128 base = (static_cast<__int128>(l.scaled) * unit_factor_milli(it) + 500) / 1000;
    if (base < 0 || base > static_cast<__int128>(kMaxUnits) * l.scale)
      throw ApiError(400, "Jumlah barang " + l.kode + " di luar batas.", "INVALID_QTY");
    // From here scaled includes the unit factor while sold does not. Three boxes of 12 give (3 ×
    // 12,000 + 500) / 1000 = 36 base units; 1.5 at scale 1000 with a factor of 0.5 gives 750.
    l.scaled = static_cast<int64_t>(base);
    l.harga = money_member(it, "harga");
    json kept = it;
    // Kept as sold, before the unit factor, which stays in the line beside it: two boxes of 12 are
    // stored as 2 with unit_qty_dasar 12.
    kept[qty_field] = stored_qty(it[qty_field], l.sold, l.sold_scale);
    if (it.contains("harga") && !it["harga"].is_null()) kept["harga"] = l.harga;
    check_line_amounts(it, kept);
    stored.push_back(std::move(kept));
    lines.push_back(l);
  }
  return lines;
}

// Moves the stock of known products; refused when a product's stock would leave its bound.
static void move_stock(Db& db, const std::string& store, const std::vector<Line>& lines, int sign, bool sold) {
  // The row is read again for each line, so a product that stands on two lines moves by both. An
  // error on a later line counts on the caller's transaction to undo the earlier ones.
  for (const auto& l : lines) {
    if (!l.known) continue;
    json row = db.one("SELECT sisa, terjual FROM products WHERE store_id = ? AND kode = ?", {store, l.kode});
    const int64_t bound = kMaxStockUnits * l.scale;
    // Stock may fall below zero here, since a sale is not refused for lack of stock; the limit is
    // the bound on either side. The stock-out route makes its own check before it calls this.
    int64_t sisa = row["sisa"].get<int64_t>() + sign * l.scaled;
    int64_t terjual = row["terjual"].get<int64_t>() + (sold ? l.scaled : 0);
    if (sisa > bound || sisa < -bound || terjual > bound)
      throw ApiError(400, "Stok barang " + l.kode + " melampaui batas.", "INVALID_QTY");
    // Each product moved gets a fresh rev, together with its new stock and time.
    db.run("UPDATE products SET sisa = ?, terjual = ?, dipakai = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
           {sisa, terjual, next_rev(db), iso_now(), store, l.kode});
  }
}

// A client's time of a sale: an ISO 8601 time, or the server's now when none is given.
static std::string created_at(const json& p) {
  // A given time is checked and stored in the form it was sent. The server's own time goes to
  // recorded_at, so a sale that arrives late shows both.
  std::string t = text_member(p, "createdAt", {.max = 40});
  if (t.empty()) return iso_now();
  if (!valid_timestamp(t)) throw ApiError(400, "createdAt bukan waktu yang sah.", "INVALID_PAYLOAD");
  return t;
}

// ---- counter sales ----

// The texts of a counter sale beside its lines, bounded like those of every other write: they are stored,
// answered back by the history and printed on receipts.
static void check_pos_texts(const json& p) {
  text_member(p, "note", {.max = 2000, .multiline = true});
  text_member(p, "paymentMethod", {.max = 100});
  text_member(p, "pelangganKode", {.max = 64});
  text_member(p, "mejaLabel", {.max = 200});
  text_member(p, "jenisOrder", {.max = 64});
  text_member(p, "biayaNama", {.max = 200});
  text_member(p, "noResep", {.max = 64});
  text_member(p, "diskonSumber", {.max = 64});
  text_member(p, "sesiId", {.max = 200});
}

// A money member as it is to be stored: the checked whole rupiah (absent and null stay as they were).
static int64_t kept_money(const json& p, json& kept, const char* key, int64_t min = 0, int64_t max = kMaxMoney) {
  int64_t n = money_member(p, key, 0, min, max);
  if (p.contains(key) && !p[key].is_null()) kept[key] = n;
  return n;
}

// Checks the payload and adds up the bill, then draws numbers, inserts the sale and moves the
// stock. It opens no transaction of its own, and move_stock can still refuse after the sale is
// inserted, so it has to be called inside one, as both checkout routes do.
static json record_pos_sale(Db& db, const StoreAccess& a, const Session& s, const Device& d, const json& p,
                            const std::string& key) {
  if (!p.is_object()) throw ApiError(400, "Data transaksi tidak valid.", "INVALID_PAYLOAD");
  std::string nota = key_of(p, "nota", 64);
  if (nota.empty()) throw ApiError(400, "Nomor nota tidak valid.", "INVALID_PAYLOAD");
  check_pos_texts(p);
  // Amounts are read from the payload as sent, and the checked values are written to this copy,
  // which is what gets stored. The idempotency hash is taken over the payload as sent, so these
  // changes do not disturb a resend.
  json kept = p;
  auto lines = read_lines(db, a.store_id, p.value("items", json(nullptr)), "jumlah", kept["items"],
                          option_products(a.store));
  require_sale_rights(a, p);
  // As the pages derive it again: each line net of its own discount, then the bill's amounts; every step
  // stays within the money bound, and no discount may take the total below zero.
  int64_t total = 0;
  // Indexing a const JSON object needs the member to exist. read_lines has already refused a
  // payload whose items are missing or not a list.
  const json& items = p["items"];
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    // Uses the quantity as sold: 1.5 kg at 12,000 per kg is 12,000 × 1500 / 1000 = 18,000.
    int64_t gross = times_qty(l.harga, l.sold, l.sold_scale);
    // The callback lets a discount given per unit grow with the quantity under the same rounding
    // as the price: 1,000 off per unit on 1.5 units takes off 1,500.
    int64_t off = line_discount(items[i], gross, [&](int64_t per_unit) { return times_qty(per_unit, l.sold, l.sold_scale); });
    if (off > gross) throw ApiError(400, "Diskon barang " + l.kode + " melebihi harganya.", "INVALID_PAYLOAD");
    add_money(total, gross - off);
  }
  add_money(total, kept_money(p, kept, "taxNominal"));
  add_money(total, kept_money(p, kept, "biaya"));
  add_money(total, kept_money(p, kept, "biayaRacik"));
  // Rounding may go either way, so this is the one amount of the bill that is allowed to be
  // negative.
  add_money(total, kept_money(p, kept, "pembulatan", -kMaxMoney, kMaxMoney));
  int64_t discount = kept_money(p, kept, "discountNominal");
  // The discount is held against the bill with tax, fees and rounding already added. Lines of
  // 18,000 with 1,980 tax allow up to 19,980 off.
  if (discount > total) throw ApiError(400, "Diskon melebihi total transaksi.", "INVALID_PAYLOAD");
  total -= discount;
  // Checked and stored, but it has no part in the total.
  kept_money(p, kept, "paymentAmount");
  // The bill's percentages are checked for range alone; the total is built from the nominal
  // amounts.
  int_member(p, "discountPercent", 0, 0, 100);
  if (p.contains("taxPercent") && !p["taxPercent"].is_null() &&
      (!p["taxPercent"].is_number() || !(p["taxPercent"].get<double>() >= 0 && p["taxPercent"].get<double>() <= 100)))
    throw ApiError(400, "taxPercent harus angka 0 sampai 100.", "INVALID_PAYLOAD");
  std::string created = created_at(p);
  redeem_prescription(db, a, p);
  std::string server_nota = nota;
  // A number already used by a counter sale of this store gets a suffix from a counter of its own,
  // so a second "A-12" may be stored as "A-12-1". The number as sent stays in client_nota, and the
  // answer tells the device which one counts.
  if (!db.one("SELECT 1 AS x FROM sales WHERE store_id = ? AND kind = 'POS' AND nota = ?", {a.store_id, nota}).is_null())
    server_nota = nota + "-" + std::to_string(store_counter_next(db, a.store_id, "nota-ganda"));
  int64_t no = store_counter_next(db, a.store_id, "POS");
  db.run("INSERT INTO sales(store_id, kind, no, nota, client_nota, idempotency_key, device_id, user_id, total, payload,"
         " created_at, recorded_at) VALUES (?, 'POS', ?,?,?,?,?,?,?,?,?,?)",
         {a.store_id, no, server_nota, nota, key, d.id, s.user_id, total, kept.dump(), created, iso_now()});
  move_stock(db, a.store_id, lines, -1, true);
  return {{"ok", true}, {"nota", server_nota}, {"transactionId", key}};
}

// ---- routes ----

// The expense form's fields, checked as the expense route checks them.
struct ExpenseIn {
  std::string nama, tanggal, tipe;
  int64_t biaya = 0;
  // Held as JSON so that a remark that was not given is stored as NULL and stays distinct from an
  // empty text.
  json keterangan;
};

static ExpenseIn expense_in(const json& body) {
  ExpenseIn in;
  in.nama = text_member(body, "nama", {.max = 200});
  if (in.nama.empty()) throw ApiError(400, "Nama biaya wajib diisi.", "INVALID_PAYLOAD");
  in.biaya = money_member(body, "biaya");
  if (in.biaya <= 0) throw ApiError(400, "Biaya harus lebih dari 0.", "INVALID_PAYLOAD");
  in.tanggal = text_member(body, "tanggal", {.max = 10});
  if (!valid_date(in.tanggal)) throw ApiError(400, "Tanggal harus tanggal yang sah (yyyy-MM-dd).", "INVALID_PAYLOAD");
  in.tipe = text_member(body, "tipe", {.max = 100});
  // An absent or null remark ends as null; anything else goes through the text check on the next
  // line.
  in.keterangan = body.is_object() && body.contains("keterangan") ? body["keterangan"] : json(nullptr);
  if (!in.keterangan.is_null()) in.keterangan = text_member(body, "keterangan", {.max = 2000, .multiline = true});
  return in;
}

static json insert_expense(Db& db, const std::string& store, const std::string& user, const ExpenseIn& in,
                           const std::string& key) {
  // "BY", year and month, then at least five digits, such as BY250300042.
  std::string kode = numbered("BY" + yymm(), store_counter_next(db, store, "BIAYA"));
  db.run("INSERT INTO expenses(store_id, kode, nama, tipe, biaya, tanggal, keterangan, idempotency_key, user_id, created_at)"
         " VALUES (?,?,?,?,?,?,?,?,?,?)",
         {store, kode, in.nama, in.tipe, in.biaya, in.tanggal, in.keterangan, key.empty() ? json(nullptr) : json(key), user,
          iso_now()});
  return json{{"ok", true}, {"kode", kode}};
}

// Records an expense for callers that bring no request of their own, so it opens the transaction
// itself. It passes no idempotency key: calling it twice records two expenses.
json create_expense(Db& db, const StoreAccess& a, const std::string& user_id, const json& fields) {
  ExpenseIn in = expense_in(fields);
  require(a, kExpense);
  json out;
  db.tx([&] { out = insert_expense(db, a.store_id, user_id, in, ""); });
  return out;
}

// The handlers keep references to the app and its database, so both must outlive the routes.
// Handlers that write through record_once put their rights check inside the recording function, so
// a repeated request is answered without it.
void install_write_routes(App& app) {
  Db& db = app.db();

  app.on("POST", "/api/mobile/pos/device/claim", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Device d = device_of(c);
    std::string body_id = text_member(c.body, "deviceId", {.max = 128, .id = true});
    // The id may come in the header, in the body or in both; when both are given they have to
    // agree, so that the seat belongs to the device that later requests name in their header.
    if (d.id.empty()) d.id = body_id;
    if (d.id.empty()) throw ApiError(400, "deviceId wajib diisi.", "VALIDATION");
    if (!body_id.empty() && body_id != d.id)
      throw ApiError(400, "deviceId tidak sama dengan header x-device-id.", "VALIDATION");
    // The seat is tied to the hash of this secret, and later sales are refused when theirs
    // differs.
    if (d.secret.empty()) throw ApiError(400, "Header x-device-secret wajib diisi.", "VALIDATION");
    // Every signed-in frame keeps its seat on each synchronisation, the field-sales frame too. A member whose
    // rights do not reach the counter (a salesman, by his role) has no use for a seat: he is given none rather
    // than refused, and takes none of the cashiers' seats.
    if (!allows(rights_of(a), kHoldSeat)) {
      c.send({{"seatNo", nullptr}, {"message", "Hak akun ini tidak mencakup kasir, jadi tidak memakai kursi kasir."}});
      return;
    }
    json out = claim_seat(db, a, app.auth(c), d, text_member(c.body, "label", {.max = 100}),
                          text_member(c.body, "platform", {.max = 40}));
    log_write("seat: claim in store " + a.store_id + " -> " + out["seatNo"].dump());
    c.send(out);
  });

  app.on("POST", "/api/mobile/pos/device/heartbeat", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Device d = device_of(c);
    int64_t pending = int_member(c.body, "pendingCount", 0, 0, 1'000'000'000);
    json row = db.one("SELECT * FROM seats WHERE store_id = ? AND device_id = ?", {a.store_id, d.id});
    // A lost seat and a secret that does not match are answered alike, with a null seatNo and no
    // error. last_seen_ms is left as it was, so such a call does not keep a seat alive.
    if (row.is_null() || !row["seat_no"].is_number_integer() || row["secret_hash"] != sha256_hex(d.secret)) {
      c.send({{"seatNo", nullptr}});
      return;
    }
    db.run("UPDATE seats SET last_seen_ms = ?, pending = ? WHERE store_id = ? AND device_id = ?",
           {now_ms(), pending, a.store_id, d.id});
    c.send({{"seatNo", row["seat_no"]}});
  });

  app.on("POST", "/api/mobile/pos/device/release", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Device d = device_of(c);
    // The secret is part of the condition, so a mismatch changes nothing and is answered with
    // released false, as is a device without a seat. The row itself stays.
    int64_t n = db.run("UPDATE seats SET seat_no = NULL WHERE store_id = ? AND device_id = ? AND secret_hash = ? AND "
                       "seat_no IS NOT NULL",
                       {a.store_id, d.id, sha256_hex(d.secret)});
    c.send({{"ok", true}, {"released", n > 0}});
  });

  app.on("GET", "/api/mobile/pos/device", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    json out = json::array();
    int64_t now = now_ms();
    // seat_no IS NULL is 0 for seated devices and 1 for the others, so the seated ones come first
    // in seat order and those without a seat follow.
    for (const auto& r : db.query("SELECT * FROM seats WHERE store_id = ? ORDER BY seat_no IS NULL, seat_no", {a.store_id}))
      out.push_back({{"deviceId", r["device_id"]},
                     {"seatNo", r["seat_no"]},
                     {"label", r["label"]},
                     {"platform", r["platform"]},
                     {"pendingCount", r["pending"]},
                     {"lastSeenAt", iso_from_ms(r["last_seen_ms"].get<int64_t>())},
                     {"aktif", r["seat_no"].is_number_integer() && now - r["last_seen_ms"].get<int64_t>() < kSeatStaleMs}});
    c.send({{"devices", out}, {"maxKursi", max_seats(a)}});
  });

  app.on("POST", "/api/mobile/pos/device/takeover", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kHoldSeat);
    Session& s = app.auth(c);
    Device d = device_of(c);
    if (d.id.empty() || d.secret.empty()) throw ApiError(400, "Header perangkat wajib diisi.", "VALIDATION");
    std::string target = text_member(c.body, "targetDeviceId", {.max = 128, .id = true}, true);
    bool force = bool_member(c.body, "force", false);
    json out;
    db.tx([&] {
      json t = db.one("SELECT * FROM seats WHERE store_id = ? AND device_id = ? AND seat_no IS NOT NULL", {a.store_id, target});
      if (t.is_null()) throw ApiError(404, "Perangkat tujuan tidak memegang kursi.", "NOT_FOUND");
      // Without force, a seat can be taken once its holder has been unseen for thirty minutes;
      // force skips this test but not the one that the target holds a seat.
      if (!force && now_ms() - t["last_seen_ms"].get<int64_t>() < kSeatStaleMs)
        throw ApiError(409, "Kursi masih dipakai perangkat tersebut.", "SEAT_IN_USE");
      db.run("UPDATE seats SET seat_no = NULL WHERE store_id = ? AND device_id = ?", {a.store_id, target});
      // The caller may hold another seat, which becomes free here. The target's number is still at
      // hand in t, which was read before both updates.
      db.run("UPDATE seats SET seat_no = NULL WHERE store_id = ? AND device_id = ?", {a.store_id, d.id});
      // The empty label and platform apply to a device without a row. One that has a row keeps its
      // label, platform and claimed_at, as the update does not name them.
      db.run("INSERT INTO seats(store_id, device_id, seat_no, secret_hash, label, platform, user_id, claimed_at, last_seen_ms)"
             " VALUES (?,?,?,?,'','',?,?,?) ON CONFLICT(store_id, device_id) DO UPDATE SET seat_no = excluded.seat_no,"
             " secret_hash = excluded.secret_hash, user_id = excluded.user_id, last_seen_ms = excluded.last_seen_ms",
             {a.store_id, d.id, t["seat_no"], sha256_hex(d.secret), s.user_id, iso_now(), now_ms()});
      out = {{"ok", true}, {"seatNo", t["seat_no"]}};
    });
    c.send(out);
  });

  app.on("POST", "/api/mobile/pos/checkout", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    Device d = device_of(c);
    std::string key = key_of(c.body, "transactionId");
    check_key(key, "transactionId");
    // Right and seat are checked inside the recording function, which a repeated key does not
    // reach. A device that has lost its seat since can still collect the answer to a sale it
    // already made.
    c.send(record_once(db, a.store_id, d, "POS", key, c.body, [&] {
      require(a, kSellAtCounter);
      require_seat(db, a, d);
      return record_pos_sale(db, a, s, d, c.body, key);
    }));
  });

  app.on("POST", "/api/mobile/pos/checkout/batch", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    Device d = device_of(c);
    json txs = c.arg("transactions");
    if (!txs.is_array() || txs.empty()) throw ApiError(400, "transactions harus berupa daftar.", "INVALID_PAYLOAD");
    if (txs.size() > kBatchLimit)
      throw ApiError(400, "Paling banyak 25 transaksi per kiriman.", "BATCH_TOO_LARGE");
    json results = json::array();
    // A row's key as sent, or none when it cannot be one (that row alone is refused).
    auto row_key = [](const json& t) -> std::optional<std::string> {
      try {
        std::string key = key_of(t, "transactionId");
        if (!key.empty()) return key;
      } catch (const ApiError&) {
      }
      return std::nullopt;
    };
    // Two passes over the rows: the first finds out whether there is anything new, the second
    // answers each row in the order sent.
    db.tx([&] {
      bool fresh = false;
      for (const auto& t : txs) {
        auto key = row_key(t);
        if (!key) continue;
        try {
          // A key reused for other data throws and does not count as new, so a batch of recorded
          // and reused rows is answered without a seat.
          if (!replay(db, a.store_id, d, "POS", *key, t)) fresh = true;
        } catch (const ApiError&) {  // a reused key: refused on its own row below
        }
      }
      // Rows that were recorded before need neither the right nor a seat to be answered; new ones do.
      if (fresh) {
        // Checked once for the whole batch. A failure here refuses the entire request, rows
        // recorded earlier included, and not row by row.
        require(a, kSellAtCounter);
        require_seat(db, a, d);
      }
      for (const auto& t : txs) {
        auto key = row_key(t);
        if (!key) {
          results.push_back({{"idempotencyKey", nullptr},
                             {"ok", false},
                             {"nota", nullptr},
                             {"error", "transactionId wajib diisi."}});
          continue;
        }
        try {
          // Looked up again because the answer may have come into being during this pass: when two
          // rows carry the same key and the same data, the second gets the first one's number and
          // records nothing.
          if (auto first = replay(db, a.store_id, d, "POS", *key, t)) {
            results.push_back({{"idempotencyKey", *key}, {"ok", true}, {"nota", (*first)["nota"]}, {"error", nullptr}});
            continue;
          }
          // Each row stands alone: a refused row leaves nothing behind and the others still count.
          json one;
          // The sale and its remembered answer share this inner transaction, so a refused row also
          // leaves its key free to be sent again.
          db.tx([&] {
            one = record_pos_sale(db, a, s, d, t, *key);
            remember(db, a.store_id, d, "POS", *key, t, one);
          });
          results.push_back({{"idempotencyKey", *key}, {"ok", true}, {"nota", one["nota"]}, {"error", nullptr}});
        } catch (const ApiError& e) {
          // An ApiError becomes the row's result; other exceptions are not caught here and end the
          // whole batch.
          results.push_back({{"idempotencyKey", *key}, {"ok", false}, {"nota", nullptr}, {"error", e.what()}});
        }
      }
    });
    c.send({{"results", results}});
  });

  app.on("POST", "/api/mobile/layanan/checkout", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    Device d = device_of(c);
    std::string key = key_of(c.body, "idempotencyKey");
    check_key(key, "idempotencyKey");
    c.send(record_once(db, a.store_id, d, "LAYANAN", key, c.body, [&] {
      require(a, kSellService);
      require_seat(db, a, d);
      json items = c.arg("items");
      if (!items.is_array() || items.empty()) throw ApiError(400, "Transaksi layanan tanpa baris.", "INVALID_PAYLOAD");
      if (items.size() > 1000) throw ApiError(400, "Terlalu banyak baris transaksi.", "INVALID_PAYLOAD");
      for (const auto& it : items)
        if (!it.is_object() || text_member(it, "nama", {.max = 200}).empty())
          throw ApiError(400, "Baris layanan tidak valid.", "INVALID_PAYLOAD");
      ServiceSaleAmounts m = service_sale_amounts(db, a, c.body);
      // One sale for the lines sold directly, then one per order the cart charges (its main line and its extra
      // items), so an order's sale is its own and a later attempt to charge it again finds it charged.
      std::vector<std::string> order_of{""};
      // Group 0 is set aside for lines sold directly and exists even when there are none; orders
      // follow as they first appear. Lines for "", A, "", A give the groups {0, 2} and {1, 3}.
      std::vector<std::vector<size_t>> groups(1);
      for (size_t i = 0; i < items.size(); ++i) {
        std::string id = charged_order_of(items[i]);
        // When the id is not found the index equals the size of the list, which is the place the
        // new group takes.
        size_t g = std::find(order_of.begin(), order_of.end(), id) - order_of.begin();
        if (g == order_of.size()) {
          order_of.push_back(id);
          groups.emplace_back();
        }
        groups[g].push_back(i);
      }
      std::vector<int64_t> diskon = share_service_discount(m, groups);
      // The set-aside first group counts too, so a cart that charges a single order and nothing
      // else is also treated as split.
      const bool split = groups.size() > 1;
      const std::string metode = c.body.contains("metode") && c.body["metode"].is_string() ? c.body["metode"].get<std::string>() : "";
      json transaksi = json::array(), warnings = json::array();
      for (size_t g = 0; g < groups.size(); ++g) {
        // This can only be the first group, when the cart has no direct lines; the others were
        // created for a line.
        if (groups[g].empty()) continue;
        if (!order_of[g].empty()) {
          std::string why = counter_charge_refusal(db, a.store_id, order_of[g]);
          if (!why.empty()) {  // its lines are not recorded: that order was paid or dropped already
            warnings.push_back(why);
            continue;
          }
        }
        json kept = c.body;
        kept["items"] = json::array();
        std::vector<int64_t> amounts;
        // Starts from the group's share of the discount: a share of 2,000 with lines of 15,000 and
        // 10,000 gives 23,000.
        int64_t total = -diskon[g];
        for (size_t i : groups[g]) {
          kept["items"].push_back(items[i]);
          amounts.push_back(m.line[i]);
          total += m.line[i];
        }
        if (split) {
          // Each part is a copy of the cart's body, which carries the discount of the whole cart.
          // It is replaced by the group's own share as an amount, with the percentage at 0, so
          // that the stored discount fits the stored total.
          kept["diskonPersen"] = 0;
          kept["diskonNominal"] = diskon[g];
        }
        if (!order_of[g].empty()) kept["orderId"] = order_of[g];
        int64_t no = store_counter_next(db, a.store_id, "LAYANAN");
        std::string nota = numbered("LY", no, 6);
        // The cart's key names its first sale (the one its detail opens); an order's own sale is keyed by the order.
        std::string sale_key = transaksi.empty() ? key : "order-" + order_of[g];
        db.run("INSERT INTO sales(store_id, kind, no, nota, client_nota, idempotency_key, device_id, user_id, total, payload,"
               " created_at, recorded_at) VALUES (?, 'LAYANAN', ?,?,NULL,?,?,?,?,?,?,?)",
               {a.store_id, no, nota, sale_key, d.id, s.user_id, total, kept.dump(), iso_now(), iso_now()});
        // Has to be read before anything else is inserted, since the order functions below tie
        // their work to this sale's id.
        int64_t sale_id = db.last_id();
        // Lines sold directly create new orders, already paid, from their amounts before the
        // cart's discount. A group with an order settles that order with the total after its
        // share.
        if (order_of[g].empty()) create_prepaid_orders(db, a.store_id, kept["items"], amounts, sale_id, metode);
        else charge_layanan_order(db, a.store_id, order_of[g], sale_id, metode, total);
        transaksi.push_back({{"no", no}, {"nota", nota}});
      }
      service_sale_recorded(db, a, c.body);
      // If each order in the cart was refused, the list of sales is empty and the answer is still
      // ok, with the reasons as warnings. It is remembered like any other answer.
      return json{{"ok", true}, {"transaksi", transaksi}, {"orderWarnings", warnings}};
    }));
  });

  app.on("POST", "/api/mobile/sales/checkout", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    Device d = device_of(c);
    std::string key = key_of(c.body, "idempotencyKey");
    check_key(key, "idempotencyKey");
    c.send(record_once(db, a.store_id, d, "SALES", key, c.body, [&] {
      require(a, kSellInField);
      if (!c.body.is_object()) throw ApiError(400, "Data transaksi tidak valid.", "INVALID_PAYLOAD");
      // The sale's texts are stored and printed again on reprints: bounded like every other write's.
      text_member(c.body, "metode", {.max = 100});
      text_member(c.body, "pelanggan", {.max = 200});
      text_member(c.body, "bank", {.max = 100});
      text_member(c.body, "metodeBayarAwal", {.max = 100});
      text_member(c.body, "keterangan", {.max = 2000, .multiline = true});
      std::string due = text_member(c.body, "jatuhTempo", {.max = 10});
      if (!due.empty() && !valid_date(due))
        throw ApiError(400, "jatuhTempo harus tanggal yang sah (yyyy-MM-dd).", "INVALID_PAYLOAD");
      json kept = c.body;
      auto lines = read_lines(db, a.store_id, c.arg("items"), "jumlah", kept["items"]);
      int64_t total = 0;
      // The quantity as sold is what counts: two boxes at 50,000 make 100,000, however many pieces
      // a box holds.
      for (const auto& l : lines) add_money(total, times_qty(l.harga, l.sold, l.sold_scale));
      kept_money(c.body, kept, "bayarAwal");
      std::string proposed = key_of(c.body, "nota", 64);
      // Drawn for each sale, even when the number proposed by the device is used, so the numbers
      // made here can skip. If sale 8 keeps its own number, the next one made here ends in 00009.
      int64_t no = store_counter_next(db, a.store_id, "SALES");
      std::string nota = proposed;
      // A proposed number that is missing or already used by a field sale of this store is
      // replaced altogether, not given a suffix as counter sales are. What was proposed stays in
      // client_nota.
      if (nota.empty() ||
          !db.one("SELECT 1 AS x FROM sales WHERE store_id = ? AND kind = 'SALES' AND nota = ?", {a.store_id, nota}).is_null())
        nota = numbered("S" + yymm(), no);
      db.run("INSERT INTO sales(store_id, kind, no, nota, client_nota, idempotency_key, device_id, user_id, total, payload,"
             " created_at, recorded_at) VALUES (?, 'SALES', ?,?,?,?,?,?,?,?,?,?)",
             {a.store_id, no, nota, proposed, key, d.id, s.user_id, total, kept.dump(), iso_now(), iso_now()});
      // A salesman sells from the stock consigned to him, which left the shelf when he was loaded.
      book_field_sale(db, a.store_id, s.user_id, nota, kept, total);
      return json{{"ok", true}, {"nota", nota}};
    }));
  });

  app.on("GET", "/api/mobile/stock/moves", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    // The supplier list serves the stock-in form, so it needs the same right as reading stock in.
    // Any direction other than "masuk" is treated as stock out, here and below.
    require(a, to_lower(c.param("arah")) == "masuk" || c.param("options") == "1" ? kReadStockIn : kReadStockOut);
    if (c.param("options") == "1") {
      json sup = json::array();
      for (const auto& r : db.query("SELECT kode, nama FROM suppliers WHERE store_id = ? ORDER BY nama, kode", {a.store_id}))
        sup.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}});
      c.send({{"suppliers", sup}});
      return;
    }
    std::string arah = to_lower(c.param("arah")) == "masuk" ? "MASUK" : "KELUAR";
    std::string sql = "SELECT m.*, u.name AS oleh FROM stock_moves m LEFT JOIN users u ON u.id = m.user_id "
                      "WHERE m.store_id = ? AND m.arah = ?";
    std::vector<json> params{a.store_id, arah};
    const std::string start = c.param("start"), end = c.param("end");
    if (!start.empty()) {
      if (!valid_date(start)) throw ApiError(400, "start harus tanggal yyyy-MM-dd.", "VALIDATION");
      // The first ten characters of the stored time are its date, so both ends of the range are
      // inclusive.
      sql += " AND substr(m.created_at, 1, 10) >= ?";
      params.push_back(start);
    }
    if (!end.empty()) {
      if (!valid_date(end)) throw ApiError(400, "end harus tanggal yyyy-MM-dd.", "VALIDATION");
      sql += " AND substr(m.created_at, 1, 10) <= ?";
      params.push_back(end);
    }
    const std::string search = to_lower(trim(c.param("search")));
    // All notes of the range are read and then filtered here, because supplier and description are
    // inside the payload's JSON. Paging has to come after that so that the total counts matches.
    json rows = db.query(sql + " ORDER BY m.id DESC", params);
    json kept = json::array();
    for (const auto& r : rows) {
      // Parsing without exceptions turns unreadable text into a value that is not an object. It is
      // replaced by an empty one, so the note is still listed, without lines.
      json p = json::parse(r["payload"].get<std::string>(), nullptr, false);
      if (!p.is_object()) p = json::object();
      if (!search.empty()) {
        // Compares in lower case with the note's number, the supplier as stored and the
        // description. The supplier's name is looked up further down and takes no part in the
        // search.
        auto has = [&](const json& v) { return v.is_string() && to_lower(v.get<std::string>()).find(search) != std::string::npos; };
        if (!has(r["nota"]) && !has(p.value("supplier", json())) && !has(p.value("description", json()))) continue;
      }
      json lines = json::array();
      // On this non-const value, indexing a missing cart adds a null, which is not a list, so such
      // a note simply gets no lines.
      if (p["cart"].is_array())
        for (const auto& l : p["cart"]) {
          // The unit comes from the product as it is now, not from the note; a product that no
          // longer exists gives an empty unit.
          json unit = db.one("SELECT satuan FROM products WHERE store_id = ? AND kode = ?", {a.store_id, l.value("kode", json(""))});
          lines.push_back({{"kode", l.value("kode", json(""))}, {"nama", l.value("nama", json(""))},
                           {"jumlah", l.value("jumlah", json(0))}, {"satuan", unit.is_null() ? json("") : unit["satuan"]}});
        }
      json pihak = p.value("supplier", json(nullptr));
      if (pihak.is_string()) {
        // A supplier that matches a known code is shown by name; other text is shown as it was
        // entered.
        json sup = db.one("SELECT nama FROM suppliers WHERE store_id = ? AND kode = ?", {a.store_id, pihak});
        if (!sup.is_null()) pihak = sup["nama"];
      }
      kept.push_back({{"nota", r["nota"]},
                      {"pihak", pihak},
                      {"tgl", r["created_at"]},
                      {"alasan", p.value("reasonType", json(nullptr))},
                      {"oleh", r["oleh"]},
                      {"keterangan", p.value("description", json(nullptr))},
                      {"lines", lines}});
    }
    int64_t page = page_param(c.param("page"));
    const int64_t size = 30, total = static_cast<int64_t>(kept.size());
    json items = json::array();
    // With 65 matches, page 2 holds rows 30 to 59 and there are (65 + 29) / 30 = 3 pages. A page
    // past the end gives an empty list, and an empty result still counts as one page.
    for (int64_t i = (page - 1) * size; i < total && i < page * size; ++i) items.push_back(kept[i]);
    c.send({{"items", items}, {"page", page}, {"total", total},
            {"totalPages", std::max<int64_t>(1, (total + size - 1) / size)},
            {"can", {{"submit", allows(rights_of(a), arah == "MASUK" ? kStockIn : kStockOut)}}}});
  });

  app.on("POST", "/api/mobile/stock/moves", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    Device d = device_of(c);
    std::string key = key_of(c.body, "idempotencyKey");
    std::string arah = c.str("arah");
    if (arah != "MASUK" && arah != "KELUAR") throw ApiError(400, "arah harus MASUK atau KELUAR.", "INVALID_PAYLOAD");
    static const std::set<std::string> reasons = {"PENGGUNAAN_INTERNAL", "RUSAK", "SAMPLE", "LAINNYA"};
    if (arah == "KELUAR" && !reasons.count(c.str("reasonType")))
      throw ApiError(400, "Alasan stok keluar tidak dikenal.", "INVALID_PAYLOAD");
    std::string supplier = text_member(c.body, "supplier", {.max = 200});
    text_member(c.body, "description", {.max = 2000, .multiline = true});
    c.send(record_once(db, a.store_id, d, "STOK", key, c.body, [&] {
      require(a, arah == "MASUK" ? kStockIn : kStockOut);
      json kept = c.body;
      auto lines = read_lines(db, a.store_id, c.arg("cart"), "jumlah", kept["cart"]);
      const json& cart = c.arg("cart");
      // The lines are checked before move_stock runs, so a refusal here comes before any row is
      // written.
      for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (!l.known) throw ApiError(400, "Barang tidak ditemukan: " + l.kode, "UNKNOWN_PRODUCT");
        json p = db.one("SELECT nama, sisa, skala_qty, batch_tracked FROM products WHERE store_id = ? AND kode = ?", {a.store_id, l.kode});
        if (arah == "MASUK") {
          std::string exp = text_member(cart[i], "expired", {.max = 10});
          text_member(cart[i], "batchNo", {.max = 64});
          if (!exp.empty() && !valid_date(exp)) throw ApiError(400, "Tanggal kedaluwarsa tidak valid.", "INVALID_PAYLOAD");
          // A product tracked by batch cannot come in without an expiry date; for others the date
          // is optional.
          if (p["batch_tracked"].get<int64_t>() && exp.empty())
            throw ApiError(400, "Isi tanggal kedaluwarsa untuk " + p["nama"].get<std::string>() + ".", "EXPIRY_REQUIRED");
        } else if (l.scaled > p["sisa"].get<int64_t>()) {
          // Stock out takes only what is recorded; nothing of the note is written.
          std::string tersisa = qty_to_wire(p["sisa"].get<int64_t>(), p["skala_qty"].get<int64_t>()).dump();
          if (tersisa.front() == '"') tersisa = tersisa.substr(1, tersisa.size() - 2);
          for (auto& ch : tersisa)
            if (ch == '.') ch = ',';
          throw ApiError(422, "Stok tidak cukup: " + p["nama"].get<std::string>() + " (tersisa " + tersisa + ")", "STOCK_SHORT");
        }
      }
      move_stock(db, a.store_id, lines, arah == "MASUK" ? 1 : -1, false);
      // Stock in and stock out count separately, as the direction is part of the counter's name:
      // SM250300004 and SK250300004 can both exist.
      std::string nota = numbered((arah == "MASUK" ? "SM" : "SK") + yymm(), store_counter_next(db, a.store_id, "STOK-" + arah));
      if (arah == "MASUK")
        for (size_t i = 0; i < lines.size(); ++i) {
          // Each line becomes a lot of its own. Without a batch number it is named after the note
          // and the line's place, such as SM250300004-2 for the second line, and its quantity is
          // in base units after the unit factor.
          std::string batch = text_member(cart[i], "batchNo", {.max = 64});
          std::string exp = text_member(cart[i], "expired", {.max = 10});
          db.run("INSERT INTO stock_lots(store_id, kode, batch, expired, qty, supplier, note, nota, created_at) VALUES (?,?,?,?,?,?,?,?,?)",
                 {a.store_id, lines[i].kode, batch.empty() ? nota + "-" + std::to_string(i + 1) : batch,
                  exp.empty() ? json(nullptr) : json(exp), lines[i].scaled, supplier.empty() ? json(nullptr) : json(supplier),
                  text_member(c.body, "description", {.max = 2000, .multiline = true}), nota, iso_now()});
        }
      db.run("INSERT INTO stock_moves(store_id, arah, nota, idempotency_key, user_id, payload, created_at) VALUES (?,?,?,?,?,?,?)",
             {a.store_id, arah, nota, key.empty() ? json(nullptr) : json(key), s.user_id, kept.dump(), iso_now()});
      return json{{"ok", true}, {"nota", nota}};
    }));
  });

  app.on("POST", "/api/mobile/admin/expenses", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    Device d = device_of(c);
    std::string key = key_of(c.body, "idempotencyKey");
    // Read before record_once, so a malformed form is refused before its key is looked up.
    ExpenseIn in = expense_in(c.body);
    c.send(record_once(db, a.store_id, d, "BIAYA", key, c.body, [&] {
      require(a, kExpense);
      return insert_expense(db, a.store_id, s.user_id, in, key);
    }));
  });

  // The routes below exist only when this setting is on, so a route meant for normal operation has
  // to be registered above this line.
  if (!app.settings().test_control) return;

  // What the stand-in has recorded, for exactly-once assertions.
  app.on("GET", "/api/_test/sales", [&db](Ctx& c) {
    std::string sql = "SELECT * FROM sales";
    std::vector<json> params;
    if (!c.param("kind").empty()) {
      sql += " WHERE kind = ?";
      params.push_back(c.param("kind"));
    }
    json out = json::array();
    for (const auto& r : db.query(sql + " ORDER BY id", params))
      out.push_back({{"storeId", r["store_id"]}, {"kind", r["kind"]}, {"no", r["no"]}, {"nota", r["nota"]},
                     {"clientNota", r["client_nota"]}, {"idempotencyKey", r["idempotency_key"]},
                     {"deviceId", r["device_id"]}, {"total", r["total"]}, {"createdAt", r["created_at"]},
                     {"recordedAt", r["recorded_at"]}, {"deletedAt", r["deleted_at"]},
                     {"payload", json::parse(r["payload"].get<std::string>(), nullptr, false)}});
    c.send({{"sales", out}});
  });
  app.on("GET", "/api/_test/writes", [&db](Ctx& c) {
    json moves = json::array(), expenses = json::array();
    for (const auto& r : db.query("SELECT * FROM stock_moves ORDER BY id"))
      moves.push_back({{"storeId", r["store_id"]}, {"arah", r["arah"]}, {"nota", r["nota"]},
                       {"idempotencyKey", r["idempotency_key"]},
                       {"payload", json::parse(r["payload"].get<std::string>(), nullptr, false)}});
    for (const auto& r : db.query("SELECT * FROM expenses ORDER BY id"))
      expenses.push_back({{"storeId", r["store_id"]}, {"kode", r["kode"]}, {"nama", r["nama"]}, {"biaya", r["biaya"]},
                          {"idempotencyKey", r["idempotency_key"]}});
    json lots = json::array();
    for (const auto& r : db.query("SELECT * FROM stock_lots ORDER BY id"))
      lots.push_back({{"storeId", r["store_id"]}, {"kode", r["kode"]}, {"batch", r["batch"]}, {"expired", r["expired"]},
                      {"qty", r["qty"]}, {"supplier", r["supplier"]}, {"nota", r["nota"]}});
    c.send({{"stockMoves", moves}, {"expenses", expenses}, {"lots", lots}});
  });
  app.on("GET", "/api/_test/seats", [&db](Ctx& c) {
    json out = json::array();
    for (const auto& r : db.query("SELECT * FROM seats ORDER BY store_id, seat_no"))
      out.push_back({{"storeId", r["store_id"]}, {"deviceId", r["device_id"]}, {"seatNo", r["seat_no"]},
                     {"lastSeenMs", r["last_seen_ms"]}});
    c.send({{"seats", out}});
  });
  // Marks a sale deleted on the server (it then appears in the catalogue's tombstones).
  app.on("POST", "/api/_test/delete-sale", [&db](Ctx& c) {
    std::string nota = c.str("nota"), key = c.str("idempotencyKey");
    int64_t n = 0;
    db.tx([&] {
      // Sales already marked are left out, so repeating the call gives 404 and keeps the first
      // time and revision. A number and a key may match different sales, and all that match are
      // marked.
      n = db.run("UPDATE sales SET deleted_at = ?, deleted_rev = ? WHERE deleted_at IS NULL AND (nota = ? OR idempotency_key = ?)",
                 {iso_now(), next_rev(db), nota, key});
    });
    if (n == 0) throw ApiError(404, "Transaksi tidak ditemukan.", "NOT_FOUND");
    c.send({{"ok", true}, {"deleted", n}});
  });
  // Ages a seat so that it counts as abandoned.
  app.on("POST", "/api/_test/age-seat", [&db](Ctx& c) {
    // One second past the limit, because claim_seat asks for a time strictly older than thirty
    // minutes. The device's rows in all stores are aged.
    db.run("UPDATE seats SET last_seen_ms = ? WHERE device_id = ?", {now_ms() - kSeatStaleMs - 1000, c.str("deviceId")});
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
