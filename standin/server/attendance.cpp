// Attendance records, shifts, schedules, the geofence and the kiosk punches. Times are stored as epoch ms; the
// store's day is the WIB day (UTC+7), which decides when an open check-in counts as forgotten.
#include "attendance.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fields.h"
#include "log.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Times in this file are in milliseconds. The WIB offset can be a plain constant because that zone
// has no daylight saving.
static constexpr int64_t kDayMs = 86'400'000;
static constexpr int64_t kWibMs = 7LL * 3600 * 1000;
// The lock messages in the punch route spell out "5×" and "15 menit" as text, so a change to
// either PIN constant needs the same change there.
static constexpr int kPinTries = 5;
static constexpr int64_t kPinLockMs = 15LL * 60 * 1000;
// Compared with a strict less-than: a punch exactly 60 seconds after the last one is accepted.
static constexpr int64_t kDoublePunchMs = 60'000;
// Age is counted from the check-in. When it is reached the photo files go, while the attendance
// row stays.
static constexpr int64_t kPhotoKeepMs = 90LL * kDayMs;
static constexpr size_t kPhotoMax = 2u << 20;

// Runs on each start and leaves existing tables alone, so a column added to this text does not
// reach a database that already has the table. The cascades work only while SQLite enforces
// foreign keys on the connection. In the UNIQUE rule of shift_schedules NULLs count as different,
// so several rows of one person and date can remain after their shifts are deleted.
void ensure_attendance_tables(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS shifts (
  id         TEXT PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  name       TEXT NOT NULL,
  start_time TEXT NOT NULL,
  end_time   TEXT NOT NULL,
  created_at TEXT NOT NULL
);
-- shift_id becomes NULL when its shift is deleted; the row keeps the day it was planned for.
CREATE TABLE IF NOT EXISTS shift_schedules (
  id       TEXT PRIMARY KEY,
  store_id TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  user_id  TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  shift_id TEXT REFERENCES shifts(id) ON DELETE SET NULL,
  date     TEXT NOT NULL,
  UNIQUE (store_id, user_id, shift_id, date)
);
CREATE INDEX IF NOT EXISTS shift_schedules_store ON shift_schedules(store_id, date);
-- Only the Argon2id string of a PIN; `wrong` counts failures since the last right PIN.
CREATE TABLE IF NOT EXISTS attendance_pins (
  store_id     TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  user_id      TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  pin_hash     TEXT NOT NULL,
  wrong        INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER,
  PRIMARY KEY (store_id, user_id)
);
-- source APP (own device) or TERMINAL; photo_file is a file name under the data folder's attendance-photos.
CREATE TABLE IF NOT EXISTS attendance (
  id           TEXT PRIMARY KEY,
  store_id     TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  user_id      TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  check_in_ms  INTEGER NOT NULL,
  check_out_ms INTEGER,
  source       TEXT NOT NULL,
  terminal_id  TEXT,
  latitude     REAL,
  longitude    REAL,
  distance_m   REAL,
  photo_file   TEXT,
  photo_out_file TEXT,
  auto_closed  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS attendance_user ON attendance(store_id, user_id, check_in_ms);
)SQL");
}

// The offset is added before dividing, so the day turns at 17:00 UTC. For example 61,200,000 ms
// (17:00 UTC on 1 January 1970) plus 25,200,000 gives 86,400,000, which is day 1; one millisecond
// earlier is still day 0.
static int64_t wib_day(int64_t ms) { return (ms + kWibMs) / kDayMs; }

// Demands two digits on each side, so "9:00" and "24:00" are refused. The fixed width lets
// minutes_of index the characters without checks and makes the text order of start_time the order
// of the clock.
static bool valid_hhmm(const std::string& s) {
  if (s.size() != 5 || s[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (s[i] < '0' || s[i] > '9') return false;
  int h = (s[0] - '0') * 10 + (s[1] - '0'), m = (s[3] - '0') * 10 + (s[4] - '0');
  return h <= 23 && m <= 59;
}

// Minutes since midnight: "07:30" gives 7 * 60 + 30 = 450. The text must have passed valid_hhmm
// first, as nothing is checked here.
static int minutes_of(const std::string& hhmm) { return ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) * 60 + (hhmm[3] - '0') * 10 + (hhmm[4] - '0'); }

// The yyyy-MM-dd of a WIB day number.
static std::string date_of_day(int64_t day) {
  // The day number already includes the WIB offset, so it is formatted with the UTC function; a
  // local-time one would shift it again. Day 1 gives 1970-01-02.
  time_t t = static_cast<time_t>(day * 86400);
  struct tm tmv {};
  gmtime_r(&t, &tmv);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tmv);
  return buf;
}

// Yields the geofence only when all three members are numbers, otherwise null, so callers need a
// single null check before using them. The object test comes first because indexing a string or
// number by key throws. Indexing a missing member adds a null to g, which is a local copy, so the
// settings stay as they were.
static json geofence_of(const json& settings) {
  json g = settings.value("geofence", json(nullptr));
  if (!g.is_object() || !g["latitude"].is_number() || !g["longitude"].is_number() || !g["radiusM"].is_number()) return nullptr;
  return g;
}

