// Service presets and the amounts of a service sale. A preset's kind is fixed once saved: the cart's lines
// and the recorded sales read it, and a JASA preset turned into a transfer would change what old lines mean.
#include "layanan.h"

#include <cmath>
#include <set>

#include "catalog.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

// Keeps each store's service presets and works out what a service cart costs. The routes list,
// save and bulk-add presets; service_sale_amounts turns a posted cart into amounts per line and a
// checked discount without writing anything, share_service_discount splits that discount over
// groups of lines, and service_sale_recorded carries sold phone-credit prices back into the
// presets. The kind steers most of it: margin kinds are priced by quantity, while TRANSFER and
// TARIK work with a principal and a fee. The preset table is created by route installation and by
// seeding; the other functions expect it to exist.
static constexpr Need kSeeService{.module = "POS", .submenu = "pos.layanan", .what = "melihat layanan"};
static constexpr Need kManagePreset{.module = "POS", .level = 2, .submenu = "pos.layanan",
                                    .what = "mengelola preset layanan"};
static constexpr Need kDiscount{.module = "POS", .pos_action = "pos.new:discount", .what = "memberi diskon"};
static constexpr Need kPriceOverride{.module = "POS", .pos_action = "pos.new:price_override",
                                     .what = "mengubah harga layanan"};

static const std::set<std::string> kJenis = {"JASA", "PULSA", "TOKEN", "TRANSFER", "TARIK"};
static const std::set<std::string> kProvider = {"TELKOMSEL", "INDOSAT", "XL", "AXIS", "TRI", "SMARTFREN"};
static const std::set<int64_t> kSkala = {1, 10, 100, 1000};
static const int64_t kPaketPulsa[] = {5000, 10000, 15000, 20000, 25000, 50000, 100000};

