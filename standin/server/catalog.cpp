// The product catalogue and customers of a store, and the catalogue pull of the pages.
#include "catalog.h"
#include "invoices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <functional>
#include <cstring>
#include <map>
#include <string_view>

#include "auth.h"
#include "fields.h"
#include "menu_reads.h"
#include "option_groups.h"
#include "price_history.h"
#include "rights.h"
#include "stock.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Keeps a store's products and customers: it checks what clients send, stores it, lists it, and
// answers the catalogue pull that devices repeat. Both upsert functions stamp each row they write
// with a fresh number from the shared rev counter, and deletes only mark a row under a new number,
// so a pull can ask for everything above its cursor. Quantities are stored as integers multiplied
// by the product's scale (1, 10, 100 or 1000) and cross the wire through one pair of converters.
// The route handlers resolve the store first, then check rights where the route has a Need, then
// run the create, merge or query steps. ProductWriter must produce the same text as product_json,
// so a change to one needs the same change in the other.
bool valid_scale(int64_t s) { return s == 1 || s == 10 || s == 100 || s == 1000; }

// Turns a client quantity into the stored integer at the given scale. JSON integers count whole
// units, so 3 at scale 1000 becomes 3000; floats and text may carry a fraction as long as the
// scale can hold it. The field name only serves the error message, and each refusal is the same
// INVALID_QTY error.
int64_t qty_from_wire(const json& v, int64_t scale, const std::string& field) {
  auto bad = [&] { return ApiError(400, "Jumlah tidak valid pada " + field + ".", "INVALID_QTY"); };
  // Beyond this no count of anything is real, and the scaled value still fits with room for sums.
  const int64_t limit = kMaxStockUnits;
  if (v.is_number_integer()) {
    // Unsigned values are compared as uint64_t, because reading a huge one as int64_t could wrap
    // to a negative number and slip under the limit.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(limit) : std::llabs(v.get<int64_t>()) > limit)
      throw bad();
    return v.get<int64_t>() * scale;
  }
  std::string t;
  if (v.is_number_float()) {
    // Floats come from sloppy clients; accept them only when they are exact at the scale.
    if (!std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > static_cast<double>(limit)) throw bad();
    // At scale 1000 a float 0.25 gives 250 and passes. 0.0005 gives 0.5, which rounds to 1 and
    // differs by 0.5, so it is refused rather than rounded. The small tolerance only absorbs
    // binary noise from the multiplication.
    double d = v.get<double>() * static_cast<double>(scale);
    // The half is added away from zero before the cast, since the cast cuts towards zero:
    // -2.9999999 must become -3, not -2.
    double r = static_cast<double>(static_cast<int64_t>(d >= 0 ? d + 0.5 : d - 0.5));
    if (std::abs(d - r) > 1e-6) throw bad();
    return static_cast<int64_t>(r);
  }
  if (!v.is_string()) throw bad();
  t = trim(v.get<std::string>());
  // A decimal comma is read as a dot, so "1,5" and "1.5" mean the same. Thousands separators are
  // not understood: "1.000,5" leaves a second dot in the fraction and fails the digit check.
  for (auto& ch : t)
    if (ch == ',') ch = '.';
  // The sign is taken off before parsing and put back at the end. Parsed with the whole part, the
  // minus of "-0,25" would vanish, because -0 is 0.
  bool neg = !t.empty() && t[0] == '-';
  if (neg) t.erase(0, 1);
  auto dot = t.find('.');
  // Either side of the dot may be empty, so ".5" and "5." are accepted; an empty text, a lone "-"
  // or a lone "." is not.
  std::string whole = t.substr(0, dot), frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  if (whole.empty() && frac.empty()) throw bad();
  for (char ch : whole + frac)
    if (!std::isdigit(static_cast<unsigned char>(ch))) throw bad();
  // Twelve digits times 1000 stays far inside int64_t, so neither stoll nor the multiplication
  // below can overflow. The check has to come before both.
  if (whole.size() > 12) throw bad();
  // Trailing zeros are dropped before the fraction is measured and then padded back to the scale's
  // width. At scale 10, "1.500" shrinks to fraction 5 and gives 15, while "1.55" still has two
  // digits and is refused.
  int digits = scale == 1 ? 0 : scale == 10 ? 1 : scale == 100 ? 2 : 3;
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (static_cast<int>(frac.size()) > digits) throw bad();
  while (static_cast<int>(frac.size()) < digits) frac += '0';
  // The padded fraction is already in scaled units: "1,5" at scale 100 has whole 1 and fraction
  // 50, which makes 1 * 100 + 50 = 150.
  int64_t n = (whole.empty() ? 0 : std::stoll(whole)) * scale + (frac.empty() ? 0 : std::stoll(frac));
  return neg ? -n : n;
}