bool geofence_configured(Db& db, const std::string& store_id) {
  return !geofence_of(store_settings(db.one("SELECT * FROM stores WHERE id = ?", {store_id}))).is_null();
}

// Great-circle distance in metres (haversine on a sphere of the earth's mean radius).
static double distance_m(double lat1, double lon1, double lat2, double lon2) {
  // Both angles are turned into radians before the formula. As a scale for testing, 0.001 degree
  // of latitude comes out at about 111.2 m.
  constexpr double r = 6371008.8, rad = M_PI / 180.0;
  double dlat = (lat2 - lat1) * rad, dlon = (lon2 - lon1) * rad;
  double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
             std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Rounding can push the root slightly above 1 for points on opposite sides of the globe. Without
  // the cap asin would give NaN, and since NaN compares false with any radius, such a point would
  // count as inside the geofence.
  return 2 * r * std::asin(std::min(1.0, std::sqrt(a)));
}

// An explicit true or false in the settings wins. Without one, attendance is on as soon as the
// store has a shift, a schedule or an attendance record, so deleting the last shift does not turn
// it off while schedules or records remain. The settings come from the row passed in, so the
// answer is as fresh as that row.
bool attendance_active(Db& db, const json& store_row) {
  json st = store_settings(store_row);
  json e = st.value("absensiEksplisit", json(nullptr));
  if (e.is_boolean()) return e.get<bool>();
  std::string id = store_row["id"];
  return !db.one("SELECT 1 AS x FROM shifts WHERE store_id = ? UNION ALL SELECT 1 FROM shift_schedules WHERE store_id = ? "
                 "UNION ALL SELECT 1 FROM attendance WHERE store_id = ? LIMIT 1",
                 {id, id, id})
              .is_null();
}

// pinAktif says only that a PIN row exists, and stays true during a lock. An expired lock is
// reported as null although the column keeps its old time until the next right PIN, new lock or
// PIN reset.
json pin_state(Db& db, const std::string& store_id, const std::string& user_id) {
  json p = db.one("SELECT locked_until FROM attendance_pins WHERE store_id = ? AND user_id = ?", {store_id, user_id});
  bool locked = !p.is_null() && p["locked_until"].is_number() && p["locked_until"].get<int64_t>() > now_ms();
  return {{"pinAktif", !p.is_null()}, {"terkunciSampai", locked ? json(iso_from_ms(p["locked_until"].get<int64_t>())) : json(nullptr)}};
}

static const char* kPinRule = "PIN 6 digit, tidak berulang/berurutan/tanggal lahir.";

// Checks the PIN, then stores its hash. The length and digit test must come first because the
// pattern checks index six characters.
void set_pin(Db& db, const std::string& store_id, const json& user, const std::string& pin) {
  bool digits = pin.size() == 6;
  for (char ch : pin) digits = digits && ch >= '0' && ch <= '9';
  if (!digits) throw ApiError(400, std::string("PIN harus 6 digit angka. ") + kPinRule, "VALIDATION");
  // Each flag survives only if every digit fits its pattern: 777777 is same, 123456 is up, 654321
  // is down. The sequence does not wrap from 9 to 0, so 890123 passes.
  bool same = true, up = true, down = true;
  for (size_t i = 1; i < 6; ++i) {
    same = same && pin[i] == pin[0];
    up = up && pin[i] == pin[i - 1] + 1;
    down = down && pin[i] == pin[i - 1] - 1;
  }
  bool birth = false;
  // With the birth date 1990-08-17 the parts are yy 90, mm 08 and dd 17, so 170890 and 900817 are
  // refused. The fixed offsets rely on the yyyy-MM-dd form, hence the date check before them;
  // without a valid date this test is skipped.
  std::string lahir = user.value("tgllahir", std::string());
  if (valid_date(lahir)) {
    std::string yy = lahir.substr(2, 2), mm = lahir.substr(5, 2), dd = lahir.substr(8, 2);
    birth = pin == dd + mm + yy || pin == yy + mm + dd;
  }
  if (same || up || down || birth) throw ApiError(400, std::string("PIN terlalu mudah ditebak. ") + kPinRule, "PIN_WEAK");
  // Setting a PIN again replaces the hash and also clears the failure count and the lock, which is
  // how a manager frees a locked member.
  db.run("INSERT INTO attendance_pins(store_id, user_id, pin_hash, wrong, locked_until) VALUES (?,?,?,0,NULL) "
         "ON CONFLICT(store_id, user_id) DO UPDATE SET pin_hash = excluded.pin_hash, wrong = 0, locked_until = NULL",
         {store_id, user["id"], hash_password(pin)});
}