// Every statement is IF NOT EXISTS, so route installation and each seed call can run this again
// without touching existing rows.
static void ensure_tables(Db& db) {
  db.exec(R"SQL(
-- jenis JASA, PULSA, TOKEN, TRANSFER or TARIK; fee_mode SEPARATE or DEDUCTED (null for margin kinds);
-- provider only for PULSA (null = the generic price); skala_qty above 1 only for an unscheduled JASA.
CREATE TABLE IF NOT EXISTS layanan_preset (
  id            TEXT PRIMARY KEY,
  store_id      TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  jenis         TEXT NOT NULL,
  nama          TEXT NOT NULL,
  nominal_pokok INTEGER NOT NULL DEFAULT 0,
  modal         INTEGER NOT NULL DEFAULT 0,
  hargajual     INTEGER NOT NULL DEFAULT 0,
  fee           INTEGER NOT NULL DEFAULT 0,
  fee_mode      TEXT,
  perlu_jadwal  INTEGER NOT NULL DEFAULT 0,
  provider      TEXT,
  skala_qty     INTEGER NOT NULL DEFAULT 1,
  harga_contoh  INTEGER NOT NULL DEFAULT 0,
  aktif         INTEGER NOT NULL DEFAULT 1,
  created_at    TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS layanan_preset_store ON layanan_preset(store_id, jenis);
)SQL");
}

// Defined by exclusion: a kind that is not in kJenis also counts as a margin kind. save_preset
// refuses such kinds beforehand, but cart lines do reach this with them.
static bool margin_kind(const std::string& jenis) { return jenis != "TRANSFER" && jenis != "TARIK"; }

// Turns the 0/1 columns into booleans and a null provider into an empty string. The fee mode of a
// margin kind is answered as null whatever the row holds.
static json preset_view(const json& r) {
  const bool margin = margin_kind(r["jenis"].get<std::string>());
  return {{"id", r["id"]},
          {"jenis", r["jenis"]},
          {"nama", r["nama"]},
          {"nominalPokok", r["nominal_pokok"]},
          {"modal", r["modal"]},
          {"hargajual", r["hargajual"]},
          {"fee", r["fee"]},
          {"feeMode", margin ? json(nullptr) : r["fee_mode"]},
          {"perluJadwal", r["perlu_jadwal"] == 1},
          {"provider", r["provider"].is_string() ? r["provider"] : json("")},
          {"skalaQty", r["skala_qty"]},
          {"hargaContoh", r["harga_contoh"] == 1},
          {"aktif", r["aktif"] == 1}};
}

// Matches store and id together, so another store's preset id gives null just like an unknown one.
// Callers must test for null before reading members.
static json preset_of(Db& db, const std::string& store, const std::string& id) {
  return db.one("SELECT * FROM layanan_preset WHERE store_id = ? AND id = ?", {store, id});
}

static std::string rupiah_dots(int64_t n) {
  std::string d = std::to_string(n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    // A dot goes in where the digits still to come are a multiple of three: in 15000 that happens
    // at i = 2, giving 15.000. The test on i prevents a leading dot for lengths such as the six
    // digits of 100000.
    if (i && (d.size() - i) % 3 == 0) out += '.';
    out += d[i];
  }
  return out;
}

// An empty or unknown provider gives an empty label, which pulsa_name takes as the sign to leave
// the operator out.
static const char* provider_label(const std::string& p) {
  if (p == "TELKOMSEL") return "Telkomsel";
  if (p == "INDOSAT") return "Indosat";
  if (p == "XL") return "XL";
  if (p == "AXIS") return "Axis";
  if (p == "TRI") return "Tri";
  if (p == "SMARTFREN") return "Smartfren";
  return "";
}

// For example INDOSAT with 10000 gives "Pulsa Indosat 10.000", and an empty provider gives "Pulsa
// 10.000".
static std::string pulsa_name(const std::string& provider, int64_t nominal) {
  std::string label = provider_label(provider);
  return "Pulsa" + (label.empty() ? std::string() : " " + label) + " " + rupiah_dots(nominal);
}

// A member that is present, not null and not a number counts as given but unreadable.
static bool given(const json& body, const char* key) { return body.contains(key) && !body[key].is_null(); }

// Handles create, update and delete. All checks run before the first write, so a refusal changes
// nothing, and the route wraps the call in a transaction that keeps lookup, write and read-back
// together. Several fields that do not apply to the kind are reset instead of refused, so a client
// may send its whole form.
static json save_preset(Db& db, const StoreAccess& a, const json& body) {
  std::string op = text_member(body, "op", {.max = 16});
  if (op != "create" && op != "update" && op != "delete") throw ApiError(400, "op tidak dikenal.", "VALIDATION");
  std::string id = text_member(body, "id", {.max = 64, .id = true});
  // Stays null only for a create; the kind check below uses that to tell a new preset from an
  // existing one.
  json old = nullptr;
  if (op != "create") {
    old = preset_of(db, a.store_id, id);
    if (old.is_null()) throw ApiError(404, "Preset layanan tidak ditemukan.", "NOT_FOUND");
  }
  // Deleting needs only the id, so it leaves before the kind, name and price checks.
  if (op == "delete") {
    db.run("DELETE FROM layanan_preset WHERE store_id = ? AND id = ?", {a.store_id, id});
    return {{"ok", true}, {"message", "Preset dihapus."}};
  }
  std::string jenis = text_member(body, "jenis", {.max = 16});
  if (!kJenis.count(jenis)) throw ApiError(400, "Jenis layanan tidak dikenal.", "VALIDATION");
  if (!old.is_null() && old["jenis"] != jenis) throw ApiError(400, "Jenis preset tidak bisa diubah.", "VALIDATION");
  std::string nama = text_member(body, "nama", {.max = 200});
  if (nama.empty()) throw ApiError(400, "Nama preset wajib diisi.", "VALIDATION");
  const bool margin = margin_kind(jenis);
  // A schedule flag sent for another kind is ignored, not refused.
  const bool jadwal = jenis == "JASA" && bool_member(body, "perluJadwal", false);
  int64_t skala = int_member(body, "skalaQty", 1, 1, 1000);
  // The range check above lets 50 through; this set narrows it to the four allowed scales.
  if (!kSkala.count(skala)) throw ApiError(400, "Skala jumlah harus 1, 10, 100 atau 1000.", "VALIDATION");
  if (skala > 1 && (jenis != "JASA" || jadwal))
    throw ApiError(400, "Qty pecahan hanya untuk jasa umum yang tidak berjadwal.", "VALIDATION");
  // Concerns PULSA and TOKEN: their cost must be stated explicitly. A JASA preset may leave it
  // out, as the demo's sofa cleaning does.
  if (margin && jenis != "JASA" && !given(body, "modal")) throw ApiError(400, "Modal wajib diisi.", "VALIDATION");
  int64_t modal = money_member(body, "modal");
  int64_t harga = money_member(body, "hargajual");
  if (margin && harga <= 0) throw ApiError(400, "Harga jual wajib diisi.", "VALIDATION");
  // The principal of a JASA and the fee of a margin kind are stored as 0 whatever was sent, so no
  // stale value can reach a later calculation.
  int64_t pokok = jenis == "JASA" ? 0 : money_member(body, "nominalPokok");
  int64_t fee = margin ? 0 : money_member(body, "fee");
  json fee_mode = nullptr;
  if (!margin) {
    std::string m = text_member(body, "feeMode", {.max = 16}, false, "SEPARATE");
    if (m != "SEPARATE" && m != "DEDUCTED") throw ApiError(400, "Mode fee tidak dikenal.", "VALIDATION");
    fee_mode = m;
  }
  // A blank operator must be stored as NULL, not as an empty string: service_sale_recorded finds
  // the generic price with provider IS NULL.
  json provider = nullptr;
  if (jenis == "PULSA") {
    std::string p = text_member(body, "provider", {.max = 16});
    if (!p.empty() && !kProvider.count(p)) throw ApiError(400, "Provider tidak dikenal.", "VALIDATION");
    if (!p.empty()) provider = p;
  }
  if (op == "create") {
    // An id sent with a create is replaced, so the client cannot choose or reuse one.
    id = uuid4();
    db.run("INSERT INTO layanan_preset(id, store_id, jenis, nama, nominal_pokok, modal, hargajual, fee, fee_mode,"
           " perlu_jadwal, provider, skala_qty, harga_contoh, aktif, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,1,?)",
           {id, a.store_id, jenis, nama, pokok, modal, harga, fee, fee_mode, jadwal ? 1 : 0, provider, skala, iso_now()});
  } else {
    // A preset the owner has looked at and saved is no longer a sample price.
    db.run("UPDATE layanan_preset SET nama = ?, nominal_pokok = ?, modal = ?, hargajual = ?, fee = ?, fee_mode = ?,"
           " perlu_jadwal = ?, provider = ?, skala_qty = ?, harga_contoh = 0 WHERE store_id = ? AND id = ?",
           {nama, pokok, modal, harga, fee, fee_mode, jadwal ? 1 : 0, provider, skala, a.store_id, id});
  }
  // Reads the row back, so the answer shows what was stored after the resets above and not what
  // was sent.
  return {{"ok", true},
          {"message", op == "create" ? "Preset ditambahkan." : "Preset diperbarui."},
          {"produk", preset_view(preset_of(db, a.store_id, id))}};
}

// Adds the standard nominals the store does not have yet. Running it again adds nothing and
// reports 0, and presets already there keep their prices.
static json add_pulsa_package(Db& db, const StoreAccess& a) {
  int added = 0;
  db.tx([&] {
    for (int64_t nominal : kPaketPulsa) {
      // Any PULSA preset of this nominal counts as present, whether generic or for one operator.
      json has = db.one("SELECT 1 AS x FROM layanan_preset WHERE store_id = ? AND jenis = 'PULSA' AND nominal_pokok = ?",
                        {a.store_id, nominal});
      if (!has.is_null()) continue;
      // The price is a starting point derived from the nominal: 5000 gets cost 5500 and selling
      // price 7000. harga_contoh = 1 marks it as a sample until somebody saves the preset or a
      // sale updates it.
      db.run("INSERT INTO layanan_preset(id, store_id, jenis, nama, nominal_pokok, modal, hargajual, fee, fee_mode,"
             " perlu_jadwal, provider, skala_qty, harga_contoh, aktif, created_at)"
             " VALUES (?,?,'PULSA',?,?,?,?,0,NULL,0,NULL,1,1,1,?)",
             {uuid4(), a.store_id, pulsa_name("", nominal), nominal, nominal + 500, nominal + 2000, iso_now()});
      ++added;
    }
  });
  return {{"ok", true},
          {"added", added},
          {"message", added ? std::to_string(added) + " preset pulsa standar ditambahkan."
                            : std::string("Semua nominal paket standar sudah ada.")}};
}

// ---- amounts of a service sale ----

static int64_t times_milli(int64_t price, int64_t milli) {
  // The product is taken in 128 bits because price times thousandths can exceed 64 bits, and the
  // limit is checked before narrowing again. Halves round up: 333 at quantity 1.5 is 333 * 1500 =
  // 499500, so q = 499, r = 500 and the result is 500.
  __int128 p = static_cast<__int128>(price) * milli;
  __int128 q = p / 1000, r = p % 1000;
  if (2 * r >= 1000) q += 1;
  if (q > kMaxMoney) throw ApiError(400, "Nilai baris transaksi terlalu besar.", "INVALID_PAYLOAD");
  return static_cast<int64_t>(q);
}

// Guards each running total twice: first against integer overflow, then against the largest amount
// allowed. Because partial sums are checked too, a cart is refused at the line that crosses the
// limit.
static int64_t plus(int64_t a, int64_t b) {
  int64_t s = checked_add(a, b, "Total transaksi");
  if (s > kMaxMoney) throw ApiError(400, "Total transaksi terlalu besar.", "INVALID_PAYLOAD");
  return s;
}

// A line's kind as sent; anything but a transfer or a withdrawal is priced like a margin kind.
static std::string line_kind(const json& it) {
  // A line without a kind is an ordinary service.
  if (!it.contains("jenis") || it["jenis"].is_null()) return "JASA";
  return text_member(it, "jenis", {.max = 32});
}

// The cart's percent, read at hundredths (the cart offers two decimals); not a number or outside 0..100: 400.
static int64_t percent_hundredths(const json& body) {
  // Absent and null both mean no percentage, which is not an error.
  if (!body.contains("diskonPersen") || body["diskonPersen"].is_null()) return 0;
  const json& v = body["diskonPersen"];
  if (!v.is_number()) throw ApiError(400, "diskonPersen harus angka.", "INVALID_PAYLOAD");
  double p = v.get<double>();
  if (!std::isfinite(p) || p < 0 || p > 100) throw ApiError(400, "diskonPersen harus 0 sampai 100.", "INVALID_PAYLOAD");
  // Rounding matters here because 0.29 * 100 is slightly below 29 in binary floating point;
  // cutting it off would lose a hundredth. 12.5 percent becomes 1250.
  return std::llround(p * 100);
}

// Walks the cart once and appends exactly one entry to line and one to sales per item, in cart
// order, because share_service_discount addresses sales by line index. The body must contain
// items: reading a missing key of a const json object is undefined. The first line that breaks a
// rule refuses the whole sale.
ServiceSaleAmounts service_sale_amounts(Db& db, const StoreAccess& a, const json& body) {
  const Rights r = rights_of(a);
  const json& items = body["items"];
  ServiceSaleAmounts out;
  int64_t jual = 0, modal_total = 0, cart = 0;
  for (const auto& it : items) {
    std::string nama = text_member(it, "nama", {.max = 200});
    std::string jenis = line_kind(it);
    // Quantities are handled as whole thousandths from here on, so 1.5 is 1500 and no floating
    // point enters the money. A missing quantity is 1.
    int64_t milli = qty_from_wire(it.value("qty", json(1)), 1000, "qty");
    if (milli <= 0) throw ApiError(400, "Jumlah layanan harus lebih dari 0.", "INVALID_QTY");
    if (milli > kMaxUnits * 1000) throw ApiError(400, "Jumlah layanan di luar batas.", "INVALID_QTY");
    int64_t harga = money_member(it, "hargajual"), modal = money_member(it, "modal");
    int64_t fee = money_member(it, "fee"), pokok = money_member(it, "nominalPokok");
    // A missing or non-string mode becomes empty, and an empty mode is treated as a separate fee
    // below.
    std::string mode = it.contains("feeMode") && it["feeMode"].is_string() ? it["feeMode"].get<std::string>() : "";
    std::string produk = it.contains("produkId") && it["produkId"].is_string() ? it["produkId"].get<std::string>() : "";
    int64_t line = 0, sales = 0;
    if (margin_kind(jenis)) {
      if (!produk.empty()) {
        json p = preset_of(db, a.store_id, produk);
        // The override right is asked for only if the preset still exists in this store and its
        // price differs. An unchanged price therefore needs no extra right.
        if (!p.is_null() && p["hargajual"].get<int64_t>() != harga) require(r, kPriceOverride);
      }
      sales = times_milli(harga, milli);
      jual = plus(jual, sales);
      modal_total = plus(modal_total, times_milli(modal, milli));
      line = sales;
    } else {
      if (pokok <= 0) throw ApiError(400, "\"" + nama + "\": nominal pokok harus > 0", "INVALID_PAYLOAD");
      // A deducted fee comes out of the cash handed over, so it may equal the principal but not
      // exceed it.
      if (jenis == "TARIK" && mode == "DEDUCTED" && fee > pokok)
        throw ApiError(400, "\"" + nama + "\": fee melebihi nominal pokok", "INVALID_PAYLOAD");
      // A transfer of 500000 with a fee of 6500 costs 506500. A withdrawal costs its separate fee,
      // say 5000, or 0 when the fee is deducted. sales stays 0 for both, so they neither raise the
      // discount limit nor take a share of the discount.
      if (jenis == "TRANSFER") line = plus(pokok, fee);
      else if (mode != "DEDUCTED") line = fee;
    }
    cart = plus(cart, line);  // the whole cart stays in bounds too
    out.line.push_back(line);
    out.sales.push_back(sales);
  }
  int64_t rupiah = money_member(body, "diskonNominal");
  int64_t hundredths = percent_hundredths(body);
  // A rupiah discount takes precedence over a percentage. The percentage applies to margin-kind
  // sales only and rounds down: 10 percent of 12345 is 12345 * 1000 / 10000 = 1234.
  out.diskon = rupiah > 0 ? rupiah
                          : hundredths > 0 ? static_cast<int64_t>((static_cast<__int128>(jual) * hundredths) / 10000)
                                           : 0;
  if (out.diskon > 0) {
    require(r, kDiscount);
    // The limit is the margin of the whole cart, not of single lines: sales of 150000 with a cost
    // of 20000 allow up to 130000. A cart without margin-kind lines has a limit of 0.
    if (out.diskon > jual - modal_total) throw ApiError(400, "Diskon melebihi margin keranjang.", "INVALID_PAYLOAD");
  }
  return out;
}

// Gives each group the rounded-down part of the discount that matches its margin-kind sales. The
// line indexes in groups must come from the same cart as m.sales; they are not range-checked. A
// group holding only transfers or withdrawals gets 0.
std::vector<int64_t> share_service_discount(const ServiceSaleAmounts& m, const std::vector<std::vector<size_t>>& groups) {
  std::vector<int64_t> base(groups.size(), 0), share(groups.size(), 0);
  __int128 all = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    for (size_t i : groups[g]) base[g] += m.sales[i];
    all += base[g];
  }
  // Also keeps the division below from dividing by zero when nothing was sold with a margin.
  if (m.diskon <= 0 || all <= 0) return share;
  int64_t given = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    share[g] = static_cast<int64_t>(static_cast<__int128>(m.diskon) * base[g] / all);
    given += share[g];
  }
  // What rounding down left over goes to the first sale that sells with a margin.
  for (size_t g = 0; g < groups.size(); ++g)
    if (base[g] > 0) {
      // Example: a discount of 100 over three groups with equal sales gives 33 each, 99 in total;
      // the missing 1 goes to the first, so the shares are 34, 33 and 33.
      share[g] += m.diskon - given;
      break;
    }
  return share;
}

