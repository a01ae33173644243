#pragma once
#include "app.h"

namespace qiro {

// Store creation for new owners: the onboarding meta (store types and business lines), the store-id check, the
// owner's WhatsApp verification and the creation itself, which prepares price types, payment methods and a
// small starting catalogue from the owner's answers. With test control, the WhatsApp side of the verification
// (the owner's message arriving, the session running out) is driven from /api/_test/.
void install_onboarding_routes(App& app);

// The starting catalogue a store of this type gets; `pecahan` adds goods sold by weight.
json starter_products(const std::string& store_type, bool pecahan);

// The store types a store may have ({value, label, description, …}), and weekly opening hours read as the
// onboarding reads them (null, or sen…min each null or ["HH:MM", "HH:MM"]); throws 400 otherwise.
const json& onboarding_store_types();
json onboarding_opening_hours(const json& v);

}  // namespace qiro
