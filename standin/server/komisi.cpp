// Salesman commissions: one row per note that earned one (invoices and field sales write them). A row counts
// as collected when its table keeps the collected amount; without that column every row is still accrued.
#include "komisi.h"

#include <map>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

// Registers the commission report and, when the test-control setting is on, a route that inserts
// commission rows directly. The report checks which optional columns the table has, builds one
// SELECT with constants in place of the absent ones, then walks the rows once, newest first. That
// single pass fills both the per-salesman sums and the detail list, and a row's status is settled
// before it is counted, so the two parts of the answer agree.
constexpr Need kRead{.module = "SALES", .submenu = "sales_force", .what = "melihat komisi sales"};

bool has_column(Db& db, const char* col) {
  for (const auto& r : db.query("PRAGMA table_info(commissions)"))
    if (r["name"] == col) return true;
  return false;
}

std::string str_of(const json& v) { return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : ""; }

}  // namespace

void install_komisi_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/komisi", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    std::string start = trim(c.param("start")), end = trim(c.param("end"));
    // Either bound may be empty, which leaves that side of the period open. Both ends are
    // inclusive, since they are compared as yyyy-MM-dd text with the first ten characters of
    // created_at.
    for (const std::string* d : {&start, &end})
      if (!d->empty() && !valid_date(*d)) throw ApiError(400, "Periode harus tanggal yyyy-MM-dd.", "VALIDATION");
    const bool collected = has_column(db, "tertagih"), status_kept = has_column(db, "status");
    std::string sql = std::string("SELECT salesman_id, nota, jenis, nominal, substr(created_at, 1, 10) AS tgl") +
                      (collected ? ", tertagih" : ", 0 AS tertagih") + (status_kept ? ", status" : ", NULL AS status") +
                      " FROM commissions WHERE store_id = ?";
    std::vector<json> args{a.store_id};
    if (!start.empty()) {
      sql += " AND substr(created_at, 1, 10) >= ?";
      args.push_back(start);
    }
    if (!end.empty()) {
      sql += " AND substr(created_at, 1, 10) <= ?";
      args.push_back(end);
    }
    struct Sum {
      std::string nama;
      int64_t nota = 0, nominal = 0, belum = 0, siap = 0;
    };
    // Ordered by salesman id, which also fixes the order of the summary.
    std::map<std::string, Sum> per;
    json rincian = json::array();
    for (const auto& r : db.query(sql + " ORDER BY created_at DESC, rowid DESC", args)) {
      const std::string id = str_of(r["salesman_id"]);
      const int64_t nominal = r["nominal"].is_number() ? r["nominal"].get<int64_t>() : 0;
      // Capped at the nominal so that nominal - tertagih below cannot go negative: 60000 collected
      // on a nominal of 50000 counts as 50000.
      const int64_t tertagih = r["tertagih"].is_number() ? std::min(nominal, r["tertagih"].get<int64_t>()) : 0;
      std::string status = str_of(r["status"]);
      // A stored status wins; the amounts decide only when the column is absent or the value is
      // empty.
      if (status.empty()) status = tertagih <= 0 ? "AKRUAL" : tertagih < nominal ? "SEBAGIAN" : "TERTAGIH";
      Sum& s = per[id];
      if (s.nama.empty()) {
        json u = db.one("SELECT name, email FROM users WHERE id = ?", {id});
        s.nama = u.is_null() ? id : (str_of(u["name"]).empty() ? str_of(u["email"]) : str_of(u["name"]));
      }
      // A cancelled row still appears in the details but adds nothing to the sums.
      if (status != "BATAL") {
        ++s.nota;
        s.nominal += nominal;
        // Example: 40000 collected of 100000 is SEBAGIAN and puts 60000 in belum and 40000 in
        // siap. A DIBAYAR row counts only in nota and nominal, because it is no longer waiting for
        // anything.
        if (status == "TERTAGIH") s.siap += nominal;
        else if (status != "DIBAYAR") s.belum += nominal - tertagih, s.siap += tertagih;
      }
      rincian.push_back({{"nota", r["nota"]}, {"salesmanId", id}, {"tanggal", r["tgl"]}, {"konteks", r["jenis"]},
                         {"status", status}, {"tertagih", tertagih}, {"nominal", nominal}});
    }
    json ringkasan = json::array();
    for (const auto& [id, s] : per)
      ringkasan.push_back({{"salesmanId", id}, {"nama", s.nama}, {"jumlahNota", s.nota}, {"nominal", s.nominal},
                           {"belumTertagih", s.belum}, {"siapDibayar", s.siap}});
    c.send({{"ringkasan", ringkasan}, {"rincian", rincian}});
  });

  if (!app.settings().test_control) return;

  // Commission rows as invoices and field sales would write them (those routes live elsewhere).
  app.on("POST", "/api/_test/commissions", [&db](Ctx& c) {
    const json& rows = c.body["rows"];
    if (!rows.is_array()) throw ApiError(400, "rows wajib berupa daftar.", "VALIDATION");
    // One transaction for the whole list, so a row that fails leaves none of the others behind.
    db.tx([&] {
      for (const auto& r : rows)
        db.run("INSERT INTO commissions(store_id, salesman_id, nota, jenis, nominal, created_at) VALUES (?,?,?,?,?,?)",
               {r.value("storeId", json("")), r.value("salesmanId", json("")), r.value("nota", json("")),
                r.value("jenis", json("LAPANGAN")), r.value("nominal", json(0)), r.value("createdAt", json(iso_now()))});
    });
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