// Learns operator prices from the sale. It returns quietly for a member without the override
// right, and lines that are not phone credit, name no known operator or have no positive nominal
// and price are passed over without an error.
void service_sale_recorded(Db& db, const StoreAccess& a, const json& body) {
  if (!allows(rights_of(a), kPriceOverride)) return;
  for (const auto& it : body["items"]) {
    if (!it.is_object() || it.value("jenis", json("")) != "PULSA") continue;
    std::string provider = it.contains("provider") && it["provider"].is_string() ? it["provider"].get<std::string>() : "";
    // A line without an operator stops here, so a sale never changes the generic price.
    if (!kProvider.count(provider)) continue;
    int64_t nominal = money_member(it, "nominalPokok"), harga = money_member(it, "hargajual"),
            modal = money_member(it, "modal");
    if (nominal <= 0 || harga <= 0) continue;
    // If several presets match, the oldest one is used and updated.
    json own = db.one("SELECT * FROM layanan_preset WHERE store_id = ? AND jenis = 'PULSA' AND provider = ? AND "
                      "nominal_pokok = ? ORDER BY created_at LIMIT 1",
                      {a.store_id, provider, nominal});
    // An existing operator price is touched only when price or cost differs, which also clears its
    // sample mark.
    if (!own.is_null()) {
      if (own["hargajual"] != harga || own["modal"] != modal)
        db.run("UPDATE layanan_preset SET hargajual = ?, modal = ?, harga_contoh = 0 WHERE id = ?", {harga, modal, own["id"]});
      continue;
    }
    // No table price of this operator yet: the generic one stays, the operator gets its own when it differs.
    json umum = db.one("SELECT * FROM layanan_preset WHERE store_id = ? AND jenis = 'PULSA' AND provider IS NULL AND "
                       "nominal_pokok = ? ORDER BY created_at LIMIT 1",
                       {a.store_id, nominal});
    // With a generic 10000 at price 12000 and cost 10500, selling XL at the same figures adds
    // nothing. Selling it at 11500 adds a preset "Pulsa XL 10.000" next to the generic one.
    if (!umum.is_null() && umum["hargajual"] == harga && umum["modal"] == modal) continue;
    db.run("INSERT INTO layanan_preset(id, store_id, jenis, nama, nominal_pokok, modal, hargajual, fee, fee_mode,"
           " perlu_jadwal, provider, skala_qty, harga_contoh, aktif, created_at)"
           " VALUES (?,?,'PULSA',?,?,?,?,0,NULL,0,?,1,0,1,?)",
           {uuid4(), a.store_id, pulsa_name(provider, nominal), nominal, modal, harga, provider, iso_now()});
  }
}

