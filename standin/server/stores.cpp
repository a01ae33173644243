// Stores, memberships and what a member may do there: store list and switch, store creation, menu rights and
// capabilities.
#include "stores.h"

#include "store_settings.h"

#include "attendance.h"

#include <cctype>

#include "log.h"
#include "rights.h"
#include "util.h"

namespace qiro {

// Lower-cases the text, keeps letters and digits, and turns each run of other characters into one
// dash. No dash is added while the result is still empty, so leading symbols vanish, and a
// trailing dash is popped: "Toko  Budi & Co." becomes "toko-budi-co". Text without letters or
// digits gives an empty string, which callers must handle.
std::string slugify(const std::string& text) {
  std::string out;
  for (unsigned char ch : to_lower(text)) {
    if (std::isalnum(ch))
      out += static_cast<char>(ch);
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.substr(0, 60);
}

// The settings column holds JSON as text. A null row, a non-string column, unparsable text or JSON
// that is not an object all come back as an empty object, so callers can use contains() and
// value() without checking first. Parsing with exceptions off yields a discarded value, which
// fails the is_object() test.
json store_settings(const json& store_row) {
  if (store_row.is_null() || !store_row["settings"].is_string()) return json::object();
  json s = json::parse(store_row["settings"].get<std::string>(), nullptr, false);
  return s.is_object() ? s : json::object();
}

json create_store(Db& db, const std::string& owner_id, const std::string& name_in, std::string slug,
                  const std::string& store_type, const json& settings) {
  // Trimming comes first, so a name of blanks only is rejected as empty. The limit of 120 counts
  // bytes, so accented letters use up more than one.
  std::string name = trim(name_in);
  if (name.empty()) throw ApiError(400, "Nama toko wajib diisi.", "VALIDATION");
  if (name.size() > 120) throw ApiError(400, "Nama toko terlalu panjang.", "VALIDATION");
  slug = slugify(slug.empty() ? name : slug);
  // Reached when the slug source has no usable characters, such as a name of "***"; a random
  // suffix stands in.
  if (slug.empty()) slug = "toko-" + random_hex(3);
  std::string id = uuid4();
  // The slug check and both inserts share one transaction, so a taken slug stops the work before
  // either row is written and the store is created together with its owner's membership.
  db.tx([&] {
    if (!db.one("SELECT id FROM stores WHERE slug = ?", {slug}).is_null())
      throw ApiError(409, "Alamat toko (slug) sudah dipakai.", "SLUG_TAKEN");
    db.run("INSERT INTO stores(id, name, slug, store_type, settings, created_at) VALUES (?,?,?,?,?,?)",
           {id, name, slug, store_type.empty() ? "RETAIL" : store_type, settings.dump(), iso_now()});
    db.run("INSERT INTO memberships(store_id, user_id, role, jabatan) VALUES (?,?, 'OWNER', 'Pemilik')", {id, owner_id});
  });
  // Reads the row back, so the caller gets settings as stored text, to be opened with
  // store_settings().
  return db.one("SELECT * FROM stores WHERE id = ?", {id});
}

// The handlers keep references to app and its database, so both must outlive the registered
// routes.
void install_store_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/store", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    json rows = db.query(
        "SELECT st.id, st.name, m.role, m.jabatan FROM memberships m JOIN stores st ON st.id = m.store_id "
        "WHERE m.user_id = ? ORDER BY st.created_at, st.name",
        {s.user_id});
    c.send(rows);
  });

  app.on("POST", "/api/store/switch", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    std::string id = c.str("storeId");
    if (id.empty()) throw ApiError(400, "storeId wajib diisi.", "VALIDATION");
    // Membership must be proven before the update, since the store id comes straight from the
    // request.
    if (db.one("SELECT 1 AS x FROM memberships WHERE store_id = ? AND user_id = ?", {id, s.user_id}).is_null())
      throw ApiError(403, "Anda tidak punya akses ke toko ini.", "NOT_A_MEMBER", "Forbidden");
    // Matching on the token hash changes this session alone; the user's other sessions keep their
    // active store.
    db.run("UPDATE sessions SET active_store_id = ? WHERE token_hash = ?", {id, s.token_hash});
    c.send({{"ok", true}, {"storeId", id}});
  });

  app.on("GET", "/api/mobile/admin/meta", [&app, &db](Ctx& c) {
    app.auth(c);
    auto store = optional_store(app, c);
    if (!store) {
      c.send({{"levels", json::object()},
              {"submenus", json::object()},
              {"actions", json::object()},
              {"storeRole", nullptr},
              {"canCreateStore", true},
              {"menuMaturity", nullptr}});
      return;
    }
    // The two switches below can only take menus away from this local result; they never grant
    // one.
    json rights = membership_rights(store->membership);
    // Attendance switched off (or not yet used) hides its menus: the own check-in and the attendance report.
    if (!attendance_active(db, store->store)) rights["submenus"]["reports.attendance"] = false;
    // The cash drawer switched off hides its menu; sessions and history stay.
    if (!cash_drawer_on(store->store)) rights["submenus"]["pos.kas"] = false;
    json settings = store_settings(store->store);
    std::string maturity = settings.value("menuMaturity", std::string("LENGKAP"));
    c.send({{"levels", rights["levels"]},
            {"submenus", rights["submenus"]},
            {"actions", rights["actions"]},
            {"storeRole", store->role},
            {"canCreateStore", true},
            {"menuMaturity", maturity}});
  });

  app.on("GET", "/api/mobile/me/capabilities", [&app](Ctx& c) {
    app.auth(c);
    auto store = optional_store(app, c);
    std::string role = store ? store->role : "";
    json settings = store ? store_settings(store->store) : json::object();
    // Only a stored boolean false turns field sales off; a missing key or null leaves it on.
    bool sales_off = settings.contains("jualSalesLapangan") && settings["jualSalesLapangan"] == false;
    bool salesman = role == "SALES";
    json modes = json::array();
    if (!salesman) modes.push_back("KASIR");
    // Field sales stay a mode of their own only for those whose rights reach the sales menu.
    bool sales_rights = store && allows(rights_of(*store), {.module = "SALES", .submenu = "sales_force"});
    // An owner with sales rights gets KASIR and SALES, a SALES member gets SALES alone. With field
    // sales off, that member's list stays empty and the reply falls back to KASIR.
    if ((salesman || ((role == "OWNER" || role == "ADMIN") && sales_rights)) && !sales_off) modes.push_back("SALES");
    c.send({{"mode", salesman && !sales_off ? "SALES" : "KASIR"},
            {"availableModes", modes.empty() ? json::array({"KASIR"}) : modes},
            {"isSalesman", salesman},
            // Only an account that has nothing but field sales is shut out; the owner keeps the cashier.
            {"salesDimatikan", sales_off && salesman}});
  });

  app.on("POST", "/api/mobile/akun/hapus", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    json alasan = c.arg("alasan");
    // Only records the request; the account and session are left untouched here. A reason that is
    // not a string is stored as null.
    db.run("INSERT INTO account_deletion_requests(user_id, alasan, created_at) VALUES (?,?,?)",
           {s.user_id, alasan.is_string() ? alasan : json(nullptr), iso_now()});
    c.send({{"ok", true}, {"message", "Permintaan penghapusan akun diterima."}});
  });
}

}  // namespace qiro
