#include "routes.h"

#include "assets.h"
#include "assistant.h"
#include "expenses.h"
#include "auth.h"
#include "barang.h"
#include "catalog.h"
#include "cs.h"
#include "images.h"
#include "impor.h"
#include "attendance.h"
#include "kiosk.h"
#include "meja.h"
#include "layanan.h"
#include "layanan_order.h"
#include "menu_reads.h"
#include "onboarding.h"
#include "profile.h"
#include "seed.h"
#include "selling.h"
#include "settings_backup.h"
#include "signage.h"
#include "settings_general.h"
#include "settings_roles.h"
#include "settings_users.h"
#include "stores.h"
#include "tools.h"
#include "writes.h"

namespace qiro {

void install_routes(App& app) {
  install_auth_routes(app);
  install_store_routes(app);
  install_onboarding_routes(app);
  install_profile_routes(app);
  install_attendance_routes(app);
  install_kiosk_routes(app);
  install_barang_routes(app);
  install_import_routes(app);
  install_catalog_routes(app);
  install_write_routes(app);
  install_selling_routes(app);
  install_meja_routes(app);
  install_layanan_routes(app);
  install_layanan_order_routes(app);
  install_menu_read_routes(app);
  install_backup_routes(app);
  install_general_settings_routes(app);
  install_role_routes(app);
  install_user_routes(app);
  install_asset_routes(app);
  install_expense_routes(app);
  install_tools_routes(app);
  install_image_routes(app);
  install_seed_routes(app);
  install_cs_routes(app);
  install_signage_routes(app);
  install_assistant_routes(app);
}

}  // namespace qiro
