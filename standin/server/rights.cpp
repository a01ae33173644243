// Menu rights: the role's defaults, a member's own overrides, and the checks every write route makes.
#include "rights.h"

#include <cstring>

#include "util.h"

namespace qiro {

// A code added here gets an explicit level in each branch of role_rights: 5 for OWNER and ADMIN, 0
// for the other roles, unless a line there sets it apart.
static const char* const kModules[] = {"POS",     "PRODUCTS", "INVENTORY", "EXPENSES", "CUSTOMERS",      "PURCHASES",
                                       "REPORTS", "SALES",    "TOOLS",     "SETTINGS", "USER_MANAGEMENT"};

// An action added here is true for OWNER and ADMIN, and false for the other roles until their
// `allow` call lists it.
static const char* const kActions[] = {
    "customers.cs_inbox:open", "customers.list:create",    "customers.list:delete",   "customers.list:edit",
    "expenses.aset:create",    "expenses.aset:delete",     "expenses.aset:edit",      "expenses.aset:mutasi",
    "expenses.data:create",    "pos.layanan_order:assign", "pos.layanan_order:cancel", "pos.meja:add_item",
    "pos.meja:cancel",         "pos.meja:charge",          "pos.meja:merge",          "pos.meja:move",
    "pos.meja:open",           "pos.meja:print_bill",      "pos.meja:send",           "pos.meja:split",
    "pos.meja:take_over",      "pos.meja:void_sent",       "pos.new:checkout",        "pos.new:discount",
    "pos.new:open_drawer",     "pos.new:price_override",   "pos.new:reprint",         "products.list:create",
    "products.list:delete",    "products.list:edit",       "products.list:view_cost", "purchases.create:submit",
    "purchases.list:delete",   "reports.pos:export",       "reports.profit_loss:view", "reports.sales_invoice:export",
    "sales.list:payment",      "sales.load:submit",        "stock.adjustment:submit", "stock.in:submit",
    "stock.out:submit"};

json role_rights(const std::string& role) {
  json levels = json::object(), actions = json::object();
  auto allow = [&](std::initializer_list<const char*> keys) {
    for (auto* k : keys) actions[k] = true;
  };
  if (role == "OWNER" || role == "ADMIN") {
    for (auto* m : kModules) levels[m] = 5;
    for (auto* a : kActions) actions[a] = true;
    if (role == "ADMIN") {
      // Only the levels drop for ADMIN; its actions all stay true. A Need on USER_MANAGEMENT at
      // level 1 or more then fails in `allows`.
      levels["USER_MANAGEMENT"] = 0;
      levels["SETTINGS"] = 3;
    }
  } else if (role == "SALES") {
    for (auto* m : kModules) levels[m] = 0;
    levels["SALES"] = 3;
    levels["CUSTOMERS"] = 1;
    allow({"sales.load:submit", "sales.list:payment"});
  } else {  // KASIR
    // Any role string not tested above lands here too, so an unknown role gets cashier rights.
    for (auto* m : kModules) levels[m] = 0;
    levels["POS"] = 3;
    levels["PRODUCTS"] = 1;
    levels["CUSTOMERS"] = 1;
    allow({"pos.new:checkout", "pos.new:reprint", "pos.new:open_drawer", "pos.meja:open", "pos.meja:add_item",
           "pos.meja:send", "pos.meja:print_bill", "pos.meja:charge", "pos.meja:move", "pos.meja:split",
           "pos.meja:merge"});
  }
  // Writes the refusals out, because `pos_action` takes a missing key as allowed. A cashier is
  // refused "pos.new:discount" only through the false stored here.
  for (auto* a : kActions)
    if (!actions.contains(a)) actions[a] = false;
  return {{"levels", levels}, {"submenus", json::object()}, {"actions", actions}};
}

// Later sources win: role defaults, then `role_levels`, then the member's own maps. The row needs
// a `role` string and a `rights` key, which may be null, since reading an absent key from const
// JSON is undefined.
json membership_rights(const json& membership) {
  json rights = role_rights(membership["role"].get<std::string>());
  if (membership.contains("role_levels") && membership["role_levels"].is_object()) rights["levels"] = membership["role_levels"];
  if (membership["rights"].is_string()) {
    // With exceptions turned off, malformed text parses to a discarded value that is not an
    // object, so the member keeps the rights built so far.
    json own = json::parse(membership["rights"].get<std::string>(), nullptr, false);
    if (own.is_object())
      for (auto& [k, v] : own.items())
        if ((k == "levels" || k == "submenus" || k == "actions") && v.is_object()) rights[k] = v;
  }
  return rights;
}

int Rights::level(const std::string& module) const {
  auto it = levels.find(module);
  if (it == levels.end() || !it->is_number()) return 0;
  double v = it->get<double>();
  // Clamps before cutting the fraction: 7 gives 5, -1 gives 0 and 2.9 gives 2.
  return v < 0 ? 0 : v > 5 ? 5 : static_cast<int>(v);
}

bool Rights::submenu_on(const std::string& key) const {
  auto it = submenus.find(key);
  // JSON compares by type, so a stored 0 or null is not false and leaves the submenu on.
  return it == submenus.end() || *it != false;
}

bool Rights::action(const std::string& key) const {
  auto it = actions.find(key);
  return it != actions.end() && *it == true;
}

bool Rights::pos_action(const std::string& key) const {
  auto it = actions.find(key);
  return it == actions.end() || *it != false;
}

Rights rights_of(const StoreAccess& a) {
  json r = membership_rights(a.membership);
  return {r["levels"], r["submenus"], r["actions"], a.role};
}

// The level counts only when a module is named, and a Need with no key set passes for everyone.
bool allows(const Rights& r, const Need& n) {
  if (n.module && r.level(n.module) < n.level) return false;
  if (n.submenu && !r.submenu_on(n.submenu)) return false;
  if (n.action && !r.action(n.action)) return false;
  if (n.pos_action && !r.pos_action(n.pos_action)) return false;
  return true;
}

void require(const Rights& r, const Need& n) {
  if (!allows(r, n))
    throw ApiError(403, std::string("Anda tidak punya izin ") + n.what + ".", "FORBIDDEN", "Forbidden");
}

// Rebuilds the rights from the membership on each call; with several checks to make, call
// `rights_of` once and use the other overload.
void require(const StoreAccess& a, const Need& n) { require(rights_of(a), n); }

static bool key_ok(const std::string& k, const char* allowed) {
  if (k.empty() || k.size() > 80) return false;
  // strchr also finds the terminating NUL of `allowed`, so a zero byte has to be refused
  // separately.
  for (unsigned char ch : k)
    if (!std::strchr(allowed, ch) || ch == 0) return false;
  return true;
}

json set_member_rights(Db& db, const std::string& store_id, const std::string& user_id, const json& change,
                       bool reset) {
  if (!change.is_object()) throw ApiError(400, "Perubahan hak harus berupa objek.", "VALIDATION");
  static const char* kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  static const char* kLower = "abcdefghijklmnopqrstuvwxyz0123456789_.:-";
  // Checks the whole change before the transaction opens, so one bad key or value means nothing is
  // written. Other top-level names are ignored.
  for (const char* part : {"levels", "submenus", "actions"}) {
    if (!change.contains(part)) continue;
    const json& m = change[part];
    if (!m.is_object()) throw ApiError(400, std::string(part) + " harus berupa objek.", "VALIDATION");
    for (auto& [k, v] : m.items()) {
      bool is_level = std::string(part) == "levels";
      if (!key_ok(k, is_level ? kUpper : kLower))
        throw ApiError(400, std::string("Kunci hak tidak sah: ") + part + ".", "VALIDATION");
      // The type test comes first because `get` would convert other numbers: 3.0 is refused
      // although its value is in range.
      if (is_level ? !(v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 5) : !v.is_boolean())
        throw ApiError(400, is_level ? "Level harus bilangan bulat 0-5." : "Nilai hak harus true atau false.",
                       "VALIDATION");
    }
  }
  json out;
  db.tx([&] {
    json m = db.one("SELECT * FROM memberships WHERE store_id = ? AND user_id = ?", {store_id, user_id});
    if (m.is_null()) throw ApiError(404, "Anggota toko tidak ditemukan.", "NOT_FOUND");
    json rights = reset ? role_rights(m["role"].get<std::string>()) : membership_rights(m);
    // Merges key by key, unlike the whole-map replacement in `membership_rights`: a change naming
    // one action leaves the others as they were.
    for (const char* part : {"levels", "submenus", "actions"})
      if (change.contains(part))
        for (auto& [k, v] : change[part].items()) rights[part][k] = v;
    // Stores all three maps in full, even after a reset, so from now on they stand in for the
    // role's maps when `membership_rights` reads this row.
    db.run("UPDATE memberships SET rights = ? WHERE store_id = ? AND user_id = ?", {rights.dump(), store_id, user_id});
    out = rights;
  });
  return out;
}

}  // namespace qiro