// Recent phone-credit destinations from the recorded service sales, newest first.
static json destinations(Db& db, const StoreAccess& a) {
  // Looks at the latest 500 service sales that are not deleted. The julianday difference is in
  // days, so times 86400 gives each sale's age in seconds.
  json rows = db.query(
      "SELECT payload, CAST((julianday('now') - julianday(created_at)) * 86400 AS INTEGER) AS lalu FROM sales "
      "WHERE store_id = ? AND kind = 'LAYANAN' AND deleted_at IS NULL ORDER BY id DESC LIMIT 500",
      {a.store_id});
  json nomor = json::array(), terbaru = json::array();
  std::set<std::string> seen;
  for (const auto& r : rows) {
    // Parsing without exceptions turns a malformed payload into a value that is not an object, so
    // that one sale is skipped and the rest of the list survives.
    json p = json::parse(r["payload"].get<std::string>(), nullptr, false);
    if (!p.is_object() || !p["items"].is_array()) continue;
    // A sale stamped ahead of the server clock would have a negative age; it counts as just now.
    int64_t lalu = r["lalu"].is_number() ? std::max<int64_t>(0, r["lalu"].get<int64_t>()) : 0;
    for (const auto& it : p["items"]) {
      if (!it.is_object() || it.value("jenis", json("")) != "PULSA" || !it.contains("tujuan") || !it["tujuan"].is_string())
        continue;
      std::string tujuan = it["tujuan"];
      if (tujuan.empty()) continue;
      json nominal = it.value("nominalPokok", json(0));
      // terbaru takes every top-up of the last 600 seconds, repeats included, so the same number
      // can appear several times.
      if (lalu <= 600) terbaru.push_back({{"tujuan", tujuan}, {"nominal_pokok", nominal}, {"detikLalu", lalu}});
      // nomor takes each destination once, up to 50. As sales come newest first, the operator and
      // nominal kept are those of the latest sale.
      if (seen.insert(tujuan).second && nomor.size() < 50)
        nomor.push_back({{"tujuan", tujuan}, {"provider", it.value("provider", json(nullptr))}, {"nominal_pokok", nominal}});
    }
  }
  return {{"nomor", nomor}, {"terbaru", terbaru}};
}

