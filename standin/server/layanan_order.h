#pragma once
#include <vector>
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

// The order a line of a service sale charges: its schedule record's `existingOrderId`, or for an extra item
// of that order its `tagihOrderId`; empty for a line sold directly.
std::string charged_order_of(const json& line);
// Why a counter sale cannot charge an order ("Order ORD00001 sudah ditagih", "… sudah dibatalkan", "Order tidak
// ditemukan"); empty when it can.
std::string counter_charge_refusal(Db& db, const std::string& store_id, const std::string& order_id);
// A direct sale's lines with a schedule record create prepaid orders, each charged by that sale for its line.
void create_prepaid_orders(Db& db, const std::string& store_id, const json& lines, const std::vector<int64_t>& amounts,
                           int64_t sale_id, const std::string& metode);

}  // namespace qiro
