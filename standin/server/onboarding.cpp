// Store creation for new owners: meta, store-id check, WhatsApp verification and the creation itself.
#include "onboarding.h"

#include <sodium.h>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "log.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Takes a signed-in user from choosing a kind of business to a created store filled with sample
// products. An optional phone proof runs beside it: a token's row goes from PENDING to LINKED when
// a message arrives, then to VERIFIED when the code matches, or to EXPIRED by time or too many
// wrong codes. Confirming marks just the row; the number is bound to the account when the store is
// created with that token. Settings are read from the database on each request, so a change
// through the test routes takes effect at once.
static constexpr int64_t kWaSessionMs = 10LL * 60 * 1000;
// Counted per token, not per user: a new token starts again at zero.
static constexpr int kWaMaxAttempts = 5;

// Runs at route installation, before a handler can query these tables. IF NOT EXISTS makes
// repeated starts harmless, but it also means that a column added here does not reach a table that
// already exists. In wa_owner_phones the primary key and the UNIQUE user_id together allow one
// number per owner and one owner per number.
static void ensure_tables(Db& db) {
  db.exec(R"SQL(
-- Runtime settings of the onboarding (test control); no row means the local defaults.
CREATE TABLE IF NOT EXISTS onboarding_settings (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
-- One WhatsApp verification: the owner sends "DAFTAR <token>" to the assistant, which answers with a code.
CREATE TABLE IF NOT EXISTS wa_verifications (
  token      TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL,
  status     TEXT NOT NULL,
  phone      TEXT,
  code_hash  TEXT,
  attempts   INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL
);
-- A verified owner number belongs to one owner account.
CREATE TABLE IF NOT EXISTS wa_owner_phones (
  phone       TEXT PRIMARY KEY,
  user_id     TEXT NOT NULL UNIQUE,
  verified_at TEXT NOT NULL
);
)SQL");
}

// Values are kept as JSON text, so a stored string carries its quotes. Parsing runs without
// exceptions: a missing row and unreadable text both give the fallback, while a stored JSON null
// comes back as null.
static json setting(Db& db, const std::string& key, const json& fallback) {
  json row = db.one("SELECT value FROM onboarding_settings WHERE key = ?", {key});
  if (row.is_null()) return fallback;
  json v = json::parse(row["value"].get<std::string>(), nullptr, false);
  return v.is_discarded() ? fallback : v;
}

// The comparison is with a JSON boolean, so a stored 1 or "true" leaves verification off.
static bool verification_on(Db& db) { return setting(db, "verifikasiWa", false) == true; }
static std::string chatbot_phone(Db& db) {
  // A value of another type reads as an empty number, which the start step treats as not
  // configured.
  json v = setting(db, "chatbotPhone", "");
  return v.is_string() ? v.get<std::string>() : "";
}

// The flags are positional, so their order matters at each call. The preset is advice for the
// client: the creation route does not read it, so an FNB store posted without payment fields gets
// TRANSFER too, although its preset has transfer off.
static json store_type(const char* value, const char* label, const char* desc, bool sales_price, bool diskon,
                       bool sales, bool cash, bool transfer, bool qris) {
  return {{"value", value},
          {"label", label},
          {"description", desc},
          {"supportsSalesPrice", sales_price},
          {"preset",
           {{"priceTypes", {{"diskon", diskon}, {"sales", sales}}},
            {"payments", {{"cash", cash}, {"transfer", transfer}, {"qris", qris}}}}}};
}

static json store_types() {
  // A new type also needs its key in business_lines and a branch in starter_products. Without the
  // first, a non-empty bidangUsaha is refused for it; without the second, it receives the retail
  // samples.
  return json::array({
      store_type("RETAIL", "Toko / Retail", "Toko kelontong, minimarket, apotek, toko bangunan — jual barang dengan stok.",
                 true, true, false, true, true, true),
      store_type("FNB", "Makanan & Minuman", "Kafe, warung makan, kedai kopi, restoran — pesanan cepat di kasir atau meja.",
                 false, false, false, true, false, true),
      store_type("JASA", "Jasa", "Salon, bengkel, laundry, servis — layanan dengan atau tanpa jadwal.", false, false,
                 false, true, true, true),
      store_type("GROSIR", "Grosir & Distributor", "Jual partai besar dengan harga bertingkat dan salesman lapangan.",
                 true, true, true, true, true, false),
  });
}

static json line(const char* kode, const char* label, json prefill) {
  return {{"kode", kode}, {"label", label}, {"prefill", std::move(prefill)}};
}

static json business_lines() {
  // Keyed by store type, so a line is valid just under its own type. The server checks the kode
  // alone; prefill goes to the client as form values. Its skalaQty is not among the fields the
  // creation route lists and does not enter the store settings. json::array keeps each list an
  // array, even GROSIR with its single entry.
  return {
      {"RETAIL",
       json::array({
           line("KELONTONG", "Toko kelontong",
                {{"jualBarang", true}, {"ringkas", "Stok barang, harga eceran, dan kasir cepat dengan barcode."}}),
           line("MINIMARKET", "Minimarket",
                {{"jualBarang", true}, {"ringkas", "Ribuan barang dengan barcode, stok, dan laporan harian."}}),
           line("APOTEK", "Apotek",
                {{"jualBarang", true}, {"ringkas", "Obat per strip atau box, tanggal kedaluwarsa, dan resep."}}),
           line("KONTER", "Konter pulsa & aksesoris",
                {{"jualBarang", true}, {"jualPulsa", true}, {"ringkas", "Aksesoris HP plus penjualan pulsa dan paket data."}}),
           line("BANGUNAN", "Toko bangunan",
                {{"jualBarang", true}, {"skalaQty", 100}, {"ringkas", "Barang per meter atau kilogram, boleh pecahan."}}),
       })},
      {"FNB",
       json::array({
           line("KAFE", "Kafe & kedai kopi",
                {{"jualBarang", true}, {"pakaiLaci", true}, {"ringkas", "Menu minuman dan camilan, laci kas, pesanan cepat."}}),
           line("WARUNG", "Warung makan",
                {{"jualBarang", true}, {"ringkas", "Menu harian, bungkus atau makan di tempat."}}),
           line("RESTORAN", "Restoran",
                {{"jualBarang", true}, {"pakaiLaci", true}, {"ringkas", "Layanan meja, tiket dapur, dan laci kas."}}),
       })},
      {"JASA",
       json::array({
           line("SALON", "Salon & barbershop",
                {{"jualJasa", true}, {"jualBarang", false}, {"layananTerjadwal", true},
                 {"ringkas", "Layanan terjadwal per kapster, plus jual produk perawatan."}}),
           line("BENGKEL", "Bengkel",
                {{"jualJasa", true}, {"jualBarang", true}, {"ringkas", "Jasa servis dan suku cadang dalam satu nota."}}),
           line("LAUNDRY", "Laundry",
                {{"jualJasa", true}, {"jualBarang", false}, {"skalaQty", 10}, {"ringkas", "Cucian per kilogram atau per potong."}}),
       })},
      {"GROSIR", json::array({
                     line("SEMBAKO", "Grosir sembako",
                          {{"jualBarang", true}, {"skalaQty", 1000}, {"ringkas", "Beras, gula, minyak per karung atau per kilogram."}}),
                 })},
  };
}

// Built on first use and then shared, so the reference handed out by onboarding_store_types stays
// valid for the life of the program.
static const json& known_types() {
  static const json types = store_types();
  return types;
}

// Declared ahead because the exported wrapper below calls it before its definition.
static json opening_hours(const json& v);
const json& onboarding_store_types() { return known_types(); }
json onboarding_opening_hours(const json& v) { return opening_hours(v); }

// Matches the exact spelling: "RETAIL" passes, "retail" does not.
static bool known_type(const std::string& t) {
  for (const auto& x : known_types())
    if (x["value"] == t) return true;
  return false;
}

// KAFE under FNB passes, KAFE under RETAIL fails. The contains test comes first because operator[]
// on this non-const copy would insert a null for an unknown type.
static bool known_line(const std::string& type, const std::string& kode) {
  json lines = business_lines();
  if (!lines.contains(type)) return false;
  for (const auto& l : lines[type])
    if (l["kode"] == kode) return true;
  return false;
}

// An empty string means that the owner has no number yet; callers test for that instead of null.
static std::string registered_phone(Db& db, const std::string& user_id) {
  json row = db.one("SELECT phone FROM wa_owner_phones WHERE user_id = ?", {user_id});
  return row.is_null() ? "" : row["phone"].get<std::string>();
}

// Returns text so that leading zeros survive: 004217 stays six characters. randombytes_uniform
// gives each digit the same chance, which a plain modulo would not. sodium_init may be called
// repeatedly; a negative result alone means failure.
static std::string random_digits(int n) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + randombytes_uniform(10));
  return s;
}

