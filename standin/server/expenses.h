#pragma once
#include "app.h"

namespace qiro {

// Expense types (GET/POST /api/mobile/expense-types) and the cash drawer of a device (GET/POST /api/mobile/kas).
void install_expense_routes(App& app);

}  // namespace qiro
