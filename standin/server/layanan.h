#pragma once
#include <vector>
#include "app.h"
#include "auth.h"

namespace qiro {

// Service presets (the catalogue the service cart sells from), the standard phone-credit package and the
// recent top-up destinations.
void install_layanan_routes(App& app);

// The checked amounts of a service sale: per line what the customer pays by its kind (margin kinds price ×
// quantity, a transfer principal + fee, a withdrawal its fee unless deducted), per line its margin-kind sales,
// and the cart discount. Refuses (400/403) a fee beyond a deducted withdrawal's principal, a discount without
// "pos.new:discount" or above the margin, and a preset line's changed price without "pos.new:price_override".
struct ServiceSaleAmounts {
  std::vector<int64_t> line;
  std::vector<int64_t> sales;
  int64_t diskon = 0;
};
ServiceSaleAmounts service_sale_amounts(Db& db, const StoreAccess& a, const json& body);
// The cart discount shared over the sales one cart is recorded as (groups of line indexes), by their
// margin-kind sales; the shares add up to the discount.
std::vector<int64_t> share_service_discount(const ServiceSaleAmounts& m, const std::vector<std::vector<size_t>>& groups);

// After a service sale is recorded: a phone-credit line whose price differs from its price table, sold by a
// member who may override prices, becomes the table's price for that operator and nominal.
void service_sale_recorded(Db& db, const StoreAccess& a, const json& body);

// A preset of a fixture or of the demo store, in the answer's own shape.
void seed_layanan_preset(Db& db, const std::string& store_id, const json& preset);
// The demo store's presets: every kind, a scheduled service, a service sold by fractions, the standard credit
// package and one operator's own credit price.
void seed_layanan_demo(Db& db, const std::string& store_id);

}  // namespace qiro
