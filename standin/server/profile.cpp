// The signed-in user's own profile (name, phone, address, birth date) and password change.
#include "profile.h"

#include "auth.h"
#include "fields.h"
#include "log.h"
#include "util.h"

namespace qiro {

// Reads the users row afresh at the call, so the reply sent after an update shows what was stored
// and not what was posted. The jabatan comes from the membership in the resolved store and is
// empty text when no store is resolved.
static json profile_of(Db& db, const Session& s, const std::optional<StoreAccess>& store) {
  json u = db.one("SELECT * FROM users WHERE id = ?", {s.user_id});
  // Optional fields are stored as empty text when cleared, and the reply turns that into null.
  auto or_null = [&](const char* col) { return u[col] == "" ? json(nullptr) : u[col]; };
  return {{"nama", u["name"]},
          {"nohp", or_null("nohp")},
          {"alamat", or_null("alamat")},
          {"tgllahir", or_null("tgllahir")},
          {"username", u["username"]},
          {"jabatan", store ? store->membership["jabatan"] : json("")},
          {"email", u["email"]}};
}

void install_profile_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/me/profile", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    c.send(profile_of(db, s, optional_store(app, c)));
  });

  app.on("POST", "/api/mobile/me/profile", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    std::string intent = c.str("intent");
    if (intent == "update_profile") {
      json u = db.one("SELECT * FROM users WHERE id = ?", {s.user_id});
      // A field sent as null (or empty) clears it; a field left out keeps its value.
      auto pick = [&](const char* key, const char* col) -> std::string {
        // Covers a missing body as well as a missing key, so posting the intent alone writes the
        // old values back.
        if (!c.body.is_object() || !c.body.contains(key)) return u[col].get<std::string>();
        const json& v = c.body[key];
        if (v.is_null()) return "";
        if (!v.is_string()) throw ApiError(400, std::string(key) + " harus berupa teks.", "VALIDATION");
        std::string text = trim(v.get<std::string>());
        // Line breaks are accepted in alamat alone. The 500 limit is the general one; nama and
        // nohp get tighter limits below.
        check_text(text, key, {.max = 500, .multiline = std::string(key) == "alamat"});
        return text;
      };
      std::string nama = pick("nama", "name");
      // pick returns empty text for null and for blanks, so a name can be left out but not
      // cleared.
      if (nama.empty()) throw ApiError(400, "Nama wajib diisi.", "VALIDATION");
      if (nama.size() > 120) throw ApiError(400, "Nama terlalu panjang.", "VALIDATION");
      std::string nohp = pick("nohp", "nohp"), alamat = pick("alamat", "alamat"), tgl = pick("tgllahir", "tgllahir");
      if (nohp.size() > 30) throw ApiError(400, "Nomor HP terlalu panjang.", "VALIDATION");
      if (alamat.size() > 500) throw ApiError(400, "Alamat terlalu panjang.", "VALIDATION");
      if (!tgl.empty() && !valid_date(tgl))
        throw ApiError(400, "Tanggal lahir harus berformat yyyy-MM-dd.", "VALIDATION");
      // The fields are written in one statement after the checks, so a refused field leaves the
      // row as it was.
      db.run("UPDATE users SET name = ?, nohp = ?, alamat = ?, tgllahir = ?, username = ? WHERE id = ?",
             {nama, nohp, alamat, tgl, pick("username", "username"), s.user_id});
      c.send(profile_of(db, s, optional_store(app, c)));
      return;
    }
    if (intent == "change_password") {
      std::string current = c.str("currentPassword"), next = c.str("newPassword");
      json u = db.one("SELECT password_hash FROM users WHERE id = ?", {s.user_id});
      // The current password is checked before the new one is measured, so a wrong current
      // password is the error reported first.
      if (!verify_password(u["password_hash"], current))
        throw ApiError(400, "Password saat ini salah.", "WRONG_PASSWORD");
      if (next.size() < 6) throw ApiError(400, "Password baru minimal 6 karakter.", "PASSWORD_TOO_SHORT");
      if (next.size() > 128) throw ApiError(400, "Password terlalu panjang (maksimal 128 karakter).", "PASSWORD_TOO_LONG");
      // Hashed before the transaction opens, which leaves just the two writes inside it.
      std::string hash = hash_password(next);
      // The new hash and the removal of the other sessions belong together: a password change that
      // kept old sessions alive would leave them signed in.
      db.tx([&] {
        db.run("UPDATE users SET password_hash = ? WHERE id = ?", {hash, s.user_id});
        // Whoever knew the old password is signed out everywhere; the device that changed it stays in.
        db.run("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?", {s.user_id, s.token_hash});
      });
      log_write("auth: password changed for user " + s.user_id + "; other sessions ended");
      c.send({{"ok", true}, {"message", "Password berhasil diubah."}});
      return;
    }
    // Both known intents return above, so this is reached just for an unknown or empty one.
    throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
  });
}

}  // namespace qiro
