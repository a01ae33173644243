// The store's register of business assets, their categories, moves and disposal; book values computed here.
#include "assets.h"

#include <cstdio>
#include <ctime>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

// Serves the asset register of a store: a filtered list with a summary, one asset in detail, the
// changes chosen by an intent, and the maintenance jobs. Every route resolves the store with
// require_store and checks a right, and asset_row then limits each single asset to that store.
// Book values are not stored: compute picks a useful life and runs depreciation up to the current
// month whenever an asset is shown. Changes run inside db.tx and refuse by throwing ApiError. Once
// an asset is DILEPAS, not_disposed closes it to edits, moves and maintenance.
constexpr int64_t kPageSize = 30;
constexpr Need kRead{.module = "EXPENSES", .submenu = "expenses.aset", .what = "melihat aset usaha"};
constexpr Need kCreate{.module = "EXPENSES", .submenu = "expenses.aset", .action = "expenses.aset:create", .what = "menambah aset"};
constexpr Need kEdit{.module = "EXPENSES", .submenu = "expenses.aset", .action = "expenses.aset:edit", .what = "mengubah aset"};
constexpr Need kMove{.module = "EXPENSES", .submenu = "expenses.aset", .action = "expenses.aset:mutasi", .what = "memutasi aset"};
constexpr Need kDelete{.module = "EXPENSES", .submenu = "expenses.aset", .action = "expenses.aset:delete", .what = "menghapus aset"};
// Category rights are asked by module level, 2 to add and 4 to delete, where the asset rights
// above name an action.
constexpr Need kCatAdd{.module = "EXPENSES", .level = 2, .submenu = "expenses.aset", .what = "menambah kategori aset"};
constexpr Need kCatDelete{.module = "EXPENSES", .level = 4, .submenu = "expenses.aset", .what = "menghapus kategori aset"};

// Months counted from year 0, so month steps become plain addition: "2024-03" gives 2024 * 12 + 3
// - 1 = 24290. Text after the month is ignored, so a full date works too; std::stoi throws when
// the digits are missing.
int month_index(const std::string& ym) { return std::stoi(ym.substr(0, 4)) * 12 + std::stoi(ym.substr(5, 2)) - 1; }
// The reverse of month_index: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3 give "2024-03". The buffer
// holds exactly seven characters and the terminator, so a year has at most four digits.
std::string month_text(int idx) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d-%02d", idx / 12, idx % 12 + 1);
  return b;
}

// Whole rupiah from digits (text) or a whole number; `what` names it in a refusal.
int64_t money_arg(const json& v, const char* what, bool required) {
  // Null and empty text both count as not given, which is an error only for a required amount and
  // 0 otherwise.
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    if (required) throw ApiError(400, std::string(what) + " wajib diisi.", "VALIDATION");
    return 0;
  }
  // Stays -1 for everything the two branches below do not accept, such as a fraction, a boolean or
  // "1.500", so the range check refuses it.
  int64_t n = -1;
  if (v.is_number_integer()) n = v.get<int64_t>();
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    // The length is tested before std::stoll runs, since 13 digits always fit in 64 bits and a
    // longer text could make it throw.
    if (s.size() <= 13 && s.find_first_not_of("0123456789") == std::string::npos) n = std::stoll(s);
  }
  if (n < 0 || n > kMaxMoney) throw ApiError(400, std::string(what) + " harus angka rupiah.", "VALIDATION");
  return n;
}

