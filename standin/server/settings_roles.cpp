// Roles (jabatan) of a store with an access level 0-5 per module; only the owner changes them.
#include "settings_roles.h"

#include <regex>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "util.h"

namespace qiro {

namespace {

// Serves a store's roles: a list, a single role and one write route that branches on intent. A
// role is a row with a code, a name and a JSON map from module slug to level, and kModul fixes
// both the form order and the keys that map may hold. Memberships refer to roles by code only, so
// held_role decides at read time which role counts, and holders builds on it for the list's counts
// and to block deletion. Handlers resolve the store first, check rights next, then call
// ensure_roles so that no query meets a store without roles.
struct Modul {
  const char* slug;
  const char* label;
};
// Display order of the role form.
const Modul kModul[] = {{"POS", "Kasir (POS)"},       {"PRODUCTS", "Barang"},    {"INVENTORY", "Stok"},
                        {"PURCHASES", "Pembelian"},   {"SALES", "Penjualan"},    {"CUSTOMERS", "Pelanggan"},
                        {"EXPENSES", "Biaya & Aset"}, {"REPORTS", "Laporan"},    {"TOOLS", "Alat"},
                        {"SETTINGS", "Pengaturan"},   {"USER_MANAGEMENT", "Manajemen User"}};

// Compares text exactly, so "pos" is not a module while "POS" is.
bool known_module(const std::string& s) {
  for (const auto& m : kModul)
    if (s == m.slug) return true;
  return false;
}

constexpr Need kRead{.module = "USER_MANAGEMENT", .what = "melihat jabatan user"};

// Looks at the access role alone and never at module levels, so level 5 in USER_MANAGEMENT still
// does not let an admin edit roles.
void require_owner(const StoreAccess& a) {
  if (a.role != "OWNER") throw ApiError(403, "Anda tidak punya izin mengubah jabatan.", "FORBIDDEN", "Forbidden");
}

// Counts through held_role rather than in SQL on jabatan, because a member with an empty or stale
// jabatan counts for their tier. A member with role KASIR and jabatan GUDANG counts for GUDANG
// while that role exists, and for KASIR once it is gone.
int64_t holders(Db& db, const std::string& store_id, const std::string& kode) {
  int64_t n = 0;
  for (const auto& m : db.query("SELECT * FROM memberships WHERE store_id = ?", {store_id}))
    if (held_role(db, store_id, m) == kode) n++;
  return n;
}

// Builds a complete map: every module starts at 0 and the input is laid over it. A module left out
// therefore drops to 0 instead of keeping its stored level; {"POS":3} gives POS 3 and 0 for the
// rest.
json levels_body(const json& v) {
  if (!v.is_object()) throw ApiError(400, "levels harus berupa objek.", "VALIDATION");
  json out = json::object();
  for (const auto& m : kModul) out[m.slug] = 0;
  for (auto& [k, lv] : v.items()) {
    if (!known_module(k)) throw ApiError(400, "Modul tidak dikenal: " + k + ".", "VALIDATION");
    // The type test comes first so that get is only called on an integer; 3.0, "3" and true are
    // refused along with -1 and 6.
    if (!lv.is_number_integer() || lv.get<int64_t>() < 0 || lv.get<int64_t>() > 5)
      throw ApiError(400, "Level harus bilangan bulat 0-5.", "VALIDATION");
    out[k] = lv;
  }
  return out;
}

}  // namespace

bool role_exists(Db& db, const std::string& store_id, const std::string& kode) {
  return !db.one("SELECT kode FROM roles WHERE store_id = ? AND kode = ?", {store_id, kode}).is_null();
}

void ensure_roles(Db& db, const std::string& store_id) {
  db.tx([&] {
    // One row of any code is enough to stop here, so a default role that was deleted later does
    // not come back.
    if (!db.one("SELECT kode FROM roles WHERE store_id = ? LIMIT 1", {store_id}).is_null()) return;
    const std::pair<const char*, const char*> tiers[] = {{"OWNER", "Pemilik"}, {"ADMIN", "Admin"}, {"KASIR", "Kasir"}, {"SALES", "Sales"}};
    for (const auto& [kode, nama] : tiers)
      db.run("INSERT INTO roles(store_id, kode, nama, levels) VALUES (?,?,?,?)",
             {store_id, kode, nama, role_rights(kode)["levels"].dump()});
  });
}

void apply_owner_template(Db& db, const std::string& store_id, const std::string& store_type) {
  // Needed first: on a store without roles the UPDATE below would match no row and the template
  // would be lost.
  ensure_roles(db, store_id);
  json lv = role_rights("OWNER")["levels"];
  // Field sales belongs to the wholesale template; the other types start without it.
  if (store_type != "GROSIR") lv["SALES"] = 0;
  db.run("UPDATE roles SET levels = ? WHERE store_id = ? AND kode = 'OWNER'", {lv.dump(), store_id});
}

// The tier is returned without checking that a role of that code exists. The membership must carry
// both keys, since a const JSON lookup does not allow a missing one.
std::string held_role(Db& db, const std::string& store_id, const json& membership) {
  std::string jabatan = membership["jabatan"].is_string() ? membership["jabatan"].get<std::string>() : "";
  if (!jabatan.empty() && role_exists(db, store_id, jabatan)) return jabatan;
  return membership["role"].get<std::string>();
}

void install_role_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/settings/roles", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    ensure_roles(db, a.store_id);
    json out = json::array();
    // Each comparison yields 1 or 0, so DESC lifts the match: GUDANG, ADMIN, OWNER comes out as
    // OWNER, ADMIN, GUDANG.
    for (const auto& r : db.query("SELECT kode, nama FROM roles WHERE store_id = ? ORDER BY kode = 'OWNER' DESC, kode = 'ADMIN' DESC, kode",
                                  {a.store_id}))
      out.push_back({{"kode", r["kode"]}, {"nama", r["nama"]}, {"userCount", holders(db, a.store_id, r["kode"])}});
    c.send({{"roles", out}});
  });

  app.on("GET", R"(/api/mobile/settings/roles/([A-Za-z0-9_]{1,20}))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    ensure_roles(db, a.store_id);
    json r = db.one("SELECT * FROM roles WHERE store_id = ? AND kode = ?", {a.store_id, c.req.matches[1].str()});
    if (r.is_null()) throw ApiError(404, "Jabatan tidak ditemukan.", "NOT_FOUND");
    json modules = json::array();
    for (const auto& m : kModul) modules.push_back({{"slug", m.slug}, {"label", m.label}});
    c.send({{"kode", r["kode"]}, {"nama", r["nama"]}, {"levels", json::parse(r["levels"].get<std::string>())}, {"modules", modules}});
  });

  app.on("POST", "/api/mobile/settings/roles", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a);
    ensure_roles(db, a.store_id);
    std::string intent = c.str("intent");
    std::string kode = trim(c.str("kode"));
    // Rename, delete and levels call this before writing, because an UPDATE or DELETE that matches
    // nothing would otherwise still answer ok.
    auto existing = [&] {
      json r = db.one("SELECT * FROM roles WHERE store_id = ? AND kode = ?", {a.store_id, kode});
      if (r.is_null()) throw ApiError(404, "Jabatan tidak ditemukan.", "NOT_FOUND");
      return r;
    };
    db.tx([&] {
      if (intent == "create") {
        static const std::regex kKode("[A-Z0-9_]{1,20}");
        if (!std::regex_match(kode, kKode))
          throw ApiError(400, "Kode jabatan harus 1-20 huruf besar, angka atau _.", "VALIDATION");
        std::string nama = text_member(c.body, "nama", {.max = 60}, true);
        if (role_exists(db, a.store_id, kode)) throw ApiError(409, "Kode jabatan sudah dipakai.", "CONFLICT");
        // An empty object makes levels_body return all zeros, so a new role grants nothing until a
        // levels request sets it.
        db.run("INSERT INTO roles(store_id, kode, nama, levels) VALUES (?,?,?,?)", {a.store_id, kode, nama, levels_body(json::object()).dump()});
      } else if (intent == "rename") {
        existing();
        std::string nama = text_member(c.body, "nama", {.max = 60}, true);
        db.run("UPDATE roles SET nama = ? WHERE store_id = ? AND kode = ?", {nama, a.store_id, kode});
      } else if (intent == "delete") {
        existing();
        if (to_lower(kode) == "owner") throw ApiError(400, "Jabatan OWNER tidak bisa dihapus.", "VALIDATION");
        // Trimmed and compared without case, so " gudang " confirms GUDANG.
        if (to_lower(trim(c.str("confirm"))) != to_lower(kode))
          throw ApiError(400, "Kode jabatan yang diketik tidak sama.", "CONFIRM_MISMATCH");
        // Without this check the holders would silently fall back to their tier's role through
        // held_role.
        int64_t n = holders(db, a.store_id, kode);
        if (n > 0)
          throw ApiError(409, "Masih dipegang " + std::to_string(n) + " user — pindahkan dulu sebelum menghapus.", "ROLE_HELD");
        db.run("DELETE FROM roles WHERE store_id = ? AND kode = ?", {a.store_id, kode});
      } else if (intent == "levels") {
        existing();
        db.run("UPDATE roles SET levels = ? WHERE store_id = ? AND kode = ?", {levels_body(c.arg("levels")).dump(), a.store_id, kode});
      } else {
        throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
      }
    });
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
