#pragma once
#include "app.h"

namespace qiro {

// The signed-in user's own profile and password.
void install_profile_routes(App& app);

}  // namespace qiro
