// Product import: the file is read here (libzip + expat for XLSX and ODS, FreeXL for XLS, libcsv for text,
// nlohmann for JSON), its columns guessed, checked and applied in one transaction.
#include "impor.h"

#include <csv.h>
// Debian builds expat with DTD support; its entity-amplification limits are declared only under this macro.
#define XML_DTD 1
#include <expat.h>
#include <freexl.h>
#include <iconv.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "price_history.h"
#include "rights.h"
#include "stock.h"
#include "util.h"

namespace qiro {

namespace {

// Turns an uploaded product list into new products. read_import_table picks a reader by the first
// bytes, and each reader returns the same table of text cells. analyse finds the header row and
// guesses a field for each column; plan applies the caller's mapping, checks the rows against each
// other and the database, and sorts them into ready, skipped and problem rows. The route runs plan
// for both intents: "analisa" only reports it, while "terapkan" runs it again inside a transaction
// and writes the ready rows. Unreadable files travel as Fatal inside the readers and as a text in
// the table outside them.
constexpr size_t kMaxFileBytes = 10'485'760;
// One MiB above the file limit of 10 MiB, so the multipart framing and the other form fields fit,
// and a file slightly over its limit still reaches the handler's own 413 answer.
constexpr size_t kMaxBody = 11u << 20;
constexpr zip_int64_t kMaxEntries = 1000;
// Two budgets for unpacked data: 64 MiB for one member and 128 MiB for all reads through one Zip
// object. Both are counted on real output, not on the sizes the archive declares.
constexpr uint64_t kMaxEntryBytes = 64ull << 20;
constexpr uint64_t kMaxInflatedBytes = 128ull << 20;
constexpr int kMaxJsonDepth = 32;
constexpr size_t kMaxRows = 20'001;  // a header and 20,000 products
constexpr size_t kMaxColumns = 100;
constexpr size_t kMaxCellBytes = 32'768;

// A problem with the file itself, worded for the user. read_import_table catches it and moves the
// text to ImportTable::fatal, so it does not reach the route as an exception.
struct Fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Cells land here, each checked against the limits as it arrives, so no limit waits for the whole file.
struct Grid {
  std::vector<std::vector<std::string>> rows;
  // Grows the grid just far enough for this cell, so rows are jagged: a row may be shorter than
  // the widest one, or wholly empty. Whoever reads the rows must check the size before indexing.
  void put(size_t row, size_t col, std::string v) {
    // Empty values leave before the limit checks, so blank formatted cells far to the right or far
    // down neither use memory nor trip a limit.
    if (v.empty()) return;
    if (col >= kMaxColumns) throw Fatal("Berkas memiliki lebih dari 100 kolom.");
    if (row >= kMaxRows) throw Fatal("Berkas memiliki lebih dari 20.000 baris barang.");
    if (v.size() > kMaxCellBytes) throw Fatal("Sebuah sel berisi lebih dari 32 KB teks.");
    if (rows.size() <= row) rows.resize(row + 1);
    if (rows[row].size() <= col) rows[row].resize(col + 1);
    rows[row][col] = std::move(v);
  }
};

std::string trim_copy(std::string s) { return trim(s); }

// ---- ZIP members, inflated under a budget ----

class Zip {
 public:
  explicit Zip(const std::string& bytes) {
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, so the bytes
    // must outlive this object.
    src_ = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src_) throw Fatal("Berkas ZIP tidak bisa dibaca.");
    z_ = zip_open_from_source(src_, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!z_) {
      // zip_open_from_source takes over the source only when it succeeds; after a failure it still
      // has to be freed here. On success the archive handle owns it, which is why the destructor
      // does not touch src_.
      zip_source_free(src_);
      throw Fatal("Berkas ZIP tidak bisa dibaca.");
    }
    if (zip_get_num_entries(z_, 0) > kMaxEntries) throw Fatal("Berkas ZIP berisi lebih dari 1.000 entri.");
  }
  ~Zip() {
    // Closes without writing anything back and releases the source along with the archive.
    if (z_) zip_discard(z_);
  }
  bool has(const std::string& name) const { return zip_name_locate(z_, name.c_str(), 0) >= 0; }
  // Feeds a member to `sink` chunk by chunk; the inflated bytes are counted as they come.
  void stream(const std::string& name, const std::function<void(const char*, size_t)>& sink) {
    zip_int64_t i = zip_name_locate(z_, name.c_str(), 0);
    if (i < 0) throw Fatal("Bagian berkas tidak ditemukan: " + name);
    zip_file_t* f = zip_fopen_index(z_, static_cast<zip_uint64_t>(i), 0);
    if (!f) throw Fatal("Bagian berkas tidak bisa dibuka: " + name);
    char buf[65536];
    uint64_t entry = 0;
    try {
      for (;;) {
        zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) throw Fatal("Bagian berkas rusak: " + name);
        if (n == 0) break;
        entry += static_cast<uint64_t>(n);
        // total_ lives as long as the Zip, so members add up: a 60 MiB string table followed by a
        // 70 MiB sheet stays under the limit per entry but passes 128 MiB and is refused.
        total_ += static_cast<uint64_t>(n);
        // Both checks come before the sink sees the chunk, so at most one 64 KiB buffer is
        // inflated past a limit.
        if (entry > kMaxEntryBytes) throw Fatal("Isi berkas melebihi 64 MB setelah dibuka (" + name + ").");
        if (total_ > kMaxInflatedBytes) throw Fatal("Isi berkas melebihi 128 MB setelah dibuka.");
        sink(buf, static_cast<size_t>(n));
      }
    } catch (...) {
      // The sink may throw as well, for instance a Fatal from a cell limit, so the member is
      // closed here before the exception goes on.
      zip_fclose(f);
      throw;
    }
    zip_fclose(f);
  }
  std::string read(const std::string& name) {
    std::string out;
    stream(name, [&](const char* p, size_t n) { out.append(p, n); });
    return out;
  }

 private:
  zip_source_t* src_ = nullptr;
  zip_t* z_ = nullptr;
  uint64_t total_ = 0;
};

// ---- XML through expat, refusing document types (and so every entity trick) ----