// Inserts the preset as given, without save_preset's checks, so the caller must pass a consistent
// one. Missing members get defaults: a fresh id, kind JASA, SEPARATE for a fee kind, scale 1 and
// active.
void seed_layanan_preset(Db& db, const std::string& store_id, const json& p) {
  ensure_tables(db);
  // An absent or non-integer number becomes 0 instead of failing the seed.
  auto num = [&](const char* k) { return p.contains(k) && p[k].is_number_integer() ? p[k].get<int64_t>() : int64_t{0}; };
  std::string jenis = p.value("jenis", std::string("JASA"));
  db.run("INSERT INTO layanan_preset(id, store_id, jenis, nama, nominal_pokok, modal, hargajual, fee, fee_mode,"
         " perlu_jadwal, provider, skala_qty, harga_contoh, aktif, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
         {p.value("id", uuid4()), store_id, jenis, p.value("nama", std::string()), num("nominalPokok"), num("modal"),
          num("hargajual"), num("fee"), margin_kind(jenis) ? json(nullptr) : json(p.value("feeMode", std::string("SEPARATE"))),
          p.value("perluJadwal", false) ? 1 : 0, p.value("provider", std::string()).empty() ? json(nullptr) : p["provider"],
          p.contains("skalaQty") ? num("skalaQty") : 1, p.value("hargaContoh", false) ? 1 : 0, p.value("aktif", true) ? 1 : 0,
          iso_now()});
}

