// Attendance terminals and the kiosk's pairing. A pairing code is six digits, valid for ten minutes and usable
// once; only its hash is kept, like the terminal token the device gets in exchange.
#include "kiosk.h"

#include <sodium.h>

#include "attendance.h"
#include "auth.h"
#include "fields.h"
#include "log.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// In milliseconds, 600,000 in all. issue_code adds it to the current time, and the pairing lookup
// wants an expiry strictly later than now, so a code stops working at the very millisecond it
// expires.
static constexpr int64_t kPairCodeMs = 10LL * 60 * 1000;
static constexpr int64_t kExitWindowMs = 15LL * 60 * 1000;
// Failures allowed per terminal within kExitWindowMs. Once five are on record the next attempt is
// refused, even with the right password.
static constexpr int64_t kExitTries = 5;

// Runs each time the routes are installed. IF NOT EXISTS leaves a present table as it is, so a
// column added to this text does not reach a database that already has the table.
static void ensure_tables(Db& db) {
  db.exec(R"SQL(
-- status PENDING (waiting for its pairing code), ACTIVE (paired) or REVOKED.
CREATE TABLE IF NOT EXISTS attendance_terminals (
  id             TEXT PRIMARY KEY,
  store_id       TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  label          TEXT NOT NULL,
  location_mode  TEXT NOT NULL,
  status         TEXT NOT NULL,
  pair_code_hash TEXT,
  pair_expires_ms INTEGER,
  token_hash     TEXT,
  device_id      TEXT,
  device_label   TEXT,
  last_seen_ms   INTEGER,
  created_at     TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS attendance_terminals_store ON attendance_terminals(store_id);
-- Wrong credentials at a terminal's exit, so guessing an owner's password there is slowed down.
CREATE TABLE IF NOT EXISTS kiosk_exit_failures (
  terminal_id TEXT NOT NULL,
  at_ms       INTEGER NOT NULL
);
)SQL");
}

// The match is exact, so lower-case or empty text is refused. Creating and updating a terminal
// both check here before the mode is stored.
static bool known_mode(const std::string& m) { return m == "ENFORCE" || m == "RECORD" || m == "OFF"; }

// Builds the code digit by digit as text, so leading zeros survive: 004217 stays six characters,
// while a number would shrink to 4217 and fail the length check at pairing. sodium_init returns 1
// when the library is already set up, so only a negative result is an error.
static std::string six_digits() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  std::string s;
  for (int i = 0; i < 6; ++i) s += static_cast<char>('0' + randombytes_uniform(10));
  return s;
}

// Gate for the settings routes. The store id it returns is what their queries filter on, so it has
// to run before any of them.
static StoreAccess manager(App& app, Ctx& c) {
  StoreAccess a = require_store(app, c);
  if (a.role != "OWNER" && a.role != "ADMIN")
    throw ApiError(403, "Hanya pemilik atau admin toko yang bisa mengatur terminal absensi.", "FORBIDDEN", "Forbidden");
  return a;
}

// What the settings page may see of a row; the two hashes and the device id are left out. The
// expiry is shown only while PENDING, because revoking a waiting terminal leaves pair_expires_ms
// filled in.
static json terminal_view(const json& t) {
  return {{"id", t["id"]},
          {"label", t["label"]},
          {"status", t["status"]},
          {"deviceLabel", t["device_label"]},
          {"lastSeenAt", t["last_seen_ms"].is_number() ? json(iso_from_ms(t["last_seen_ms"].get<int64_t>())) : json(nullptr)},
          {"pairCodeExpiresAt",
           t["status"] == "PENDING" && t["pair_expires_ms"].is_number() ? json(iso_from_ms(t["pair_expires_ms"].get<int64_t>()))
                                                                        : json(nullptr)},
          {"locationMode", t["location_mode"]}};
}

// Gives the terminal a fresh code (and drops a paired device); answers the code for the owner to read out.
static json issue_code(Db& db, const std::string& id) {
  std::string code;
  // Pairing finds the terminal by the code's hash alone, with no store to narrow it down, so two
  // live codes must not be equal in any store. A clash draws again; expired codes do not count and
  // may be reused.
  do code = six_digits();
  while (!db.one("SELECT 1 AS x FROM attendance_terminals WHERE status = 'PENDING' AND pair_code_hash = ? AND pair_expires_ms > ?",
                 {sha256_hex(code), now_ms()})
              .is_null());
  int64_t until = now_ms() + kPairCodeMs;
  // Overwrites an earlier code, so only the newest one pairs. Clearing token_hash cuts off a
  // paired device: its next request matches no row and gets TERMINAL_UNKNOWN.
  db.run("UPDATE attendance_terminals SET status = 'PENDING', pair_code_hash = ?, pair_expires_ms = ?, token_hash = NULL, "
         "device_id = NULL, device_label = NULL WHERE id = ?",
         {sha256_hex(code), until, id});
  // The plain code exists only in this answer. If it is lost, the way on is to issue another.
  return {{"kode", code}, {"berlakuSampai", iso_from_ms(until)}};
}