struct Xml {
  // All three callbacks must be set before the first feed, even as empty lambdas, because calling
  // an unset std::function throws. Element and attribute names arrive with their prefixes as
  // written ("r:id", "table:table"), since the parser is created without namespace handling.
  std::function<void(const std::string&, const char**)> open;
  std::function<void(const std::string&)> close;
  std::function<void(const char*, int)> text;
  XML_Parser p = XML_ParserCreate(nullptr);
  bool doctype = false;
  Xml() {
    // Expat keeps this address and hands it to the captureless handlers below, so an Xml must stay
    // where it was built and not be copied or moved.
    XML_SetUserData(p, this);
    // Expat stops with an error once entity expansion exceeds 20 times the direct input, but
    // starts judging only after 1 MiB has been processed.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 20.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 1u << 20);
    XML_SetStartDoctypeDeclHandler(p, [](void* u, const XML_Char*, const XML_Char*, const XML_Char*, int) {
      auto* x = static_cast<Xml*>(u);
      // Stopping the parser makes XML_Parse fail with a general abort code; the flag lets feed
      // tell this case apart and give its own message.
      x->doctype = true;
      XML_StopParser(x->p, XML_FALSE);
    });
    XML_SetElementHandler(
        p, [](void* u, const XML_Char* n, const XML_Char** a) { static_cast<Xml*>(u)->open(n, a); },
        [](void* u, const XML_Char* n) { static_cast<Xml*>(u)->close(n); });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) { static_cast<Xml*>(u)->text(s, len); });
  }
  ~Xml() { XML_ParserFree(p); }
  // Takes any split of the document, even in the middle of a tag, because expat keeps its state
  // between calls. The doctype flag is tested before the error codes, since a stopped parser also
  // reports an error.
  void feed(const char* data, size_t n, bool last) {
    if (XML_Parse(p, data, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      if (doctype) throw Fatal("Berkas XML memuat DOCTYPE; berkas seperti ini tidak diterima.");
      if (XML_GetErrorCode(p) == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) throw Fatal("Berkas XML memuat entitas berlebihan.");
      throw Fatal(std::string("Berkas XML rusak: ") + XML_ErrorString(XML_GetErrorCode(p)) + ".");
    }
  }
};

// Expat passes attributes as name, value, name, value, ending in a null pointer. Returns null when
// the name is absent, so callers must test before use; the pointer is valid only during the
// callback.
const char* attr(const char** a, const char* name) {
  for (; a && *a; a += 2)
    if (std::strcmp(a[0], name) == 0) return a[1];
  return nullptr;
}

void parse_member(Zip& z, const std::string& name, Xml& x) {
  z.stream(name, [&](const char* p, size_t n) { x.feed(p, n, false); });
  // The empty last chunk tells expat the document is over; without it a member cut off in the
  // middle would pass as complete.
  x.feed("", 0, true);
}

// Column letters of a cell reference ("AB12" → 27).
size_t column_of(const char* ref, size_t fallback) {
  if (!ref) return fallback;
  size_t col = 0;
  bool any = false;
  for (const char* c = ref; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c) {
    col = col * 26 + static_cast<size_t>(std::toupper(static_cast<unsigned char>(*c)) - 'A' + 1);
    any = true;
    // Stops before a long run of letters can overflow; such a value is far beyond kMaxColumns, so
    // Grid::put refuses the cell if it holds text.
    if (col > 20000) break;
  }
  return any ? col - 1 : fallback;
}

// Makes a relationship target into a member name, and does no unescaping.
// "/xl/worksheets/sheet2.xml" counts from the archive root and loses its slash;
// "worksheets/sheet2.xml" is relative to the workbook and gets "xl/" in front.
std::string xml_unescape_target(std::string t) {
  if (!t.empty() && t[0] == '/') return t.substr(1);
  return "xl/" + t;
}

// Reads up to four members in a fixed order: the workbook gives the first sheet's name and
// relationship id, the relationships turn the id into a path, the shared strings fill a list, and
// the sheet then refers to that list by index. Without a matching relationship the usual path
// sheet1.xml is tried.
ImportTable read_xlsx(Zip& z) {
  ImportTable out;
  // The first sheet of the workbook, found through its relationship.
  std::string rid, sheet_target = "xl/worksheets/sheet1.xml";
  {
    Xml x;
    x.open = [&](const std::string& n, const char** a) {
      if (n == "sheet" && rid.empty()) {
        const char* nm = attr(a, "name");
        const char* id = attr(a, "r:id");
        out.sheet = nm ? nm : "";
        rid = id ? id : "";
      }
    };
    x.close = [](const std::string&) {};
    x.text = [](const char*, int) {};
    parse_member(z, "xl/workbook.xml", x);
  }
  if (!rid.empty() && z.has("xl/_rels/workbook.xml.rels")) {
    Xml x;
    x.open = [&](const std::string& n, const char** a) {
      const char* id = attr(a, "Id");
      const char* t = attr(a, "Target");
      if (n == "Relationship" && id && t && rid == id) sheet_target = xml_unescape_target(t);
    };
    x.close = [](const std::string&) {};
    x.text = [](const char*, int) {};
    parse_member(z, "xl/_rels/workbook.xml.rels", x);
  }
  std::vector<std::string> shared;
  if (z.has("xl/sharedStrings.xml")) {
    Xml x;
    std::string cur;
    bool in_t = false, in_si = false;
    x.open = [&](const std::string& n, const char**) {
      // An entry may be split into several formatted runs, each with its own "t"; cur is cleared
      // only at "si", so the runs join into one string.
      if (n == "si") in_si = true, cur.clear();
      if (n == "t" && in_si) in_t = true;
    };
    x.close = [&](const std::string& n) {
      if (n == "t") in_t = false;
      if (n == "si") {
        in_si = false;
        if (shared.size() >= 2'000'000) throw Fatal("Berkas memuat terlalu banyak teks.");
        // Empty entries are stored too: a cell names its string by position, so leaving one out
        // would shift all later texts.
        shared.push_back(cur);
      }
    };
    x.text = [&](const char* s, int len) {
      if (!in_t) return;
      if (cur.size() + static_cast<size_t>(len) > kMaxCellBytes) throw Fatal("Sebuah sel berisi lebih dari 32 KB teks.");
      cur.append(s, static_cast<size_t>(len));
    };
    parse_member(z, "xl/sharedStrings.xml", x);
  }
  Grid g;
  {
    Xml x;
    size_t row = 0, col = 0, next_col = 0;
    bool have_row = false;
    std::string type, val;
    bool in_v = false;
    x.open = [&](const std::string& n, const char** a) {
      if (n == "row") {
        const char* r = attr(a, "r");
        // Row numbers start at 1 and may skip; a row without one follows its predecessor. A stated
        // number of 0 wraps round to a huge value and is refused by the next check.
        row = r ? static_cast<size_t>(std::strtoull(r, nullptr, 10)) - 1 : (have_row ? row + 1 : 0);
        // Looser than the limit in Grid::put, four times kMaxRows, because trailing rows may carry
        // formatting without text. A cell with text is still held to kMaxRows when it is stored.
        if (row >= kMaxRows * 4) throw Fatal("Berkas memiliki lebih dari 20.000 baris barang.");
        have_row = true;
        next_col = 0;
      } else if (n == "c") {
        col = column_of(attr(a, "r"), next_col);
        next_col = col + 1;
        const char* t = attr(a, "t");
        type = t ? t : "n";
        val.clear();
      } else if (n == "v" || n == "t") {
        // "v" holds a stored value or a shared string index, "t" the text of an inline string;
        // both collect into val. A formula's own text lies in another element and is ignored.
        in_v = true;
      }
    };
    x.close = [&](const std::string& n) {
      if (n == "v" || n == "t") in_v = false;
      if (n == "c") {
        std::string v = val;
        if (type == "s") {
          size_t i = static_cast<size_t>(std::strtoull(val.c_str(), nullptr, 10));
          // An index past the end of the list gives an empty cell instead of an error. Types other
          // than "s" and "b" keep their text as it stands.
          v = i < shared.size() ? shared[i] : "";
        } else if (type == "b") {
          v = val == "1" ? "TRUE" : "FALSE";
        }
        g.put(row, col, trim_copy(v));
      }
    };
    x.text = [&](const char* s, int len) {
      if (!in_v) return;
      if (val.size() + static_cast<size_t>(len) > kMaxCellBytes) throw Fatal("Sebuah sel berisi lebih dari 32 KB teks.");
      val.append(s, static_cast<size_t>(len));
    };
    parse_member(z, sheet_target, x);
  }
  out.rows = std::move(g.rows);
  return out;
}

