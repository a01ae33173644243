#pragma once
#include "app.h"

namespace qiro {

// Stock counts (PS notes), the stock overview, expiring lots, the ABC analysis and the shopping list.
void install_stock_watch_routes(App& app);

}  // namespace qiro