// Turns empty text into null, both in answers and in columns. Given a row's column, the implicit
// conversion to a string throws on null, so such a column has to hold text.
json text_or_null(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// What compute answers: the months written off so far, their sum, and the useful life used. A life
// of 0 goes with no periods.
struct Dihitung {
  std::vector<Susut> periods;
  int64_t accumulated = 0;
  int64_t life = 0;
};

// Expects a whole row of assets. The asset's own useful life wins over the one of its category,
// even when it is 0: such an asset is never written down, although its category may say 48 months.
Dihitung compute(Db& db, const json& a) {
  Dihitung d;
  if (a["umur_manfaat_bulan"].is_number()) {
    d.life = a["umur_manfaat_bulan"].get<int64_t>();
  } else if (a["kategori_kode"].is_string()) {
    json k = db.one("SELECT umur_manfaat_bulan FROM asset_categories WHERE store_id = ? AND kode = ?", {a["store_id"], a["kategori_kode"]});
    // A category that is not found leaves the life at 0, so the asset keeps its full value instead
    // of failing.
    if (!k.is_null()) d.life = k["umur_manfaat_bulan"].get<int64_t>();
  }
  // Counts up to the current month in the server's local time, so a book value drops when the
  // month turns, without any write.
  d.periods = depreciation(a["tanggal_perolehan"], a["nilai_perolehan"], a["nilai_residu"], d.life, local_time("%Y-%m"));
  for (const auto& p : d.periods) d.accumulated += p.jumlah;
  return d;
}

// The list and the detail screen share this shape; detail adds the moves, the periods and the
// maintenance jobs. Each call may query the category, so a list costs up to one extra query per
// asset.
json asset_json(Db& db, const json& a, bool detail) {
  Dihitung d = compute(db, a);
  int64_t value = a["nilai_perolehan"].get<int64_t>();
  // umurManfaatBulan carries the asset's own setting, which is null when the category decides, and
  // not the life that compute ended up using.
  json out = {{"id", std::to_string(a["id"].get<int64_t>())},
              {"kode", a["kode"]},
              {"nama", a["nama"]},
              {"kategoriKode", a["kategori_kode"]},
              {"status", a["status"]},
              {"tanggalPerolehan", a["tanggal_perolehan"]},
              {"nilaiPerolehan", money_text(value)},
              {"nilaiResidu", money_text(a["nilai_residu"])},
              {"nilaiBuku", money_text(value - d.accumulated)},
              {"akumulasiPenyusutan", money_text(d.accumulated)},
              {"umurManfaatBulan", a["umur_manfaat_bulan"]},
              {"lokasi", text_or_null(a["lokasi"])},
              {"penanggungJawab", text_or_null(a["penanggung_jawab"])},
              {"noSeri", text_or_null(a["no_seri"])},
              {"garansiBerakhir", a["garansi_berakhir"]},
              {"keterangan", text_or_null(a["keterangan"])}};
  if (detail) {
    json mutasi = json::array(), susut = json::array(), rawat = json::array();
    for (const auto& m : db.query("SELECT * FROM asset_moves WHERE asset_id = ? ORDER BY id DESC", {a["id"]}))
      mutasi.push_back({{"id", std::to_string(m["id"].get<int64_t>())}, {"tanggal", m["tanggal"]}, {"jenis", m["jenis"]}, {"dari", m["dari"]}, {"ke", m["ke"]}, {"alasan", m["alasan"]}});
    // Periods are computed and have no row, so their id is just the position, starting at 1.
    int i = 0;
    for (const auto& p : d.periods) susut.push_back({{"id", std::to_string(++i)}, {"periode", p.periode}, {"jumlah", money_text(p.jumlah)}});
    // SQLite sorts null first, so jobs without a due date come before the dated ones.
    for (const auto& r : db.query("SELECT * FROM asset_maintenance WHERE asset_id = ? ORDER BY jatuh_tempo", {a["id"]}))
      rawat.push_back({{"id", std::to_string(r["id"].get<int64_t>())}, {"jenis", r["jenis"]}, {"jatuhTempo", r["jatuh_tempo"]}, {"biaya", money_text(r["biaya"])}, {"selesai", r["selesai"] != 0}});
    out["mutasi"] = mutasi;
    out["penyusutan"] = susut;
    out["perawatan"] = rawat;
  }
  return out;
}

// Finds an asset by an id given as text or number; any other type counts as not found. The store
// is part of the query, so another store's asset answers the same 404 as a missing one.
json asset_row(Db& db, const StoreAccess& a, const json& id) {
  json row = id.is_string() || id.is_number()
                 ? db.one("SELECT * FROM assets WHERE store_id = ? AND id = ?", {a.store_id, id.is_string() ? json(std::atoll(id.get<std::string>().c_str())) : id})
                 : json(nullptr);
  if (row.is_null()) throw ApiError(404, "Aset tidak ditemukan.", "NOT_FOUND");
  return row;
}

// Takes the highest number in use plus one, not the count, so gaps stay open: AST0001 and AST0007
// give AST0008. Call it in the same transaction as the insert that uses the code. The table name
// is joined into the SQL text, so pass only a literal.
std::string next_code(Db& db, const std::string& store, const char* table, const char* prefix, int width) {
  int64_t n = 0;
  for (const auto& r : db.query(std::string("SELECT kode FROM ") + table + " WHERE store_id = ?", {store})) {
    std::string k = r["kode"];
    // Codes typed by hand may look different, so only the prefix followed by digits counts. The
    // length test keeps a bare prefix away from std::stoll, which throws on empty text.
    if (k.rfind(prefix, 0) == 0 && k.size() > std::strlen(prefix) && k.find_first_not_of("0123456789", std::strlen(prefix)) == std::string::npos)
      n = std::max<int64_t>(n, std::stoll(k.substr(std::strlen(prefix))));
  }
  char b[32];
  // The width is a minimum: AST9999 is followed by AST10000.
  std::snprintf(b, sizeof b, "%s%0*lld", prefix, width, static_cast<long long>(n + 1));
  return b;
}

// DILEPAS is final. Call this after reading the row and before the first write.
void not_disposed(const json& row) {
  if (row["status"] == "DILEPAS") throw ApiError(409, "Aset sudah dilepas; riwayatnya tidak bisa diubah lagi.", "ASSET_DISPOSED");
}

}  // namespace