// Walks content.xml once and keeps the first table only. ODS cells carry no coordinates, so row
// and col are counted along the way, and the repeat attributes must be honoured for later cells to
// land in the right column.
ImportTable read_ods(Zip& z) {
  ImportTable out;
  Grid g;
  Xml x;
  int tables = 0;
  bool in_table = false, in_p = false;
  size_t row = 0, col = 0, row_repeat = 1, col_repeat = 1;
  std::string cell, value;
  bool row_has = false;
  x.open = [&](const std::string& n, const char** a) {
    if (n == "table:table") {
      ++tables;
      // Later tables leave in_table false, and the handlers then ignore their rows and cells.
      in_table = tables == 1;
      if (in_table) {
        const char* nm = attr(a, "table:name");
        out.sheet = nm ? nm : "";
      }
    }
    if (!in_table) return;
    if (n == "table:table-row") {
      const char* r = attr(a, "table:number-rows-repeated");
      row_repeat = r ? std::max<size_t>(1, std::strtoull(r, nullptr, 10)) : 1;
      col = 0;
      row_has = false;
    } else if (n == "table:table-cell" || n == "table:covered-table-cell") {
      const char* c = attr(a, "table:number-columns-repeated");
      col_repeat = c ? std::max<size_t>(1, std::strtoull(c, nullptr, 10)) : 1;
      const char* t = attr(a, "office:value-type");
      const char* v = attr(a, "office:value");
      // For numeric cells the machine value wins over the displayed text: a cell showing
      // "Rp15.000" with office:value 15000 yields "15000". Dates and other types keep the
      // displayed text.
      value = (t && (std::strcmp(t, "float") == 0 || std::strcmp(t, "currency") == 0 || std::strcmp(t, "percentage") == 0) && v) ? v : "";
      cell.clear();
    } else if (n == "text:p") {
      // A cell may hold several paragraphs, which become lines of one text.
      if (!cell.empty()) cell += '\n';
      in_p = true;
    }
  };
  x.close = [&](const std::string& n) {
    if (n == "table:table") in_table = false;
    if (!in_table) return;
    if (n == "text:p") in_p = false;
    if (n == "table:table-cell" || n == "table:covered-table-cell") {
      std::string v = trim_copy(value.empty() ? cell : value);
      if (!v.empty()) {
        // A repeated non-empty cell is real data; repeats of empty cells (the sheet's tail) cost nothing.
        if (col + col_repeat > kMaxColumns) throw Fatal("Berkas memiliki lebih dari 100 kolom.");
        for (size_t i = 0; i < col_repeat; ++i) g.put(row, col + i, v);
        row_has = true;
      }
      // Empty cells move the position too, so the columns stay aligned. The cap keeps col from
      // growing without bound on a huge repeat count.
      col += std::min<size_t>(col_repeat, 1'000'000);
    } else if (n == "table:table-row") {
      if (row_has && row_repeat > 1) {
        if (row + row_repeat > kMaxRows) throw Fatal("Berkas memiliki lebih dari 20.000 baris barang.");
        // The first copy is already in the grid and, as rows arrive in order, it is the last one
        // there, so the copies can simply be appended. With a repeat of 3 the loop adds two.
        for (size_t i = 1; i < row_repeat; ++i) g.rows.push_back(g.rows[row]);
      }
      // A repeated empty row counts as one, so the long blank run at the end of a sheet does not
      // reach the row limit.
      row += row_has ? row_repeat : std::min<size_t>(row_repeat, 1);
    }
  };
  x.text = [&](const char* s, int len) {
    if (!in_p) return;
    if (cell.size() + static_cast<size_t>(len) > kMaxCellBytes) throw Fatal("Sebuah sel berisi lebih dari 32 KB teks.");
    cell.append(s, static_cast<size_t>(len));
  };
  parse_member(z, "content.xml", x);
  out.rows = std::move(g.rows);
  return out;
}

