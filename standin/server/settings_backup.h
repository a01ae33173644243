#pragma once
#include <string>

#include "app.h"

namespace qiro {

// One CSV field as RFC 4180 writes it: quoted (quotes doubled) when it holds a comma, quote, CR or LF.
std::string csv_field(const std::string& text);
// Rows as CSV: the header line of `columns`, then one line per row, CRLF after every line; null is empty.
std::string rows_csv(const json& rows, const std::vector<std::string>& columns);

// GET/POST /api/mobile/settings/backup: the owner's table list and one table's export after a password check.
void install_backup_routes(App& app);

}  // namespace qiro