// The reverse of qty_from_wire. At scale 1 the answer is a JSON number, at the larger scales it is
// decimal text, so callers must handle both kinds; the text avoids floating point altogether.
json qty_to_wire(int64_t scaled, int64_t scale) {
  if (scale <= 1) return scaled;
  bool neg = scaled < 0;
  int64_t a = neg ? -scaled : scaled;
  std::string whole = std::to_string(a / scale);
  // The remainder loses its leading zeros in to_string and needs them back: 1050 at scale 1000 has
  // remainder 50, padded to "050" and trimmed to "05", which gives "1.05". Without the padding it
  // would read 1.5. A remainder of 0 is trimmed away entirely, so 2000 becomes "2".
  std::string frac = std::to_string(a % scale);
  int digits = scale == 10 ? 1 : scale == 100 ? 2 : 3;
  while (static_cast<int>(frac.size()) < digits) frac = "0" + frac;
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = (neg ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
  return out;
}

// Raises the shared counter and returns its new value. The lock spans both statements, so another
// thread taking it cannot raise the counter in between and leave two callers with the same number.
// The mutex is recursive, so a caller that already holds it may call this. There is one counter
// for all stores, hence gaps within a single store are normal.
int64_t next_rev(Db& db) {
  std::lock_guard<std::recursive_mutex> lk(db.mutex());
  db.run("UPDATE counters SET value = value + 1 WHERE name = 'rev'");
  return db.one("SELECT value FROM counters WHERE name = 'rev'")["value"].get<int64_t>();
}

// A product's units: [{namaSatuan, qtyDasar, hargaJual, ...}], each checked; other members are kept.
static json checked_units(const json& units) {
  // The list is returned as it came, so the values read below are only checked, not rewritten into
  // it.
  if (!units.is_array()) throw ApiError(400, "units harus berupa daftar.", "VALIDATION");
  if (units.size() > 50) throw ApiError(400, "Terlalu banyak satuan.", "VALIDATION");
  for (const auto& u : units) {
    if (!u.is_object()) throw ApiError(400, "Setiap satuan harus berupa objek.", "VALIDATION");
    if (text_member(u, "namaSatuan", {.max = 40}).empty()) throw ApiError(400, "namaSatuan wajib diisi.", "VALIDATION");
    // A unit's content is read at scale 1000 whatever the product's own scale is, so up to three
    // decimals pass. A missing qtyDasar counts as 1; zero and negative values are refused.
    if (qty_from_wire(u.value("qtyDasar", json(1)), 1000, "qtyDasar") <= 0)
      throw ApiError(400, "qtyDasar harus lebih dari 0.", "VALIDATION");
    money_member(u, "hargaJual");
  }
  return units;
}

// A product's prices per price type: exactly [{kode_tipe, harga}].
static json checked_prices(const json& prices) {
  if (!prices.is_array()) throw ApiError(400, "prices harus berupa daftar.", "VALIDATION");
  if (prices.size() > 100) throw ApiError(400, "Terlalu banyak harga.", "VALIDATION");
  // The list is rebuilt from the two known members, so anything else a client puts into an entry
  // is dropped here, unlike in checked_units.
  json out = json::array();
  for (const auto& p : prices) {
    if (!p.is_object()) throw ApiError(400, "Setiap harga harus berupa objek {kode_tipe, harga}.", "VALIDATION");
    std::string tipe = text_member(p, "kode_tipe", {.max = 40});
    if (tipe.empty()) throw ApiError(400, "kode_tipe wajib diisi.", "VALIDATION");
    out.push_back({{"kode_tipe", tipe}, {"harga", money_member(p, "harga")}});
  }
  return out;
}

// True for the two classes that force lot tracking. For the other classes upsert_product goes by
// the form's own batchTracked flag.
bool drug_class_needs_batch(const std::string& golongan) { return golongan == "NARKOTIKA" || golongan == "PSIKOTROPIKA"; }

// The closed list of accepted golonganObat values. They are compared exactly, upper case included,
// and NONE is what a product gets when the form leaves the member out.
static const char* const kDrugClasses[] = {"NONE", "BEBAS", "BEBAS_TERBATAS", "KERAS", "PSIKOTROPIKA", "NARKOTIKA", "PREKURSOR", "OOT"};

// Adds a category or brand name to the store's reference list the first time a product uses it.
// Empty and "-" mean no value. A known name returns early, so saving a product again adds nothing.
void ensure_product_ref(Db& db, const std::string& store_id, const std::string& jenis, const std::string& nama) {
  if (nama.empty() || nama == "-") return;
  if (!db.one("SELECT 1 AS x FROM product_refs WHERE store_id = ? AND jenis = ? AND nama = ?", {store_id, jenis, nama}).is_null())
    return;
  db.run("INSERT INTO product_refs(store_id, jenis, kode, nama) VALUES (?,?,?,?)",
         {store_id, jenis, next_ref_code(db, store_id, jenis), nama});
}

// Finds the next free reference code. It starts one past the number of entries and steps on while
// a code is taken: with four categories it tries KTG005, and if that exists, KTG006. The width of
// three is a minimum, so numbers above 999 simply get longer. A jenis other than "merek" gets the
// KTG prefix.
std::string next_ref_code(Db& db, const std::string& store_id, const std::string& jenis) {
  const std::string prefix = jenis == "merek" ? "MRK" : "KTG";
  for (int64_t n = db.one("SELECT count(*) AS n FROM product_refs WHERE store_id = ? AND jenis = ?", {store_id, jenis})["n"]
                       .get<int64_t>() + 1;;
       ++n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03lld", prefix.c_str(), static_cast<long long>(n));
    if (db.one("SELECT 1 AS x FROM product_refs WHERE store_id = ? AND jenis = ? AND kode = ?", {store_id, jenis, buf}).is_null())
      return buf;
  }
}

// Writes a whole product, inserting it or replacing the one with the same store and code. Members
// missing from `f` fall back to defaults rather than to stored values, so an edit must pass the
// complete product, as the PUT route does by merging first. All checks run before the transaction
// opens.
void upsert_product(Db& db, const std::string& store_id, const json& f) {
  if (!f.is_object()) throw ApiError(400, "Data barang harus berupa objek.", "VALIDATION");
  std::string kode = text_member(f, "kode", {.max = 64});
  std::string nama = text_member(f, "nama", {.max = 200});
  if (kode.empty() || nama.empty()) throw ApiError(400, "Kode dan nama barang wajib diisi.", "VALIDATION");
  // The scale must be known before sisa and stokmin are read, because the same "2,5" is stored as
  // 25 at scale 10 and as 2500 at scale 1000. The range passed here still lets 7 or 50 through, so
  // valid_scale has to follow.
  int64_t scale = int_member(f, "skalaQty", 1, 1, 1000);
  if (!valid_scale(scale)) throw ApiError(400, "skalaQty harus 1, 10, 100 atau 1000.", "VALIDATION");
  // Unlike stokmin, the stock may be negative. Missing and null both count as 0.
  int64_t sisa = f.contains("sisa") && !f["sisa"].is_null() ? qty_from_wire(f["sisa"], scale, "sisa") : 0;
  int64_t stokmin = f.contains("stokmin") && !f["stokmin"].is_null() ? qty_from_wire(f["stokmin"], scale, "stokmin") : 0;
  if (stokmin < 0) throw ApiError(400, "Stok minimum tidak boleh negatif.", "VALIDATION");
  json units = checked_units(f.value("units", json::array()));
  json prices = checked_prices(f.value("prices", json::array()));
  std::string avatar = text_member(f, "avatar", {.max = 300});
  std::string satuan = text_member(f, "satuan", {.max = 40});
  std::string kategori = text_member(f, "kategori", {.max = 100});
  std::string brand = text_member(f, "brand", {.max = 100});
  // A "-" stands for no category or brand. Clearing it here keeps it out of the product row as
  // well as out of the reference list.
  if (kategori == "-") kategori.clear();
  if (brand == "-") brand.clear();
  std::string item_type = text_member(f, "itemType", {.max = 20}, false, "SELLABLE");
  if (item_type != "SELLABLE" && item_type != "RAW_MATERIAL")
    throw ApiError(400, "itemType harus SELLABLE atau RAW_MATERIAL.", "VALIDATION");
  std::string golongan = text_member(f, "golonganObat", {.max = 20}, false, "NONE");
  if (std::find(std::begin(kDrugClasses), std::end(kDrugClasses), golongan) == std::end(kDrugClasses))
    throw ApiError(400, "Golongan obat tidak dikenal.", "VALIDATION");
  // The law keeps narcotics and psychotropics traceable by lot and expiry, whatever the form sent.
  bool batch = bool_member(f, "batchTracked", false) || drug_class_needs_batch(golongan);
  json batas = nullptr;
  if (f.contains("batasPerTransaksi") && !f["batasPerTransaksi"].is_null()) {
    // A limit of 0 is stored as null, so null is the one stored form of "no limit per
    // transaction".
    int64_t b = int_member(f, "batasPerTransaksi", 0, 0, kMaxUnits);
    if (b > 0) batas = b;
  }
  // The order must match the column list of the INSERT, where terjual and deleted are literal
  // zeros and take no parameter. The revision and the time are appended inside the transaction as
  // the last two parameters.
  json values = {store_id, kode, nama, text_member(f, "barcode", {.max = 64}), kategori,
                 satuan.empty() ? "pcs" : satuan, money_member(f, "hargajual"), money_member(f, "hargabeli"), scale, sisa,
                 avatar.empty() ? json(nullptr) : json(avatar), units.dump(), prices.dump(), brand, item_type, batch ? 1 : 0,
                 golongan, text_member(f, "zatAktif", {.max = 200}), batas, stokmin,
                 text_member(f, "keterangan", {.max = 2000, .multiline = true}), bool_member(f, "contoh", false) ? 1 : 0};
  db.tx([&] {
    // The number is drawn in the same transaction as the row write, so the counter and the row
    // that carries it move together.
    int64_t rev = next_rev(db);
    std::vector<json> params(values.begin(), values.end());
    params.push_back(rev);
    params.push_back(iso_now());
    // terjual and contoh are absent from the update list, so editing a product keeps its sold
    // count and its sample flag. Setting deleted back to 0 means that writing a deleted code
    // revives the old row instead of failing on the unique key.
    db.run(
        "INSERT INTO products(store_id, kode, nama, barcode, kategori, satuan, hargajual, hargabeli, skala_qty, sisa,"
        " terjual, avatar, units, prices, brand, item_type, batch_tracked, golongan_obat, zat_aktif, batas_per_transaksi,"
        " stokmin, keterangan, contoh, rev, deleted, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?) "
        "ON CONFLICT(store_id, kode) DO UPDATE SET nama=excluded.nama, barcode=excluded.barcode,"
        " kategori=excluded.kategori, satuan=excluded.satuan, hargajual=excluded.hargajual,"
        " hargabeli=excluded.hargabeli, skala_qty=excluded.skala_qty, sisa=excluded.sisa, avatar=excluded.avatar,"
        " units=excluded.units, prices=excluded.prices, brand=excluded.brand, item_type=excluded.item_type,"
        " batch_tracked=excluded.batch_tracked, golongan_obat=excluded.golongan_obat, zat_aktif=excluded.zat_aktif,"
        " batas_per_transaksi=excluded.batas_per_transaksi, stokmin=excluded.stokmin, keterangan=excluded.keterangan,"
        " rev=excluded.rev, deleted=0, updated_at=excluded.updated_at",
        params);
    // The names are registered within the same transaction, so the reference list and the product
    // that uses a new name are written together.
    ensure_product_ref(db, store_id, "kategori", kategori);
    ensure_product_ref(db, store_id, "merek", brand);
  });
}

// Accepts the back-office form (`nohp`, `kodeTipeHarga`, `status` "Aktif"/"Non-Aktif") and the catalogue's
// own spelling (`kode_tipe_harga`).
void upsert_customer(Db& db, const std::string& store_id, const json& f) {
  // Like upsert_product, this replaces the whole row, so an edit has to pass the merged customer
  // and not just the changed members.
  if (!f.is_object()) throw ApiError(400, "Data pelanggan harus berupa objek.", "VALIDATION");
  std::string kode = text_member(f, "kode", {.max = 64});
  std::string nama = text_member(f, "nama", {.max = 200});
  if (kode.empty() || nama.empty()) throw ApiError(400, "Kode dan nama pelanggan wajib diisi.", "VALIDATION");
  // The form's spelling wins whenever the member is present, even when it is empty; the other
  // spelling is read only when the form's is missing.
  std::string tipe = text_member(f, f.contains("kodeTipeHarga") ? "kodeTipeHarga" : "kode_tipe_harga", {.max = 40});
  std::string status = text_member(f, "status", {.max = 20}, false, "Aktif");
  if (status != "Aktif" && status != "Non-Aktif") throw ApiError(400, "status harus Aktif atau Non-Aktif.", "VALIDATION");
  // An empty price type is stored as null. Activity is taken from the status text alone: an
  // `aktif` member in the input is not read.
  json values = {store_id, kode, nama, tipe.empty() ? json(nullptr) : json(tipe), text_member(f, "nohp", {.max = 40}),
                 text_member(f, "alamat", {.max = 500, .multiline = true}), text_member(f, "email", {.max = 254}),
                 status == "Aktif" ? 1 : 0};
  db.tx([&] {
    std::vector<json> params(values.begin(), values.end());
    // Only the date part, the first ten characters, is kept as the registration day. tgldaftar is
    // not in the update list below, so a later edit leaves the first date in place.
    params.push_back(iso_now().substr(0, 10));
    params.push_back(next_rev(db));
    params.push_back(iso_now());
    db.run(
        "INSERT INTO customers(store_id, kode, nama, kode_tipe_harga, nohp, alamat, email, aktif, tgldaftar, rev, deleted,"
        " updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,0,?) ON CONFLICT(store_id, kode) DO UPDATE SET nama=excluded.nama,"
        " kode_tipe_harga=excluded.kode_tipe_harga, nohp=excluded.nohp, alamat=excluded.alamat, email=excluded.email,"
        " aktif=excluded.aktif, rev=excluded.rev, deleted=0, updated_at=excluded.updated_at",
        params);
  });
}

// Builds the catalogue form of a product from its database row. Quantities leave as wire values at
// the row's scale, so a stock of 2500 at scale 1000 shows as "2.5". Prices per type are not
// included; callers that need them add them from the row.
json product_json(const json& r) {
  int64_t scale = r["skala_qty"].get<int64_t>();
  // With exceptions turned off, unreadable text yields a discarded value instead of a throw. It is
  // not an array, so it ends up as an empty list like any other wrong shape.
  json units = json::parse(r["units"].get<std::string>(), nullptr, false);
  if (!units.is_array()) units = json::array();
  json avatar = r["avatar"];
  json thumb = nullptr, full = nullptr;
  // Both image links stay null when there is no avatar path. The path is encoded because it
  // travels as a query value, where "&" or a space would cut it short.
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
          {"units", units},
          {"brand", r["brand"]},
          {"itemType", r["item_type"]},
          {"batchTracked", r["batch_tracked"].get<int64_t>() != 0},
          {"golonganObat", r["golongan_obat"]},
          {"zatAktif", r["zat_aktif"]},
          {"batasPerTransaksi", r["batas_per_transaksi"]},
          {"stokmin", qty_to_wire(r["stokmin"].get<int64_t>(), scale)},
          {"keterangan", r["keterangan"]}};
}

