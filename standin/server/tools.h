#pragma once
#include "app.h"

namespace qiro {

// Notifications, tasks, the setup guide and the phone update manifest (with their test-control rows).
void install_tools_routes(App& app);

}  // namespace qiro
