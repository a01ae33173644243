#pragma once
#include "app.h"

namespace qiro {

// Registers the API routes of every group on the app.
void install_routes(App& app);

}  // namespace qiro
