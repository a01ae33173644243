// The report writers but CSV (report_csv.cpp). XLSX through libxlsxwriter (it assembles the file on disk, so it
// is written to a private temporary file and read back), PDF through cairo's PDF surface with pango for the text.
#include "report_files.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <xlsxwriter.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util.h"

namespace qiro {

namespace {

// Reads a yyyy-MM-dd date as 12:00 UTC of that day, so "2024-03-31" becomes tm_year 124, tm_mon 2,
// hour 12. Noon keeps the calendar day the same when a viewer shifts it by a few hours for its
// time zone. Text that is not ten characters long or does not hold three numbers gives 0.
time_t noon_of(const std::string& date) {
  std::tm tm{};
  if (date.size() != 10 || std::sscanf(date.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3) return 0;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_hour = 12;
  return timegm(&tm);
}

}  // namespace

std::string report_xlsx(const ReportTable& t) {
  namespace fs = std::filesystem;
  // The random suffix gives each export its own directory, so two running at once do not overwrite
  // each other's laporan.xlsx.
  fs::path dir = fs::temp_directory_path() / ("qiro-xlsx-" + random_hex(8));
  fs::create_directories(dir);
  fs::path file = dir / "laporan.xlsx";
  // Removes the directory on every way out, the throws below included. The error_code overload
  // keeps remove_all from throwing out of a destructor. The input stream is declared later, so it
  // closes before the removal runs.
  struct Cleanup {
    fs::path d;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  } cleanup{dir};
  // The option takes a plain char pointer, so this string must stay alive and unchanged until the
  // workbook is closed.
  std::string tmp = dir.string();
  lxw_workbook_options opt{};
  opt.constant_memory = LXW_TRUE;  // rows go to disk as they are written: a year of sales stays small in memory
  opt.tmpdir = tmp.data();
  lxw_workbook* wb = workbook_new_opt(file.string().c_str(), &opt);
  if (!wb) throw std::runtime_error("xlsx: workbook");
  lxw_doc_properties props{};
  std::string title = t.title;
  props.title = title.data();
  props.created = noon_of(t.created);
  workbook_set_properties(wb, &props);
  // Excel allows at most 31 characters in a sheet name and none of the characters replaced below.
  std::string sheet_name = t.title.substr(0, 31);
  for (char& ch : sheet_name)
    if (std::strchr("[]:*?/\\", ch)) ch = ' ';
  // A null name lets the library choose its default sheet name.
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet_name.empty() ? nullptr : sheet_name.c_str());
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* money = workbook_add_format(wb);
  format_set_num_format(money, "#,##0");
  for (size_t c = 0; c < t.headers.size(); ++c) {
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), t.headers[c].c_str(), bold);
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 18, nullptr);
  }
  // With constant_memory a row is flushed once a later one starts, so cells must be written in
  // ascending row order: headers in row 0 first, then data row r at r + 1.
  for (size_t r = 0; r < t.rows.size(); ++r)
    for (size_t c = 0; c < t.rows[r].size(); ++c) {
      const ReportCell& cell = t.rows[r][c];
      auto row = static_cast<lxw_row_t>(r + 1);
      auto col = static_cast<lxw_col_t>(c);
      // The number goes in as a value and the format only adds separators, so a spreadsheet can
      // sum the column. Empty text cells are not written.
      if (cell.number) worksheet_write_number(ws, row, col, static_cast<double>(*cell.number), money);
      else if (!cell.text.empty()) worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr);
    }
  // Closing is what assembles the file and frees the workbook, so it must come before the read
  // below.
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("xlsx: close");
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

constexpr double kPageW = 595.276, kPageH = 841.89;  // A4 in points
constexpr double kMargin = 36, kRowH = 16, kHeadTop = 92;

// Cairo hands over the PDF in pieces; closure is the std::string that collects them in order.
cairo_status_t to_string(void* closure, const unsigned char* data, unsigned int len) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), len);
  return CAIRO_STATUS_SUCCESS;
}

// Draws with the font and ellipsis already set on the layout, (x, y) being the top left of the
// cell. The width is given in points and scaled to Pango units; right alignment works only because
// that width is set.
void text_at(PangoLayout* l, cairo_t* cr, const std::string& s, double x, double y, double w, bool right) {
  pango_layout_set_text(l, s.c_str(), static_cast<int>(s.size()));
  pango_layout_set_width(l, static_cast<int>(w * PANGO_SCALE));
  pango_layout_set_alignment(l, right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, l);
}

}  // namespace

std::string report_pdf(const ReportTable& t) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(to_string, &out, kPageW, kPageH);
  std::string stamp = t.created.empty() ? "" : t.created + "T00:00:00";
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, t.title.c_str());
  if (!stamp.empty()) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, stamp.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, stamp.c_str());
  }
  cairo_t* cr = cairo_create(surface);
  PangoLayout* l = pango_cairo_create_layout(cr);
  pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
  PangoFontDescription* body = pango_font_description_from_string("Sans 7.5");
  PangoFontDescription* head = pango_font_description_from_string("Sans Bold 7.5");
  PangoFontDescription* big = pango_font_description_from_string("Sans Bold 13");

  // At least one column, so a table without headers does not divide by zero.
  const size_t cols = std::max<size_t>(1, t.headers.size());
  const double usable = kPageW - 2 * kMargin, colw = usable / static_cast<double>(cols);
  // One row height is set aside for the header row: (841.89 - 92 - 36 - 16) / 16 gives 43 data
  // rows a page.
  const size_t per_page = static_cast<size_t>((kPageH - kHeadTop - kMargin - kRowH) / kRowH);
  // Rounds up, so 100 rows take 142 / 43 = 3 pages; an empty table still gets one page with its
  // title and headers.
  const size_t pages = std::max<size_t>(1, (t.rows.size() + per_page - 1) / per_page);
  for (size_t p = 0; p < pages; ++p) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_layout_set_font_description(l, big);
    text_at(l, cr, t.title, kMargin, kMargin, usable, false);
    pango_layout_set_font_description(l, body);
    text_at(l, cr, t.subtitle, kMargin, kMargin + 20, usable, false);
    double y = kHeadTop;
    cairo_set_source_rgb(cr, 0.92, 0.94, 0.93);
    cairo_rectangle(cr, kMargin, y - 2, usable, kRowH);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_layout_set_font_description(l, head);
    for (size_t c = 0; c < t.headers.size(); ++c)
      text_at(l, cr, t.headers[c], kMargin + c * colw + 2, y, colw - 4, c < t.right.size() && t.right[c]);
    pango_layout_set_font_description(l, body);
    const size_t end = std::min(t.rows.size(), (p + 1) * per_page);
    for (size_t r = p * per_page; r < end; ++r) {
      // Moving down before drawing leaves the first slot to the header row.
      y += kRowH;
      for (size_t c = 0; c < t.rows[r].size() && c < cols; ++c)
        text_at(l, cr, t.rows[r][c].text, kMargin + c * colw + 2, y, colw - 4, c < t.right.size() && t.right[c]);
    }
    text_at(l, cr, "Halaman " + std::to_string(p + 1) + " dari " + std::to_string(pages), kMargin, kPageH - kMargin, usable, true);
    cairo_show_page(cr);
  }
  pango_font_description_free(body);
  pango_font_description_free(head);
  pango_font_description_free(big);
  g_object_unref(l);
  cairo_destroy(cr);
  // Finishing flushes the rest of the PDF through to_string, so out is complete only after this
  // call.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace qiro
