// Team member accounts. USER_MANAGEMENT levels per verb: 1 lists, 2 creates, 3 changes, 4 deletes.
#include "settings_users.h"

#include <regex>

#include "auth.h"
#include "fields.h"
#include "log.h"
#include "rights.h"
#include "settings_roles.h"
#include "util.h"

namespace qiro {

namespace {

// Manages the people of one store, where a person is a users row tied to the store by a
// memberships row. Each route resolves the store, checks the Need for its verb and only then reads
// input. The routes for a single person find their target through member_named, which looks at
// this store's members alone. A chosen jabatan passes checked_role and is stored beside the tier
// that tier_for derives from it; row_of later reads the pair back through held_role. Passwords are
// stored as hashes, and the members query leaves that column out.
constexpr int64_t kPageSize = 20;
constexpr Need kList{.module = "USER_MANAGEMENT", .level = 1, .submenu = "users.list", .what = "melihat daftar user"};
constexpr Need kCreate{.module = "USER_MANAGEMENT", .level = 2, .submenu = "users.list", .what = "menambah user"};
constexpr Need kEdit{.module = "USER_MANAGEMENT", .level = 3, .submenu = "users.list", .what = "mengubah user"};
constexpr Need kDelete{.module = "USER_MANAGEMENT", .level = 4, .submenu = "users.list", .what = "menghapus user"};

// A member's name in the list and the path: their username, or their e-mail when they never chose one.
std::string handle_of(const json& u) {
  std::string name = u["username"].is_string() ? u["username"].get<std::string>() : "";
  return name.empty() ? u["email"].get<std::string>() : name;
}

// OWNER is left out because checked_role would refuse it. ensure_roles runs first so that a new
// store offers choices at once.
json positions(Db& db, const std::string& store_id) {
  ensure_roles(db, store_id);
  json out = json::array();
  for (const auto& r : db.query("SELECT kode, nama FROM roles WHERE store_id = ? AND kode <> 'OWNER' ORDER BY kode = 'ADMIN' DESC, kode", {store_id}))
    out.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}});
  return out;
}

// Ordering by creation time and then id gives ties a fixed order, so a person does not move
// between pages from one request to the next.
json members(Db& db, const std::string& store_id) {
  return db.query(
      "SELECT u.id, u.username, u.email, u.name, u.nohp, u.alamat, u.created_at, m.role, m.jabatan FROM memberships m "
      "JOIN users u ON u.id = m.user_id WHERE m.store_id = ? ORDER BY u.created_at, u.id",
      {store_id});
}

// Expects a row from members, whose role and jabatan held_role needs. An empty phone number
// becomes null, and tglaktif keeps the first ten characters of the ISO time, which is the day
// without the clock.
json row_of(Db& db, const std::string& store_id, const json& m) {
  return {{"username", handle_of(m)},
          {"nama", m["name"]},
          {"jabatan", held_role(db, store_id, m)},
          {"nohp", m["nohp"] == "" ? json(nullptr) : m["nohp"]},
          {"tglaktif", m["created_at"].get<std::string>().substr(0, 10)}};
}

// The member of the active store a path names; 404 for anyone else, in another store or nowhere.
json member_named(Db& db, const std::string& store_id, const std::string& handle) {
  // Scans in code because the handle comes from one of two columns. The match is exact, including
  // case.
  for (const auto& m : members(db, store_id))
    if (handle_of(m) == handle) return m;
  throw ApiError(404, "Pengguna tidak ditemukan.", "NOT_FOUND");
}

// Custom roles get the KASIR tier: GUDANG gives KASIR, ADMIN stays ADMIN. The tier is what
// held_role falls back to if the role is later deleted. OWNER would also turn into KASIR here, so
// the owner's membership must not be written through this.
std::string tier_for(const std::string& jabatan) {
  return jabatan == "ADMIN" || jabatan == "SALES" ? jabatan : "KASIR";
}

