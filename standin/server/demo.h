#pragma once
#include "app.h"

namespace qiro {

// The demo store's catalogue: {settings, products, customers} in the fixture's own shapes.
json demo_catalogue();
// Stores the compiled-in QRIS picture as an image of the store; answers its address.
std::string demo_qris_image(Db& db, const std::string& store_id);

}  // namespace qiro
