#pragma once
#include "app.h"

namespace qiro {

// The salesman commission report of a period, from the `commissions` rows.
void install_komisi_routes(App& app);

}  // namespace qiro
