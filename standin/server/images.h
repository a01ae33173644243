#pragma once
#include "app.h"

namespace qiro {

void install_image_routes(App& app);

}  // namespace qiro
