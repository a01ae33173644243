// Expense types and the cash drawer: one open drawer per store and device, its expected balance computed from the
// float, the cash sales naming the drawer and its movements.
#include "expenses.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "auth.h"
#include "fields.h"
#include "menu_reads.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

// Registers the HTTP routes for expense types, the expense list and a device's cash drawer. The
// POST routes choose an action by `intent` and do their checks and writes in one transaction; a
// thrown ApiError undoes the work, and the answer is sent after the commit. An open drawer is a
// kas_sesi row whose ditutup_pada is NULL, with its movements in kas_mutasi. Its expected balance
// is recomputed from sales and movements on each request and is stored only on closing.
constexpr Need kTypesRead{.module = "EXPENSES", .submenu = "expenses.data", .what = "melihat tipe biaya"};
// Adding asks for level 2 and deleting for level 4 of the same module and submenu, so the two can
// be granted separately.
constexpr Need kTypesAdd{.module = "EXPENSES", .level = 2, .submenu = "expenses.data", .what = "menambah tipe biaya"};
constexpr Need kTypesDelete{.module = "EXPENSES", .level = 4, .submenu = "expenses.data", .what = "menghapus tipe biaya"};

// IF NOT EXISTS lets this run at each start, but it also means that editing a column here does not
// alter a table that already exists. No constraint limits a device to one open drawer; the "buka"
// action keeps that rule by checking and inserting in one transaction. The index follows the
// columns open_session searches by. SQLite applies the cascade only on connections with foreign
// keys switched on.
void ensure_tables(Db& db) {
  db.exec(R"(
CREATE TABLE IF NOT EXISTS expense_types (
  id       INTEGER PRIMARY KEY,
  store_id TEXT NOT NULL,
  kode     TEXT NOT NULL,
  nama     TEXT NOT NULL,
  UNIQUE (store_id, kode)
);
CREATE TABLE IF NOT EXISTS kas_sesi (
  id          TEXT PRIMARY KEY,
  store_id    TEXT NOT NULL,
  device_id   TEXT NOT NULL,
  user_id     TEXT NOT NULL,
  modal_awal  INTEGER NOT NULL,
  catatan     TEXT,
  dibuka_pada TEXT NOT NULL,
  ditutup_pada TEXT,
  saldo_fisik INTEGER,
  saldo_harapan INTEGER,
  selisih     INTEGER,
  catatan_tutup TEXT
);
CREATE INDEX IF NOT EXISTS kas_sesi_open ON kas_sesi(store_id, device_id, ditutup_pada);
CREATE TABLE IF NOT EXISTS kas_mutasi (
  id         INTEGER PRIMARY KEY,
  sesi_id    TEXT NOT NULL REFERENCES kas_sesi(id) ON DELETE CASCADE,
  jenis      TEXT NOT NULL,
  nominal    INTEGER NOT NULL,
  catatan    TEXT,
  created_at TEXT NOT NULL
);
)");
}

// Takes the highest number among codes of the form TB plus digits and adds one. TB001 and TB007
// give TB008, so gaps are not filled, and an empty list gives TB001. The comparison is numeric
// because as text TB1000 would sort before TB999.
std::string next_type_code(Db& db, const std::string& store) {
  int64_t n = 0;
  for (const auto& r : db.query("SELECT kode FROM expense_types WHERE store_id = ?", {store})) {
    std::string k = r["kode"];
    // Codes chosen by hand, such as "TBX" or "LISTRIK", are skipped. The size test keeps a bare
    // "TB" from reaching stoll as an empty string, which would throw.
    if (k.size() > 2 && k.rfind("TB", 0) == 0 && k.find_first_not_of("0123456789", 2) == std::string::npos)
      n = std::max<int64_t>(n, std::stoll(k.substr(2)));
  }
  char b[32];
  std::snprintf(b, sizeof b, "TB%03lld", static_cast<long long>(n + 1));
  return b;
}