namespace {

// JSON text of a value exactly as the answer's dump writes it (no indent, UTF-8 kept, bad bytes replaced).
std::string dumped(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

// Appends one JSON string to the output. A single byte outside the plain range sends the whole
// text through the library, because escapes and multi-byte UTF-8 must be judged over the full
// sequence and not byte by byte. The fast path gives the same text for plain values without
// building a JSON object.
void append_text(std::string& out, const char* t, size_t n) {
  // Printable ASCII without quote or backslash is written as it is; anything else goes through the library.
  for (size_t i = 0; i < n; ++i) {
    unsigned char ch = static_cast<unsigned char>(t[i]);
    if (ch < 0x20 || ch >= 0x7f || ch == '"' || ch == '\\') {
      out += dumped(std::string(t, n));
      return;
    }
  }
  out += '"';
  out.append(t, n);
  out += '"';
}

// Finds a column by its exact name with a linear scan, or gives -1 when the statement has no such
// column.
int column_index(sqlite3_stmt* st, const char* name) {
  for (int c = 0; c < sqlite3_column_count(st); ++c)
    if (std::strcmp(sqlite3_column_name(st, c), name) == 0) return c;
  return -1;
}

void append_text(std::string& out, const std::string& t) { append_text(out, t.data(), t.size()); }

// The members of a catalogue product in the order the answer writes them (the library's own key order).
enum Member {
  // The enumerators double as indexes into kMemberNames, so both lists must keep the same order.
  // kMembers stays last because its value is the size of that array.
  kKode, kNama, kBarcode, kHargajual, kHargabeli, kSisa, kSatuan, kKategori, kAvatar, kAvatarThumbUrl, kAvatarUrl,
  kTerjual, kSkalaQty, kRugi, kUnits, kBrand, kItemType, kBatchTracked, kGolonganObat, kZatAktif,
  kBatasPerTransaksi, kStokmin, kKeterangan, kMembers
};
// Names as they appear in the answer, which differ from the columns in places: itemType is read
// from item_type, and avatarUrl has no column at all.
constexpr const char* kMemberNames[kMembers] = {
    "kode", "nama", "barcode", "hargajual", "hargabeli", "sisa", "satuan", "kategori", "avatar", "avatarThumbUrl",
    "avatarUrl", "terjual", "skalaQty", "rugi", "units", "brand", "itemType", "batchTracked", "golonganObat",
    "zatAktif", "batasPerTransaksi", "stokmin", "keterangan"};

// Learns the key order by putting each name into a real JSON object and walking it, so the text
// follows whatever order the library uses. Each entry holds the key already quoted with its colon,
// and the stored number leads back to the enumerator. It is built once, on first use, and shared
// by all writers.
const std::vector<std::pair<std::string, Member>>& member_order() {
  static const std::vector<std::pair<std::string, Member>> order = [] {
    json o = json::object();
    for (int m = 0; m < kMembers; ++m) o[kMemberNames[m]] = m;
    std::vector<std::pair<std::string, Member>> v;
    for (const auto& [k, m] : o.items()) v.emplace_back(dumped(json(k)) + ":", static_cast<Member>(m.get<int>()));
    return v;
  }();
  return order;
}

}  // namespace

// Remembers where each column sits, so rows need no name scan. The positions belong to this
// statement's column list; rows of a statement with other columns must not be passed to this
// writer.
ProductWriter::ProductWriter(sqlite3_stmt* st) {
  for (int c = 0; c < sqlite3_column_count(st); ++c) col_[sqlite3_column_name(st, c)] = c;
}

// Gives -1 for an unknown column, which append turns into its own "missing" type before any value
// is read.
int ProductWriter::col(const char* name) const {
  auto it = col_.find(name);
  return it == col_.end() ? -1 : it->second;
}

// Appends one product object as text, equal to what dumping product_json for the row would give.
// All shape checks come before the first character is written, so a row that falls back to
// product_json never leaves a half-written object behind.
void ProductWriter::append(std::string& out, sqlite3_stmt* st) const {
  // SQLite's type codes are positive, so -1 cannot be mistaken for one and marks a missing column.
  auto type = [&](const char* name) {
    int c = col(name);
    return c < 0 ? -1 : sqlite3_column_type(st, c);
  };
  // Reads without checking that the column exists, so it may only be used on the columns the first
  // loop below has confirmed as integers.
  auto integer = [&](const char* name) { return sqlite3_column_int64(st, col(name)); };
  // Rows of another shape than the usual (a column missing, a number stored as text, units that are not the
  // empty list) are written by product_json itself.
  for (const char* n : {"skala_qty", "sisa", "terjual", "stokmin", "hargabeli", "hargajual", "batch_tracked"})
    if (type(n) != SQLITE_INTEGER) {
      out += dumped(product_json(row_json(st)));
      return;
    }
  // Null, integer and text can be written directly by `column`. Floats go to the library so that
  // their digits are formatted the same way, and blobs because they are not text.
  for (const char* n : {"kode", "nama", "barcode", "satuan", "kategori", "avatar", "units", "brand", "item_type",
                        "golongan_obat", "zat_aktif", "batas_per_transaksi", "keterangan"})
    if (type(n) < 0 || type(n) == SQLITE_BLOB || type(n) == SQLITE_FLOAT) {
      out += dumped(product_json(row_json(st)));
      return;
    }
  // Only the exact text "[]" takes the fast path. Any other spelling, even "[ ]", needs parsing,
  // and the writer below prints a literal empty list for units.
  if (type("units") != SQLITE_TEXT || std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, col("units"))),
                                                       static_cast<size_t>(sqlite3_column_bytes(st, col("units")))) != "[]") {
    out += dumped(product_json(row_json(st)));
    return;
  }
  // Writes a column by its stored type, so an unset batas_per_transaksi comes out as null and a
  // set one as a number.
  auto column = [&](const char* name) {
    int c = col(name);
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(st, c)); break;
      case SQLITE_NULL: out += "null"; break;
      default:
        append_text(out, reinterpret_cast<const char*>(sqlite3_column_text(st, c)), static_cast<size_t>(sqlite3_column_bytes(st, c)));
    }
  };
  int64_t scale = integer("skala_qty");
  // At scale 1 qty_to_wire gives a number and otherwise text, so both forms have to be handled to
  // keep the quotes right.
  auto qty = [&](const char* name) {
    json v = qty_to_wire(integer(name), scale);
    if (v.is_string()) append_text(out, v.get_ref<const std::string&>());
    else out += dumped(v);
  };
  // The path is encoded once and used for both links. An empty avatar is still written as an empty
  // string, while its two links are null, as in product_json.
  std::string src;
  if (type("avatar") == SQLITE_TEXT && sqlite3_column_bytes(st, col("avatar")) > 0)
    src = url_encode(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, col("avatar"))),
                                 static_cast<size_t>(sqlite3_column_bytes(st, col("avatar")))));
  bool has_avatar = type("avatar") == SQLITE_TEXT && sqlite3_column_bytes(st, col("avatar")) > 0;
  out += '{';
  bool first = true;
  // Goes through the members in the library's key order. A new member needs an enumerator, a name,
  // a case here and an entry in product_json; otherwise the fast and the slow rows would differ.
  for (const auto& [key, m] : member_order()) {
    if (!first) out += ',';
    first = false;
    out += key;
    switch (m) {
      case kKode: column("kode"); break;
      case kNama: column("nama"); break;
      case kBarcode: column("barcode"); break;
      case kHargajual: column("hargajual"); break;
      case kHargabeli: column("hargabeli"); break;
      case kSisa: qty("sisa"); break;
      case kSatuan: column("satuan"); break;
      case kKategori: column("kategori"); break;
      case kAvatar: column("avatar"); break;
      case kAvatarThumbUrl:
        if (has_avatar) append_text(out, "/resources/image?src=" + src + "&w=256&q=70");
        else out += "null";
        break;
      case kAvatarUrl:
        if (has_avatar) append_text(out, "/resources/image?src=" + src);
        else out += "null";
        break;
      case kTerjual: qty("terjual"); break;
      case kSkalaQty: out += std::to_string(scale); break;
      case kRugi: out += integer("hargabeli") > integer("hargajual") ? "true" : "false"; break;
      case kUnits: out += "[]"; break;
      case kBrand: column("brand"); break;
      case kItemType: column("item_type"); break;
      case kBatchTracked: out += integer("batch_tracked") != 0 ? "true" : "false"; break;
      case kGolonganObat: column("golongan_obat"); break;
      case kZatAktif: column("zat_aktif"); break;
      case kBatasPerTransaksi: column("batas_per_transaksi"); break;
      case kStokmin: qty("stokmin"); break;
      case kKeterangan: column("keterangan"); break;
      // kMembers is a count and does not occur in member_order; the case only completes the switch
      // over the enum.
      case kMembers: break;
    }
  }
  out += '}';
}