ImportTable read_xls(const std::string& bytes) {
  // FreeXL reads from a path: a private temporary file, removed at once.
  char path[] = "/tmp/qiro-impor-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) throw Fatal("Berkas XLS tidak bisa dibaca.");
  // A short write counts as failure. The code still goes on to the unlink, with rc set to an
  // error, so the temporary file is removed on this path too.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  const void* h = nullptr;
  ImportTable out;
  int rc = ok ? freexl_open(path, &h) : FREEXL_FILE_NOT_FOUND;
  ::unlink(path);
  // Closes the workbook on every way out, including the throws below. It refers to h instead of
  // copying it and does nothing while h is null.
  struct Closer {
    const void*& h;
    ~Closer() {
      if (h) freexl_close(h);
    }
  } closer{h};
  if (rc != FREEXL_OK) throw Fatal("Berkas XLS tidak bisa dibaca.");
  unsigned int sheets = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
      freexl_select_active_worksheet(h, 0) != FREEXL_OK)
    throw Fatal("Berkas XLS tidak memiliki lembar.");
  const char* name = nullptr;
  if (freexl_get_worksheet_name(h, 0, &name) == FREEXL_OK && name) out.sheet = name;
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) throw Fatal("Berkas XLS tidak bisa dibaca.");
  Grid g;
  for (unsigned int r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
      std::string t;
      switch (v.type) {
        case FREEXL_CELL_INT: t = std::to_string(v.value.int_value); break;
        case FREEXL_CELL_DOUBLE: {
          char buf[64];
          // Fifteen significant digits print whole numbers plainly and hide binary rounding:
          // 15000.0 becomes "15000", 0.1 stays "0.1", and a 13-digit barcode stored as a number
          // keeps all its digits.
          std::snprintf(buf, sizeof buf, "%.15g", v.value.double_value);
          t = buf;
          break;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: t = v.value.text_value ? v.value.text_value : ""; break;
        default: break;
      }
      g.put(r, c, trim_copy(t));
    }
  out.rows = std::move(g.rows);
  return out;
}

// ---- text ----

std::string convert(const std::string& bytes, const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw Fatal("Pengodean teks tidak didukung.");
  std::string out;
  out.resize(bytes.size() * 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* o = out.data();
  size_t o_left = out.size();
  size_t rc = iconv(cd, &in, &in_left, &o, &o_left);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw Fatal("Teks berkas tidak bisa dibaca pengodeannya.");
  // o_left is the unused rest of the buffer; cutting it off leaves just the converted text.
  out.resize(out.size() - o_left);
  return out;
}

// Tests the shape only: the lead byte gives a length of 1 to 4, and the bytes after it must have
// the form 10xxxxxx. A Windows-1252 "é" (0xE9) looks like the start of three bytes and fails when
// ordinary letters follow.
bool valid_utf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// The order matters: a byte order mark decides first, then valid UTF-8 is kept as it is, and
// Windows-1252 comes last because single-byte text has no mark of its own. Plain ASCII passes as
// UTF-8.
std::string as_utf8(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return convert(bytes.substr(2), "UTF-16LE");
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
    return convert(bytes.substr(2), "UTF-16BE");
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  if (valid_utf8(bytes)) return bytes;
  return convert(bytes, "WINDOWS-1252");
}

// Judges up to ten non-blank lines. A candidate scores by how many lines contain it equally often,
// ties going to the higher count per line. With "a;b;c" and "1;2;3,5" the semicolon occurs twice
// in both lines (score 2) and the comma once in one line (score 1), so the semicolon wins. Without
// any candidate the result is a comma.
char guess_delimiter(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < 10 && start < text.size()) {
    size_t end = text.find('\n', start);
    std::string l = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!trim_copy(l).empty()) lines.push_back(l);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  char best = ',';
  int best_score = -1;
  size_t best_count = 0;
  for (char d : {',', ';', '\t', '|'}) {
    std::map<size_t, int> counts;
    for (const auto& l : lines) {
      size_t n = 0;
      bool q = false;
      for (char ch : l) {
        // Separators inside quotes are data and are not counted; a doubled quote flips the state
        // twice and so changes nothing.
        if (ch == '"') q = !q;
        else if (ch == d && !q) ++n;
      }
      if (n) ++counts[n];
    }
    int score = 0;
    size_t count = 0;
    for (auto& [n, k] : counts)
      if (k > score || (k == score && n > count)) score = k, count = n;
    if (score > best_score || (score == best_score && count > best_count)) best = d, best_score = score, best_count = count;
  }
  return best;
}

ImportTable read_text(const std::string& bytes) {
  std::string text = as_utf8(bytes);
  // Everything the libcsv callbacks share, passed to them as a void pointer, since they are
  // captureless lambdas used as C function pointers.
  struct State {
    Grid g;
    size_t row = 0, col = 0;
    std::string error;
  } st;
  csv_parser p;
  if (csv_init(&p, CSV_APPEND_NULL) != 0) throw Fatal("Berkas teks tidak bisa dibaca.");
  csv_set_delim(&p, static_cast<unsigned char>(guess_delimiter(text)));
  auto field = [](void* s, size_t len, void* data) {
    auto* t = static_cast<State*>(data);
    if (!t->error.empty()) return;
    try {
      t->g.put(t->row, t->col, trim_copy(std::string(static_cast<const char*>(s), len)));
    } catch (const Fatal& f) {
      // The message is kept instead of thrown on, so that no exception unwinds through libcsv's C
      // code; it is thrown again after csv_free.
      t->error = f.what();
    }
    // Advances for empty fields too, which Grid::put drops, so the next field keeps its column.
    ++t->col;
  };
  auto row = [](int, void* data) {
    auto* t = static_cast<State*>(data);
    ++t->row;
    t->col = 0;
  };
  // Fed in chunks so a limit stops the reading where it is crossed.
  for (size_t off = 0; off < text.size() && st.error.empty(); off += 65536) {
    size_t n = std::min<size_t>(65536, text.size() - off);
    if (csv_parse(&p, text.data() + off, n, field, row, &st) != n) {
      csv_free(&p);
      throw Fatal("Berkas teks rusak (tanda kutip tidak tertutup).");
    }
  }
  // Delivers the last field and row when the text does not end in a line break. After an error
  // there is nothing left to collect.
  if (st.error.empty()) csv_fini(&p, field, row, &st);
  csv_free(&p);
  if (!st.error.empty()) throw Fatal(st.error);
  ImportTable out;
  out.rows = std::move(st.g.rows);
  return out;
}

