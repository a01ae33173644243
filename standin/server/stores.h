#pragma once
#include "app.h"
#include "auth.h"
#include "rights.h"

namespace qiro {

// Makes a store with `owner_id` as its OWNER; throws 409 when the slug is taken.
json create_store(Db& db, const std::string& owner_id, const std::string& name, std::string slug,
                  const std::string& store_type, const json& settings);
std::string slugify(const std::string& text);
json store_settings(const json& store_row);

void install_store_routes(App& app);

}  // namespace qiro