// The failure count and lock go with the row. Kiosk punches are then refused with PIN_NOT_SET
// until a new PIN is set; removing a PIN that does not exist changes nothing.
void remove_pin(Db& db, const std::string& store_id, const std::string& user_id) {
  db.run("DELETE FROM attendance_pins WHERE store_id = ? AND user_id = ?", {store_id, user_id});
}

// The code by which clients name a member: the username, or the e-mail when the username is empty.
// member_by_code accepts either one, so a code handed out here can be sent back as userId.
static std::string member_code(const json& u) {
  return u.value("username", std::string()).empty() ? u.value("email", std::string()) : u["username"].get<std::string>();
}

// A member of the store by username or e-mail, any case; null when none.
static json member_by_code(Db& db, const std::string& store_id, const std::string& code) {
  std::string c = to_lower(trim(code));
  // A blank code must stop here, since usernames can be empty and the query would match such a
  // member.
  if (c.empty()) return nullptr;
  return db.one("SELECT u.*, m.role, m.jabatan FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.store_id = ? "
                "AND (lower(u.username) = ? OR lower(u.email) = ?)",
                {store_id, c, c});
}

// Closes a check-in left open from an earlier WIB day at its shift's end that day (23:59 without one);
// answers whether one was closed.
static bool close_forgotten(Db& db, const std::string& store_id, const std::string& user_id, int64_t now) {
  json open = db.one("SELECT * FROM attendance WHERE store_id = ? AND user_id = ? AND check_out_ms IS NULL "
                     "ORDER BY check_in_ms DESC LIMIT 1",
                     {store_id, user_id});
  if (open.is_null()) return false;
  int64_t in = open["check_in_ms"];
  int64_t day = wib_day(in);
  // An open check-in of today is a running session and is left alone.
  if (day >= wib_day(now)) return false;
  // The inverse of wib_day: the UTC instant at which that WIB day began. Day 1 gives 86,400,000 -
  // 25,200,000 = 61,200,000.
  int64_t day_start = day * kDayMs - kWibMs;
  int64_t close = day_start + (23 * 60 + 59) * 60'000LL;
  // The inner join skips schedule rows whose shift was deleted, so those fall back to 23:59.
  json sh = db.one("SELECT s.end_time FROM shift_schedules sc JOIN shifts s ON s.id = sc.shift_id WHERE sc.store_id = ? "
                   "AND sc.user_id = ? AND sc.date = ? LIMIT 1",
                   {store_id, user_id, date_of_day(day)});
  if (!sh.is_null() && valid_hhmm(sh["end_time"])) {
    int64_t end = day_start + minutes_of(sh["end_time"]) * 60'000LL;
    // The end time is placed on the day of the check-in. For a night shift ending at 06:00 with a
    // check-in at 21:55, that is before the check-in, so the 23:59 default stays.
    if (end > in) close = end;
  }
  // A check-in at 23:59:30 lies after the 23:59:00 default; it is closed at its own time, giving a
  // length of zero and not a negative one.
  if (close <= in) close = in;
  // Closes every open row of the member, not just the newest. The others began no later than that
  // one, so none of them ends before it starts.
  db.run("UPDATE attendance SET check_out_ms = ?, auto_closed = 1 WHERE store_id = ? AND user_id = ? AND check_out_ms IS NULL",
         {close, store_id, user_id});
  return true;
}

// The open check-in of today (WIB), or null; an older open one counts as forgotten.
static json open_today(Db& db, const std::string& store_id, const std::string& user_id, int64_t now, bool* forgotten) {
  json open = db.one("SELECT * FROM attendance WHERE store_id = ? AND user_id = ? AND check_out_ms IS NULL "
                     "ORDER BY check_in_ms DESC LIMIT 1",
                     {store_id, user_id});
  if (open.is_null()) return nullptr;
  // An older session is only reported here, not closed; close_forgotten does that during a punch.
  // The flag is set but not reset, so callers start it at false, and those that have just closed
  // old sessions pass null.
  if (wib_day(open["check_in_ms"].get<int64_t>()) < wib_day(now)) {
    if (forgotten) *forgotten = true;
    return nullptr;
  }
  return open;
}

static json store_row(Db& db, const std::string& id) { return db.one("SELECT * FROM stores WHERE id = ?", {id}); }

// Whole minutes, rounded down: 8 hours, 5 minutes and 59 seconds gives "8j 5m". A negative span
// counts as zero.
static std::string durasi(int64_t ms) {
  int64_t m = std::max<int64_t>(0, ms) / 60'000;
  return std::to_string(m / 60) + "j " + std::to_string(m % 60) + "m";
}

static std::filesystem::path photo_dir(App& app) { return app.settings().data_dir / "attendance-photos"; }