// Accepts a list at the top level or, inside an object, the first member that is a non-empty list
// starting with an object: {"total":2,"items":[{...}]} reads items. The keys become a header row,
// so the later steps treat JSON like any other table.
ImportTable read_json(const std::string& bytes) {
  std::string text = as_utf8(bytes);
  // Ordered: the columns follow the keys as the file writes them.
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(text, [](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
      // Fatal is not one of the library's exceptions, so it passes the catch below and keeps its
      // own message.
      if (depth > kMaxJsonDepth) throw Fatal("Berkas JSON bersarang lebih dari 32 tingkat.");
      return true;
    });
  } catch (const nlohmann::ordered_json::exception&) {
    throw Fatal("Berkas JSON rusak.");
  }
  const nlohmann::ordered_json* list = nullptr;
  if (doc.is_array()) list = &doc;
  else if (doc.is_object())
    for (auto& [k, v] : doc.items())
      if (v.is_array() && !v.empty() && v[0].is_object()) {
        list = &v;
        break;
      }
  if (!list) throw Fatal("Berkas JSON tidak berisi daftar barang.");
  std::vector<std::string> keys;
  for (const auto& item : *list)
    if (item.is_object())
      for (auto& [k, v] : item.items())
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  Grid g;
  for (size_t c = 0; c < keys.size(); ++c) g.put(0, c, keys[c]);
  size_t r = 1;
  for (const auto& item : *list) {
    // Entries that are not objects are passed over without using up a row.
    if (!item.is_object()) continue;
    for (size_t c = 0; c < keys.size(); ++c) {
      auto it = item.find(keys[c]);
      if (it == item.end() || it->is_null()) continue;
      // Strings are taken as text, as dump would add quotes; numbers, booleans and nested values
      // are written in their JSON form.
      g.put(r, c, it->is_string() ? trim_copy(it->get<std::string>()) : it->dump());
    }
    ++r;
  }
  ImportTable out;
  out.rows = std::move(g.rows);
  return out;
}

}  // namespace

// Chooses by content and never by file name: ZIP signature, then the compound file signature of
// XLS, then a leading bracket or brace for JSON, and text for everything else. Callers must look
// at fatal before using the rows.
ImportTable read_import_table(const std::string& bytes) {
  try {
    if (bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0) {
      Zip z(bytes);
      if (z.has("xl/workbook.xml")) return read_xlsx(z);
      if (z.has("content.xml")) return read_ods(z);
      throw Fatal("Berkas ZIP ini bukan XLSX atau ODS.");
    }
    if (bytes.size() >= 4 && bytes.compare(0, 4, "\xD0\xCF\x11\xE0") == 0) return read_xls(bytes);
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i < bytes.size() && (bytes[i] == '[' || bytes[i] == '{')) return read_json(bytes);
    return read_text(bytes);
  } catch (const Fatal& f) {
    ImportTable t;
    t.fatal = f.what();
    return t;
  }
}

// Reads an amount to whole rupiah, rounding half up, and writes out only on success, so the
// caller's default survives a false. A minus sign fails the digit check, as does any other stray
// character.
bool read_import_money(const std::string& raw, int64_t& out) {
  std::string t;
  for (char ch : raw)
    if (!std::isspace(static_cast<unsigned char>(ch))) t += ch;
  if (t.size() >= 2 && (t.compare(0, 2, "Rp") == 0 || t.compare(0, 2, "rp") == 0 || t.compare(0, 2, "RP") == 0)) t = t.substr(2);
  if (!t.empty() && t[0] == '.') t = t.substr(1);  // "Rp. 15.000"
  if (t.empty()) return false;
  size_t comma = t.rfind(','), dot = t.rfind('.');
  std::string whole, frac;
  // "15.000" and "1.250.000": one to three digits, then groups of exactly three.
  auto grouped = [](const std::string& s, char sep) {
    size_t first = s.find(sep);
    if (first == 0 || first > 3) return false;
    size_t n = 0;
    for (size_t i = first + 1; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == sep) {
        if (n != 3) return false;
        n = 0;
      } else {
        ++n;
      }
    }
    return true;
  };
  if (comma != std::string::npos && dot != std::string::npos) {
    // With both signs present the later one is the decimal: "1.250,50" and "1,250.50" both give
    // whole 1250 and fraction 50, which rounds to 1251.
    char dec = comma > dot ? ',' : '.';
    char grp = dec == ',' ? '.' : ',';
    size_t d = t.rfind(dec);
    whole = t.substr(0, d);
    frac = t.substr(d + 1);
    whole.erase(std::remove(whole.begin(), whole.end(), grp), whole.end());
  } else if (dot != std::string::npos) {
    if (grouped(t, '.')) {
      whole = t;
      whole.erase(std::remove(whole.begin(), whole.end(), '.'), whole.end());
    } else {
      whole = t.substr(0, dot);
      frac = t.substr(dot + 1);
    }
  } else if (comma != std::string::npos) {
    // A comma without a dot is a decimal sign, so "12,5" becomes 13.
    whole = t.substr(0, comma);
    frac = t.substr(comma + 1);
  } else {
    whole = t;
  }
  // Thirteen digits fit easily in int64_t, so stoll cannot overflow before the kMaxMoney check.
  if (whole.empty() || whole.size() > 13) return false;
  for (char ch : whole + frac)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  int64_t v = std::stoll(whole);
  if (!frac.empty() && frac[0] >= '5') ++v;
  if (v > kMaxMoney) return false;
  out = v;
  return true;
}

namespace {

// ---- columns ----

struct Target {
  const char* key;
  const char* label;
  std::vector<std::string> words;
};

// Built once and never changed, because columns hold pointers into it and compare fields by
// address. New words must be written as normal() returns them, in lower case with single spaces,
// or they cannot match a header.
const std::vector<Target>& targets() {
  static const std::vector<Target> t = {
      {"kode", "Kode / SKU", {"kode", "sku", "kode barang", "kode produk", "code", "item code", "plu"}},
      {"nama", "Nama barang", {"nama", "nama barang", "nama produk", "name", "product name", "produk", "product", "item"}},
      {"barcode", "Barcode", {"barcode", "ean", "upc", "gtin", "kode barcode"}},
      {"kategori", "Kategori", {"kategori", "category", "kelompok", "golongan"}},
      {"satuan", "Satuan", {"satuan", "unit", "uom"}},
      {"brand", "Merek", {"merek", "merk", "brand"}},
      {"hargabeli", "Harga beli", {"harga beli", "hpp", "modal", "harga pokok", "cost", "buy price", "harga modal"}},
      {"hargajual", "Harga jual", {"harga jual", "harga", "price", "sell price", "selling price", "harga ecer"}},
      {"stok", "Stok awal", {"stok", "stock", "qty", "jumlah", "quantity", "stok awal"}},
      {"stokmin", "Stok minimum", {"stok minimum", "stok min", "min stok", "minimum stock", "min stock", "stok minimal"}},
      {"keterangan", "Keterangan", {"keterangan", "deskripsi", "description", "catatan", "note"}},
      {"ukuran", "Ukuran", {"ukuran", "size"}},
      {"warna", "Warna", {"warna", "color", "colour"}},
      {"berat", "Berat (gram)", {"berat", "weight", "berat gram"}},
      {"induk", "Induk variasi", {"induk", "parent", "induk variasi"}},
      {"variasi", "Variasi (mis. L / Merah)", {"variasi", "varian", "variant"}},
      {"supplier", "Supplier (tidak diimpor)", {"supplier", "pemasok", "vendor"}},
      {"lokasi", "Lokasi (tidak diimpor)", {"lokasi", "rak", "location"}},
      {"expired", "Kedaluwarsa (tidak diimpor)", {"expired", "kedaluwarsa", "kadaluarsa", "exp", "expiry", "tanggal kedaluwarsa"}},
  };
  return t;
}

const Target* target_of(const std::string& key) {
  for (const auto& t : targets())
    if (key == t.key) return &t;
  return nullptr;
}

// Lowers letters and folds each run of other characters into one space, with none at the ends:
// "Harga Jual (Rp)" becomes "harga jual rp". Bytes from 0x80 up are kept so that UTF-8 letters
// stay whole.
std::string normal(const std::string& s) {
  std::string out;
  bool space = false;
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch >= 0x80) {
      if (space && !out.empty()) out += ' ';
      out += static_cast<char>(std::tolower(ch));
      space = false;
    } else {
      space = true;
    }
  }
  return out;
}

