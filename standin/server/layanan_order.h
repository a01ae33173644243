#pragma once
#include "app.h"
#include "auth.h"

namespace qiro {

// Service orders: the talent's own orders (status, history, check-in/out, extra items, charging on the spot)
// and the managers' list (assign, cancel).
void install_layanan_order_routes(App& app);

// A new order (DITUGASKAN) from a schedule record; 400 with the schedule checks' messages.
json create_layanan_order(Db& db, const std::string& store_id, const json& rec, const std::string& produk_id,
                          const std::string& nama);
// Marks an order charged by a sale; false when it is unknown, already charged or cancelled.
bool charge_layanan_order(Db& db, const std::string& store_id, const std::string& order_id, int64_t sale_id,
                          const std::string& metode, int64_t total);

// The orders of a recorded service sale: a line's schedule record without `existingOrderId` creates a prepaid
// order, one with it charges that order. Answers the warnings for orders that could not be charged.
json service_sale_orders(Db& db, const std::string& store_id, const json& body, int64_t sale_id, int64_t total);

}  // namespace qiro
