#pragma once
#include <string>

#include "app.h"

namespace qiro {

// The owner's store settings screens: payment methods, bank accounts and price types
// (/api/mobile/settings/payment), cashier seats, the device lock and the cash-drawer switch
// (/api/mobile/settings/devices), how the store sells (/api/mobile/settings/cara-berjualan) and the loyalty
// rules (/api/mobile/loyalitas).
void install_store_settings_routes(App& app);

// Whether the cash-drawer feature is on; stores that never switched it count as on (the menu was shown).
bool cash_drawer_on(const json& store_row);
// Whether the device lock is on: a seat then moves to another device only when the owner releases it.
bool device_lock_on(const json& store_row);
// The store's loyalty rules as the owner reads and saves them (GET/PUT /api/mobile/loyalitas).
json loyalty_rule_of_store(Db& db, const std::string& store_id);

}  // namespace qiro
