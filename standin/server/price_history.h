#pragma once
#include "app.h"

namespace qiro {

// One row per price that changed between a product's stored row `before` (null: a new product, nothing
// recorded) and its row now: buying and selling price and each price type ("hargajual:<type>").
void record_price_changes(Db& db, const std::string& store_id, const json& before, const std::string& source,
                          const std::string& changed_by, const std::string& ref_nota = "");
// The product's row as stored, or null.
json product_before(Db& db, const std::string& store_id, const std::string& kode);

// GET /api/mobile/price-history.
void install_price_history_routes(App& app);

}  // namespace qiro
