// Store analysis. The score counts the days with sales in the last 30; the run and its findings are a fixed
// demo (the analysis itself lies outside this stand-in). A finding becomes a task once per source reference.
#include "analysis.h"

#include <ctime>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

constexpr Need kRead{.module = "TOOLS", .submenu = "tools.store_analysis", .what = "melihat analisis toko"};
// Part of the ratings key and of each sourceRef: with another value here, ratings stored under the
// old run no longer show.
constexpr const char* kRun = "demo-1";
constexpr int kMinHari = 7;

// Can run at every start. The primary keys carry the rules: one mode per store, one rating per
// finding of a run, one task per source reference. The ON CONFLICT clauses below depend on them.
void ensure_tables(Db& db) {
  db.exec(R"(
CREATE TABLE IF NOT EXISTS analysis_mode (
  store_id TEXT PRIMARY KEY,
  mode     TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS analysis_ratings (
  store_id TEXT NOT NULL,
  run_id   TEXT NOT NULL,
  indeks   INTEGER NOT NULL,
  relevan  INTEGER NOT NULL,
  catatan  TEXT,
  PRIMARY KEY (store_id, run_id, indeks)
);
CREATE TABLE IF NOT EXISTS analysis_tasks (
  store_id   TEXT NOT NULL,
  source_ref TEXT NOT NULL,
  task_id    TEXT NOT NULL,
  PRIMARY KEY (store_id, source_ref)
);
)");
}

// Gives the local calendar date. Today counts as a day, so a 30-day window starts at -29: on 30
// June that is 1 June.
std::string day_offset(int days) {
  time_t t = std::time(nullptr) + static_cast<time_t>(days) * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
  return b;
}

// The order matters: a finding's position becomes its index in sourceRef and in analysis_ratings,
// so reordering would attach stored ratings to different findings.
json demo_findings() {
  return json::array({
      {{"severity", "KRITIS"}, {"dimensi", "stok"}, {"judul", "Stok barang laris hampir habis"},
       {"uraian", "Tiga barang terlaris tinggal di bawah stok minimum."},
       {"rekomendasi", {"Pesan ulang barang terlaris minggu ini", "Naikkan stok minimum barang laris"}}},
      {{"severity", "PERHATIAN"}, {"dimensi", "margin"}, {"judul", "Margin turun dibanding bulan lalu"},
       {"uraian", "Harga beli naik sementara harga jual tetap."},
       {"rekomendasi", {"Tinjau harga jual barang yang harga belinya naik"}}},
      {{"severity", "BAIK"}, {"dimensi", "kas"}, {"judul", "Kas harian rapi"}, {"uraian", "Setiap laci ditutup tanpa selisih."},
       {"rekomendasi", json::array()}},
  });
}

// An OWNER passes without a rights lookup; another role needs level 2 or higher on TOOLS.
bool can_write(const StoreAccess& a) { return a.role == "OWNER" || rights_of(a).level("TOOLS") >= 2; }

}  // namespace