// The owner test ignores case and comes before the lookup, so "Owner" gets 403 whether or not such
// a role exists. ensure_roles must precede role_exists, or ADMIN would be unknown in a store whose
// roles were not made yet.
std::string checked_role(Db& db, const std::string& store_id, const std::string& jabatan) {
  if (jabatan.empty()) throw ApiError(400, "Jabatan wajib dipilih.", "VALIDATION");
  if (to_lower(jabatan) == "owner") throw ApiError(403, "Jabatan OWNER tidak bisa diberikan.", "FORBIDDEN", "Forbidden");
  ensure_roles(db, store_id);
  if (!role_exists(db, store_id, jabatan)) throw ApiError(400, "Jabatan tidak dikenal.", "VALIDATION");
  return jabatan;
}

// An empty password fails the lower bound, which is why the PUT handler calls this only when one
// was given.
void check_password(const std::string& pw) {
  if (pw.size() < 6) throw ApiError(400, "Password minimal 6 karakter.", "PASSWORD_TOO_SHORT");
  if (pw.size() > 128) throw ApiError(400, "Password terlalu panjang (maksimal 128 karakter).", "PASSWORD_TOO_LONG");
}

}  // namespace

void install_user_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/users", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kList);
    const std::string search = to_lower(trim(c.param("search")));
    int64_t page = page_param(c.param("page"));
    json all = json::array();
    for (const auto& m : members(db, a.store_id)) {
      json r = row_of(db, a.store_id, m);
      if (!search.empty()) {
        // The fields are joined by spaces, so a search can span two of them: "putri kasir" finds
        // Ani Putri with role KASIR. The role is matched by its code, not its display name.
        std::string hay = to_lower(r["username"].get<std::string>() + " " + r["nama"].get<std::string>() + " " + r["jabatan"].get<std::string>());
        if (hay.find(search) == std::string::npos) continue;
      }
      all.push_back(r);
    }
    int64_t total = static_cast<int64_t>(all.size());
    json rows = json::array();
    // With 45 matches, page 3 covers indexes 40 to 44 and totalPages is (45 + 19) / 20 = 3. Page 4
    // would start at 60, past the bound of 45, and returns an empty list.
    for (int64_t i = (page - 1) * kPageSize; i < std::min(total, page * kPageSize); i++) rows.push_back(all[i]);
    c.send({{"users", rows},
            {"total", total},
            {"page", page},
            {"totalPages", (total + kPageSize - 1) / kPageSize},
            {"canManage", allows(rights_of(a), kCreate)},
            {"positions", positions(db, a.store_id)}});
  });

  app.on("POST", "/api/mobile/users", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kCreate);
    // The pattern has no @ or slash, so a username cannot look like an e-mail address and always
    // fits one path segment.
    static const std::regex kName("[a-z0-9._-]{3,30}");
    std::string username = trim(c.str("username"));
    if (!std::regex_match(username, kName))
      throw ApiError(400, "Username 3-30 huruf kecil, angka, titik, - atau _.", "VALIDATION");
    std::string nama = text_member(c.body, "nama", {.max = 120}, true);
    std::string jabatan = checked_role(db, a.store_id, trim(c.str("jabatan")));
    std::string password = c.str("password");
    check_password(password);
    std::string nohp = text_member(c.body, "nohp", {.max = 30});
    std::string alamat = text_member(c.body, "alamat", {.max = 500, .multiline = true});
    db.tx([&] {
      // The search covers users of all stores and ignores case, since usernames are shared by the
      // whole system. It runs in the same transaction as the insert that relies on it.
      if (!db.one("SELECT id FROM users WHERE username = ? COLLATE NOCASE", {username}).is_null())
        throw ApiError(409, "Username sudah dipakai.", "USERNAME_TAKEN");
      std::string id = uuid4();
      db.run("INSERT INTO users(id, email, name, password_hash, nohp, alamat, username, created_at) VALUES (?,?,?,?,?,?,?,?)",
             {id, username + "@tim.kovra.local", nama, hash_password(password), nohp, alamat, username, iso_now()});
      // Written together with the users row: an account without a membership would hold its
      // username yet appear in no store's list.
      db.run("INSERT INTO memberships(store_id, user_id, role, jabatan) VALUES (?,?,?,?)", {a.store_id, id, tier_for(jabatan), jabatan});
    });
    log_write("users: account " + username + " created in store " + a.store_id);
    c.send({{"ok", true}, {"username", username}}, 201);
  });

  const std::string one = R"(/api/mobile/users/([^/]{1,254}))";

  app.on("GET", one, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kList);
    json m = member_named(db, a.store_id, c.req.matches[1].str());
    json u = row_of(db, a.store_id, m);
    u["alamat"] = m["alamat"] == "" ? json(nullptr) : m["alamat"];
    c.send({{"user", u}, {"positions", positions(db, a.store_id)}});
  });

  app.on("PUT", one, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kEdit);
    Session& s = app.auth(c);
    json m = member_named(db, a.store_id, c.req.matches[1].str());
    // Read from the membership's tier, not its jabatan, so an owner who shows another role is
    // still treated as the owner.
    const bool target_owner = m["role"] == "OWNER";
    // The owner's account (its password above all) is the owner's alone: anything else is a takeover.
    if (target_owner && m["id"] != s.user_id)
      throw ApiError(403, "Akun pemilik toko hanya bisa diubah oleh pemiliknya sendiri.", "FORBIDDEN", "Forbidden");
    std::string nama = text_member(c.body, "nama", {.max = 120}, true);
    std::string jabatan = trim(c.str("jabatan"));
    if (target_owner) {
      // The owner may leave jabatan out, send back the role shown to them or send OWNER. Whichever
      // it is, the value is not stored.
      if (!jabatan.empty() && jabatan != held_role(db, a.store_id, m) && jabatan != "OWNER")
        throw ApiError(400, "Jabatan pemilik toko tidak bisa diubah.", "VALIDATION");
    } else {
      jabatan = checked_role(db, a.store_id, jabatan);
    }
    json pw = c.arg("password");
    // Null and an empty string both mean that the password stays as it is; a number is refused
    // rather than quietly ignored.
    if (!pw.is_null() && !pw.is_string()) throw ApiError(400, "password harus berupa teks.", "VALIDATION");
    std::string password = pw.is_string() ? pw.get<std::string>() : "";
    if (!password.empty()) check_password(password);
    std::string nohp = text_member(c.body, "nohp", {.max = 30});
    std::string alamat = text_member(c.body, "alamat", {.max = 500, .multiline = true});
    const std::string uid = m["id"];
    db.tx([&] {
      db.run("UPDATE users SET name = ?, nohp = ?, alamat = ? WHERE id = ?", {nama, nohp, alamat, uid});
      // The owner's membership is skipped because tier_for would store KASIR and take the store
      // away from its owner.
      if (!target_owner)
        db.run("UPDATE memberships SET role = ?, jabatan = ? WHERE store_id = ? AND user_id = ?", {tier_for(jabatan), jabatan, a.store_id, uid});
      if (!password.empty()) {
        db.run("UPDATE users SET password_hash = ? WHERE id = ?", {hash_password(password), uid});
        // When someone else sets the password, the member's sessions end and they must sign in
        // with the new one. When members change their own, both ids are equal, the two conditions
        // exclude each other and no session is removed.
        db.run("DELETE FROM sessions WHERE user_id = ? AND user_id <> ?", {uid, s.user_id});
      }
    });
    c.send({{"ok", true}});
  });

  app.on("DELETE", one, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kDelete);
    Session& s = app.auth(c);
    json m = member_named(db, a.store_id, c.req.matches[1].str());
    // Tested before the owner rule, so an owner who targets their own account gets this 400 and
    // not the 403.
    if (m["id"] == s.user_id) throw ApiError(400, "Anda tidak bisa menghapus akun Anda sendiri.", "VALIDATION");
    if (m["role"] == "OWNER") throw ApiError(403, "Akun pemilik toko tidak bisa dihapus.", "FORBIDDEN", "Forbidden");
    if (to_lower(trim(c.str("confirm"))) != to_lower(handle_of(m)))
      throw ApiError(400, "Username yang diketik tidak sama.", "CONFIRM_MISMATCH");
    // Only the tie to this store goes. The users row stays, so the username remains taken and
    // memberships in other stores are untouched.
    db.run("DELETE FROM memberships WHERE store_id = ? AND user_id = ?", {a.store_id, m["id"]});
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
