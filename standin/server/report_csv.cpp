// A report table as CSV: UTF-8 with a byte-order mark, RFC 4180 quoting, CRLF lines. Plain C++, so every
// build has it (the XLSX and PDF writers need libraries the Windows build lacks).
#include <string>

#include "report_files.h"

namespace qiro {

namespace {

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

}  // namespace

std::string report_csv(const ReportTable& t) {
  std::string out = "\xEF\xBB\xBF";
  auto line = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i) out += ',';
      out += csv_field(cells[i]);
    }
    out += "\r\n";
  };
  line(t.headers);
  std::vector<std::string> cells;
  for (const auto& r : t.rows) {
    cells.clear();
    for (const auto& c : r) cells.push_back(c.number ? std::to_string(*c.number) : c.text);
    line(cells);
  }
  return out;
}

}  // namespace qiro
