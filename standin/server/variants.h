#pragma once
#include "app.h"

namespace qiro {

// Variant parents and their variants (ordinary products with `induk` and `label`): list, detail, new parent,
// every missing combination at once, detaching one, deleting a parent (its variants stay products).
void install_variant_routes(App& app);

}  // namespace qiro