// The product form for the list and detail routes. It starts from product_json and replaces the
// two stock values: 2500 at scale 1000 is sent as 2500 here, not as "2.5", and skalaQty tells the
// reader how to divide it.
json product_row_json(const json& r) {
  json p = product_json(r);
  // Online rows carry the stored integers, as the detail and the stock lines do.
  p["sisa"] = r["sisa"];
  p["stokmin"] = r["stokmin"];
  p["contoh"] = r["contoh"].get<int64_t>() != 0;
  p["updatedAt"] = r["updated_at"];
  return p;
}

// The short form for the catalogue pull, without contact details. Its key kode_tipe_harga differs
// from the back-office form below, and upsert_customer accepts both.
json customer_json(const json& r) {
  return {{"kode", r["kode"]}, {"nama", r["nama"]}, {"kode_tipe_harga", r["kode_tipe_harga"]}, {"aktif", r["aktif"].get<int64_t>() != 0}};
}

// The back-office form. The keys kodeTipeHarga, nohp and status are the ones upsert_customer
// reads, which lets the PUT route use this object as the base of its merge.
json customer_row_json(const json& r) {
  return {{"kode", r["kode"]},
          {"nama", r["nama"]},
          {"nohp", r["nohp"]},
          {"alamat", r["alamat"]},
          {"email", r["email"]},
          {"kodeTipeHarga", r["kode_tipe_harga"]},
          {"aktif", r["aktif"].get<int64_t>() != 0},
          {"status", r["aktif"].get<int64_t>() != 0 ? "Aktif" : "Non-Aktif"},
          {"tgldaftar", r["tgldaftar"]}};
}

// A short fingerprint of the store id: the first eight hex digits of its SHA-256. It ties a cursor
// to its store without putting the id itself into it.
static std::string store_tag(const std::string& store_id) { return sha256_hex(store_id).substr(0, 8); }

// The cursor is "r<rev>.<tag of the store>"; anything else (another store's cursor, garbage) means a full pull.
static std::optional<int64_t> parse_cursor(const std::string& cursor, const std::string& store_id) {
  // The length check comes first so that looking at the first character is valid even for an empty
  // cursor, which is what a first pull sends.
  if (cursor.size() < 3 || cursor[0] != 'r') return std::nullopt;
  auto dot = cursor.find('.');
  if (dot == std::string::npos || cursor.substr(dot + 1) != store_tag(store_id)) return std::nullopt;
  std::string digits = cursor.substr(1, dot - 1);
  // Eighteen digits always fit int64_t, so stoll cannot overflow. For "r42." followed by the right
  // tag the result is 42; "r." followed by the tag has no digits and leads to a full pull.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  for (char ch : digits)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
  return std::stoll(digits);
}

// Gives an empty string, not null, when the value is not text or is empty.
std::string image_url(const json& path) {
  if (!path.is_string() || path.get<std::string>().empty()) return "";
  return "/resources/image?src=" + url_encode(path.get<std::string>());
}

// Collects what a receipt and the till need to know about the store. Settings that were never
// saved get a default, mostly null, so the keys are present in the answer either way.
json receipt_profile(const json& store_row) {
  json st = store_settings(store_row);
  json logo = st.value("logo", json(nullptr));
  // Settings stored by earlier versions were not checked: anything but text counts as off.
  json mode_value = st.contains("layananMejaMode") ? st["layananMejaMode"] : st.value("layananMeja", json("OFF"));
  std::string mode = mode_value.is_string() ? mode_value.get<std::string>() : "OFF";
  return {{"nama", store_row["name"]},
          {"tagline", st.value("tagline", json(nullptr))},
          {"alamat", st.value("alamat", json(nullptr))},
          {"notelp", st.value("notelp", json(nullptr))},
          {"avatarUrl", logo.is_string() ? json(image_url(logo)) : json(nullptr)},
          {"pajakppn", st.value("pajakppn", json(0))},
          {"struk_penutup", st.value("struk_penutup", json(nullptr))},
          {"struk_penutup_jasa", st.value("struk_penutup_jasa", json(nullptr))},
          {"struk_pelanggan", st.value("struk_pelanggan", json(true))},
          {"layananMejaMode", mode},
          {"farmasiAktif", st.value("farmasiAktif", json(false))}};
}

