#pragma once
#include "app.h"

namespace qiro {

// Attendance terminals: the owner's terminal list with one-time pairing codes, and the kiosk side (pairing a
// device with a code, its status, leaving kiosk mode with an owner's or admin's credentials).
void install_kiosk_routes(App& app);

}  // namespace qiro
