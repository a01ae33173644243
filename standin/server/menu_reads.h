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

}  // namespace qiro
