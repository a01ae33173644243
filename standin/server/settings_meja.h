#pragma once
#include "app.h"

namespace qiro {

// GET/POST /api/mobile/settings/layanan-meja: the table-service mode, the table bill's service charge, PBJT and
// rounding, kitchen stations and the category map, areas and tables (one by one or a numbered run at once).
void install_table_settings_routes(App& app);

}  // namespace qiro