// Covers all stores, not just the one being punched. Both photos of a row go together, by the age
// of its check-in. The error_code form keeps a file that is already gone from throwing and failing
// the punch, and clearing the names keeps the row out of the next run.
static void purge_old_photos(App& app, Db& db, int64_t now) {
  for (const auto& r : db.query("SELECT id, photo_file, photo_out_file FROM attendance WHERE (photo_file IS NOT NULL OR "
                                "photo_out_file IS NOT NULL) AND check_in_ms < ?",
                                {now - kPhotoKeepMs})) {
    std::error_code ec;
    for (const char* k : {"photo_file", "photo_out_file"})
      if (r[k].is_string()) std::filesystem::remove(photo_dir(app) / r[k].get<std::string>(), ec);
    db.run("UPDATE attendance SET photo_file = NULL, photo_out_file = NULL WHERE id = ?", {r["id"]});
  }
}

static StoreAccess manager(App& app, Ctx& c) {
  StoreAccess a = require_store(app, c);
  if (a.role != "OWNER" && a.role != "ADMIN")
    throw ApiError(403, "Hanya pemilik atau admin toko yang bisa mengatur absensi.", "FORBIDDEN", "Forbidden");
  return a;
}

// The whole settings screen in one answer. Members appear by their code, the form that
// assign_shift expects back.
static json shifts_view(Db& db, const StoreAccess& a) {
  json st = store_settings(a.store);
  json e = st.value("absensiEksplisit", json(nullptr));
  json shifts = json::array();
  for (const auto& s : db.query("SELECT * FROM shifts WHERE store_id = ? ORDER BY start_time, name", {a.store_id}))
    shifts.push_back({{"id", s["id"]}, {"name", s["name"]}, {"startTime", s["start_time"]}, {"endTime", s["end_time"]}});
  json schedules = json::array();
  // The left join keeps schedules whose shift was deleted; they appear with shiftId and shiftName
  // null.
  for (const auto& r : db.query("SELECT sc.id, sc.date, sc.shift_id, u.name, u.username, u.email, s.name AS shift_name "
                                "FROM shift_schedules sc JOIN users u ON u.id = sc.user_id LEFT JOIN shifts s ON s.id = sc.shift_id "
                                "WHERE sc.store_id = ? ORDER BY sc.date DESC, u.name",
                                {a.store_id}))
    schedules.push_back({{"id", r["id"]},
                         {"userId", member_code(r)},
                         {"userNama", r["name"]},
                         {"shiftId", r["shift_id"]},
                         {"shiftName", r["shift_name"]},
                         {"date", r["date"]}});
  json staff = json::array();
  for (const auto& m : db.query("SELECT u.* FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.store_id = ? ORDER BY u.name",
                                {a.store_id}))
    staff.push_back({{"username", member_code(m)}, {"nama", m["name"]}});
  // aktif is the effective state, eksplisit the stored choice; null there means that aktif was
  // derived from the existing data.
  return {{"absensi", {{"aktif", attendance_active(db, a.store)}, {"eksplisit", e.is_boolean() ? e : json(nullptr)}}},
          {"shifts", shifts},
          {"schedules", schedules},
          {"staff", staff},
          {"geofence", geofence_of(st)}};
}

// Takes JSON numbers only, so a number sent as text is refused, and so is a missing member. Both
// bounds are inclusive.
static double number_member(const json& body, const char* key, double lo, double hi, const char* what) {
  json v = body.is_object() && body.contains(key) ? body[key] : json(nullptr);
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
    throw ApiError(400, std::string(what) + " tidak sah.", "VALIDATION");
  return v.get<double>();
}

// Overwrites the whole settings text. Pass an object read in the same transaction, or settings
// changed in between are lost.
static void save_settings(Db& db, const std::string& store_id, const json& st) {
  db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), store_id});
}

