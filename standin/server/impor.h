#pragma once
#include <string>
#include <vector>

#include "app.h"

namespace qiro {

// A spreadsheet read into rows of text cells (XLSX, ODS, XLS, CSV/TSV in UTF-8, UTF-16 or Windows-1252, JSON),
// within the reader's limits; `fatal` names the limit or fault that stopped it.
struct ImportTable {
  std::string sheet;
  std::vector<std::vector<std::string>> rows;
  std::string fatal;
};
ImportTable read_import_table(const std::string& bytes);

// Money as typed in other applications: "Rp 15.000", "15.000,50", "15000"; whole rupiah, halves up.
// False when the text is not an amount.
bool read_import_money(const std::string& text, int64_t& out);

void install_import_routes(App& app);

}  // namespace qiro
