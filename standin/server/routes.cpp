#include "routes.h"

#include "auth.h"
#include "catalog.h"
#include "cs.h"
#include "images.h"
#include "kiosk.h"
#include "menu_reads.h"
#include "onboarding.h"
#include "profile.h"
#include "seed.h"
#include "selling.h"
#include "stores.h"
#include "writes.h"

namespace qiro {

void install_routes(App& app) {
  install_auth_routes(app);
  install_store_routes(app);
  install_onboarding_routes(app);
  install_profile_routes(app);
  install_kiosk_routes(app);
  install_catalog_routes(app);
  install_write_routes(app);
  install_selling_routes(app);
  install_menu_read_routes(app);
  install_image_routes(app);
  install_seed_routes(app);
  install_cs_routes(app);
}

}  // namespace qiro
