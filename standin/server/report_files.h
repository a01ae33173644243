#pragma once
// A report table written as a file: CSV (UTF-8 with BOM, RFC 4180, CRLF), XLSX (one sheet, numbers as numbers)
// or PDF (A4, the header row on every page, page numbers).
#include <optional>
#include <string>
#include <vector>

namespace qiro {

struct ReportCell {
  std::string text;               // as shown
  std::optional<int64_t> number;  // the value a spreadsheet adds up, when the cell is a number
};

struct ReportTable {
  std::string title;
  std::string subtitle;  // the period, shown under the title
  std::vector<std::string> headers;
  std::vector<bool> right;  // per column: aligned right
  std::vector<std::vector<ReportCell>> rows;
  std::string created;  // "yyyy-MM-dd": the document's creation date (the period's end, so a file is reproducible)
};

std::string report_csv(const ReportTable& t);
std::string report_xlsx(const ReportTable& t);
std::string report_pdf(const ReportTable& t);

}  // namespace qiro
