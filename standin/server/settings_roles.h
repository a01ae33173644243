#pragma once
#include <string>

#include "app.h"

namespace qiro {

// The store's roles, made from the tiers' default levels the first time they are needed.
void ensure_roles(Db& db, const std::string& store_id);
// Rewrites the OWNER role's levels from the template of a business type (other roles are left alone).
void apply_owner_template(Db& db, const std::string& store_id, const std::string& store_type);
// The role code a membership holds: its jabatan when that names a role of the store, else its tier.
std::string held_role(Db& db, const std::string& store_id, const json& membership);
bool role_exists(Db& db, const std::string& store_id, const std::string& kode);

// GET /api/mobile/settings/roles, GET …/roles/{kode}, POST …/roles (create, rename, delete, levels).
void install_role_routes(App& app);

}  // namespace qiro