// The seat prefix of sale numbers: T for seat 1 or none, K<n> above, then yymm of the local date.
std::string nota_prefix(std::optional<int64_t> seat) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char ym[8];
  std::strftime(ym, sizeof ym, "%y%m", &tm);
  if (seat && *seat > 1) return "K" + std::to_string(*seat) + ym;
  return std::string("T") + ym;
}

static json price_types(const StoreAccess& a) {
  // A store that has not set its own price types gets a single one, UMUM.
  return store_settings(a.store).value("priceTypes", json::array({{{"kode", "UMUM"}, {"nama", "Umum"}}}));
}

// The pull's answer as JSON text, read inside one consistent view of `db`. The products are written as text
// row by row (ProductWriter) and the rest as a JSON tree; the whole is the text the tree with the products in it
// would dump to.
static std::string sync_read(Db& db, const StoreAccess& a, const std::string& device_id, const std::string& cursor) {
  // No cursor value means a full pull. Otherwise only rows whose revision is above it are read.
  auto since = parse_cursor(cursor, a.store_id);
  // Read before the rows and inside the same view, so the cursor sent back covers just the changes
  // this answer can contain. A number taken later, outside the view, could be higher than what was
  // read, and the next pull would skip those rows.
  int64_t now_rev = db.one("SELECT value FROM counters WHERE name = 'rev'")["value"].get<int64_t>();
  json settings = store_settings(a.store);

  json customers = json::array(), prices = json::array();
  json tomb_products = json::array(), tomb_customers = json::array();
  std::string products = "[";
  std::optional<ProductWriter> writer;
  // Runs once for each product row. Deleted rows turn into tombstones and return before any comma
  // is written; the others are appended to the text and then checked for prices per type.
  auto product = [&](sqlite3_stmt* st) {
    // The writer needs the statement's column names, which are at hand only once the first row
    // arrives. It is then reused for the remaining rows.
    if (!writer) writer.emplace(st);
    if (sqlite3_column_int64(st, column_index(st, "deleted")) != 0) {
      tomb_products.push_back(row_json(st)["kode"]);
      return;
    }
    if (products.size() > 1) products += ',';
    writer->append(products, st);
    int pc = column_index(st, "prices");
    // The view points into memory owned by SQLite for the current row, so it is compared at once
    // and not kept.
    std::string_view text = pc < 0 || sqlite3_column_type(st, pc) != SQLITE_TEXT
                                ? std::string_view()
                                : std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, pc)),
                                                   static_cast<size_t>(sqlite3_column_bytes(st, pc)));
    // No prices of its own: nothing to read.
    if (text == "[]") return;
    // Only products with prices pay for building the whole row as JSON; the rest have already
    // returned.
    json r = row_json(st);
    json pl = json::parse(r["prices"].get<std::string>(), nullptr, false);
    // Rows written before prices were checked may hold anything: only well-formed entries go out, so one
    // product can never break every device's pull.
    if (pl.is_array())
      for (const auto& p : pl)
        if (p.is_object() && p.value("kode_tipe", json()).is_string() && p.value("harga", json()).is_number())
          prices.push_back({{"kode_barang", r["kode"]}, {"kode_tipe", p["kode_tipe"]}, {"harga", p["harga"]}});
  };
  // A delta includes deleted rows, because the device has to learn that they are gone. A full pull
  // leaves them out, so its product and customer tombstones stay empty.
  if (since)
    db.each("SELECT * FROM products WHERE store_id = ? AND rev > ? ORDER BY rev", {a.store_id, *since}, product);
  else
    db.each("SELECT * FROM products WHERE store_id = ? AND deleted = 0 ORDER BY kode", {a.store_id}, product);
  products += ']';
  json crow = since ? db.query("SELECT * FROM customers WHERE store_id = ? AND rev > ? ORDER BY rev", {a.store_id, *since})
                    : db.query("SELECT * FROM customers WHERE store_id = ? AND deleted = 0 ORDER BY kode", {a.store_id});
  for (const auto& r : crow) {
    if (r["deleted"].get<int64_t>())
      tomb_customers.push_back(r["kode"]);
    else
      customers.push_back(customer_json(r));
  }

  json sales_gone = json::array(), sales_gone_at = json::array(), layanan_gone = json::array();
  // Sales use their own deleted_rev against the same cursor. On a full pull the bound is 0, so all
  // deletions with a positive revision are listed.
  json deleted = db.query(
      "SELECT kind, nota, idempotency_key, deleted_at FROM sales WHERE store_id = ? AND deleted_at IS NOT NULL"
      " AND deleted_rev > ? ORDER BY deleted_rev",
      {a.store_id, since.value_or(0)});
  for (const auto& d : deleted) {
    // Till sales are known to devices by their nota, service sales by their idempotency key. Sales
    // of other kinds are not reported here.
    if (d["kind"] == "POS") {
      sales_gone.push_back(d["nota"]);
      sales_gone_at.push_back({{"nota", d["nota"]}, {"deletedAt", d["deleted_at"]}});
    } else if (d["kind"] == "LAYANAN") {
      layanan_gone.push_back(d["idempotency_key"]);
    }
  }

  json categories = json::array();
  // The category list is complete even in a delta, since it is derived from all live products:
  // when the last product of a category goes, the name drops out without needing a tombstone.
  for (const auto& r : db.query("SELECT DISTINCT kategori FROM products WHERE store_id = ? AND deleted = 0 AND "
                                "kategori <> '' ORDER BY kategori",
                                {a.store_id}))
    categories.push_back(r["kategori"]);

  std::optional<int64_t> seat;
  // A device without a seat row, or with a null seat number, falls back to the T prefix.
  json seat_row = db.one("SELECT seat_no FROM seats WHERE store_id = ? AND device_id = ?", {a.store_id, device_id});
  if (!seat_row.is_null() && seat_row["seat_no"].is_number_integer()) seat = seat_row["seat_no"].get<int64_t>();
  std::string prefix = nota_prefix(seat);
  // The longer number wins before the text order is applied: after the same prefix, 1000 must rank
  // above 999, though as text "999" sorts higher. The prefix is compared by substr, so it has to
  // match exactly.
  json last = db.one(
      "SELECT nota FROM sales WHERE store_id = ? AND kind = 'POS' AND substr(nota, 1, length(?)) = ?"
      " ORDER BY length(nota) DESC, nota DESC LIMIT 1",
      {a.store_id, prefix, prefix});

  // The empty products list only holds the key's place in the order; the text collected above
  // takes its place when the answer is written.
  json answer = {{"mode", since ? "delta" : "full"},
          {"products", json::array()},
          {"categories", categories},
          {"priceTypes", price_types(a)},
          {"paymentMethods",
           settings.value("paymentMethods", json::array({{{"nama", "TUNAI"}}, {{"nama", "TRANSFER"}}, {{"nama", "QRIS"}}}))},
          {"prices", prices},
          {"customers", customers},
          {"tombstones",
           {{"products", tomb_products},
            {"customers", tomb_customers},
            {"sales", sales_gone},
            {"salesDihapus", sales_gone_at},
            {"layanan", layanan_gone}}},
          {"lastNota", last.is_null() ? json(nullptr) : last["nota"]},
          {"store", receipt_profile(a.store)},
          {"opsi", till_options(db, a.store_id, a.store)},
          {"qris", settings.value("qris", json(nullptr))},
          {"cursor", "r" + std::to_string(now_rev) + "." + store_tag(a.store_id)},
          {"serverTime", iso_now()}};
  // The policy goes out only when the store has one (null included): without it the pages keep what they
  // stored, which is the same default.
  if (settings.contains("kebijakan")) answer["kebijakan"] = settings["kebijakan"];
  // The object is written by hand so that the product text can be inserted as it is. Parsing it
  // back just to dump it again would cost the time and memory that writing row by row saved.
  std::string out = "{";
  for (const auto& [k, v] : answer.items()) {
    if (out.size() > 1) out += ',';
    out += dumped(json(k));
    out += ':';
    if (k == "products") out += products;
    else out += dumped(v);
  }
  out += '}';
  return out;
}

