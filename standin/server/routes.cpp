#include "routes.h"

namespace qiro {

void install_routes(App&) {}

}  // namespace qiro