// Loads a terminal for a change by the settings routes. An id from another store and a revoked
// terminal get the same 404, so neither can be reissued, updated or revoked again.
static json terminal_of(Db& db, const std::string& store_id, const std::string& id) {
  json t = db.one("SELECT * FROM attendance_terminals WHERE id = ? AND store_id = ? AND status <> 'REVOKED'", {id, store_id});
  if (t.is_null()) throw ApiError(404, "Terminal tidak ditemukan.", "NOT_FOUND");
  return t;
}

// A store that has never saved the setting counts as not requiring a photo.
static bool photo_required(Db& db, const std::string& store_id) {
  json st = store_settings(db.one("SELECT * FROM stores WHERE id = ?", {store_id}));
  return st.value("fotoWajibAbsen", false) == true;
}

// The terminal a kiosk request comes from; a revoked or unknown token ends kiosk mode on the device.
static json kiosk_terminal(Db& db, Ctx& c) {
  std::string token = trim(c.header("x-terminal-token"));
  // The token is hashed before the lookup because the table holds only hashes. An empty header
  // skips the query and is treated as unknown.
  json t = token.empty() ? json(nullptr) : db.one("SELECT * FROM attendance_terminals WHERE token_hash = ?", {sha256_hex(token)});
  if (t.is_null()) throw ApiError(401, "Terminal tidak dikenal.", "TERMINAL_UNKNOWN", "Unauthorized");
  if (t["status"] != "ACTIVE") throw ApiError(403, "Terminal ini sudah dicabut.", "TERMINAL_REVOKED", "Forbidden");
  // Each accepted request counts as a sign of life, which the settings page shows as lastSeenAt.
  // The returned row was read before this update and still holds the earlier time.
  db.run("UPDATE attendance_terminals SET last_seen_ms = ? WHERE id = ?", {now_ms(), t["id"]});
  return t;
}

// Shared by pairing and the status route, so the device gets the same shape from both. The photo
// rule is read from the store afresh, so a changed setting reaches the device with its next status
// call.
static json kiosk_view(Db& db, const json& t) {
  json store = db.one("SELECT id, name FROM stores WHERE id = ?", {t["store_id"]});
  return {{"store", {{"id", store["id"]}, {"name", store["name"]}}},
          {"terminal",
           {{"id", t["id"]},
            {"label", t["label"]},
            {"locationMode", t["location_mode"]},
            {"photoRequired", photo_required(db, t["store_id"].get<std::string>())}}}};
}