struct Guess {
  const Target* t = nullptr;
  double conf = 0;
};

// An exact match returns at once with 1.0; otherwise the longest word or phrase contained in the
// header wins with 0.8. "Harga Beli Satuan" contains "harga", "satuan" and "harga beli", and the
// last makes it the buying price.
Guess guess_header(const std::string& header) {
  std::string h = normal(header);
  Guess g;
  if (h.empty()) return g;
  size_t best_len = 0;
  for (const auto& t : targets())
    for (const auto& w : t.words) {
      if (h == w) return {&t, 1.0};
      // The added spaces restrict the search to whole words, so "unit" does not match inside
      // "community".
      std::string hh = " " + h + " ", ww = " " + w + " ";
      if (hh.find(ww) != std::string::npos && w.size() > best_len) {
        best_len = w.size();
        g = {&t, 0.8};
      }
    }
  return g;
}

// index is the position in the table and also in the client's mapping array. A null target means
// the column is not imported; rival marks columns that competed for one field.
struct Column {
  size_t index;
  std::string header;
  const Target* target;
  double conf;
  bool rival = false;
  json samples = json::array();
};

struct Analysis {
  ImportTable table;
  size_t header_row = 0;
  bool has_header = false;
  std::vector<Column> cols;
  json warnings = json::array();
};

// Works on the table alone, without the database. A fatal read returns early with no columns.
Analysis analyse(const std::string& bytes) {
  Analysis a;
  a.table = read_import_table(bytes);
  if (!a.table.fatal.empty()) return a;
  auto& rows = a.table.rows;
  size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  for (size_t i = 0; i < rows.size() && i < 10; ++i) {
    int hits = 0;
    for (const auto& c : rows[i])
      if (guess_header(c).t) ++hits;
    // One hit could be a title or a product that happens to contain a known word, so two are
    // needed. The search covers the first ten rows, which lets title lines stand above the header.
    if (hits >= 2) {
      a.header_row = i;
      a.has_header = true;
      break;
    }
  }
  size_t first_data = a.has_header ? a.header_row + 1 : 0;
  for (size_t c = 0; c < width; ++c) {
    Column col{c, "", nullptr, 0};
    if (a.has_header && c < rows[a.header_row].size()) col.header = rows[a.header_row][c];
    // Gives nameless columns a number, so that the user can still tell them apart when mapping.
    if (col.header.empty()) col.header = "Kolom " + std::to_string(c + 1);
    if (a.has_header) {
      Guess g = guess_header(col.header);
      col.target = g.t;
      col.conf = g.conf;
    }
    for (size_t r = first_data; r < rows.size() && col.samples.size() < 3; ++r)
      if (c < rows[r].size() && !rows[r][c].empty()) col.samples.push_back(rows[r][c]);
    a.cols.push_back(col);
  }
  if (!a.has_header) {
    // Guessed from values only: the first mostly-text column is the name.
    for (auto& col : a.cols) {
      int text = 0, n = 0;
      for (size_t r = 0; r < rows.size() && n < 20; ++r)
        if (col.index < rows[r].size() && !rows[r][col.index].empty()) {
          ++n;
          int64_t m;
          if (!read_import_money(rows[r][col.index], m)) ++text;
        }
      // Looks at up to 20 filled cells and counts those that do not read as money; more than half
      // makes the column the name. The confidence of 0.5 makes plan ask for confirmation.
      if (n && text * 2 > n) {
        col.target = target_of("nama");
        col.conf = 0.5;
        break;
      }
    }
  }
  // Two columns for one field: the leftmost keeps it.
  for (size_t i = 0; i < a.cols.size(); ++i)
    for (size_t j = i + 1; j < a.cols.size(); ++j)
      if (a.cols[i].target && a.cols[i].target == a.cols[j].target) {
        // The winner is marked as well: plan asks for confirmation only on columns with a target,
        // and the loser is about to lose its own.
        a.cols[i].rival = a.cols[j].rival = true;
        a.warnings.push_back("Kolom \"" + a.cols[j].header + "\" juga cocok untuk " + a.cols[i].target->label + "; dipakai kolom \"" +
                             a.cols[i].header + "\".");
        a.cols[j].target = nullptr;
        a.cols[j].conf = 0;
      }
  return a;
}

// One product line: f keeps the raw text by field key, and the numbers below hold the parsed
// values, 0 when the cell is blank.
struct Row {
  size_t line;  // 1-based line in the file
  std::map<std::string, std::string> f;
  int64_t jual = 0, beli = 0, stok = 0, stokmin = 0;
  bool priceless = false;
};

// The result of a check, without any write. A null fatal means the plan can be applied; skipped
// counts products whose code already exists, while problems holds one sentence per rejected row.
struct Plan {
  json fatal = nullptr;
  json pemetaan = json::array();
  std::vector<Row> ready;
  int64_t skipped = 0;
  std::vector<std::string> problems;
  json warnings = json::array();
  bool confirm = false;
  std::string sheet;
};

