#pragma once
#include "app.h"

namespace qiro {

// The catalogue's back office beside the product CRUD: categories and brands, the product photo gallery and
// the sample products. Installed before the catalogue routes, whose product detail would take their paths.
void install_barang_routes(App& app);

}  // namespace qiro