void seed_layanan_demo(Db& db, const std::string& store_id) {
  // These entries carry no id, so each call inserts them anew; seed a store only once.
  static const char* const kDemo = R"JSON([
    {"jenis": "JASA", "nama": "Servis AC", "modal": 20000, "hargajual": 150000, "perluJadwal": true},
    {"jenis": "JASA", "nama": "Cuci Sofa", "hargajual": 250000, "perluJadwal": true},
    {"jenis": "JASA", "nama": "Fotokopi A4", "modal": 200, "hargajual": 500, "skalaQty": 100},
    {"jenis": "JASA", "nama": "Laminating KTP", "modal": 1000, "hargajual": 5000},
    {"jenis": "PULSA", "nama": "Pulsa 10.000", "nominalPokok": 10000, "modal": 10500, "hargajual": 12000},
    {"jenis": "PULSA", "nama": "Pulsa Indosat 10.000", "nominalPokok": 10000, "modal": 10300, "hargajual": 11500, "provider": "INDOSAT"},
    {"jenis": "TOKEN", "nama": "Token PLN 20.000", "nominalPokok": 20000, "modal": 20300, "hargajual": 22000},
    {"jenis": "TRANSFER", "nama": "Transfer Antar Bank", "fee": 6500, "feeMode": "SEPARATE"},
    {"jenis": "TARIK", "nama": "Tarik Tunai", "fee": 5000, "feeMode": "DEDUCTED"}
  ])JSON";
  for (const auto& p : json::parse(kDemo)) seed_layanan_preset(db, store_id, p);
  // Two staff members to assign orders to; they sign in only after the owner gives them a password.
  for (const auto& [nama, email] : {std::pair{"Rina", "rina.teknisi@demo.kovra.id"}, std::pair{"Dodi", "dodi.teknisi@demo.kovra.id"}}) {
    // The user is looked up by email first, so a second demo store shares the same two people
    // instead of failing on them.
    json u = db.one("SELECT id FROM users WHERE email = ?", {email});
    if (u.is_null()) u = create_user(db, nama, email, random_hex(24));
    db.run("INSERT OR IGNORE INTO memberships(store_id, user_id, role, jabatan) VALUES (?,?,'KASIR','Teknisi')", {store_id, u["id"]});
  }
  // add_pulsa_package reads nothing but the store id, so a bare StoreAccess is enough. It runs
  // after the presets above, which already contain the nominal 10000, so it adds the other six.
  StoreAccess a;
  a.store_id = store_id;
  add_pulsa_package(db, a);
}

void install_layanan_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/layanan/produk", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSeeService);
    json produk = json::array();
    for (const auto& r : db.query("SELECT * FROM layanan_preset WHERE store_id = ? ORDER BY jenis, nominal_pokok, nama",
                                  {a.store_id}))
      produk.push_back(preset_view(r));
    c.send({{"produk", produk}});
  });

  app.on("POST", "/api/mobile/layanan/produk", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kManagePreset);
    if (!c.body.is_object()) throw ApiError(400, "Data preset tidak valid.", "VALIDATION");
    json out;
    db.tx([&] { out = save_preset(db, a, c.body); });
    c.send(out);
  });

  app.on("POST", "/api/mobile/layanan/paket-pulsa", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kManagePreset);
    c.send(add_pulsa_package(db, a));
  });

  app.on("GET", "/api/mobile/layanan/tujuan", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kSeeService);
    // Phone credit is the only kind for which destinations are collected.
    if (c.param("jenis") != "PULSA") throw ApiError(400, "Jenis tujuan tidak dikenal.", "VALIDATION");
    c.send(destinations(db, a));
  });
}

}  // namespace qiro
