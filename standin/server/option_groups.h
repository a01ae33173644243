#pragma once
#include "app.h"

namespace qiro {

// Menu option groups ("Level gula", "Topping") kept in their own tables, with the menus that use them. The
// store's `opsi` setting (what the pull hands the till and the sale checks read) is written from them.
void install_option_group_routes(App& app);

// The option catalogue the pull hands the till: from the tables once the store's options live there (linked
// choices at their products' current prices), else the store's `opsi` setting as it stands.
json till_options(Db& db, const std::string& store_id, const json& store_row);

}  // namespace qiro