// The tables are created before a handler can query them. The handlers keep references to app and
// db, so both must outlive the registered routes.
void install_analysis_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("GET", "/api/mobile/analysis", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    if (a.role != "OWNER") throw ApiError(403, "Anda tidak punya izin melihat analisis toko.", "FORBIDDEN", "Forbidden");
    require(a, kRead);
    json m = db.one("SELECT mode FROM analysis_mode WHERE store_id = ?", {a.store_id});
    // A store without a row counts as "siap" and is shown the demo run.
    const std::string mode = m.is_null() ? "siap" : m["mode"].get<std::string>();
    const std::string mulai = day_offset(-29), akhir = day_offset(0);
    // The first ten characters of created_at are its date, so three sales on one day count once.
    // Deleted sales are left out, and BETWEEN includes both end days.
    int64_t hari = db.one("SELECT count(DISTINCT substr(created_at, 1, 10)) AS n FROM sales WHERE store_id = ? AND deleted_at IS NULL "
                          "AND substr(created_at, 1, 10) BETWEEN ? AND ?",
                          {a.store_id, mulai, akhir})["n"].get<int64_t>();
    // Stays null in every mode but "siap", so clients must expect runTerakhir without a run.
    json run = nullptr;
    if (mode == "siap") {
      json temuan = demo_findings();
      for (size_t i = 0; i < temuan.size(); ++i) {
        // The second finding, for example, gets "analisis:demo-1#1". Sending that back as
        // sourceRef with simpan-tugas lets a repeated save be recognised.
        temuan[i]["sourceRef"] = std::string("analisis:") + kRun + "#" + std::to_string(i);
        json r = db.one("SELECT relevan FROM analysis_ratings WHERE store_id = ? AND run_id = ? AND indeks = ?",
                        {a.store_id, kRun, static_cast<int64_t>(i)});
        // The member is added only when a rating exists: absent means not rated yet, false means
        // rated as not relevant.
        if (!r.is_null()) temuan[i]["relevan"] = r["relevan"].get<int64_t>() != 0;
      }
      run = {{"id", kRun}, {"selesaiPada", akhir + "T02:00:00.000Z"}, {"temuan", temuan}};
    }
    // state does not follow the stored mode; that shows in runTerakhir, sedangBerjalan and
    // errorTerakhir. For "kosong" these are null, false and null. cukupData turns true at seven
    // days with sales: 6 is too few, 7 is enough.
    c.send({{"state", "siap"},
            {"periode", {{"mulai", mulai}, {"akhir", akhir}, {"hari", 30}}},
            {"skorTotal", 72.4},
            {"hariBertransaksi", hari},
            {"cukupData", hari >= kMinHari},
            {"minHari", kMinHari},
            {"dimensi", {{"penjualan", 80}, {"margin", 55.5}, {"stok", 0.5}, {"kas", 100}, {"karyawan", nullptr}}},
            {"runTerakhir", run},
            {"sedangBerjalan", mode == "berjalan"},
            {"errorTerakhir", mode == "gagal" ? json("Batas waktu analisis terlampaui") : json(nullptr)},
            {"canWrite", can_write(a)}});
  });

  // One route serves two changes, chosen by intent. The answer is filled inside the transaction
  // but sent only after db.tx returns, so success is not reported while the writes are still under
  // way.
  app.on("POST", "/api/mobile/analysis", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    if (a.role != "OWNER") throw ApiError(403, "Anda tidak punya izin mengubah analisis toko.", "FORBIDDEN", "Forbidden");
    require(a, kRead);
    Session& s = app.auth(c);
    const std::string intent = c.str("intent");
    json answer = {{"ok", true}};
    db.tx([&] {
      if (intent == "simpan-tugas") {
        if (!can_write(a)) throw ApiError(403, "Anda tidak punya izin menyimpan tugas.", "FORBIDDEN", "Forbidden");
        std::string ref = text_member(c.body, "sourceRef", {.max = 200}, true);
        std::string judul = text_member(c.body, "judul", {.max = 300}, true);
        std::string uraian = text_member(c.body, "uraian", {.max = 4000, .multiline = true});
        // The lookup shares a transaction with both inserts. A repeated save returns the first
        // task's id and leaves its title and description as they were, even if the new request
        // carries other text.
        json ada = db.one("SELECT task_id FROM analysis_tasks WHERE store_id = ? AND source_ref = ?", {a.store_id, ref});
        if (!ada.is_null()) {
          answer["sudahAda"] = true;
          answer["id"] = ada["task_id"];
          // Leaves only the transaction's lambda; c.send below still runs.
          return;
        }
        std::string id = uuid4();
        db.run("INSERT INTO tasks(id, store_id, title, description, source, created_by, created_at) VALUES (?,?,?,?,?,?,?)",
               {id, a.store_id, judul, uraian.empty() ? json(nullptr) : json(uraian), "ANALISIS", s.user_id, iso_now()});
        // Links the reference to the new task, which is what the lookup above finds next time.
        // Without this row, each save would create another task.
        db.run("INSERT INTO analysis_tasks(store_id, source_ref, task_id) VALUES (?,?,?)", {a.store_id, ref, id});
        answer["sudahAda"] = false;
        answer["id"] = id;
      } else if (intent == "umpan-balik") {
        std::string run = text_member(c.body, "runId", {.max = 100}, true);
        int64_t indeks = int_member(c.body, "indeks", -1, 0, 1000);
        // Only a real JSON boolean passes; 1 or "true" gets a 400. contains is also false for a
        // body that is not an object, so the index after it is not reached.
        if (!c.body.contains("relevan") || !c.body["relevan"].is_boolean()) throw ApiError(400, "relevan wajib true atau false.", "VALIDATION");
        // Rating the same finding again replaces both the verdict and the note, so an earlier
        // catatan does not survive a new rating sent without one.
        db.run("INSERT INTO analysis_ratings(store_id, run_id, indeks, relevan, catatan) VALUES (?,?,?,?,?) "
               "ON CONFLICT(store_id, run_id, indeks) DO UPDATE SET relevan = excluded.relevan, catatan = excluded.catatan",
               {a.store_id, run, indeks, c.body["relevan"].get<bool>() ? 1 : 0, c.arg("catatan")});
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send(answer);
  });

  // The route below is the only writer of analysis_mode here. Without test control it is not
  // registered, though the GET route still obeys rows already stored.
  if (!app.settings().test_control) return;

  // The state of the last run: "siap" (the demo run), "berjalan", "gagal" or "kosong" (no run yet).
  app.on("POST", "/api/_test/analysis", [&db](Ctx& c) {
    std::string mode = c.str("mode");
    // Checked before storing, because the GET route would show an unknown mode just like "kosong",
    // with no run and no error.
    if (mode != "siap" && mode != "berjalan" && mode != "gagal" && mode != "kosong") throw ApiError(400, "mode tidak dikenal.", "VALIDATION");
    db.run("INSERT INTO analysis_mode(store_id, mode) VALUES (?, ?) ON CONFLICT(store_id) DO UPDATE SET mode = excluded.mode",
           {c.str("storeId"), mode});
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
