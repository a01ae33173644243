#pragma once
#include "app.h"

namespace qiro {

// The team's accounts of the active store: GET/POST /api/mobile/users, GET/PUT/DELETE …/users/{username}.
// Nobody but the owner changes the owner's account, nobody deletes their own, and OWNER is never given.
void install_user_routes(App& app);

}  // namespace qiro