// Reads a verification, turning one whose time ran out into EXPIRED.
static json verification(Db& db, const std::string& token) {
  json row = db.one("SELECT * FROM wa_verifications WHERE token = ?", {token});
  if (row.is_null()) return row;
  // VERIFIED rows are exempt, so a proven token still works at store creation after its ten
  // minutes are over. Expiry is applied when a row is read, and the copy in memory is changed
  // along with the table so that callers see the same status.
  if (row["status"] != "VERIFIED" && row["status"] != "EXPIRED" && row["expires_ms"].get<int64_t>() < now_ms()) {
    db.run("UPDATE wa_verifications SET status = 'EXPIRED' WHERE token = ?", {token});
    row["status"] = "EXPIRED";
  }
  return row;
}

// An empty token, an unknown one and one belonging to another user give the same 404, so the
// answer does not reveal whether a token exists.
static json owned_verification(Db& db, const Session& s, const std::string& token) {
  json row = token.empty() ? json(nullptr) : verification(db, token);
  if (row.is_null() || row["user_id"] != s.user_id)
    throw ApiError(404, "Sesi verifikasi tidak ditemukan. Minta kode baru.", "WA_TOKEN_UNKNOWN");
  return row;
}

// Length and digits are checked before std::stoi, which therefore cannot throw here. "23:59"
// passes; "24:00" fails on the hour and "9:00" on the length.
static bool valid_hhmm(const json& v) {
  if (!v.is_string()) return false;
  const std::string s = v.get<std::string>();
  if (s.size() != 5 || s[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return std::stoi(s.substr(0, 2)) <= 23 && std::stoi(s.substr(3, 2)) <= 59;
}

// Null input stays null as a whole. An object comes back with exactly the seven day keys: a
// missing day becomes null and unknown keys are dropped. The two times of a day are not compared,
// so ["18:00","02:00"] is accepted.
static json opening_hours(const json& v) {
  if (v.is_null()) return nullptr;
  if (!v.is_object()) throw ApiError(400, "Jam buka tidak valid.", "VALIDATION");
  static const char* days[] = {"sen", "sel", "rab", "kam", "jum", "sab", "min"};
  json out = json::object();
  for (const char* d : days) {
    json day = v.contains(d) ? v[d] : json(nullptr);
    if (day.is_null()) {
      out[d] = nullptr;
      continue;
    }
    if (!day.is_array() || day.size() != 2 || !valid_hhmm(day[0]) || !valid_hhmm(day[1]))
      throw ApiError(400, "Jam buka tidak valid.", "VALIDATION");
    out[d] = day;
  }
  return out;
}

// A value that is not a boolean gives the fallback without an error, so callers that want wrong
// types refused must check them beforehand.
static bool flag(const Ctx& c, const char* key, bool fallback = false) {
  json v = c.arg(key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

// The if chain compares the type codes of store_types; RETAIL has no branch of its own and takes
// the last one, as would an unknown type. Each item carries contoh = true, which tells samples
// from goods entered later.
json starter_products(const std::string& store_type, bool pecahan) {
  auto p = [](const char* kode, const char* nama, const char* kategori, const char* satuan, int64_t jual, int64_t beli,
              json sisa, const char* barcode, int skala = 1) {
    return json{{"kode", kode},       {"nama", nama},       {"kategori", kategori}, {"satuan", satuan},
                {"hargajual", jual},  {"hargabeli", beli},  {"sisa", std::move(sisa)}, {"barcode", barcode},
                {"skalaQty", skala}, {"contoh", true}};
  };
  json out = json::array();
  if (store_type == "FNB") {
    out.push_back(p("MNM001", "Es Teh Manis", "Minuman", "gelas", 5000, 1500, 200, ""));
    out.push_back(p("MNM002", "Kopi Susu", "Minuman", "gelas", 15000, 6000, 150, ""));
    out.push_back(p("MKN001", "Nasi Goreng Spesial", "Makanan", "porsi", 22000, 11000, 60, ""));
    out.push_back(p("MKN002", "Mi Ayam Bakso", "Makanan", "porsi", 18000, 9000, 60, ""));
    out.push_back(p("MNM003", "Air Mineral 600 ml", "Minuman", "botol", 4000, 2500, 120, "8991002101010"));
  } else if (store_type == "JASA") {
    out.push_back(p("PRD001", "Sampo Perawatan 170 ml", "Perawatan", "botol", 32000, 21000, 24, "8991002102017"));
    out.push_back(p("PRD002", "Minyak Rambut 50 g", "Perawatan", "pot", 25000, 15000, 18, "8991002102024"));
    out.push_back(p("PRD003", "Air Mineral 600 ml", "Minuman", "botol", 4000, 2500, 48, "8991002101010"));
  } else if (store_type == "GROSIR") {
    out.push_back(p("GRS001", "Beras Premium 5 kg", "Sembako", "karung", 78000, 70000, 80, "8991002103014"));
    out.push_back(p("GRS002", "Minyak Goreng 2 L", "Sembako", "pouch", 36000, 32500, 120, "8991002103021"));
    out.push_back(p("GRS003", "Gula Pasir 1 kg", "Sembako", "kg", 17500, 15500, 200, "8991002103038"));
    out.push_back(p("GRS004", "Mi Goreng Instan (dus 40)", "Sembako", "dus", 112000, 104000, 40, "8991002103045"));
  } else {
    out.push_back(p("BRG001", "Air Mineral 600 ml", "Minuman", "botol", 4000, 2500, 120, "8991002101010"));
    out.push_back(p("BRG002", "Mi Goreng Instan", "Makanan", "bungkus", 3500, 2800, 300, "8991002101027"));
    out.push_back(p("BRG003", "Kopi Sachet", "Minuman", "sachet", 2000, 1400, 240, "8991002101034"));
    out.push_back(p("BRG004", "Sabun Mandi Batang", "Kebersihan", "batang", 4500, 3300, 90, "8991002101041"));
    out.push_back(p("BRG005", "Teh Celup isi 25", "Minuman", "kotak", 7500, 5600, 60, "8991002101058"));
  }
  // Added for each store type when fractions are sold. It is the one sample with a skalaQty other
  // than 1, and its sisa is the text "50" where the others pass integers, which is why that
  // parameter is json.
  if (pecahan) out.push_back(p("CUR001", "Gula Pasir Curah", "Sembako", "kg", 16000, 14000, "50", "", 1000));
  return out;
}

// The handlers capture app and db by reference, so both must outlive the installed routes.
void install_onboarding_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/onboarding", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    if (c.req.has_param("slug")) {
      // The slug is normalised before the lookup and returned, so the client sees the form that
      // was tested. One that normalises to nothing counts as unavailable without a query. Nothing
      // is reserved: a slug reported free can be taken before the store is created.
      std::string slug = slugify(c.param("slug"));
      bool free = !slug.empty() && db.one("SELECT 1 AS x FROM stores WHERE slug = ?", {slug}).is_null();
      c.send({{"available", free}, {"slug", slug}});
      return;
    }
    c.send({{"storeTypes", known_types()},
            {"bidangUsaha", business_lines()},
            {"chatbot", {{"phone", chatbot_phone(db)}}},
            {"verifikasiWa", verification_on(db)},
            {"nomorTerdaftar", registered_phone(db, s.user_id)}});
  });

  app.on("POST", "/api/mobile/onboarding/wa-verify", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    std::string intent = c.str("intent");
    if (intent == "start") {
      // Checked before a token is made, so an unconfigured assistant leaves no row behind.
      std::string phone = chatbot_phone(db);
      if (phone.empty())
        throw ApiError(503, "Nomor asisten WhatsApp belum dikonfigurasi platform.", "CHATBOT_NOT_CONFIGURED");
      std::string token;
      db.tx([&] {
        // Expired and verified rows stay in the table and still hold their tokens, so a drawn
        // token may be in use. Drawing again avoids a primary key conflict, and test and insert
        // share one transaction.
        do token = random_digits(6);
        while (!db.one("SELECT 1 AS x FROM wa_verifications WHERE token = ?", {token}).is_null());
        // The session lasts 600000 ms: a row made at 1000000 runs out at about 1600000. Earlier
        // tokens of the same user are left as they are.
        db.run("INSERT INTO wa_verifications(token, user_id, status, created_ms, expires_ms) VALUES (?,?, 'PENDING', ?, ?)",
               {token, s.user_id, now_ms(), now_ms() + kWaSessionMs});
      });
      c.send({{"token", token}, {"chatbot", {{"phone", phone}}}});
      return;
    }
    if (intent == "confirm") {
      std::string token = trim(c.str("token"));
      std::string code = trim(c.str("code"));
      json out;
      // Refusals fill `out` and return normally instead of throwing, so the transaction completes
      // and a raised attempt count or an EXPIRED mark is kept.
      db.tx([&] {
        json row = owned_verification(db, s, token);
        std::string status = row["status"];
        // Repeating a confirmation succeeds without looking at the code, so a client that lost the
        // first answer can simply ask again.
        if (status == "VERIFIED") {
          out = {{"ok", true}, {"phone", row["phone"]}};
          return;
        }
        if (status == "EXPIRED") {
          out = {{"ok", false}, {"error", "Sesi verifikasi kedaluwarsa. Minta kode baru."}};
          return;
        }
        // The row holds a code hash once a message has been linked; a PENDING row has nothing to
        // compare with.
        if (status != "LINKED" || !row["code_hash"].is_string()) {
          out = {{"ok", false}, {"error", "Pesan DAFTAR Anda belum kami terima. Kirim dulu pesannya lewat WhatsApp."}};
          return;
        }
        // The table stores just the hash, so the entered code is hashed the same way, after
        // trimming.
        if (sha256_hex(code) != row["code_hash"].get<std::string>()) {
          // With 3 stored, a wrong code writes 4 and the row stays LINKED; the next one makes 5,
          // reaches the limit and writes EXPIRED. After that even the right code is refused by the
          // EXPIRED branch above.
          int attempts = row["attempts"].get<int>() + 1;
          bool locked = attempts >= kWaMaxAttempts;
          db.run("UPDATE wa_verifications SET attempts = ?, status = ? WHERE token = ?",
                 {attempts, locked ? "EXPIRED" : "LINKED", token});
          out = {{"ok", false},
                 {"error", locked ? "Terlalu banyak percobaan. Minta kode baru." : "Kode tidak cocok."}};
          return;
        }
        std::string phone = row["phone"];
        json holder = db.one("SELECT user_id FROM wa_owner_phones WHERE phone = ?", {phone});
        // A number held by this same owner passes, so it can be verified again for another store.
        if (!holder.is_null() && holder["user_id"] != s.user_id) {
          out = {{"ok", false}, {"error", "Nomor ini sudah terdaftar untuk akun pemilik lain."}};
          return;
        }
        // wa_owner_phones is not written here, so another account can still claim the number
        // before the store is created; that route repeats the holder check for this reason.
        db.run("UPDATE wa_verifications SET status = 'VERIFIED' WHERE token = ?", {token});
        out = {{"ok", true}, {"phone", phone}};
      });
      c.send(out);
      return;
    }
    throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
  });

  app.on("GET", "/api/mobile/onboarding/wa-verify", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    // Polling also applies the time limit, so a waiting client sees EXPIRED without sending a
    // code. Until a message is linked, phone is answered as an empty string.
    json row = owned_verification(db, s, trim(c.param("token")));
    c.send({{"status", row["status"]}, {"phone", row["phone"].is_string() ? row["phone"] : json("")}});
  });

  app.on("POST", "/api/mobile/onboarding", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    // Only the wizard's own fields, each of its type: nothing else can become a store setting.
    only_members(c.body, {"name", "slug", "storeType", "bidangUsaha", "alamat", "tagline", "notelp", "verifyToken",
                          "modeOperasi", "jualBarang", "jualJasa", "layananTerjadwal", "jualPulsa", "jualPecahan",
                          "pakaiLaci", "layananMeja", "jamBuka", "pajakppn", "useDiskon", "useSales", "useCash",
                          "useTransfer", "useQris"});
    // These type checks must precede the reads below, because flag() would quietly turn a wrong
    // type into its fallback. A new field belongs in the list of names above and in the matching
    // type check.
    for (const char* key : {"jualBarang", "jualJasa", "layananTerjadwal", "jualPulsa", "jualPecahan", "pakaiLaci",
                            "useDiskon", "useSales", "useCash", "useTransfer", "useQris"})
      bool_member(c.body, key, false);
    for (const char* key : {"name", "slug", "storeType", "bidangUsaha", "tagline", "notelp", "verifyToken", "modeOperasi",
                            "layananMeja"})
      text_member(c.body, key, {.max = 120});
    text_member(c.body, "alamat", {.max = 500, .multiline = true});
    std::string type = c.str("storeType", "RETAIL");
    if (!known_type(type)) throw ApiError(400, "Jenis usaha tidak dikenal.", "VALIDATION");
    std::string line_code = trim(c.str("bidangUsaha"));
    if (!line_code.empty() && !known_line(type, line_code))
      throw ApiError(400, "Bidang usaha tidak cocok dengan jenis usaha.", "VALIDATION");
    std::string mode = c.str("modeOperasi", "TIM");
    if (mode != "MANDIRI" && mode != "TIM") throw ApiError(400, "Mode operasi tidak dikenal.", "VALIDATION");
    std::string meja = c.str("layananMeja", "OFF");
    if (meja != "COUNTER" && meja != "OFF") throw ApiError(400, "Mode layanan meja tidak dikenal.", "VALIDATION");
    json ppn = c.arg("pajakppn", 0);
    // Both ends are allowed, and a missing field counts as 0. A JSON 11.0 is refused because it is
    // a floating-point number, even though its value is whole.
    if (!ppn.is_number_integer() || ppn.get<int64_t>() < 0 || ppn.get<int64_t>() > 100)
      throw ApiError(400, "PPN harus bilangan bulat 0–100.", "VALIDATION");
    // A caller that names no payment at all gets the three usual ones; one that switched all three off is told.
    bool any = !c.arg("useCash").is_null() || !c.arg("useTransfer").is_null() || !c.arg("useQris").is_null();
    // Naming one method turns the default off for the others: {useCash: true} gives cash alone,
    // {useCash: false} leaves none and is refused, and a body without the three fields gives all
    // of them.
    bool cash = flag(c, "useCash", !any), transfer = flag(c, "useTransfer", !any), qris = flag(c, "useQris", !any);
    if (!cash && !transfer && !qris) throw ApiError(400, "Pilih minimal satu metode pembayaran.", "VALIDATION");
    json hours = opening_hours(c.arg("jamBuka"));
    bool pecahan = flag(c, "jualPecahan");

    json out;
    // Binding the number, creating the store and adding its samples share one transaction, so they
    // stand or fall together.
    db.tx([&] {
      // The owner's number: verified now, or verified already for an earlier store.
      std::string phone = registered_phone(db, s.user_id);
      std::string token = trim(c.str("verifyToken"));
      if (!token.empty()) {
        json row = verification(db, token);
        // A token that is unknown, foreign or not yet VERIFIED is passed over without an error;
        // the number registered earlier, if there is one, stays in use.
        if (!row.is_null() && row["user_id"] == s.user_id && row["status"] == "VERIFIED") {
          phone = row["phone"].get<std::string>();
          json holder = db.one("SELECT user_id FROM wa_owner_phones WHERE phone = ?", {phone});
          if (!holder.is_null() && holder["user_id"] != s.user_id)
            throw ApiError(409, "Nomor ini sudah terdaftar untuk akun pemilik lain.", "WA_PHONE_TAKEN");
          // The old row goes first because user_id is UNIQUE: an owner who moves to a new number
          // would otherwise make the insert fail. The same number is simply written again with a
          // new time.
          db.run("DELETE FROM wa_owner_phones WHERE user_id = ?", {s.user_id});
          db.run("INSERT INTO wa_owner_phones(phone, user_id, verified_at) VALUES (?,?,?)", {phone, s.user_id, iso_now()});
        }
      }
      // With verification off, a store may be created without a number, and ownerWhatsapp is then
      // empty.
      if (verification_on(db) && phone.empty())
        throw ApiError(400, "Nomor WhatsApp pemilik belum terverifikasi.", "WA_NOT_VERIFIED");

      // UMUM is present in each store; the two switches just add price types after it.
      json price_types = json::array({{{"kode", "UMUM"}, {"nama", "Umum"}}});
      if (flag(c, "useDiskon")) price_types.push_back({{"kode", "DISKON"}, {"nama", "Harga Diskon"}});
      if (flag(c, "useSales")) price_types.push_back({{"kode", "SALES"}, {"nama", "Harga Salesman"}});
      json payments = json::array();
      if (cash) payments.push_back({{"nama", "TUNAI"}});
      if (transfer) payments.push_back({{"nama", "TRANSFER"}});
      if (qris) payments.push_back({{"nama", "QRIS"}});
      std::string notelp = trim(c.str("notelp"));
      // Built from the checked values rather than from the raw body. A blank notelp takes the
      // owner's number, so the store shows a contact whenever one is known.
      json settings = {{"alamat", trim(c.str("alamat"))},
                       {"tagline", trim(c.str("tagline"))},
                       {"notelp", notelp.empty() ? phone : notelp},
                       {"pajakppn", ppn},
                       {"layananMejaMode", meja},
                       {"bidangUsaha", line_code},
                       {"modeOperasi", mode},
                       {"jualBarang", flag(c, "jualBarang", true)},
                       {"jualJasa", flag(c, "jualJasa")},
                       {"layananTerjadwal", flag(c, "layananTerjadwal")},
                       {"jualPulsa", flag(c, "jualPulsa")},
                       {"jualPecahan", pecahan},
                       {"pakaiLaci", flag(c, "pakaiLaci")},
                       {"jamBuka", hours},
                       {"priceTypes", price_types},
                       {"paymentMethods", payments},
                       {"ownerWhatsapp", phone}};
      json st = create_store(db, s.user_id, c.str("name"), c.str("slug"), type, settings);
      for (const auto& p : starter_products(type, pecahan)) upsert_product(db, st["id"].get<std::string>(), p);
      out = {{"storeId", st["id"]}, {"storeName", st["name"]}};
    });
    // Logged after the transaction has ended, so a creation that threw leaves no such line.
    log_write("store: created " + out["storeId"].get<std::string>());
    c.send(out);
  });

  // Decided once, at installation: without test control the two routes below do not exist at all.
  if (!app.settings().test_control) return;

  // {verifikasiWa?, chatbotPhone?}: switches the WhatsApp step and sets the assistant's number.
  app.on("POST", "/api/_test/onboarding", [&db](Ctx& c) {
    // dump() writes the JSON form that setting() parses: true is stored as true, a number text
    // with its quotes. A key left out keeps its stored value, and the answer reads both back as
    // the other routes will see them.
    for (const char* k : {"verifikasiWa", "chatbotPhone"})
      if (c.body.is_object() && c.body.contains(k))
        db.run("INSERT OR REPLACE INTO onboarding_settings(key, value) VALUES (?,?)", {k, c.body[k].dump()});
    c.send({{"verifikasiWa", verification_on(db)}, {"chatbotPhone", chatbot_phone(db)}});
  });

  // The WhatsApp side of a verification: {token, action:"link", phone} is the owner's "DAFTAR" message arriving
  // from that number (the assistant's answer, the code, comes back here); {token, action:"expire"} ends it.
  app.on("POST", "/api/_test/wa-verify", [&db](Ctx& c) {
    std::string token = trim(c.str("token")), action = c.str("action");
    json row = token.empty() ? json(nullptr) : verification(db, token);
    if (row.is_null()) throw ApiError(404, "Sesi verifikasi tidak ditemukan.", "WA_TOKEN_UNKNOWN");
    if (action == "expire") {
      db.run("UPDATE wa_verifications SET status = 'EXPIRED' WHERE token = ?", {token});
      c.send({{"ok", true}, {"status", "EXPIRED"}});
      return;
    }
    if (action != "link") throw ApiError(400, "action tidak dikenal: " + action, "VALIDATION");
    // A LINKED row may be linked again, which replaces its phone and code and clears the attempts;
    // a VERIFIED or EXPIRED one is refused.
    if (row["status"] != "PENDING" && row["status"] != "LINKED")
      throw ApiError(409, "Sesi verifikasi sudah " + row["status"].get<std::string>() + ".", "WA_NOT_PENDING");
    std::string phone;
    // Keeps the digits alone: "+62 812-3456-7890" becomes 6281234567890. The length check below
    // counts what is left, so seven digits with separators still fail.
    for (char ch : c.str("phone", "6281234567890"))
      if (std::isdigit(static_cast<unsigned char>(ch))) phone += ch;
    if (phone.size() < 8) throw ApiError(400, "Nomor pengirim tidak valid.", "VALIDATION");
    std::string code = random_digits(6);
    // expires_ms is untouched, so linking does not extend the session. The readable code exists
    // just in this answer; the table receives its hash.
    db.run("UPDATE wa_verifications SET status = 'LINKED', phone = ?, code_hash = ?, attempts = 0 WHERE token = ?",
           {phone, sha256_hex(code), token});
    c.send({{"ok", true}, {"status", "LINKED"}, {"code", code}, {"phone", phone}});
  });
}

}  // namespace qiro
