/*
 * Gathers the route installers of the separate feature groups behind one function, so that a
 * caller needs a single call to set up the API. The same App goes by reference through each
 * installer in turn, and no other state passes between them here. Paths and handlers belong to the
 * groups themselves.
 */
#include "routes.h"

#include "analysis.h"
#include "assets.h"
#include "assistant.h"
#include "expenses.h"
#include "komisi.h"
#include "reports.h"
#include "field_sales.h"
#include "auth.h"
#include "barang.h"
#include "catalog.h"
#include "cs.h"
#include "images.h"
#include "impor.h"
#include "invoices.h"
#include "attendance.h"
#include "kiosk.h"
#include "meja.h"
#include "layanan.h"
#include "layanan_order.h"
#include "menu_reads.h"
#include "onboarding.h"
#include "option_groups.h"
#include "price_history.h"
#include "profile.h"
#include "purchasing.h"
#include "seed.h"
#include "selling.h"
#include "settings_backup.h"
#include "signage.h"
#include "settings_general.h"
#include "settings_meja.h"
#include "settings_roles.h"
#include "settings_users.h"
#include "store_settings.h"
#include "stock_watch.h"
#include "stores.h"
#include "suara.h"
#include "tools.h"
#include "variants.h"
#include "writes.h"

namespace qiro {

// A new group needs its header included above and its installer called here; without the call the
// program still builds, but this function does not register the group's routes. The calls run one
// after another in the order written, and nothing is caught, so an exception from one installer
// leaves the groups after it unregistered and passes to the caller.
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
  install_stock_watch_routes(app);
  install_variant_routes(app);
  install_price_history_routes(app);
  install_option_group_routes(app);
  install_backup_routes(app);
  install_general_settings_routes(app);
  install_store_settings_routes(app);
  install_table_settings_routes(app);
  install_role_routes(app);
  install_user_routes(app);
  install_asset_routes(app);
  install_expense_routes(app);
  install_purchasing_routes(app);
  install_invoice_routes(app);
  install_report_routes(app);
  install_komisi_routes(app);
  install_field_sales_routes(app);
  install_tools_routes(app);
  install_analysis_routes(app);
  install_image_routes(app);
  install_seed_routes(app);
  install_cs_routes(app);
  install_signage_routes(app);
  install_suara_routes(app);
  install_assistant_routes(app);
}

}  // namespace qiro