// Drawers are keyed by this header, so a blank one is refused instead of letting devices without
// an id share a drawer.
std::string device_id(Ctx& c) {
  std::string d = trim(c.header("x-device-id"));
  check_text(d, "x-device-id", {.max = 128, .id = true});
  if (d.empty()) throw ApiError(400, "Header perangkat wajib diisi.", "VALIDATION");
  return d;
}

// Answers JSON null when no drawer is open, so callers test is_null before reading a column. The
// full row is selected because saldo_of needs its id, store, float and opening time.
json open_session(Db& db, const std::string& store, const std::string& device) {
  return db.one("SELECT * FROM kas_sesi WHERE store_id = ? AND device_id = ? AND ditutup_pada IS NULL", {store, device});
}

// harapan is the cash that should be in the drawer; non_tunai is reported beside it and left out.
// A float of 100000, cash sales of 50000, cash services of 20000 and movements of -30000 give
// 140000, whatever was paid by card.
struct Saldo {
  int64_t modal = 0, tunai = 0, layanan = 0, mutasi = 0, non_tunai = 0;
  int64_t harapan() const { return modal + tunai + layanan + mutasi; }
};

// Sales count in a drawer only while it is open: a sale naming a closed drawer belongs to none.
Saldo saldo_of(Db& db, const json& sesi) {
  Saldo s;
  s.modal = sesi["modal_awal"].get<int64_t>();
  const std::string id = sesi["id"];
  // The payment method is trimmed and upper-cased in SQL, so " tunai " counts as cash, while a
  // missing one becomes an empty string and counts as non-cash. Deleted sales are left out. The
  // opening time is compared as text, which needs both timestamps to be written in the same
  // format.
  for (const auto& r : db.query("SELECT kind, total, upper(trim(coalesce(json_extract(payload, '$.paymentMethod'), ''))) AS m "
                                "FROM sales WHERE store_id = ? AND deleted_at IS NULL AND json_extract(payload, '$.sesiId') = ? "
                                "AND recorded_at >= ?",
                                {sesi["store_id"], id, sesi["dibuka_pada"]})) {
    int64_t t = r["total"].get<int64_t>();
    bool cash = r["m"] == "TUNAI" || r["m"] == "CASH";
    if (!cash) s.non_tunai += t;
    else if (r["kind"] == "LAYANAN") s.layanan += t;
    else s.tunai += t;
  }
  for (const auto& m : db.query("SELECT jenis, nominal FROM kas_mutasi WHERE sesi_id = ?", {id})) {
    // Amounts are stored positive and the sign comes from jenis: adding 50000 of float and taking
    // 20000 out gives 30000. Any kind other than MODAL_TAMBAH subtracts, so a new kind that brings
    // money in must be handled here.
    int64_t n = m["nominal"].get<int64_t>();
    s.mutasi += m["jenis"] == "MODAL_TAMBAH" ? n : -n;
  }
  return s;
}

// The three keys are always present and stay null when there is nothing to report, so having no
// open drawer is a normal answer and not an error.
json state_of(Db& db, const std::string& store, const std::string& device, const std::string& user) {
  json sesi = open_session(db, store, device);
  json out = {{"sesi", nullptr}, {"saldo", nullptr}, {"sesiLain", nullptr}};
  if (!sesi.is_null()) {
    // The cashier shown is the user who opened the drawer, not the one asking. An empty name falls
    // back to the email, and a user row that no longer exists gives an empty string.
    json u = db.one("SELECT name, email FROM users WHERE id = ?", {sesi["user_id"]});
    std::string kasir = u.is_null() ? "" : (u["name"].get<std::string>().empty() ? u["email"].get<std::string>() : u["name"].get<std::string>());
    out["sesi"] = {{"id", sesi["id"]}, {"dibukaPada", sesi["dibuka_pada"]}, {"kasir", kasir}};
    Saldo s = saldo_of(db, sesi);
    out["saldo"] = {{"modalAwal", s.modal}, {"tunaiPenjualan", s.tunai}, {"dampakLayanan", s.layanan},
                    {"mutasi", s.mutasi}, {"saldoHarapan", s.harapan()}, {"nonTunai", s.non_tunai}};
  }
  // Tells a device that the same user also has a drawer open under the device id "web" in this
  // store. For "web" itself the search is skipped, as it could find the very drawer already
  // reported.
  if (device != "web") {
    json lain = db.one("SELECT dibuka_pada FROM kas_sesi WHERE store_id = ? AND device_id = 'web' AND user_id = ? AND "
                       "ditutup_pada IS NULL",
                       {store, user});
    if (!lain.is_null()) out["sesiLain"] = {{"dibukaPada", lain["dibuka_pada"]}};
  }
  return out;
}

