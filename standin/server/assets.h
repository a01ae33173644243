#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app.h"

namespace qiro {

// Straight-line depreciation per month, from the month after acquisition, for `months` months (0: none):
// each month the depreciable amount (value − residual) ÷ months rounded half up to the rupiah, the last month
// the remainder. Answers the periods ("yyyy-MM") up to and including `until` ("yyyy-MM").
struct Susut {
  std::string periode;
  int64_t jumlah;
};
std::vector<Susut> depreciation(const std::string& acquired, int64_t value, int64_t residual, int64_t months,
                                const std::string& until);

// Rupiah as the asset answers carry it: "1500000.00".
std::string money_text(int64_t rupiah);

// GET /api/mobile/aset (30 a page), GET /api/mobile/aset/{id}, POST /api/mobile/aset (every intent).
void install_asset_routes(App& app);

}  // namespace qiro
