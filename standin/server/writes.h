#pragma once
#include "app.h"
#include "auth.h"

namespace qiro {

// Cashier seats, and the writes the pages queue offline: counter sales (single and batch), service sales,
// field sales, stock moves and expenses. Each write is idempotent on its key within (store, device): a resend
// gets the first answer and records nothing.
void install_write_routes(App& app);

// An expense with the expense route's checks and right, without its idempotency key (a confirmed assistant
// proposal is recorded once by the proposal itself).
json create_expense(Db& db, const StoreAccess& a, const std::string& user_id, const json& fields);

int64_t store_counter_next(Db& db, const std::string& store_id, const std::string& name);

}  // namespace qiro
