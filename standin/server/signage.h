#pragma once
#include "app.h"

namespace qiro {

// Store displays: pairing by a one-time code, the playlist with its entity tag, the hidden exit, and the
// background templates the posters draw on.
void install_signage_routes(App& app);

}  // namespace qiro