// Problems of the file end up in the plan, but a bad mapping throws ApiError, as it is an error of
// the request. The result depends on the products now in the store, so it must be worked out
// afresh when it is applied.
Plan plan(Db& db, const std::string& store_id, const std::string& bytes, const json& mapping) {
  Plan p;
  Analysis a = analyse(bytes);
  p.sheet = a.table.sheet;
  if (!a.table.fatal.empty()) {
    p.fatal = a.table.fatal;
    return p;
  }
  if (mapping.is_array()) {
    for (auto& col : a.cols) {
      if (col.index >= mapping.size()) continue;
      const json& m = mapping[col.index];
      // An explicit choice counts as certain, so it clears the rivalry and asks for no
      // confirmation. Columns past the end of the mapping keep their guess.
      if (m.is_null()) col.target = nullptr, col.conf = 1.0, col.rival = false;
      else if (m.is_string() && target_of(m.get<std::string>())) col.target = target_of(m.get<std::string>()), col.conf = 1.0, col.rival = false;
      else throw ApiError(400, "Pemetaan kolom tidak dikenal.", "VALIDATION", "Pemetaan kolom tidak dikenal.");
    }
    // Each field may have one column, since Row::f holds one text per key and a second column
    // would overwrite the first.
    std::set<const Target*> seen;
    for (auto& col : a.cols)
      if (col.target && !seen.insert(col.target).second)
        throw ApiError(400, std::string("Dua kolom dipetakan ke ") + col.target->label + ".", "VALIDATION",
                       std::string("Dua kolom dipetakan ke ") + col.target->label + ".");
  } else {
    p.warnings = a.warnings;
  }
  for (const auto& col : a.cols) {
    // Filled before the name check, so an analysis that fails there still lists the columns and
    // the user can choose the name column.
    p.pemetaan.push_back({{"indeks", col.index},
                          {"header", col.header},
                          {"target", col.target ? json(col.target->key) : json(nullptr)},
                          {"keyakinan", col.conf},
                          {"bersaing", col.rival},
                          {"contoh", col.samples}});
    if (col.target && (col.conf < 1.0 || col.rival)) p.confirm = true;
  }
  bool has_name = std::any_of(a.cols.begin(), a.cols.end(), [](const Column& c) { return c.target && std::string(c.target->key) == "nama"; });
  if (!has_name) {
    p.fatal = "Tidak ada kolom nama barang. Pilih kolom yang berisi nama barang.";
    return p;
  }
  std::set<std::string> codes, barcodes;
  const auto& rows = a.table.rows;
  for (size_t r = a.has_header ? a.header_row + 1 : 0; r < rows.size(); ++r) {
    Row row{r + 1, {}};
    bool empty = true;
    for (const auto& col : a.cols) {
      if (!col.target || col.index >= rows[r].size()) continue;
      const std::string& v = rows[r][col.index];
      if (!v.empty()) empty = false;
      row.f[col.target->key] = v;
    }
    // Only mapped columns count: a row with text solely in ignored columns is passed over without
    // a message.
    if (empty) continue;
    auto bad = [&](const std::string& why) { p.problems.push_back("Baris " + std::to_string(row.line) + ": " + why); };
    const std::string nama = row.f["nama"];
    if (nama.empty()) {
      bad("nama barang kosong.");
      continue;
    }
    if (nama.size() > 200) {
      bad("nama barang terlalu panjang.");
      continue;
    }
    auto money = [&](const char* k, int64_t& out, const char* label) {
      const std::string& v = row.f[k];
      // A blank amount is fine and leaves the 0 from Row; for the selling price this later sets
      // priceless.
      if (v.empty()) return true;
      if (!read_import_money(v, out)) {
        bad(std::string(label) + " \"" + v + "\" tidak terbaca.");
        return false;
      }
      return true;
    };
    if (!money("hargajual", row.jual, "harga jual") || !money("hargabeli", row.beli, "harga beli")) continue;
    auto qty = [&](const char* k, int64_t& out, const char* label) {
      const std::string& v = row.f[k];
      if (v.empty()) return true;
      try {
        out = qty_from_wire(json(v), 1, k);
        // Thrown only to reach the catch below, so a negative number gets the same message as an
        // unreadable one.
        if (out < 0) throw ApiError(400, "");
      } catch (const ApiError&) {
        bad(std::string(label) + " \"" + v + "\" harus bilangan bulat 0 atau lebih.");
        return false;
      }
      return true;
    };
    if (!qty("stok", row.stok, "stok") || !qty("stokmin", row.stokmin, "stok minimum")) continue;
    const std::string kode = row.f["kode"], barcode = row.f["barcode"];
    if (!kode.empty()) {
      if (kode.size() > 64) {
        bad("kode terlalu panjang.");
        continue;
      }
      // A code repeated within the file is a problem, one already in the store is merely skipped.
      // The first row to pass the checks above claims the code, even if it is then skipped or
      // fails on its barcode.
      if (!codes.insert(kode).second) {
        bad("kode " + kode + " muncul lebih dari sekali.");
        continue;
      }
      // Stands before the barcode check so that importing the same list again counts its coded
      // products as skipped; their barcodes would otherwise be reported as taken.
      if (!db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {store_id, kode}).is_null()) {
        ++p.skipped;
        continue;
      }
    }
    if (!barcode.empty()) {
      if (!barcodes.insert(barcode).second) {
        bad("barcode " + barcode + " muncul lebih dari sekali.");
        continue;
      }
      if (!db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND barcode = ? AND deleted = 0", {store_id, barcode}).is_null()) {
        bad("barcode " + barcode + " sudah dipakai barang lain.");
        continue;
      }
    }
    row.priceless = row.jual <= 0;
    p.ready.push_back(std::move(row));
  }
  return p;
}

// Lists are cut to 20 preview rows and 200 messages, but the summary carries the full counts. With
// a fatal plan it reports 0 ready rows and an empty preview.
json analysis_json(const Plan& p) {
  json preview = json::array();
  for (size_t i = 0; i < p.ready.size() && i < 20; ++i) {
    const Row& r = p.ready[i];
    auto get = [&](const char* k) { auto it = r.f.find(k); return it == r.f.end() ? std::string() : it->second; };
    preview.push_back({{"kode", get("kode")}, {"nama", get("nama")}, {"kategori", get("kategori")}, {"stok", r.stok},
                       {"hargajual", r.jual}, {"perluHarga", r.priceless}});
  }
  json galat = json::array();
  for (size_t i = 0; i < p.problems.size() && i < 200; ++i) galat.push_back(p.problems[i]);
  json a = {{"pemetaan", p.pemetaan},
            {"perluKonfirmasi", p.confirm},
            {"fatal", p.fatal},
            {"ringkasan",
             {{"siap", p.fatal.is_null() ? p.ready.size() : 0}, {"dilewatiAda", p.skipped}, {"bermasalah", p.problems.size()}}},
            {"peringatan", p.warnings},
            {"pratinjau", p.fatal.is_null() ? preview : json::array()},
            {"galat", galat}};
  if (!p.sheet.empty()) a["lembar"] = p.sheet;
  return a;
}