void install_kiosk_routes(App& app) {
  Db& db = app.db();
  // The handlers below query these tables, so they are created before any route is registered. The
  // handlers keep references to the app and its database, which must outlive them.
  ensure_tables(db);

  app.on("GET", "/api/mobile/settings/attendance-terminals", [&app, &db](Ctx& c) {
    StoreAccess a = manager(app, c);
    json terminals = json::array();
    // Revoked terminals are listed too, oldest first.
    for (const auto& t : db.query("SELECT * FROM attendance_terminals WHERE store_id = ? ORDER BY created_at", {a.store_id}))
      terminals.push_back(terminal_view(t));
    json staff = json::array();
    for (const auto& m : db.query("SELECT u.id, u.name, u.email, u.username FROM memberships m JOIN users u ON u.id = m.user_id "
                                  "WHERE m.store_id = ? ORDER BY u.name",
                                  {a.store_id}))
    {
      json pin = pin_state(db, a.store_id, m["id"]);
      // The user name, or the email when that is empty. Sent back as userId it finds the same
      // member, since the PIN intents compare it with both columns.
      staff.push_back({{"userId", m["username"] == "" ? m["email"] : m["username"]},
                       {"nama", m["name"]},
                       {"pinAktif", pin["pinAktif"]},
                       {"terkunciSampai", pin["terkunciSampai"]}});
    }
    c.send({{"fotoWajib", photo_required(db, a.store_id)},
            {"geofenceConfigured", geofence_configured(db, a.store_id)},
            {"terminals", terminals},
            {"karyawan", staff}});
  });

  app.on("POST", "/api/mobile/settings/attendance-terminals", [&app, &db](Ctx& c) {
    StoreAccess a = manager(app, c);
    std::string intent = c.str("intent");
    json out;
    // The intents share one transaction and fill out, which is sent only after it ends. An intent
    // that throws therefore never answers with a code or a success message.
    db.tx([&] {
      if (intent == "terminal-create") {
        std::string label = trim(c.str("label"));
        check_text(label, "Nama terminal", {.max = 500});
        std::string mode = c.str("locationMode", "ENFORCE");
        if (label.empty()) throw ApiError(400, "Nama terminal wajib diisi.", "VALIDATION");
        // size() counts bytes, not characters, so a label with accented letters reaches the limit
        // sooner: 41 two-byte letters make 82 and are refused.
        if (label.size() > 80) throw ApiError(400, "Nama terminal terlalu panjang.", "VALIDATION");
        if (!known_mode(mode)) throw ApiError(400, "Mode lokasi tidak dikenal.", "VALIDATION");
        std::string id = uuid4();
        // The row starts without a code and cannot be paired until issue_code fills it in, within
        // the same transaction.
        db.run("INSERT INTO attendance_terminals(id, store_id, label, location_mode, status, created_at) VALUES (?,?,?,?, 'PENDING', ?)",
               {id, a.store_id, label, mode, iso_now()});
        out = issue_code(db, id);
        out["message"] = "Terminal dibuat.";
        out["terminal"] = {{"label", label}};
      } else if (intent == "terminal-reissue") {
        // issue_code updates by id alone, so this lookup is what ties the terminal to the caller's
        // store. It must come first.
        json t = terminal_of(db, a.store_id, c.str("id"));
        out = issue_code(db, t["id"]);
        out["message"] = "Kode baru diterbitkan.";
        out["terminal"] = {{"label", t["label"]}};
      } else if (intent == "terminal-revoke") {
        json t = terminal_of(db, a.store_id, c.str("id"));
        // The token hash stays, so the device learns that it was revoked rather than forgotten.
        db.run("UPDATE attendance_terminals SET status = 'REVOKED', pair_code_hash = NULL WHERE id = ?", {t["id"]});
        out = {{"message", "Terminal dicabut."}};
      } else if (intent == "terminal-update") {
        json t = terminal_of(db, a.store_id, c.str("id"));
        std::string mode = c.str("locationMode");
        if (!known_mode(mode)) throw ApiError(400, "Mode lokasi tidak dikenal.", "VALIDATION");
        db.run("UPDATE attendance_terminals SET location_mode = ? WHERE id = ?", {mode, t["id"]});
        out = {{"message", "Tersimpan."}};
      } else if (intent == "setelan-foto") {
        json st = store_settings(a.store);
        // Only a JSON true switches the rule on; the text "true" or the number 1 switches it off.
        // The settings are saved as one document, so the key is changed in the full copy to keep
        // the others.
        st["fotoWajibAbsen"] = c.arg("fotoWajib") == true;
        db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), a.store_id});
        out = {{"message", "Tersimpan."}};
      } else if (intent == "pin-set" || intent == "pin-remove") {
        std::string who = to_lower(trim(c.str("userId")));
        json u = db.one("SELECT u.* FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.store_id = ? AND "
                        "(lower(u.username) = ? OR lower(u.email) = ?)",
                        {a.store_id, who, who});
        // A blank userId would match a member whose username is empty, so it is refused even when
        // a row was found.
        if (u.is_null() || who.empty()) throw ApiError(404, "Karyawan tidak ditemukan di toko ini.", "NOT_FOUND");
        if (intent == "pin-set") {
          json pin = c.arg("pin");
          // A PIN sent as a number is passed on as empty text, so its digits are not used; leading
          // zeros survive only in a string.
          set_pin(db, a.store_id, u, pin.is_string() ? pin.get<std::string>() : "");
          out = {{"message", "PIN " + u["name"].get<std::string>() + " disimpan."}};
        } else {
          remove_pin(db, a.store_id, u["id"]);
          out = {{"message", "PIN " + u["name"].get<std::string>() + " dihapus."}};
        }
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send(out);
  });

  // Kiosk routes carry a pairing code or the terminal's token, never a session.
  app.on("POST", "/api/mobile/kiosk/pair", {.open = true}, [&db](Ctx& c) {
    std::string code = trim(c.str("code"));
    std::string device = trim(c.str("deviceId"));
    std::string device_label = trim(c.str("deviceLabel"));
    check_text(code, "code", {.max = 16, .id = true});
    check_text(device, "deviceId", {.max = 128, .id = true});
    check_text(device_label, "deviceLabel", {.max = 500});
    // Cut on a character boundary, so a long label never stores half a character.
    if (device_label.size() > 80) {
      size_t cut = 80;
      while (cut > 0 && (static_cast<unsigned char>(device_label[cut]) & 0xC0) == 0x80) --cut;
      device_label.resize(cut);
    }
    json out;
    db.tx([&] {
      // A code of any other length cannot match and skips the query. The update below clears the
      // hash, so a second use of the same code finds nothing.
      json t = code.size() == 6 ? db.one("SELECT * FROM attendance_terminals WHERE status = 'PENDING' AND pair_code_hash = ? "
                                         "AND pair_expires_ms > ?",
                                         {sha256_hex(code), now_ms()})
                                : json(nullptr);
      if (t.is_null())
        throw ApiError(400, "Kode pemasangan salah atau sudah kedaluwarsa. Minta kode baru ke pemilik toko.",
                       "PAIR_CODE_INVALID");
      std::string token = random_hex(32);
      db.run("UPDATE attendance_terminals SET status = 'ACTIVE', pair_code_hash = NULL, pair_expires_ms = NULL, token_hash = ?, "
             "device_id = ?, device_label = ?, last_seen_ms = ? WHERE id = ?",
             {sha256_hex(token), device, device_label, now_ms(), t["id"]});
      t["status"] = "ACTIVE";
      out = kiosk_view(db, t);
      // The device has to keep this token: the table stores only its hash, and no later answer
      // repeats it.
      out["token"] = token;
      log_write("kiosk: terminal paired " + t["id"].get<std::string>());
    });
    c.send(out);
  });

  app.on("GET", "/api/mobile/kiosk/status", {.open = true}, [&db](Ctx& c) {
    // This also refreshes the last-seen time, so a device that polls here stays visible as alive
    // on the settings page.
    json t = kiosk_terminal(db, c);
    json out = kiosk_view(db, t);
    out["serverTime"] = iso_now();
    json st = store_settings(db.one("SELECT * FROM stores WHERE id = ?", {t["store_id"]}));
    // Passed on only when the setting is text; a missing key or another type gives null.
    out["storeLockedMessage"] = st.value("ujiTokoTerkunci", json(nullptr)).is_string() ? st["ujiTokoTerkunci"] : json(nullptr);
    c.send(out);
  });

  // Leaving kiosk mode on the device: an owner or admin of the terminal's store signs with their credentials,
  // and the terminal is revoked (a new code pairs it again).
  app.on("POST", "/api/mobile/kiosk/exit", {.open = true}, [&db](Ctx& c) {
    json t = kiosk_terminal(db, c);
    int64_t now = now_ms();
    // The window slides. With failures at minutes 0, 1, 2, 3 and 4, a try at minute 10 is refused;
    // at minute 15 the first no longer counts and one more try is open. Refused tries are not
    // recorded, so they do not lengthen the wait.
    json tries = db.one("SELECT count(*) AS n FROM kiosk_exit_failures WHERE terminal_id = ? AND at_ms > ?",
                        {t["id"], now - kExitWindowMs});
    if (tries["n"].get<int64_t>() >= kExitTries)
      throw ApiError(429, "Terlalu banyak percobaan. Coba lagi dalam 15 menit.", "TOO_MANY_ATTEMPTS", "Too Many Requests");
    std::string who = to_lower(trim(c.str("username")));
    // The username <> '' condition keeps a blank entry from matching accounts that have no user
    // name.
    json user = db.one("SELECT * FROM users WHERE email = ? OR (username <> '' AND lower(username) = ?)", {who, who});
    // An unknown name and a wrong password are recorded alike and get the same answer, so the
    // reply does not tell which accounts exist.
    if (user.is_null() || !verify_password(user["password_hash"], c.str("password"))) {
      db.run("INSERT INTO kiosk_exit_failures(terminal_id, at_ms) VALUES (?,?)", {t["id"], now});
      throw ApiError(401, "Email/username atau password salah.", "INVALID_CREDENTIALS", "Unauthorized");
    }
    // The role is looked up in the terminal's own store, so an owner of some other store is turned
    // away here.
    json m = db.one("SELECT role FROM memberships WHERE store_id = ? AND user_id = ?", {t["store_id"], user["id"]});
    if (m.is_null() || (m["role"] != "OWNER" && m["role"] != "ADMIN"))
      throw ApiError(403, "Hanya pemilik atau admin toko yang bisa mengeluarkan terminal dari mode absensi.", "FORBIDDEN",
                     "Forbidden");
    // The token hash stays in the row, so a device that still sends its token is told
    // TERMINAL_REVOKED.
    db.run("UPDATE attendance_terminals SET status = 'REVOKED' WHERE id = ?", {t["id"]});
    c.send({{"ok", true}});
  });

  // The punch routes receive the token check as a callback, so they recognise a terminal, refuse
  // it and refresh its last-seen time just as the routes above do.
  install_kiosk_punch_routes(app, [&db](Ctx& c) { return kiosk_terminal(db, c); });
}

}  // namespace qiro
