#pragma once
#include "app.h"

namespace qiro {

// GET/PUT/POST /api/mobile/settings/general: the store's identity, VAT, receipt closings, opening hours and
// business type (the type change rewrites the OWNER role's levels from the type's template when asked).
void install_general_settings_routes(App& app);

}  // namespace qiro
