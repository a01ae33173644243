#pragma once
#include <string>

#include "auth.h"

namespace qiro {

// A member's menu rights in a store, exactly as admin/meta publishes them: module levels 0-5 per upper-case
// module code (1 view, 2 add, 3 change, 4 delete, 5 everything), submenus switched off by false, actions
// allowed by true, and the store role. The server refuses what these refuse, so a page can never do more
// than its menus show.
json role_rights(const std::string& role);
// The role's rights with the membership's own `rights` ({levels?, submenus?, actions?}, each replacing the
// role's map) applied.
json membership_rights(const json& membership);

struct Rights {
  json levels = json::object();
  json submenus = json::object();
  json actions = json::object();
  std::string role;

  // A missing or non-numeric level counts as 0.
  int level(const std::string& module) const;
  // Only false switches a submenu off.
  bool submenu_on(const std::string& key) const;
  // Back-office actions are refused unless explicitly true.
  bool action(const std::string& key) const;
  // Selling actions are allowed unless explicitly false (the pages' own rule for the cashier screens).
  bool pos_action(const std::string& key) const;
};
Rights rights_of(const StoreAccess& a);

// What one write needs; a field left empty is not checked.
struct Need {
  const char* module = nullptr;
  int level = 1;
  const char* submenu = nullptr;
  const char* action = nullptr;      // must be true
  const char* pos_action = nullptr;  // must not be false
  const char* what = "melakukan ini";  // "Anda tidak punya izin <what>."
};
bool allows(const Rights& r, const Need& n);
// Throws 403 {message "Anda tidak punya izin <what>.", code FORBIDDEN, error Forbidden} when refused.
void require(const StoreAccess& a, const Need& n);
void require(const Rights& r, const Need& n);

// Validates and stores a member's own rights: `change` holds maps to merge ({levels?, submenus?, actions?});
// with `reset` the member first goes back to the role's rights. Answers the rights now in force.
json set_member_rights(Db& db, const std::string& store_id, const std::string& user_id, const json& change,
                       bool reset);

}  // namespace qiro