// A full pull of a large catalogue reads for seconds. Read on a connection of its own inside one read
// transaction (the consistent view), it leaves the shared connection to the other requests meanwhile: held
// under that connection's lock, every page of every screen waited behind it.
static std::string sync_answer(Db& db, const StoreAccess& a, const std::string& device_id, const std::string& cursor) {
  if (auto r = db.reader()) {
    // A plain BEGIN in SQLite starts the read view at the first SELECT, which in sync_read is the
    // revision counter. Everything read after it then belongs to the same state.
    r->exec("BEGIN");
    try {
      std::string out = sync_read(*r, a, device_id, cursor);
      r->exec("COMMIT");
      return out;
    } catch (...) {
      // A failing ROLLBACK is swallowed so that the exception which started all this is the one
      // that reaches the caller.
      try {
        r->exec("ROLLBACK");
      } catch (const DbError&) {
      }
      throw;
    }
  }
  // Without a separate reader the shared connection is used, and its lock is held for the whole
  // read so that writes taking the same lock cannot fall between the counter and the rows.
  std::lock_guard<std::recursive_mutex> lk(db.mutex());
  return sync_read(db, a, device_id, cursor);
}

// These Needs are used both by the write paths and by can_map, so what a list answer offers and
// what a write accepts change together.
static constexpr Need kProductCreate{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                                     .action = "products.list:create", .what = "menambah barang"};
static constexpr Need kProductEdit{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                                   .action = "products.list:edit", .what = "mengubah barang"};
// Prices are set from level 3 (change) of the product module; stock notes need the stock-in right.
static constexpr Need kPriceSet{.module = "PRODUCTS", .level = 3, .what = "menetapkan harga"};
// Creating a product does not include this right: create_product checks it separately before
// booking opening stock.
static constexpr Need kStockInNote{.module = "INVENTORY", .level = 2, .submenu = "stock.in", .action = "stock.in:submit",
                                   .what = "mencatat stok masuk"};
// Deleting asks for level 4, while creating and editing need only level 2.
static constexpr Need kProductDelete{.module = "PRODUCTS", .level = 4, .submenu = "products.list",
                                     .action = "products.list:delete", .what = "menghapus barang"};
static constexpr Need kCustomerCreate{.module = "CUSTOMERS", .level = 2, .submenu = "customers.list",
                                      .action = "customers.list:create", .what = "menambah pelanggan"};
static constexpr Need kCustomerEdit{.module = "CUSTOMERS", .level = 2, .submenu = "customers.list",
                                    .action = "customers.list:edit", .what = "mengubah pelanggan"};
static constexpr Need kCustomerDelete{.module = "CUSTOMERS", .level = 4, .submenu = "customers.list",
                                      .action = "customers.list:delete", .what = "menghapus pelanggan"};

// The `can` map of a list answer, from the same rights the writes check.
static json can_map(const StoreAccess& a, const Need& create, const Need& edit, const Need& del) {
  // The rights are worked out once and tested against all three Needs. Unlike `require`, this
  // reports a missing right as false instead of refusing the request.
  Rights r = rights_of(a);
  return {{"create", allows(r, create)}, {"edit", allows(r, edit)}, {"delete", allows(r, del)}};
}
static json product_can(const StoreAccess& a) { return can_map(a, kProductCreate, kProductEdit, kProductDelete); }
static json customer_can(const StoreAccess& a) { return can_map(a, kCustomerCreate, kCustomerEdit, kCustomerDelete); }

// Cuts one page of 50 out of rows that are already in memory and shapes only those. With 120 rows,
// page 3 holds indexes 100 to 119, totalPages is (120 + 49) / 50 = 3 and hasMore is false. An
// empty list still reports one page.
static json list_page(Ctx& c, const json& rows, const std::function<json(const json&)>& shape, const char* key) {
  const int64_t page = page_param(c.param("page"));
  const int64_t size = 50, total = static_cast<int64_t>(rows.size());
  json items = json::array();
  // page ≤ 1e9, so the offset cannot overflow; a page past the end is simply empty.
  for (int64_t i = (page - 1) * size; i < total && i < page * size; ++i) items.push_back(shape(rows[i]));
  return {{key, items},
          {"page", page},
          {"total", total},
          {"totalPages", std::max<int64_t>(1, (total + size - 1) / size)},
          {"hasMore", total > page * size}};
}

// Wraps the text for a "contains" search and escapes LIKE's wildcards, so a search for 50% becomes
// %50\%% and finds a literal percent sign. The query must name the backslash in its ESCAPE clause
// for this to work.
static std::string like_pattern(const std::string& text) {
  std::string out = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// Suggests a free code, starting one past the row count: with 12 products it tries BRG00013 and
// steps on while the code exists. Deleted rows are counted and checked too, so their codes are not
// handed out again. The table name goes straight into the SQL, so it must be a constant, as in the
// calls here.
static std::string propose_code(Db& db, const std::string& store_id, const std::string& table, const std::string& prefix) {
  for (int64_t n = db.one("SELECT count(*) AS n FROM " + table + " WHERE store_id = ?", {store_id})["n"].get<int64_t>() + 1;;
       ++n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%05lld", prefix.c_str(), static_cast<long long>(n));
    if (db.one("SELECT 1 AS x FROM " + table + " WHERE store_id = ? AND kode = ?", {store_id, buf}).is_null()) return buf;
  }
}

// Creates a product and, if asked, books its opening stock. Missing price or stock rights do not
// stop the creation: the product is saved without those parts and the answer says what was left
// out.
json create_product(Db& db, const StoreAccess& a, const std::string& user_id, const json& fields) {
  require(a, kProductCreate);
  Rights r = rights_of(a);
  // A body that is not an object becomes an empty one. It still gets a proposed code and then
  // fails in upsert_product for want of a name.
  json f = fields.is_object() ? fields : json::object();
  if (text_member(f, "kode", {.max = 64}).empty()) f["kode"] = propose_code(db, a.store_id, "products", "BRG");
  std::string kode = trim(f["kode"].get<std::string>());
  // A member whose role sets no prices creates the product at price 0.
  bool ignored = false;
  if (!allows(r, kPriceSet)) {
    for (const char* k : {"hargajual", "hargabeli"}) {
      // Only a price other than 0 counts as ignored, so a form that sends its empty price fields
      // as 0 gets no notice.
      if (money_member(f, k) != 0) ignored = true;
      f[k] = 0;
    }
    if (f.contains("prices") && f["prices"].is_array() && !f["prices"].empty()) ignored = true;
    f.erase("prices");
  }
  int64_t scale = int_member(f, "skalaQty", 1, 1, 1000);
  if (!valid_scale(scale)) throw ApiError(400, "skalaQty harus 1, 10, 100 atau 1000.", "VALIDATION");
  // Opening stock is read at the product's own scale: "2,5" at scale 1000 is booked as 2500.
  int64_t awal = f.contains("stokAwal") && !f["stokAwal"].is_null() ? qty_from_wire(f["stokAwal"], scale, "stokAwal") : 0;
  if (awal < 0) throw ApiError(400, "Stok awal tidak boleh negatif.", "VALIDATION");
  f.erase("stokAwal");
  // The product starts at 0 and the opening amount arrives through record_opening_stock, so the
  // stock is backed by a note. Writing it into sisa as well would count it twice.
  f["sisa"] = 0;
  json out = {{"ok", true}, {"kode", kode}};
  db.tx([&] {
    // upsert_product would overwrite an existing product without complaint, so a live code has to
    // be refused first. A deleted code is allowed and revives its row. Check and write share one
    // transaction.
    if (!db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, kode}).is_null())
      throw ApiError(409, "Kode barang sudah dipakai.", "DUPLICATE_CODE");
    upsert_product(db, a.store_id, f);
    if (awal > 0) {
      if (!allows(r, kStockInNote)) {
        out["stokAwalGagal"] = "Stok awal tidak dicatat: Anda tidak punya izin mencatat stok masuk.";
      } else {
        // The product row must exist by now: the note takes the name as it was stored, not as it
        // was sent.
        json p = db.one("SELECT nama FROM products WHERE store_id = ? AND kode = ?", {a.store_id, kode});
        out["stokAwalNota"] = record_opening_stock(db, a.store_id, user_id, {{kode, p["nama"].get<std::string>(), awal}});
      }
    }
  });
  if (ignored) out["hargaDiabaikan"] = true;
  return out;
}

