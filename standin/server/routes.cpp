#include "routes.h"

#include "auth.h"
#include "catalog.h"
#include "seed.h"
#include "stores.h"

namespace qiro {

void install_routes(App& app) {
  install_auth_routes(app);
  install_store_routes(app);
  install_catalog_routes(app);
  install_seed_routes(app);
}

}  // namespace qiro