void install_attendance_routes(App& app) {
  Db& db = app.db();
  // The tables must exist before the handlers below can query them.
  ensure_attendance_tables(db);

  app.on("GET", "/api/mobile/settings/shifts", [&app, &db](Ctx& c) { c.send(shifts_view(db, manager(app, c))); });

  app.on("POST", "/api/mobile/settings/shifts", [&app, &db](Ctx& c) {
    StoreAccess a = manager(app, c);
    std::string intent = c.str("intent");
    // The settings are read again inside the transaction, not taken from a.store, because
    // save_settings writes all of them back.
    db.tx([&] {
      json st = store_settings(store_row(db, a.store_id));
      if (intent == "set_absensi") {
        json v = c.arg("aktif");
        if (!v.is_boolean()) throw ApiError(400, "aktif harus true atau false.", "VALIDATION");
        // Either value is stored as an explicit choice. No intent here removes it again, so from
        // then on the store's data no longer decides.
        st["absensiEksplisit"] = v;
        save_settings(db, a.store_id, st);
      } else if (intent == "create_shift") {
        std::string name = text_member(c.body, "name", {.max = 80}, true);
        // Only the form of the times is checked. An end before the start is accepted, as a night
        // shift such as 22:00 to 06:00 needs.
        std::string start = trim(c.str("startTime")), end = trim(c.str("endTime"));
        if (!valid_hhmm(start) || !valid_hhmm(end))
          throw ApiError(400, "Jam mulai dan selesai harus berformat HH:mm (00:00–23:59).", "VALIDATION");
        db.run("INSERT INTO shifts(id, store_id, name, start_time, end_time, created_at) VALUES (?,?,?,?,?,?)",
               {uuid4(), a.store_id, name, start, end, iso_now()});
      } else if (intent == "delete_shift") {
        // The store_id condition keeps a manager from deleting another store's shift by its id;
        // such an id gives the same 404 as an unknown one. Schedules of the shift stay, with
        // shift_id NULL.
        if (db.run("DELETE FROM shifts WHERE id = ? AND store_id = ?", {c.str("id"), a.store_id}) == 0)
          throw ApiError(404, "Shift tidak ditemukan.", "NOT_FOUND");
      } else if (intent == "assign_shift") {
        // userId is the member code (username or e-mail), not the id in the users table.
        json u = member_by_code(db, a.store_id, c.str("userId"));
        if (u.is_null()) throw ApiError(400, "Staf tidak ditemukan di toko ini.", "VALIDATION");
        json s = db.one("SELECT id FROM shifts WHERE id = ? AND store_id = ?", {c.str("shiftId"), a.store_id});
        if (s.is_null()) throw ApiError(400, "Shift tidak ditemukan.", "VALIDATION");
        std::string date = c.str("date");
        if (!valid_date(date)) throw ApiError(400, "Tanggal harus berformat yyyy-MM-dd.", "VALIDATION");
        // Assigning the same shift to the same person and date again is ignored by the UNIQUE rule
        // and still answers success. Two different shifts on one date are allowed.
        db.run("INSERT OR IGNORE INTO shift_schedules(id, store_id, user_id, shift_id, date) VALUES (?,?,?,?,?)",
               {uuid4(), a.store_id, u["id"], s["id"], date});
      } else if (intent == "delete_schedule") {
        if (db.run("DELETE FROM shift_schedules WHERE id = ? AND store_id = ?", {c.str("id"), a.store_id}) == 0)
          throw ApiError(404, "Jadwal tidak ditemukan.", "NOT_FOUND");
      } else if (intent == "save_geofence") {
        double lat = number_member(c.body, "latitude", -90, 90, "Latitude");
        double lon = number_member(c.body, "longitude", -180, 180, "Longitude");
        json r = c.arg("radiusM");
        if (!r.is_number() || !std::isfinite(r.get<double>()) || r.get<double>() < 10)
          throw ApiError(400, "Radius minimal 10 m.", "VALIDATION");
        if (r.get<double>() > 100000) throw ApiError(400, "Radius paling besar 100.000 m.", "VALIDATION");
        // The limits are tested before rounding to whole metres: 10.4 is stored as 10, while 9.6
        // is refused although it would round to 10.
        st["geofence"] = {{"latitude", lat}, {"longitude", lon}, {"radiusM", static_cast<int64_t>(std::llround(r.get<double>()))}};
        save_settings(db, a.store_id, st);
      } else if (intent == "delete_geofence") {
        st.erase("geofence");
        save_settings(db, a.store_id, st);
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send({{"message", "Tersimpan"}});
  });

  // A member's own check-in and check-out on their device.
  auto own = [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    if (!attendance_active(db, a.store))
      throw ApiError(403, "Absensi tidak aktif di toko ini.", "ATTENDANCE_OFF", "Forbidden");
    return a;
  };
  app.on("GET", "/api/mobile/attendance", [&app, &db, own](Ctx& c) {
    StoreAccess a = own(c);
    Session& s = app.auth(c);
    bool forgotten = false;
    json open = open_today(db, a.store_id, s.user_id, now_ms(), &forgotten);
    json g = geofence_of(store_settings(a.store));
    // The device learns whether a geofence exists and how wide it is, but not its centre; the
    // distance is worked out on the server at check-in.
    c.send({{"active", open.is_null() ? json(nullptr) : json{{"checkIn", iso_from_ms(open["check_in_ms"].get<int64_t>())}}},
            {"lupaPulang", forgotten},
            {"geofence", {{"configured", !g.is_null()}, {"radiusM", g.is_null() ? json(nullptr) : g["radiusM"]}}}});
  });
  app.on("POST", "/api/mobile/attendance", [&app, &db, own](Ctx& c) {
    StoreAccess a = own(c);
    Session& s = app.auth(c);
    only_members(c.body, {"action", "latitude", "longitude"});
    std::string action = c.str("action");
    json out;
    db.tx([&] {
      int64_t now = now_ms();
      // Old sessions are closed before today's is looked up, so a new check-in does not leave two
      // rows open. A refusal thrown below undoes this as well: a check-out with only yesterday's
      // session open answers NOT_CHECKED_IN and leaves that session open.
      bool closed = close_forgotten(db, a.store_id, s.user_id, now);
      json open = open_today(db, a.store_id, s.user_id, now, nullptr);
      if (action == "check-in") {
        if (!open.is_null()) throw ApiError(409, "Anda sudah check-in.", "ALREADY_CHECKED_IN");
        json g = geofence_of(store_settings(a.store));
        json lat = c.arg("latitude"), lon = c.arg("longitude"), dist = nullptr;
        if (!g.is_null()) {
          if (!lat.is_number() || !lon.is_number())
            throw ApiError(400, "Lokasi diperlukan untuk check-in di toko ini.", "LOCATION_REQUIRED");
          double d = distance_m(g["latitude"], g["longitude"], lat.get<double>(), lon.get<double>());
          // A distance equal to the radius still counts as inside.
          if (d > g["radiusM"].get<double>())
            throw ApiError(403, "Anda di luar radius toko (" + std::to_string(std::llround(d)) + " m).", "OUTSIDE_GEOFENCE",
                           "Forbidden");
          dist = d;
        } else {
          // Without a geofence the location is optional, and anything that is not a number is
          // stored as NULL.
          lat = lat.is_number() ? lat : json(nullptr);
          lon = lon.is_number() ? lon : json(nullptr);
        }
        db.run("INSERT INTO attendance(id, store_id, user_id, check_in_ms, source, latitude, longitude, distance_m) "
               "VALUES (?,?,?,?, 'APP', ?,?,?)",
               {uuid4(), a.store_id, s.user_id, now, lat, lon, dist});
        out = {{"message", "Check-in berhasil."}, {"sesiLupaDitutup", closed}, {"lupaPulang", closed}};
      } else if (action == "check-out") {
        if (open.is_null()) throw ApiError(400, "Anda belum check-in hari ini.", "NOT_CHECKED_IN");
        db.run("UPDATE attendance SET check_out_ms = ? WHERE id = ?", {now, open["id"]});
        out = {{"message", "Check-out berhasil. Durasi kerja " + durasi(now - open["check_in_ms"].get<int64_t>()) + "."},
               {"sesiLupaDitutup", closed},
               {"lupaPulang", closed}};
      } else {
        throw ApiError(400, "action harus check-in atau check-out.", "VALIDATION");
      }
    });
    c.send(out);
  });

  // Test control: the attendance rows of a store (photo sizes and their first bytes), and ageing them.
  if (app.settings().test_control) {
    app.on("GET", "/api/_test/attendance", [&app, &db](Ctx& c) {
      json out = json::array();
      for (auto r : db.query("SELECT * FROM attendance WHERE store_id = ? ORDER BY check_in_ms", {c.param("storeId")})) {
        for (const char* k : {"photo_file", "photo_out_file"})
          if (r[k].is_string()) {
            std::ifstream f(photo_dir(app) / r[k].get<std::string>(), std::ios::binary);
            // A file missing from the disk reads as empty, so it shows up with size 0 and not as a
            // JPEG.
            std::string bytes((std::istreambuf_iterator<char>(f)), {});
            r[std::string(k) + "_size"] = bytes.size();
            r[std::string(k) + "_jpeg"] = bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
          }
        out.push_back(r);
      }
      c.send(out);
    });
    app.on("POST", "/api/_test/attendance-age", [&db](Ctx& c) {
      int64_t by = c.arg("ms", 0).get<int64_t>();
      // Moves a store's records back in time. An open row stays open because NULL minus a number
      // is NULL. With ms = 86,400,000 today's open check-in becomes yesterday's and counts as
      // forgotten.
      db.run("UPDATE attendance SET check_in_ms = check_in_ms - ?, check_out_ms = check_out_ms - ? WHERE store_id = ?",
             {by, by, c.str("storeId")});
      c.send({{"ok", true}});
    });
  }
}

// Form fields, including the text ones, are looked up in req.files. A missing field and an empty
// one both give an empty string.
static std::string part(const Request& req, const char* key) {
  auto it = req.files.find(key);
  return it == req.files.end() ? std::string() : it->second.content;
}

// The form counterpart of number_member: an empty or missing field gives null instead of an error.
// The end pointer catches trailing characters as in "12abc", and isfinite catches "nan" and "inf",
// which strtod accepts.
static json number_part(const Request& req, const char* key, double lo, double hi) {
  std::string t = trim(part(req, key));
  if (t.empty()) return nullptr;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi)
    throw ApiError(400, std::string(key) + " tidak sah.", "VALIDATION");
  return v;
}

// The callback turns a request into its terminal's row. Store, terminal id and location mode come
// from that row and not from fields the client sends. Each handler keeps its own copy of the
// callback, as the handlers outlive this call.
void install_kiosk_punch_routes(App& app, std::function<json(Ctx&)> terminal_of_request) {
  Db& db = app.db();

  app.on("POST", "/api/mobile/kiosk/identify", {.open = true}, [&db, terminal_of_request](Ctx& c) {
    json t = terminal_of_request(c);
    std::string code = c.str("userId");
    check_text(code, "userId", {.max = 200});
    std::string store_id = t["store_id"];
    json u = member_by_code(db, store_id, code);
    if (u.is_null()) throw ApiError(404, "Kode karyawan tidak dikenal di toko ini.", "EMPLOYEE_UNKNOWN");
    bool forgotten = false;
    json open = open_today(db, store_id, u["id"], now_ms(), &forgotten);
    // Changes nothing; next is a forecast that the client can return as expectedNext, and the
    // punch works it out again. A session forgotten on an earlier day gives IN together with
    // lupaPulang true.
    json out = {{"userId", member_code(u)},
                {"nama", u["name"]},
                {"jabatan", u["jabatan"] == "" ? json(nullptr) : u["jabatan"]},
                {"pinAktif", pin_state(db, store_id, u["id"])["pinAktif"]},
                {"next", open.is_null() ? "IN" : "OUT"},
                {"lupaPulang", forgotten}};
    if (!open.is_null()) out["sejak"] = iso_from_ms(open["check_in_ms"].get<int64_t>());
    c.send(out);
  });

  app.on("POST", "/api/mobile/kiosk/punch", {.open = true, .max_body = kUploadBodyLimit}, [&app, &db, terminal_of_request](Ctx& c) {
    json t = terminal_of_request(c);
    std::string store_id = t["store_id"];
    json st = store_settings(store_row(db, store_id));
    // Pause and store lock are tested before the PIN, so punches refused for these reasons do not
    // use up tries.
    if (st.value("ujiTerminalDijeda", false) == true)
      throw ApiError(423, "Terminal ini sedang dijeda pemilik toko.", "TERMINAL_PAUSED");
    // The stored text is both the switch and the message shown to the employee.
    if (st.value("ujiTokoTerkunci", json(nullptr)).is_string())
      throw ApiError(423, st["ujiTokoTerkunci"].get<std::string>(), "STORE_LOCKED");
    const Request& req = c.req;
    json u = member_by_code(db, store_id, part(req, "userId"));
    if (u.is_null()) throw ApiError(404, "Kode karyawan tidak dikenal di toko ini.", "EMPLOYEE_UNKNOWN");
    std::string user_id = u["id"];
    json out;
    int status = 200;
    // Holds a PIN refusal until the transaction has committed. Thrown inside, it would roll back
    // the failure count and allow unlimited guesses.
    std::optional<ApiError> refuse;
    db.tx([&] {
      int64_t now = now_ms();
      json p = db.one("SELECT * FROM attendance_pins WHERE store_id = ? AND user_id = ?", {store_id, user_id});
      if (p.is_null()) throw ApiError(400, "PIN absensi belum diatur. Minta admin toko mengaturnya.", "PIN_NOT_SET");
      // Tested before the PIN itself, so even the right PIN is refused during a lock, and tries
      // made meanwhile neither count nor extend it.
      if (p["locked_until"].is_number() && p["locked_until"].get<int64_t>() > now)
        throw ApiError(423, "PIN terkunci karena 5× salah. Coba lagi setelah 15 menit atau minta admin mengatur ulang PIN.",
                       "PIN_LOCKED");
      if (!verify_password(p["pin_hash"], part(req, "pin"))) {
        // The first wrong PIN leaves 4 tries, the fourth leaves 1, and the fifth locks. The lock
        // sets the count back to 0, so five new tries are available once it expires.
        int wrong = p["wrong"].get<int>() + 1;
        // A wrong PIN is counted even though the punch is refused, so the refusal leaves the transaction.
        if (wrong >= kPinTries) {
          db.run("UPDATE attendance_pins SET wrong = 0, locked_until = ? WHERE store_id = ? AND user_id = ?",
                 {now + kPinLockMs, store_id, user_id});
          refuse.emplace(423, "PIN terkunci karena 5× salah. Coba lagi setelah 15 menit atau minta admin mengatur ulang PIN.",
                         "PIN_LOCKED");
        } else {
          db.run("UPDATE attendance_pins SET wrong = ? WHERE store_id = ? AND user_id = ?", {wrong, store_id, user_id});
          refuse.emplace(401, "PIN salah. Sisa " + std::to_string(kPinTries - wrong) + " percobaan.", "PIN_WRONG");
        }
        return;
      }
      // A refusal thrown further down rolls this reset back along with everything else in the
      // transaction.
      db.run("UPDATE attendance_pins SET wrong = 0, locked_until = NULL WHERE store_id = ? AND user_id = ?", {store_id, user_id});
      auto photo = req.files.find("photo");
      bool has_photo = photo != req.files.end() && !photo->second.content.empty();
      if (st.value("fotoWajibAbsen", false) == true && !has_photo)
        throw ApiError(400, "Foto wajah wajib untuk absen di terminal ini.", "PHOTO_REQUIRED");
      if (has_photo && photo->second.content.size() > kPhotoMax)
        throw ApiError(413, "Foto terlalu besar (maksimal 2 MB).", "PHOTO_TOO_LARGE");
      // Compares only the three opening bytes of a JPEG; the picture is not decoded. Content
      // shorter than that simply compares unequal.
      if (has_photo && photo->second.content.compare(0, 3, "\xFF\xD8\xFF") != 0)
        throw ApiError(400, "Foto tidak terbaca sebagai JPEG.", "PHOTO_INVALID");
      json lat = number_part(req, "latitude", -90, 90), lon = number_part(req, "longitude", -180, 180);
      // Half a location is treated as none.
      if (lat.is_null() != lon.is_null()) lat = lon = nullptr;
      json g = geofence_of(st), dist = nullptr;
      // OFF discards the location, ENFORCE demands one and refuses a punch outside the radius, and
      // any other mode records the distance without refusing. ENFORCE demands a location even when
      // the store has no geofence to measure it against.
      std::string mode = t["location_mode"];
      if (mode == "OFF") lat = lon = nullptr;
      if (mode == "ENFORCE" && lat.is_null())
        throw ApiError(400, "Lokasi terminal tidak terbaca. Nyalakan lokasi perangkat lalu coba lagi.", "LOCATION_REQUIRED");
      if (!lat.is_null() && !g.is_null()) {
        double d = distance_m(g["latitude"], g["longitude"], lat.get<double>(), lon.get<double>());
        if (mode == "ENFORCE" && d > g["radiusM"].get<double>())
          throw ApiError(403, "Terminal di luar radius toko (" + std::to_string(std::llround(d)) + " m).", "OUTSIDE_GEOFENCE",
                         "Forbidden");
        dist = d;
      }
      bool closed = close_forgotten(db, store_id, user_id, now);
      // An open row counts by its check-in time, so a second tap right after checking in is not
      // taken as a check-out. Punches from the member's own device count too. With no rows the
      // maximum is NULL and the test is skipped.
      json last = db.one("SELECT max(coalesce(check_out_ms, check_in_ms)) AS at FROM attendance WHERE store_id = ? AND user_id = ?",
                         {store_id, user_id});
      // A session closed just now may carry a very recent time. A check-in at 23:59:40 is closed
      // at that same instant, and without the closed test a punch at 00:00:10 would be refused as
      // a double.
      if (!closed && last["at"].is_number() && now - last["at"].get<int64_t>() < kDoublePunchMs)
        throw ApiError(409, "Absen Anda baru saja tercatat. Tunggu sebentar sebelum absen lagi.", "DOUBLE_PUNCH");
      json open = open_today(db, store_id, user_id, now, nullptr);
      std::string next = open.is_null() ? "IN" : "OUT";
      // Guards against a stale screen: if the terminal showed IN and the member has since checked
      // in on their own device, the next punch is OUT and is refused instead of ending the
      // session. The field is optional.
      std::string expected = trim(part(req, "expectedNext"));
      if (!expected.empty() && expected != next)
        throw ApiError(409, "Status absen Anda sudah berubah. Ulangi dari awal.", "STATE_CHANGED");
      // Written after all the checks, so a punch they refuse leaves no file behind, and before the
      // row, so a failed write stops the punch from being recorded. The random name keeps photos
      // from overwriting each other.
      std::string file;
      if (has_photo) {
        std::filesystem::create_directories(photo_dir(app));
        file = uuid4() + ".jpg";
        std::ofstream f(photo_dir(app) / file, std::ios::binary);
        f.write(photo->second.content.data(), static_cast<std::streamsize>(photo->second.content.size()));
        if (!f) throw ApiError(500, "Foto gagal disimpan.", "STORAGE");
      }
      if (next == "IN") {
        db.run("INSERT INTO attendance(id, store_id, user_id, check_in_ms, source, terminal_id, latitude, longitude, distance_m, "
               "photo_file) VALUES (?,?,?,?, 'TERMINAL', ?,?,?,?,?)",
               {uuid4(), store_id, user_id, now, t["id"], lat, lon, dist, file.empty() ? json(nullptr) : json(file)});
        out = {{"nama", u["name"]}, {"arah", "IN"}, {"waktu", iso_from_ms(now)}, {"sesiLupaDitutup", closed}};
      } else {
        // A check-out stores only its time and photo. The location tested above is not kept, and
        // source and terminal_id still describe the check-in.
        db.run("UPDATE attendance SET check_out_ms = ?, photo_out_file = ? WHERE id = ?",
               {now, file.empty() ? json(nullptr) : json(file), open["id"]});
        out = {{"nama", u["name"]},
               {"arah", "OUT"},
               {"waktu", iso_from_ms(now)},
               {"masuk", iso_from_ms(open["check_in_ms"].get<int64_t>())},
               {"sesiLupaDitutup", closed}};
      }
      // Accepted kiosk punches are what triggers the clean-up in this file; there is no timer
      // here.
      purge_old_photos(app, db, now);
    });
    // The transaction is over by now, so the new failure count or lock is kept.
    if (refuse) throw *refuse;
    c.send(out, status);
  });
}

}  // namespace qiro
