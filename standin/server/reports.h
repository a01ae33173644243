#pragma once
#include "app.h"

namespace qiro {

// Report views (`/reports/{kind}`, 50 rows a page) and their exports, the profit and loss summary and its
// export, all from the store's recorded sales and expenses.
void install_report_routes(App& app);

}  // namespace qiro