// An empty note becomes null, so the column holds NULL and not an empty string.
json note_of(const json& body, const char* key) {
  std::string n = text_member(body, key, {.max = 500, .multiline = true});
  return n.empty() ? json(nullptr) : json(n);
}

// A search word as a LIKE pattern of its own: its % and _ match themselves.
std::string like_of(const std::string& word) {
  // The word "50%" becomes "%50\%%", which finds a literal percent sign. This works only where the
  // query says ESCAPE '\', as the expense search does.
  std::string out = "%";
  for (char ch : word) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// An empty result means the caller gave no bound. The fixed yyyy-MM-dd form matters because the
// list compares dates as text, and in that form text order is date order.
std::string date_param(Ctx& c, const char* key) {
  std::string d = trim(c.param(key));
  if (!d.empty() && !valid_date(d)) throw ApiError(400, std::string("Tanggal ") + key + " harus yyyy-MM-dd.", "VALIDATION");
  return d;
}

}  // namespace

// The handlers capture app and db by reference, so both must outlive the registered routes. The
// tables are created first, so no handler can run before they exist.
void install_expense_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/expense-types", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kTypesRead);
    json types = json::array();
    for (const auto& r : db.query("SELECT kode, nama FROM expense_types WHERE store_id = ? ORDER BY kode", {a.store_id}))
      types.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}});
    // nextKode is a suggestion and reserves nothing: two users may see the same one, and the
    // second to submit it gets a 409.
    c.send({{"types", types}, {"nextKode", next_type_code(db, a.store_id)}});
  });

  app.on("POST", "/api/mobile/expense-types", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string intent = c.str("intent");
    json answer = {{"ok", true}};
    // Rights are checked inside because they depend on the intent. Holding the transaction from
    // the first check to the write keeps another request from taking the same code in between.
    db.tx([&] {
      if (intent == "create") {
        require(a, kTypesAdd);
        std::string kode = trim(c.str("kode"));
        // The cast matters because toupper is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        for (auto& ch : kode) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (kode.empty()) kode = next_type_code(db, a.store_id);
        check_text(kode, "Kode", {.max = 20, .id = true});
        std::string nama = text_member(c.body, "nama", {.max = 100}, true);
        // Looking first turns a duplicate into a 409 with a readable message; the table's UNIQUE
        // constraint alone would surface as a database error.
        if (!db.one("SELECT id FROM expense_types WHERE store_id = ? AND kode = ?", {a.store_id, kode}).is_null())
          throw ApiError(409, "Kode tipe biaya sudah dipakai.", "CONFLICT");
        db.run("INSERT INTO expense_types(store_id, kode, nama) VALUES (?,?,?)", {a.store_id, kode, nama});
        answer["kode"] = kode;
      } else if (intent == "delete") {
        require(a, kTypesDelete);
        std::string kode = trim(c.str("kode"));
        // The count of changed rows doubles as the existence check, so no separate lookup is
        // needed.
        if (db.run("DELETE FROM expense_types WHERE store_id = ? AND kode = ?", {a.store_id, kode}) == 0)
          throw ApiError(404, "Tipe biaya tidak ditemukan.", "NOT_FOUND");
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send(answer);
  });

  // A page of 25, filtered by search, type and period, in one of five orders; `types` offers the store's types.
  app.on("GET", "/api/mobile/admin/expenses", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadExpenses);
    const int64_t size = 25, page = page_param(c.param("page"));
    // The condition and its arguments grow together, since parameters bind by position: each added
    // ? needs its value pushed at the same point. User input enters through args and is not joined
    // into the SQL text.
    std::string where = " WHERE e.store_id = ?";
    std::vector<json> args{a.store_id};
    std::string q = trim(c.param("search"));
    check_text(q, "search", {.max = 200});
    if (!q.empty()) {
      where += " AND (e.nama LIKE ? ESCAPE '\\' OR e.kode LIKE ? ESCAPE '\\' OR coalesce(e.keterangan, '') LIKE ? ESCAPE '\\')";
      for (int i = 0; i < 3; ++i) args.push_back(like_of(q));
    }
    std::string tipe = trim(c.param("tipe"));
    check_text(tipe, "tipe", {.max = 100});
    if (!tipe.empty() && tipe != "all") {
      where += " AND e.tipe = ?";
      args.push_back(tipe);
    }
    // Both bounds are inclusive and either may be absent, so the same date in start and end
    // selects that one day.
    if (std::string d = date_param(c, "start"); !d.empty()) {
      where += " AND e.tanggal >= ?";
      args.push_back(d);
    }
    if (std::string d = date_param(c, "end"); !d.empty()) {
      where += " AND e.tanggal <= ?";
      args.push_back(d);
    }
    // ORDER BY cannot take a bound parameter, so the request picks from this fixed list and
    // unknown names are refused. Each order ends with the id so that rows with equal dates,
    // amounts or names keep their places from one page to the next.
    static const std::map<std::string, std::string> kOrder = {
        {"latest", "e.tanggal DESC, e.id DESC"},  {"oldest", "e.tanggal ASC, e.id ASC"},
        {"amount_high", "e.biaya DESC, e.id DESC"}, {"amount_low", "e.biaya ASC, e.id DESC"},
        {"name", "e.nama COLLATE NOCASE ASC, e.id DESC"}};
    std::string sort = c.param("sort").empty() ? "latest" : c.param("sort");
    auto order = kOrder.find(sort);
    if (order == kOrder.end()) throw ApiError(400, "Urutan tidak dikenal: " + sort, "VALIDATION");
    // Counts with the filters alone, before the page size and offset are added to a copy of the
    // arguments, so the total covers all pages.
    int64_t total = db.one("SELECT count(*) AS n FROM expenses e" + where, args)["n"].get<int64_t>();
    std::vector<json> paged = args;
    paged.push_back(size);
    paged.push_back((page - 1) * size);
    json rows = json::array();
    for (const auto& r : db.query("SELECT e.*, u.name AS uname, u.email AS uemail FROM expenses e LEFT JOIN users u ON u.id = e.user_id" +
                                      where + " ORDER BY " + order->second + " LIMIT ? OFFSET ?",
                                  paged)) {
      // The LEFT JOIN keeps expenses whose user is gone, with both columns null. The is_string
      // tests come first because reading null as a string would throw.
      std::string kasir = r["uname"].is_string() && !r["uname"].get<std::string>().empty() ? r["uname"].get<std::string>()
                          : r["uemail"].is_string()                                      ? r["uemail"].get<std::string>()
                                                                                          : "";
      rows.push_back({{"no", r["id"]}, {"kode", r["kode"]}, {"nama", r["nama"]}, {"tipe", r["tipe"]}, {"tanggal", r["tanggal"]},
                      {"biaya", r["biaya"]}, {"kasir", kasir.empty() ? json(nullptr) : json(kasir)}, {"keterangan", r["keterangan"]}});
    }
    json types = json::array();
    for (const auto& r : db.query("SELECT nama FROM expense_types WHERE store_id = ? ORDER BY kode", {a.store_id}))
      types.push_back(r["nama"]);
    // Rounds up: 51 rows give 75 / 25 = 3 pages. An empty list still counts as one page, and a
    // page past the end has no rows and hasMore false.
    const int64_t pages = std::max<int64_t>(1, (total + size - 1) / size);
    c.send({{"expenses", rows}, {"totalCount", total}, {"types", types}, {"page", page}, {"totalPages", pages},
            {"hasMore", page < pages}});
  });

  // The drawer needs no right beyond membership: every cashier may hold one.
  app.on("GET", "/api/mobile/kas", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    c.send(state_of(db, a.store_id, device_id(c), s.user_id));
  });

  app.on("POST", "/api/mobile/kas", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Session& s = app.auth(c);
    const std::string dev = device_id(c);
    const std::string intent = c.str("intent");
    json answer;
    db.tx([&] {
      // Read inside the transaction so that two simultaneous "buka" requests from one device
      // cannot both find the drawer closed.
      json sesi = open_session(db, a.store_id, dev);
      if (intent == "buka") {
        if (!sesi.is_null()) throw ApiError(409, "Laci sudah terbuka.", "CONFLICT");
        int64_t modal = money_member(c.body, "modalAwal");
        db.run("INSERT INTO kas_sesi(id, store_id, device_id, user_id, modal_awal, catatan, dibuka_pada) VALUES (?,?,?,?,?,?,?)",
               {uuid4(), a.store_id, dev, s.user_id, modal, note_of(c.body, "catatan"), iso_now()});
        // Computed after the insert in the same transaction, so the answer already includes the
        // new drawer.
        answer = state_of(db, a.store_id, dev, s.user_id);
      } else if (intent == "mutasi" || intent == "tutup") {
        if (sesi.is_null()) throw ApiError(409, "Belum ada laci terbuka.", "CONFLICT");
        if (intent == "mutasi") {
          std::string jenis = c.str("jenis");
          // The list must stay in step with saldo_of, which would subtract an unknown kind without
          // complaint.
          if (jenis != "SETOR" && jenis != "AMBIL" && jenis != "MODAL_TAMBAH" && jenis != "BIAYA")
            throw ApiError(400, "Jenis mutasi tidak dikenal.", "VALIDATION");
          int64_t n = money_member(c.body, "nominal", 0, -kMaxMoney);
          // The amount must be positive because jenis alone gives the direction: -20000 stored as
          // AMBIL would add money to the balance.
          if (n <= 0) throw ApiError(422, "Nominal mutasi harus lebih dari nol.", "VALIDATION");
          db.run("INSERT INTO kas_mutasi(sesi_id, jenis, nominal, catatan, created_at) VALUES (?,?,?,?,?)",
                 {sesi["id"], jenis, n, note_of(c.body, "catatan"), iso_now()});
          answer = state_of(db, a.store_id, dev, s.user_id);
        } else {
          int64_t fisik = money_member(c.body, "saldoFisik", 0, 0);
          // Worked out before the row is closed and under the same lock, so no movement can slip
          // in between the sum and the closing.
          int64_t harapan = saldo_of(db, sesi).harapan();
          // Freezes the result: the stored figures are not recalculated afterwards. The difference
          // is counted minus expected, so 138000 against 140000 stores -2000, a shortage. Once
          // ditutup_pada is set, open_session no longer finds the row and the device can open a
          // new drawer.
          db.run("UPDATE kas_sesi SET ditutup_pada = ?, saldo_fisik = ?, saldo_harapan = ?, selisih = ?, catatan_tutup = ? WHERE id = ?",
                 {iso_now(), fisik, harapan, fisik - harapan, note_of(c.body, "catatan"), sesi["id"]});
          answer = {{"ok", true}, {"selisih", fisik - harapan}, {"saldoHarapan", harapan}};
        }
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send(answer);
  });
}

}  // namespace qiro
