#pragma once
#include <map>
#include <string>

#include "app.h"
#include "rights.h"

namespace qiro {

// What the read behind each menu screen needs: the same module level, submenu and action as the screen's menu
// entry, so a member who cannot see a menu entry cannot read its data either.
extern const Need kReadProducts;
extern const Need kReadCustomers;
extern const Need kReadExpenses;
extern const Need kReadStockIn;
extern const Need kReadStockOut;

// Report kinds and the right each view needs; an unknown kind is not a report.
const std::map<std::string, Need>& report_needs();

// The read routes of the back-office screens (lists, reports, users, roles, backup tables); each answers 403
// without the right and, until its screen keeps data of its own here, an empty first page.
void install_menu_read_routes(App& app);

}  // namespace qiro