// Amounts are whole rupiah, so the decimals are always ".00".
std::string money_text(int64_t rupiah) { return std::to_string(rupiah) + ".00"; }

// For 1000 over 3 months from "2024-01-15" this gives 333 for February, 333 for March and 334 for
// April. Only the months reached by `until` are answered, so the sum never exceeds value minus
// residual.
std::vector<Susut> depreciation(const std::string& acquired, int64_t value, int64_t residual, int64_t months, const std::string& until) {
  std::vector<Susut> out;
  int64_t base = value - residual;
  // Without these guards, zero months would divide by zero below and a short date would break
  // month_index.
  if (months <= 0 || base <= 0 || acquired.size() < 7) return out;
  // Adding half the divisor rounds in whole numbers: 500 over 3 months is (1000 + 3) / 6 = 167.
  int64_t each = (base * 2 + months) / (2 * months);  // half up
  // An asset acquired this month or later has first beyond last, so the loop does not run and
  // nothing is written off yet.
  int first = month_index(acquired) + 1, last = month_index(until);
  int64_t given = 0;
  for (int64_t i = 0; i < months && first + i <= last; i++) {
    // Rounding up can use the amount early, and std::min then stops it: 5 over 10 months gives 1
    // for five months and 0 for the rest. The last month takes what is left, so the total is
    // exact.
    int64_t amount = i == months - 1 ? base - given : std::min(each, base - given);
    given += amount;
    out.push_back({month_text(static_cast<int>(first + i)), amount});
  }
  return out;
}

