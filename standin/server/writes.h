#pragma once
#include "app.h"

namespace qiro {

// Cashier seats, and the writes the pages queue offline: counter sales (single and batch), service sales,
// field sales, stock moves and expenses. Each write is idempotent on its key within (store, device): a resend
// gets the first answer and records nothing.
void install_write_routes(App& app);

int64_t store_counter_next(Db& db, const std::string& store_id, const std::string& name);

}  // namespace qiro
