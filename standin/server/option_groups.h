#pragma once
#include "app.h"

namespace qiro {

// Menu option groups ("Level gula", "Topping") kept in their own tables, with the menus that use them. The
// store's `opsi` setting (what the pull hands the till and the sale checks read) is written from them.
void install_option_group_routes(App& app);

}  // namespace qiro