constexpr Need kImport{.module = "PRODUCTS", .level = 2, .submenu = "products.list", .action = "products.list:create",
                       .what = "mengimpor barang"};
// Recording stock needs a right of its own; without it the products are still imported and only
// the opening stock is left out.
constexpr Need kImportStock{.module = "INVENTORY", .level = 2, .submenu = "stock.in", .action = "stock.in:submit",
                            .what = "mencatat stok masuk"};

// Tries BRG00001, BRG00002 and so on until one is free, counting deleted products as taken too. n
// belongs to the caller and ends one past the code returned, so the next call does not start over.
std::string next_code(Db& db, const std::string& store_id, int64_t& n) {
  for (;; ++n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "BRG%05lld", static_cast<long long>(n));
    if (db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND kode = ?", {store_id, buf}).is_null()) {
      ++n;
      return buf;
    }
  }
}

}  // namespace

void install_import_routes(App& app) {
  Db& db = app.db();
  app.on("POST", "/api/mobile/products/impor", {.max_body = kMaxBody}, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    Rights r = rights_of(a);
    // Checked for both intents, because the analysis already reveals which codes and barcodes the
    // store uses.
    if (!allows(r, kImport)) throw ApiError(403, "Anda tidak punya izin mengimpor barang.", "FORBIDDEN", "Anda tidak punya izin mengimpor barang.");
    const Request& req = c.req;
    auto part = [&](const char* k) { return req.has_file(k) ? req.get_file_value(k).content : std::string(); };
    if (!req.has_file("file"))
      throw ApiError(400, "Berkas (field \"file\") wajib dikirim.", "VALIDATION", "Berkas (field \"file\") wajib dikirim.");
    const std::string bytes = req.get_file_value("file").content;
    if (bytes.size() > kMaxFileBytes)
      throw ApiError(413, "Berkas terlalu besar (maksimal 10 MB).", "TOO_LARGE", "Berkas terlalu besar (maksimal 10 MB).");
    if (bytes.empty()) throw ApiError(400, "Berkas kosong.", "VALIDATION", "Berkas kosong.");
    const std::string intent = part("intent");
    json mapping = nullptr;
    if (!part("pemetaan").empty()) {
      // Parsing without exceptions turns broken JSON into a discarded value, which is not an array
      // and gets the same 400 as any other wrong type.
      mapping = json::parse(part("pemetaan"), nullptr, false);
      if (!mapping.is_array() || mapping.size() > kMaxColumns)
        throw ApiError(400, "Pemetaan kolom tidak valid.", "VALIDATION", "Pemetaan kolom tidak valid.");
    }
    if (intent == "analisa") {
      c.send({{"analisa", analysis_json(plan(db, a.store_id, bytes, mapping))}});
      return;
    }
    if (intent != "terapkan") throw ApiError(400, "Intent harus analisa atau terapkan.", "VALIDATION", "Intent harus analisa atau terapkan.");
    // The same bytes with the same mapping are applied once per store: a retry gets the first result.
    const std::string key = sha256_hex(sha256_hex(bytes) + "|" + mapping.dump());
    json out;
    Session& s = app.auth(c);
    db.tx([&] {
      // Looked up inside the transaction that also stores the answer, so the check and the record
      // belong together. A hit leaves the lambda early and sends the stored answer without
      // touching any product.
      json prev = db.one("SELECT answer FROM import_results WHERE store_id = ? AND hash = ?", {a.store_id, key});
      if (!prev.is_null()) {
        out = json::parse(prev["answer"].get<std::string>());
        return;
      }
      Plan p = plan(db, a.store_id, bytes, mapping);
      if (!p.fatal.is_null()) throw ApiError(400, p.fatal.get<std::string>(), "IMPORT_FATAL", p.fatal.get<std::string>());
      // A starting point likely to be free: a store with 12 products begins at BRG00013. next_code
      // moves on if it is taken.
      int64_t n = db.one("SELECT count(*) AS n FROM products WHERE store_id = ?", {a.store_id})["n"].get<int64_t>() + 1;
      int64_t priceless = 0;
      std::vector<StockInLine> opening;
      for (const Row& row : p.ready) {
        auto get = [&](const char* k) { auto it = row.f.find(k); return it == row.f.end() ? std::string() : it->second; };
        std::string kode = get("kode").empty() ? next_code(db, a.store_id, n) : get("kode");
        json f = {{"kode", kode}, {"nama", get("nama")}, {"barcode", get("barcode")}, {"kategori", get("kategori")},
                  {"satuan", get("satuan")}, {"brand", get("brand")}, {"hargajual", row.jual}, {"hargabeli", row.beli},
                  {"stokmin", row.stokmin}, {"keterangan", get("keterangan")},
                  // A product without a selling price is kept out of selling until someone prices it.
                  {"itemType", row.priceless ? "RAW_MATERIAL" : "SELLABLE"}};
        // Must be read before the upsert, which may replace the prices that record_price_changes
        // compares against.
        const json before = product_before(db, a.store_id, kode);
        upsert_product(db, a.store_id, f);
        record_price_changes(db, a.store_id, before, "import", s.name);
        if (row.priceless) ++priceless;
        // Collected here and recorded after the loop, so all products exist by then and one call
        // covers the whole opening stock.
        if (row.stok > 0) opening.push_back({kode, get("nama"), row.stok});
      }
      json stok = {{"dicatat", 0}};
      if (!opening.empty()) {
        if (allows(r, kImportStock)) {
          stok["nota"] = record_opening_stock(db, a.store_id, s.user_id, opening);
          stok["dicatat"] = opening.size();
        } else {
          stok["galat"] = "Stok awal tidak dicatat: Anda tidak punya izin mencatat stok masuk.";
        }
      }
      out = {{"hasil",
              {{"disisipkan", p.ready.size()}, {"dilewati", p.skipped}, {"bermasalah", p.problems.size()}, {"perluHarga", priceless},
               {"stok", stok}}}};
      // Stored after the work is complete, with the very text a retry will be given. An exception
      // further up skips this, so a failed import leaves no answer behind.
      db.run("INSERT INTO import_results(store_id, hash, answer, created_at) VALUES (?,?,?,?)", {a.store_id, key, out.dump(), iso_now()});
    });
    c.send(out);
  });
}

}  // namespace qiro