void install_asset_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/aset", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    std::string search = trim(c.param("search")), status = c.param("status");
    int64_t page = page_param(c.param("page"));
    // The condition and its parameters grow side by side; each added "?" needs its value pushed in
    // the same order.
    std::string where = " WHERE store_id = ?";
    std::vector<json> params{a.store_id};
    if (!status.empty()) {
      if (status != "AKTIF" && status != "PERBAIKAN" && status != "DILEPAS") throw ApiError(400, "Status tidak dikenal.", "VALIDATION");
      where += " AND status = ?";
      params.push_back(status);
    }
    if (!search.empty()) {
      std::string like = "%";
      for (char ch : search) {
        // Escapes the LIKE wildcards so they match literally: a search for "50%" becomes "%50\%%".
        if (ch == '%' || ch == '_' || ch == '\\') like += '\\';
        like += ch;
      }
      like += "%";
      where += " AND (kode LIKE ? ESCAPE '\\' OR nama LIKE ? ESCAPE '\\' OR lokasi LIKE ? ESCAPE '\\' OR no_seri LIKE ? ESCAPE '\\')";
      // One value for each of the four columns searched above; adding a column means raising this
      // count.
      for (int i = 0; i < 4; i++) params.push_back(like);
    }
    int64_t total = db.one("SELECT count(*) AS n FROM assets" + where, params)["n"];
    // A copy, so that the page size and the offset join only the page query and not the filter
    // that the count uses.
    std::vector<json> pp = params;
    pp.push_back(kPageSize);
    // Page 1 skips nothing and page 3 skips 60 rows.
    pp.push_back((page - 1) * kPageSize);
    json rows = json::array();
    for (const auto& r : db.query("SELECT * FROM assets" + where + " ORDER BY id DESC LIMIT ? OFFSET ?", pp)) rows.push_back(asset_json(db, r, false));
    // The summary is the store's whole register, whatever the filter.
    int64_t book = 0, aktif = 0, perbaikan = 0, dilepas = 0, all = 0;
    for (const auto& r : db.query("SELECT * FROM assets WHERE store_id = ?", {a.store_id})) {
      all++;
      std::string s = r["status"];
      if (s == "AKTIF") aktif++;
      if (s == "PERBAIKAN") perbaikan++;
      if (s == "DILEPAS") dilepas++;
      // Disposed assets count in the totals but add nothing to the book value.
      if (s != "DILEPAS") book += r["nilai_perolehan"].get<int64_t>() - compute(db, r).accumulated;
    }
    json kategori = json::array();
    // Counts assets of any status, disposed ones included, which is also what stops a category
    // from being deleted below.
    for (const auto& k : db.query("SELECT k.*, (SELECT count(*) FROM assets x WHERE x.store_id = k.store_id AND x.kategori_kode = k.kode) AS n "
                                  "FROM asset_categories k WHERE k.store_id = ? ORDER BY k.kode",
                                  {a.store_id}))
      kategori.push_back({{"id", std::to_string(k["id"].get<int64_t>())}, {"kode", k["kode"]}, {"nama", k["nama"]}, {"umurManfaatBulan", k["umur_manfaat_bulan"]}, {"jumlahAset", k["n"]}});
    c.send({{"rows", rows},
            {"totalCount", total},
            {"ringkasan", {{"total", all}, {"nilaiBuku", money_text(book)}, {"aktif", aktif}, {"perbaikan", perbaikan}, {"dilepas", dilepas}}},
            {"kategori", kategori}});
  });

  // At most 18 digits, so the id always fits in 64 bits.
  app.on("GET", R"(/api/mobile/aset/([0-9]{1,18}))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    c.send(asset_json(db, asset_row(db, a, json(c.req.matches[1].str())), true));
  });

  // One route for all changes of the register. Each intent asks for its own right, so the check
  // sits inside the branches, and an unknown intent is refused at the end.
  app.on("POST", "/api/mobile/aset", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    const std::string intent = c.str("intent");
    const json& b = c.body;
    json answer = {{"ok", true}};
    const std::string today = local_time("%Y-%m-%d");
    // The reads, the checks and the writes share one transaction, so the status that was checked
    // and the code that was picked still hold at the write.
    db.tx([&] {
      // Create and update share every check; a null row means create. An update replaces all
      // editable fields: a residual left out becomes 0 and a useful life left out becomes null.
      // The code and the status stay as they are.
      if (intent == "create" || intent == "update") {
        require(a, intent == "create" ? kCreate : kEdit);
        json row = intent == "update" ? asset_row(db, a, c.arg("id")) : json(nullptr);
        if (!row.is_null()) not_disposed(row);
        std::string nama = text_member(b, "nama", {.max = 120}, true);
        std::string tanggal = text_member(b, "tanggalPerolehan", {.max = 10}, true);
        if (!valid_date(tanggal)) throw ApiError(400, "Tanggal perolehan harus berformat yyyy-MM-dd.", "VALIDATION");
        int64_t nilai = money_arg(c.arg("nilaiPerolehan"), "Nilai perolehan", true);
        if (nilai <= 0) throw ApiError(400, "Nilai perolehan harus lebih dari 0.", "VALIDATION");
        int64_t residu = money_arg(c.arg("nilaiResidu"), "Nilai residu", false);
        // A residual above the value would make the book value grow month by month.
        if (residu > nilai) throw ApiError(400, "Nilai residu tidak boleh melebihi nilai perolehan.", "VALIDATION");
        json umur = c.arg("umurManfaatBulan");
        // 0 and null differ: 0 switches depreciation off, null leaves the life to the category.
        if (!umur.is_null() && !(umur.is_number_integer() && umur.get<int64_t>() >= 0 && umur.get<int64_t>() <= 1200))
          throw ApiError(400, "Umur manfaat harus 0-1200 bulan.", "VALIDATION");
        std::string kat = trim(c.str("kategoriKode"));
        if (!kat.empty() && db.one("SELECT id FROM asset_categories WHERE store_id = ? AND kode = ?", {a.store_id, kat}).is_null())
          throw ApiError(400, "Kategori aset tidak dikenal.", "VALIDATION");
        std::string garansi = trim(c.str("garansiBerakhir"));
        if (!garansi.empty() && !valid_date(garansi)) throw ApiError(400, "Garansi berakhir harus berformat yyyy-MM-dd.", "VALIDATION");
        // The order must match both statements below. The insert puts the store and code in front
        // and the creation time behind; the update adds only the id at the end.
        std::vector<json> vals{nama, text_or_null(kat), tanggal, nilai, residu, umur,
                               text_member(b, "lokasi", {.max = 120}), text_member(b, "penanggungJawab", {.max = 120}),
                               text_member(b, "noSeri", {.max = 80}), text_or_null(garansi),
                               text_member(b, "keterangan", {.max = 1000, .multiline = true})};
        if (row.is_null()) {
          std::string kode = next_code(db, a.store_id, "assets", "AST", 4);
          vals.insert(vals.begin(), {a.store_id, kode});
          vals.push_back(iso_now());
          db.run("INSERT INTO assets(store_id, kode, nama, kategori_kode, tanggal_perolehan, nilai_perolehan, nilai_residu, "
                 "umur_manfaat_bulan, lokasi, penanggung_jawab, no_seri, garansi_berakhir, keterangan, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 vals);
          // Read straight after the insert, before another insert could change it.
          answer["id"] = std::to_string(db.last_id());
        } else {
          vals.push_back(row["id"]);
          db.run("UPDATE assets SET nama = ?, kategori_kode = ?, tanggal_perolehan = ?, nilai_perolehan = ?, nilai_residu = ?, "
                 "umur_manfaat_bulan = ?, lokasi = ?, penanggung_jawab = ?, no_seri = ?, garansi_berakhir = ?, keterangan = ? WHERE id = ?",
                 vals);
          answer["id"] = std::to_string(row["id"].get<int64_t>());
        }
      } else if (intent == "mutasi") {
        require(a, kMove);
        json row = asset_row(db, a, c.arg("id"));
        not_disposed(row);
        std::string jenis = c.str("jenis"), ke = text_member(b, "ke", {.max = 120}), alasan = text_member(b, "alasan", {.max = 300});
        // The column name is joined into the SQL text, so it comes only from the three literals
        // below and never from the request.
        std::string col, dari;
        if (jenis == "PINDAH_LOKASI") col = "lokasi";
        else if (jenis == "GANTI_PEMEGANG") col = "penanggung_jawab";
        else if (jenis == "STATUS") col = "status";
        else throw ApiError(400, "Jenis mutasi tidak dikenal.", "VALIDATION");
        if (jenis == "STATUS") {
          // A status move reads its target from `status`, not `ke`. DILEPAS is refused here
          // because disposal has its own intent, which requires a reason.
          ke = c.str("status");
          if (ke != "AKTIF" && ke != "PERBAIKAN") throw ApiError(400, "Status baru harus AKTIF atau PERBAIKAN.", "VALIDATION");
        } else if (ke.empty()) {
          throw ApiError(400, jenis == "PINDAH_LOKASI" ? "Lokasi baru wajib diisi." : "Penanggung jawab baru wajib diisi.", "VALIDATION");
        }
        // The row was read before the update, so it still holds the old value for the history.
        dari = row[col].get<std::string>();
        db.run("UPDATE assets SET " + col + " = ? WHERE id = ?", {ke, row["id"]});
        db.run("INSERT INTO asset_moves(asset_id, tanggal, jenis, dari, ke, alasan) VALUES (?,?,?,?,?,?)",
               {row["id"], today, jenis, text_or_null(dari), ke, text_or_null(alasan)});
      } else if (intent == "pelepasan") {
        require(a, kMove);
        json row = asset_row(db, a, c.arg("id"));
        not_disposed(row);
        std::string alasan = text_member(b, "alasan", {.max = 300}, true);
        json nilai = c.arg("nilaiPelepasan");
        // Proceeds left out stay null, while 0 or empty text is stored as 0.
        json lepas = nilai.is_null() ? json(nullptr) : json(money_arg(nilai, "Nilai pelepasan", false));
        db.run("UPDATE assets SET status = 'DILEPAS', nilai_pelepasan = ? WHERE id = ?", {lepas, row["id"]});
        db.run("INSERT INTO asset_moves(asset_id, tanggal, jenis, dari, ke, alasan) VALUES (?,?,?,?,?,?)",
               {row["id"], today, "PELEPASAN", row["status"], "DILEPAS", alasan});
      } else if (intent == "delete") {
        require(a, kDelete);
        json row = asset_row(db, a, c.arg("id"));
        // The typed code may differ in case and outer spaces: " ast0001" matches AST0001. There is
        // no status check, so a disposed asset can be deleted too.
        if (to_lower(trim(c.str("confirm"))) != to_lower(row["kode"].get<std::string>()))
          throw ApiError(400, "Kode aset yang diketik tidak sama.", "CONFIRM_MISMATCH");
        db.run("DELETE FROM assets WHERE id = ?", {row["id"]});
      } else if (intent == "kategori_create") {
        require(a, kCatAdd);
        std::string kode = trim(c.str("kode"));
        // Upper case makes "kat1" and "KAT1" one code. The cast matters because std::toupper is
        // undefined for negative values.
        for (auto& ch : kode) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (kode.empty()) kode = next_code(db, a.store_id, "asset_categories", "KAT", 3);
        check_text(kode, "Kode", {.max = 20, .id = true});
        std::string nama = text_member(b, "nama", {.max = 80}, true);
        int64_t umur = int_member(b, "umurManfaatBulan", 0, 0, 1200);
        if (!db.one("SELECT id FROM asset_categories WHERE store_id = ? AND kode = ?", {a.store_id, kode}).is_null())
          throw ApiError(409, "Kode kategori sudah dipakai.", "CONFLICT");
        db.run("INSERT INTO asset_categories(store_id, kode, nama, umur_manfaat_bulan) VALUES (?,?,?,?)", {a.store_id, kode, nama, umur});
        answer["kode"] = kode;
      } else if (intent == "kategori_delete") {
        require(a, kCatDelete);
        json k = db.one("SELECT * FROM asset_categories WHERE store_id = ? AND id = ?", {a.store_id, std::atoll(c.str("id").c_str())});
        if (k.is_null()) throw ApiError(404, "Kategori aset tidak ditemukan.", "NOT_FOUND");
        // Assets refer to a category by its code, and compute reads the useful life through it, so
        // a category in use has to stay.
        if (!db.one("SELECT id FROM assets WHERE store_id = ? AND kategori_kode = ? LIMIT 1", {a.store_id, k["kode"]}).is_null())
          throw ApiError(409, "Kategori masih dipakai aset.", "CATEGORY_IN_USE");
        db.run("DELETE FROM asset_categories WHERE id = ?", {k["id"]});
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    // Sent only after the transaction has returned, so a refused change never answers ok.
    c.send(answer);
  });

  // The maintenance schedule of one asset: the dashboard plans a job (kind, due date, cost) and marks it done;
  // the detail screen only reads it. A disposed asset's history is closed, as for every other change.
  app.on("POST", R"(/api/mobile/aset/([0-9]{1,18})/perawatan)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kEdit);
    const std::string intent = c.str("intent");
    json answer = {{"ok", true}};
    int status = 200;
    db.tx([&] {
      json row = asset_row(db, a, json(c.req.matches[1].str()));
      // Stands before the choice of intent, so it covers both planning a job and marking one done.
      not_disposed(row);
      if (intent == "jadwal") {
        std::string jenis = text_member(c.body, "jenis", {.max = 120}, true);
        std::string jatuh = trim(c.str("jatuhTempo"));
        if (!jatuh.empty() && !valid_date(jatuh)) throw ApiError(400, "Jatuh tempo harus berformat yyyy-MM-dd.", "VALIDATION");
        int64_t biaya = money_arg(c.arg("biaya"), "Biaya perawatan", false);
        db.run("INSERT INTO asset_maintenance(asset_id, jenis, jatuh_tempo, biaya, selesai) VALUES (?,?,?,?,0)",
               {row["id"], jenis, text_or_null(jatuh), biaya});
        answer["id"] = std::to_string(db.last_id());
        status = 201;
      } else if (intent == "selesai") {
        json id = c.arg("perawatanId");
        // Accepts the id as text or number; anything else becomes 0 and ends in the 404 below
        // unless a job has that id.
        int64_t n = id.is_string() ? std::atoll(id.get<std::string>().c_str()) : id.is_number_integer() ? id.get<int64_t>() : 0;
        // asset_row tied the asset to the store, and asset_id ties the job to the asset in the
        // path.
        json job = db.one("SELECT id FROM asset_maintenance WHERE id = ? AND asset_id = ?", {n, row["id"]});
        if (job.is_null()) throw ApiError(404, "Jadwal perawatan tidak ditemukan.", "NOT_FOUND");
        // Marking a finished job again changes nothing and still answers ok.
        db.run("UPDATE asset_maintenance SET selesai = 1 WHERE id = ?", {job["id"]});
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send(answer, status);
  });
}

}  // namespace qiro
