#pragma once
#include "app.h"

namespace qiro {

// Purchase notes (/api/mobile/purchases: list, __baru__, debts, detail and the intents confirm_item, complete,
// cancel, pay_full, pay_credit) and suppliers (/api/mobile/suppliers).
void install_purchasing_routes(App& app);
void ensure_purchasing_tables(Db& db);
// The demo store's bank accounts and a few purchases: one paid, one booked as a dated debt, one still open.
void seed_demo_purchases(Db& db, const std::string& store, const std::string& owner_id);

// Load tests: `n` notes of one line each (the store's first supplier and product), statuses in turn.
void seed_generated_purchases(Db& db, const std::string& store, const std::string& owner_id, int64_t n);

}  // namespace qiro