json create_customer(Db& db, const StoreAccess& a, const json& fields) {
  require(a, kCustomerCreate);
  json f = fields.is_object() ? fields : json::object();
  if (text_member(f, "kode", {.max = 64}).empty()) f["kode"] = propose_code(db, a.store_id, "customers", "PLG");
  // Only live customers block a code. Without this check upsert_customer would replace the
  // existing customer's details.
  if (!db.one("SELECT 1 AS x FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, f["kode"]}).is_null())
    throw ApiError(409, "Kode pelanggan sudah dipakai.", "DUPLICATE_CODE");
  upsert_customer(db, a.store_id, f);
  return {{"ok", true}, {"kode", trim(f["kode"].get<std::string>())}};
}

// Registers the handlers. They hold `app` and its database by reference and run long after this
// function has returned, so the App must outlive them.
void install_catalog_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/pos/sync", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    c.res.status = 200;
    // The answer is already JSON text, so it is set directly instead of going through c.send as
    // the other routes do.
    c.res.set_content(sync_answer(db, a, c.header("x-device-id"), c.param("since")), "application/json; charset=utf-8");
  });

  // ---- products ----
  app.on("GET", "/api/mobile/products/meta", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadProducts);
    // Reads one kind of reference list, "kategori" or "merek", the same two kinds that
    // upsert_product fills.
    auto refs = [&](const char* jenis) {
      json out = json::array();
      for (const auto& r : db.query("SELECT kode, nama FROM product_refs WHERE store_id = ? AND jenis = ? ORDER BY nama, kode",
                                    {a.store_id, jenis}))
        out.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}});
      return out;
    };
    Rights r = rights_of(a);
    json settings = store_settings(a.store);
    // The code is a suggestion and is not reserved. Two open forms can show the same one;
    // create_product checks again when the form is saved.
    c.send({{"nextKode", propose_code(db, a.store_id, "products", "BRG")},
            {"categories", refs("kategori")},
            {"brands", refs("merek")},
            {"canEditPrice", allows(r, kPriceSet)},
            {"canStockIn", allows(r, kStockInNote)},
            // Only the value true counts.
            {"farmasiAktif", settings.value("farmasiAktif", json(false)) == json(true)},
            {"batchTrackedDefault", settings.value("batchTrackedDefault", json(false)) == json(true)},
            {"can", product_can(a)}});
  });
  app.on("GET", "/api/mobile/products", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadProducts);
    std::string search = trim(c.param("search")), kategori = c.param("kategori");
    // Conditions and their parameters are added in step, so the order of the question marks and of
    // `params` must stay the same.
    std::string sql = "SELECT * FROM products WHERE store_id = ? AND deleted = 0";
    std::vector<json> params{a.store_id};
    if (!search.empty()) {
      // Name and code match on any part, the barcode only as a whole.
      sql += " AND (nama LIKE ? ESCAPE '\\' OR kode LIKE ? ESCAPE '\\' OR barcode = ?)";
      params.push_back(like_pattern(search));
      params.push_back(like_pattern(search));
      params.push_back(search);
    }
    if (!kategori.empty() && kategori != "all") {
      sql += " AND kategori = ?";
      params.push_back(kategori);
    }
    const std::string stok = c.param("stok");
    // Stock and threshold of one product share its scale, so the stored integers can be compared
    // directly. A product with no threshold (stokmin 0) never counts as running low.
    if (stok == "habis") sql += " AND sisa <= 0";
    else if (stok == "ada") sql += " AND sisa > 0";
    else if (stok == "menipis") sql += " AND stokmin > 0 AND sisa < stokmin";
    for (const char* k : {"minPrice", "maxPrice"}) {
      std::string v = c.param(k);
      if (v.empty()) continue;
      // At most 15 digits and nothing else, so the stoll below can neither throw nor overflow. A
      // sign or a decimal mark is refused.
      if (v.size() > 15 || !std::all_of(v.begin(), v.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
        throw ApiError(400, std::string(k) + " harus angka.", "VALIDATION");
      // The second letter tells the two names apart: "minPrice" has an i there and becomes the
      // lower bound, "maxPrice" the upper. Both bounds are inclusive.
      sql += std::string(" AND hargajual ") + (k[1] == 'i' ? ">= ?" : "<= ?");
      params.push_back(std::stoll(v));
    }
    // Stock compares real quantities: 2 kg stored at scale 1000 is less than 50 pieces.
    static const std::map<std::string, std::string> orders{
        {"name", "nama, kode"},
        {"price_low", "hargajual ASC, nama, kode"},
        {"price_high", "hargajual DESC, nama, kode"},
        {"stock_low", "CAST(sisa AS REAL) / skala_qty ASC, nama, kode"},
        {"stock_high", "CAST(sisa AS REAL) / skala_qty DESC, nama, kode"},
        {"latest", "updated_at DESC, nama, kode"},
    };
    // The sort word is only looked up, and the SQL takes its text from the table. An unknown or
    // missing word sorts by name.
    auto it = orders.find(c.param("sort"));
    // Paged in SQL: a 50,000-product store answers a page without turning every row into JSON first.
    const int64_t page = page_param(c.param("page")), size = 50;
    // The count wraps the same filtered query and must use the parameters before the offset is
    // added, since it has no placeholder for it.
    const int64_t total = db.one("SELECT count(*) AS n FROM (" + sql + ")", params)["n"].get<int64_t>();
    std::vector<json> paged = params;
    // Page 1 starts at offset 0, page 3 at 100. The LIMIT in the query text has to stay equal to
    // `size`.
    paged.push_back((page - 1) * size);
    json items = json::array();
    for (const auto& r : db.query(sql + " ORDER BY " + (it == orders.end() ? orders.at("name") : it->second) + " LIMIT 50 OFFSET ?", paged))
      items.push_back(product_row_json(r));
    json out = {{"products", items},
                {"page", page},
                {"total", total},
                {"totalPages", std::max<int64_t>(1, (total + size - 1) / size)},
                {"hasMore", total > page * size}};
    out["can"] = product_can(a);
    c.send(out);
  });
  // This pattern would also match /products/meta, so the meta route is registered above it.
  app.on("GET", R"(/api/mobile/products/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadProducts);
    json r = db.one("SELECT * FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, c.req.matches[1].str()});
    if (r.is_null()) throw ApiError(404, "Barang tidak ditemukan.", "NOT_FOUND");
    json p = product_row_json(r);
    // product_json leaves prices per type out, so the detail adds them from the row.
    p["prices"] = json::parse(r["prices"].get<std::string>(), nullptr, false);
    c.send({{"product", p}});
  });
  app.on("POST", "/api/mobile/products", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    c.send(create_product(db, a, app.auth(c).user_id, c.body), 201);
  });
  app.on("PUT", R"(/api/mobile/products/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kProductEdit);
    Rights r = rights_of(a);
    std::string kode = c.req.matches[1].str();
    json out = {{"ok", true}, {"kode", kode}};
    // Reading the old row, converting the lots, writing the product and recording the price change
    // form one transaction. A refusal halfway, such as a fraction in one lot, is thrown from
    // inside it.
    db.tx([&] {
      json row = db.one("SELECT * FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, kode});
      if (row.is_null()) throw ApiError(404, "Barang tidak ditemukan.", "NOT_FOUND");
      const int64_t old_scale = row["skala_qty"].get<int64_t>();
      // The stored product is the base of the merge, so members the client leaves out keep their
      // values when upsert_product rewrites the whole row.
      json merged = product_json(row);
      merged["prices"] = json::parse(row["prices"].get<std::string>(), nullptr, false);
      json body = c.body.is_object() ? c.body : json::object();
      body.erase("sisa");  // stock moves only through stock notes
      body.erase("stokAwal");
      if (!allows(r, kPriceSet)) {
        // Stored prices stay; the answer says the sent ones were ignored.
        for (const char* k : {"hargajual", "hargabeli"})
          if (body.contains(k)) {
            // A form that sends the unchanged price back is not reported; only a different value
            // sets the notice.
            if (money_member(body, k) != row[k].get<int64_t>()) out["hargaDiabaikan"] = true;
            body.erase(k);
          }
        if (body.contains("prices")) {
          out["hargaDiabaikan"] = true;
          body.erase("prices");
        }
      }
      int64_t new_scale = body.contains("skalaQty") ? int_member(body, "skalaQty", old_scale, 1, 1000) : old_scale;
      if (!valid_scale(new_scale)) throw ApiError(400, "skalaQty harus 1, 10, 100 atau 1000.", "VALIDATION");
      const bool stokmin_sent = body.contains("stokmin") && !body["stokmin"].is_null();
      // A threshold sent with the request is read at the new scale. A stored one is at the old
      // scale and has to be converted further down.
      const int64_t stokmin_sent_value = stokmin_sent ? qty_from_wire(body["stokmin"], new_scale, "stokmin") : 0;
      // Everything assigned after this loop overrides the body: the code comes from the path, and
      // scale, stock and threshold from the values worked out here. Moving those lines up would
      // let the body replace them.
      for (auto& [k, v] : body.items()) merged[k] = v;
      merged["kode"] = kode;
      // A new scale rewrites the stock, the threshold and the lots; a fraction that would be lost refuses the change.
      auto convert = [&](int64_t stored, const char* what) -> int64_t {
        // The product is formed in 128 bits so that a large stock times the new scale cannot
        // overflow. Going from scale 1000 to 10, 2500 gives 25000 / 1000 = 25, still 2.5 units;
        // 2505 leaves a remainder of 50 and is refused.
        __int128 x = static_cast<__int128>(stored) * new_scale;
        if (x % old_scale != 0)
          throw ApiError(422, std::string("Skala tidak bisa diubah: ") + what + " " + qty_to_wire(stored, old_scale).dump() +
                                  " punya pecahan yang hilang pada skala baru.",
                         "SCALE_FRACTION");
        return static_cast<int64_t>(x / old_scale);
      };
      merged["skalaQty"] = new_scale;
      // upsert_product expects wire values, so the converted stock is turned back into one at the
      // new scale: 25 at scale 10 travels as "2.5" and is stored as 25 again.
      merged["sisa"] = qty_to_wire(new_scale == old_scale ? row["sisa"].get<int64_t>() : convert(row["sisa"].get<int64_t>(), "stok"), new_scale);
      const int64_t stokmin_stored = row["stokmin"].get<int64_t>();
      merged["stokmin"] = qty_to_wire(stokmin_sent ? stokmin_sent_value
                                      : new_scale == old_scale ? stokmin_stored
                                                               : convert(stokmin_stored, "stok minimum"),
                                      new_scale);
      if (new_scale != old_scale) {
        // The lots hold quantities at the product's scale, so they have to change with it or they
        // would no longer add up to the stock. Any single lot with a lost fraction refuses the
        // whole change.
        for (const auto& lot : db.query("SELECT id, qty FROM stock_lots WHERE store_id = ? AND kode = ?", {a.store_id, kode}))
          db.run("UPDATE stock_lots SET qty = ? WHERE id = ?", {convert(lot["qty"].get<int64_t>(), "lot"), lot["id"]});
      }
      upsert_product(db, a.store_id, merged);
      // Receives the row as it was before the edit, so it has the old prices although the new ones
      // are already written.
      record_price_changes(db, a.store_id, row, "product_edit", app.auth(c).name);
    });
    c.send(out);
  });
  app.on("DELETE", R"(/api/mobile/products/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kProductDelete);
    std::string kode = c.req.matches[1].str();
    db.tx([&] {
      // The row stays and is only marked, with a new revision, so the next delta pull finds it and
      // sends a tombstone. A product that is missing or already deleted changes no row and gives
      // 404.
      if (db.run("UPDATE products SET deleted = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ? AND deleted = 0",
                 {next_rev(db), iso_now(), a.store_id, kode}) == 0)
        throw ApiError(404, "Barang tidak ditemukan.", "NOT_FOUND");
    });
    c.send({{"ok", true}});
  });

  // ---- customers ----
  app.on("GET", "/api/mobile/customers", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadCustomers);
    std::string search = trim(c.param("search"));
    std::string sql = "SELECT * FROM customers WHERE store_id = ? AND deleted = 0";
    std::vector<json> params{a.store_id};
    if (!search.empty()) {
      sql += " AND (nama LIKE ? ESCAPE '\\' OR kode LIKE ? ESCAPE '\\' OR nohp LIKE ? ESCAPE '\\' OR alamat LIKE ? ESCAPE '\\')";
      // One parameter for each of the four LIKE conditions above; adding a searched column means
      // raising this count.
      for (int i = 0; i < 4; ++i) params.push_back(like_pattern(search));
    }
    // Any other status value, or none, lists active and inactive customers together.
    if (c.param("status") == "Aktif" || c.param("status") == "Non-Aktif") {
      sql += " AND aktif = ?";
      params.push_back(c.param("status") == "Aktif" ? 1 : 0);
    }
    if (!c.param("tipeHarga").empty()) {
      sql += " AND kode_tipe_harga = ?";
      params.push_back(c.param("tipeHarga"));
    }
    std::string sort = c.param("sort");
    // tgldaftar holds only a day, so rowid settles the order among customers registered on the
    // same one. Without a known sort word the oldest come first.
    std::string order = sort == "name" ? " ORDER BY nama, kode" : sort == "latest" ? " ORDER BY tgldaftar DESC, rowid DESC"
                                                                                  : " ORDER BY tgldaftar, rowid";
    // The query returns all matching customers and list_page cuts the page in memory, unlike the
    // product list, which pages in SQL.
    json out = list_page(c, db.query(sql + order, params), customer_row_json, "customers");
    out["priceTypes"] = price_types(a);
    out["can"] = customer_can(a);
    c.send(out);
  });
  app.on("GET", R"(/api/mobile/customers/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadCustomers);
    std::string kode = c.req.matches[1].str();
    json customer = nullptr;
    // The word __baru__ in place of a code asks for what a blank form needs: the customer is null,
    // and the proposed code and price types are sent as usual.
    if (kode != "__baru__") {
      json r = db.one("SELECT * FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, kode});
      if (r.is_null()) throw ApiError(404, "Pelanggan tidak ditemukan.", "NOT_FOUND");
      customer = customer_row_json(r);
    }
    c.send({{"customer", customer},
            {"nextKode", propose_code(db, a.store_id, "customers", "PLG")},
            {"priceTypes", price_types(a)}});
  });
  app.on("POST", "/api/mobile/customers", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    c.send(create_customer(db, a, c.body), 201);
  });
  app.on("PUT", R"(/api/mobile/customers/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kCustomerEdit);
    std::string kode = c.req.matches[1].str();
    json r = db.one("SELECT * FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, kode});
    if (r.is_null()) throw ApiError(404, "Pelanggan tidak ditemukan.", "NOT_FOUND");
    // The stored customer is the base, so members left out of the body keep their values. A body
    // that is not an object changes nothing but the revision and the update time.
    json merged = customer_row_json(r);
    if (c.body.is_object())
      for (auto& [k, v] : c.body.items()) merged[k] = v;
    // The code in the path wins over one in the body, so an edit cannot rename a customer or write
    // over another one.
    merged["kode"] = kode;
    upsert_customer(db, a.store_id, merged);
    c.send({{"ok", true}, {"kode", kode}});
  });
  app.on("DELETE", R"(/api/mobile/customers/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kCustomerDelete);
    std::string kode = c.req.matches[1].str();
    db.tx([&] {
      // An open debt blocks the deletion. The check runs in the same transaction as the update it
      // guards.
      if (customer_has_receivable(db, a.store_id, kode)) throw ApiError(409, "Pelanggan masih punya piutang.", "HAS_RECEIVABLE");
      // Marks the row under a new revision, as for products, so a delta pull reports the customer
      // as a tombstone.
      if (db.run("UPDATE customers SET deleted = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ? AND deleted = 0",
                 {next_rev(db), iso_now(), a.store_id, kode}) == 0)
        throw ApiError(404, "Pelanggan tidak ditemukan.", "NOT_FOUND");
    });
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
