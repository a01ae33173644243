// Product import: real files made here (XLSX, ODS, CSV, TSV in UTF-16, JSON), hostile ones (a ZIP bomb,
// entity expansion, deep JSON, too many rows), and the apply: once per file and mapping, with its rights.
#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "api.h"
#include "impor.h"

using namespace qiro::test;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr time_t kZipTime = 1'700'000'000;  // 2023-11-14 22:13:20 UTC, an even second for the ZIP's 2 s steps

// A ZIP written by libzip; `bomb` adds a member of `bomb_bytes` characters "0" inside <sheetData>.
std::string make_zip(const Entries& entries, const std::string& bomb_name = "", uint64_t bomb_bytes = 0) {
  TempDir d;
  std::string path = (d.path / "x.zip").string();
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  // Every member carries one fixed time: libzip stamps the current one (to 2 s), and the same entries must make
  // the same bytes whenever they are written (the import remembers a file by its bytes).
  for (const auto& [name, body] : entries) {
    // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
    // `zip_close`. The strings in `entries` must therefore stay unchanged until then.
    zip_source_t* s = zip_source_buffer(z, body.data(), body.size(), 0);
    zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(i), kZipTime, 0);
  }
  // The state of the generated member: the opening tags are handed out first, then `left` zeros.
  // No closing tags follow, so the XML ends in the middle of the sheet. It is declared outside the
  // `if` because `zip_close` still reads through the pointer to it.
  struct Bomb {
    uint64_t left;
    std::string head = "<worksheet><sheetData>";
    size_t head_at = 0;
  } bomb{bomb_bytes};
  if (bomb_bytes) {
    // Without captures the lambda converts to the plain function pointer libzip takes, and its
    // state comes in through `u`. Opening does not rewind that state, so the member can be read
    // through only once.
    auto cb = [](void* u, void* data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
      auto* b = static_cast<Bomb*>(u);
      switch (cmd) {
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE: return 0;
        // Fills the buffer with what is left of the 22 bytes of tags, then with zeros. For a first
        // read of 8192 bytes that is 22 and 8170. Once both are used up it returns 0, which libzip
        // takes as the end, so a member of any size is produced without ever being held in memory.
        case ZIP_SOURCE_READ: {
          char* out = static_cast<char*>(data);
          zip_uint64_t n = 0;
          while (n < len && b->head_at < b->head.size()) out[n++] = b->head[b->head_at++];
          zip_uint64_t k = std::min<zip_uint64_t>(len - n, b->left);
          std::memset(out + n, '0', k);
          b->left -= k;
          return static_cast<zip_int64_t>(n + k);
        }
        // Leaves every field marked as not known, so libzip learns the size only by reading to the
        // end.
        case ZIP_SOURCE_STAT: {
          zip_stat_init(static_cast<zip_stat_t*>(data));
          return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
        // Seeking is not among the commands listed, so libzip treats the source as a stream. The
        // -1 ends the variable argument list.
        case ZIP_SOURCE_SUPPORTS:
          return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return -1;
      }
    };
    zip_source_t* s = zip_source_function(z, cb, &bomb);
    zip_int64_t i = zip_file_add(z, bomb_name.c_str(), s, ZIP_FL_OVERWRITE);
    // Deflate at level 9 is what makes the bomb small: 1 GiB of one character comes to about 1 MB.
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(i), kZipTime, 0);
  }
  // This is where libzip reads the sources and writes the file, so the archive can be loaded only
  // afterwards.
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

const char* kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Barang" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* kRels =
    R"(<?xml version="1.0"?><Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";

// Mixes the ways a workbook stores text: shared strings by index, one of them ("Harga Jual") split
// over two runs that must be joined, and inline strings. Row 3 has no C cell, so its stock lands
// in column D only if the reader goes by the cell reference instead of counting cells.
std::string xlsx() {
  std::string shared = R"(<sst><si><t>Kode</t></si><si><t>Nama Barang</t></si><si><r><t>Harga </t></r><r><t>Jual</t></r></si><si><t>Kopi Susu</t></si></sst>)";
  std::string sheet = R"(<worksheet><sheetData>)"
                      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><t>Stok</t></is></c></row>)"
                      R"(<row r="2"><c r="A2" t="inlineStr"><is><t>K01</t></is></c><c r="B2" t="s"><v>3</v></c><c r="C2"><v>15000</v></c><c r="D2"><v>12</v></c></row>)"
                      R"(<row r="3"><c r="A3" t="inlineStr"><is><t>K02</t></is></c><c r="B3" t="inlineStr"><is><t>Teh Manis</t></is></c><c r="D3"><v>4</v></c></row>)"
                      R"(</sheetData></worksheet>)";
  return make_zip({{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}, {"xl/sharedStrings.xml", shared},
                   {"xl/worksheets/sheet1.xml", sheet}});
}

// The padding repeats 16,000 empty cells over 1,048,570 rows, nearly 17 billion cells if expanded,
// and must vanish from the result. The price cell shows "17.500" but carries the value 17500, and
// the value is the one the reader test expects.
std::string ods() {
  std::string content =
      R"(<office:document-content xmlns:office="o" xmlns:table="t" xmlns:text="x"><office:body><office:spreadsheet>)"
      R"(<table:table table:name="Daftar"><table:table-row><table:table-cell><text:p>Nama</text:p></table:table-cell><table:table-cell><text:p>Harga Jual</text:p></table:table-cell><table:table-cell><text:p>Kategori</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16000"/></table:table-row>)"
      R"(<table:table-row><table:table-cell><text:p>Gula Pasir</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="17500"><text:p>17.500</text:p></table:table-cell><table:table-cell><text:p>Sembako</text:p></table:table-cell></table:table-row>)"
      R"(<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="16000"/></table:table-row>)"
      R"(</table:table></office:spreadsheet></office:body></office:document-content>)";
  return make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// Writes the byte order mark, then each character followed by a zero high byte, which is right for
// ASCII only.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char ch : ascii) out += ch, out += '\0';
  return out;
}

// A legacy .xls: a compound file holding a BIFF8 workbook with shared strings and numbers.
std::string xls(const std::vector<std::vector<std::string>>& rows) {
  // Numbers go in byte by byte, low byte first, and `u32` is two `u16` with the low half first, so
  // these fields don't depend on the machine's byte order.
  auto u16 = [](std::string& o, uint16_t v) { o += static_cast<char>(v & 0xFF); o += static_cast<char>(v >> 8); };
  auto u32 = [&](std::string& o, uint32_t v) { u16(o, v & 0xFFFF); u16(o, v >> 16); };
  // Every record is its type, the length of its data and the data. The length has 16 bits and long
  // data is not split over several records, so the tables passed in must stay small.
  auto rec = [&](std::string& o, uint16_t type, const std::string& data) { u16(o, type); u16(o, static_cast<uint16_t>(data.size())); o += data; };
  auto bof = [&](uint16_t kind) { std::string d; u16(d, 0x0600); u16(d, kind); u16(d, 0x0DBB); u16(d, 0x07CC); u32(d, 0); u32(d, 0x06); return d; };
  std::vector<std::string> strings;
  // Returns the position of a text in `strings`, adding it on first use. Cells store that
  // position, so the list must be written out later in this same order, and only after all cells
  // are built.
  auto sst_index = [&](const std::string& t) {
    auto it = std::find(strings.begin(), strings.end(), t);
    if (it != strings.end()) return static_cast<uint32_t>(it - strings.begin());
    strings.push_back(t);
    return static_cast<uint32_t>(strings.size() - 1);
  };
  std::string cells;
  size_t cols = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // Keeps the width of the longest row, which the sheet's dimension record below needs.
      cols = std::max(cols, c + 1);
      const std::string& v = rows[r][c];
      std::string d;
      u16(d, static_cast<uint16_t>(r));
      u16(d, static_cast<uint16_t>(c));
      u16(d, 0);
      // Only a value made of digits alone becomes a number cell: "78000" does, while "Beras 5 kg"
      // and an empty value go to the shared strings.
      bool number = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
      if (number) {
        double x = std::stod(v);
        // Copies the double as it lies in memory, which fits the format on a little-endian
        // machine.
        d.append(reinterpret_cast<const char*>(&x), 8);
        rec(cells, 0x0203, d);
      } else {
        u32(d, sst_index(v));
        rec(cells, 0x00FD, d);
      }
    }
  std::string sst;
  u32(sst, static_cast<uint32_t>(strings.size()));
  u32(sst, static_cast<uint32_t>(strings.size()));
  // Each string is its length in 16 bits, a zero flag byte, then one byte per character, so the
  // texts must be plain ASCII.
  for (const auto& t : strings) {
    u16(sst, static_cast<uint16_t>(t.size()));
    sst += '\0';
    sst += t;
  }
  std::string sheet_name = "Stok";
  auto globals = [&](uint32_t sheet_at) {
    std::string g;
    rec(g, 0x0809, bof(0x0005));
    std::string cp;
    u16(cp, 1200);
    rec(g, 0x0042, cp);
    std::string bs;
    u32(bs, sheet_at);
    u16(bs, 0);
    bs += static_cast<char>(sheet_name.size());
    bs += '\0';
    bs += sheet_name;
    rec(g, 0x0085, bs);
    rec(g, 0x00FC, sst);
    rec(g, 0x000A, "");
    return g;
  };
  // The globals contain the offset of the sheet, which is their own size. The first pass with 0
  // only measures them, and the second writes the real offset. The size stays the same because the
  // offset always takes four bytes.
  std::string g = globals(0);
  g = globals(static_cast<uint32_t>(g.size()));
  std::string ws;
  rec(ws, 0x0809, bof(0x0010));
  std::string dim;
  u32(dim, 0);
  // The ends are one past the last row and column: three rows of three columns are written as 0,
  // 3, 0, 3, 0.
  u32(dim, static_cast<uint32_t>(rows.size()));
  u16(dim, 0);
  u16(dim, static_cast<uint16_t>(cols));
  u16(dim, 0);
  rec(ws, 0x0200, dim);
  ws += cells;
  rec(ws, 0x000A, "");
  std::string stream = g + ws;
  const size_t size = std::max<size_t>(stream.size(), 4096);  // a regular stream, not the mini stream
  // Pads to whole 512-byte sectors, while `size` keeps the length before this rounding for the
  // directory entry. A stream of 900 bytes has size 4096 and 8 sectors; one of 4100 keeps 4100 and
  // takes 9.
  stream.resize((size + 511) / 512 * 512, '\0');
  const uint32_t n = static_cast<uint32_t>(stream.size() / 512);
  // The header must fill exactly 512 bytes: 76 bytes of fields, then 109 sector numbers of 4 bytes
  // each. Sector numbers count from the end of the header: 0 is the allocation table, 1 the
  // directory, and the workbook starts at 2.
  std::string head("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  head += std::string(16, '\0');
  u16(head, 0x003E); u16(head, 0x0003); u16(head, 0xFFFE); u16(head, 9); u16(head, 6);
  head += std::string(6, '\0');
  u32(head, 0); u32(head, 1); u32(head, 1); u32(head, 0); u32(head, 0x1000);
  u32(head, 0xFFFFFFFE); u32(head, 0); u32(head, 0xFFFFFFFE); u32(head, 0);
  u32(head, 0);
  // The entry written just before names sector 0 as the only table sector; these mark the other
  // 108 as unused.
  for (int i = 1; i < 109; ++i) u32(head, 0xFFFFFFFF);
  std::string fat;
  u32(fat, 0xFFFFFFFD);
  u32(fat, 0xFFFFFFFE);
  // Entry 2 + i describes the workbook's sector i and names the next one, and the last ends the
  // chain. With 8 sectors, entry 2 holds 3, entry 8 holds 9 and entry 9 ends it. One table sector
  // has 128 entries, two of them taken above, so the stream may have at most 126 sectors (64,512
  // bytes) before the table outgrows its place.
  for (uint32_t i = 0; i < n; ++i) u32(fat, i + 1 < n ? 3 + i : 0xFFFFFFFE);
  while (fat.size() < 512) u32(fat, 0xFFFFFFFF);
  // Builds one directory entry of exactly 128 bytes, so that four of them fill the directory's
  // sector. That is why two empty entries follow the two real ones.
  auto entry = [&](const std::string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t bytes) {
    std::string e;
    for (char ch : name) u16(e, static_cast<uint8_t>(ch));
    e.resize(64, '\0');
    // The length counts bytes of the UTF-16 name with its terminating zero: "Workbook" gives (8 +
    // 1) * 2 = 18. An empty entry has 0.
    u16(e, name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
    e += static_cast<char>(type);
    e += static_cast<char>(1);
    u32(e, 0xFFFFFFFF); u32(e, 0xFFFFFFFF); u32(e, child);
    e += std::string(16 + 4 + 16, '\0');
    u32(e, start); u32(e, bytes); u32(e, 0);
    return e;
  };
  // The root's child is 1, the index of the workbook's entry in this directory. The workbook
  // starts at sector 2, the first after the table and the directory.
  std::string dir = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry("Workbook", 2, 0xFFFFFFFF, 2, static_cast<uint32_t>(size)) +
                    entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);
  // The order must match the sector numbers used above: table 0, directory 1, stream from 2.
  return head + fat + dir + stream;
}

// The processor time a process has used (user and system, ms): the work a request makes, whatever else the
// machine is busy with meanwhile.
double cpu_ms(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));  // the name may hold blanks; fields from the state on
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // The first field left is number 3, the state. Numbers 14 and 15 are the user and system time in
  // clock ticks.
  for (int k = 3; k <= 15 && rest >> field; ++k) {
    if (k == 14) utime = std::stoull(field);
    if (k == 15) stime = std::stoull(field);
  }
  // With 100 ticks a second, 25 ticks are 250 ms, and differences come in steps of 10 ms.
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The resident memory the kernel reports for a process. `stoul` skips the blanks after the label
// and stops before the unit; 0 means there was no such line, as when the process is gone.
size_t rss_kb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  return 0;
}

// A fresh server with one store, its owner and a clerk who may create products but has no right to
// record stock. The store already holds K02, the code in the last row of `xlsx()`, so that file
// always brings one new product and one that exists.
struct Toko {
  Api api;
  std::string owner, clerk, store;
  Toko() {
    json clerk_rights = {{"levels", {{"PRODUCTS", 2}}}, {"actions", {{"products.list:create", true}}}};
    auto s = api.seed({{"users", {{{"email", "o@impor.id"}, {"password", "pemilik-123"}}, {{"email", "s@impor.id"}, {"password", "staf-12345"}}}},
                       {"stores",
                        {{{"name", "Toko Impor"},
                          {"owner", "o@impor.id"},
                          {"members", {{{"email", "s@impor.id"}, {"role", "ADMIN"}, {"rights", clerk_rights}}}},
                          {"products", {{{"kode", "K02"}, {"nama", "Teh Lama"}, {"hargajual", 3000}}}}}}}});
    owner = s["users"][0]["token"];
    clerk = s["users"][1]["token"];
    store = s["stores"][0]["id"];
  }
  httplib::Result send(const std::string& token, const std::string& intent, const std::string& bytes, const std::string& mapping = "") const {
    httplib::Client cli("127.0.0.1", api.q.port);
    cli.set_read_timeout(30, 0);
    // The file name and type say nothing about the format, so the server has to tell it from the
    // bytes.
    httplib::MultipartFormDataItems items = {{"intent", intent, "", ""}, {"file", bytes, "barang.bin", "application/octet-stream"}};
    // The mapping goes between the intent and the file. When it is empty the part is left out
    // altogether, which leaves the choice of columns to the server.
    if (!mapping.empty()) items.insert(items.begin() + 1, {"pemetaan", mapping, "", ""});
    return cli.Post("/api/mobile/products/impor", {{"Authorization", "Bearer " + token}, {"x-store-id", store}}, items);
  }
  // Sends the file as the owner with the intent that only analyses, and returns that part of the
  // answer. Tests of refused requests use `send` directly, because this expects status 200.
  json analyse(const std::string& bytes, const std::string& mapping = "") const {
    auto r = send(owner, "analisa", bytes, mapping);
    EXPECT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    return json::parse(r->body)["analisa"];
  }
  json detail(const std::string& kode) const {
    return api.get("/api/mobile/products/" + kode, owner, {{"x-store-id", store}}).body["product"];
  }
};

}  // namespace

// The import answers a file it has applied once with the first result, by its bytes: a fixture file written
// twice must be byte for byte the same, or the second apply is another file (the test failed on a 2 s boundary).
TEST(ImportFixture, TheSameEntriesMakeTheSameBytes) {
  const std::string a = xlsx();
  TempDir d;
  const std::string path = (d.path / "a.xlsx").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // libzip opens it.
  std::ofstream(path, std::ios::binary) << a;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  // The four members `xlsx()` passes to `make_zip`; the loop below relies on the same number.
  ASSERT_EQ(zip_get_num_entries(z, 0), 4);
  for (zip_int64_t i = 0; i < 4; ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st), 0);
    EXPECT_EQ(st.mtime, kZipTime) << st.name;
  }
  // Closes the archive without writing anything back.
  zip_discard(z);
  EXPECT_EQ(xlsx(), a);
}

TEST(ImportReader, MoneyAsOtherApplicationsWriteIt) {
  // The table pins how separators are told apart: three digits after a dot make it a thousands
  // mark (15.000), fewer make it a decimal one (12.5), and where both occur the last is the
  // decimal one. Halves round up, so 15.000,50 gives 15001 and 15.000,49 gives 15000.
  const std::vector<std::pair<std::string, int64_t>> ok = {
      {"Rp 15.000", 15000}, {"15.000,50", 15001}, {"15.000,49", 15000}, {"15000", 15000}, {"Rp. 1.250.000", 1250000},
      {"12.5", 13},         {"7,5", 8},           {"1,234.50", 1235},   {"0", 0}};
  for (const auto& [text, want] : ok) {
    // Starts at -1, which no case expects, so a result that was never written shows even for "0".
    int64_t v = -1;
    EXPECT_TRUE(qiro::read_import_money(text, v)) << text;
    EXPECT_EQ(v, want) << text;
  }
  // Besides texts without digits, this refuses groups that are not three digits long (1.2.3 and
  // 15.00.000) and a negative amount.
  for (const char* bad : {"", "Rp", "abc", "1.2.3", "15.00.000", "-5"}) {
    int64_t v;
    EXPECT_FALSE(qiro::read_import_money(bad, v)) << bad;
  }
}

TEST(ImportReader, FilesOfEveryKind) {
  // The reader gets bytes only, with no name or type, so every sample here also tests that its
  // format is recognised. Each `fatal` is asserted empty before the rows are indexed.
  auto x = qiro::read_import_table(xlsx());
  ASSERT_EQ(x.fatal, "");
  EXPECT_EQ(x.sheet, "Barang");
  ASSERT_EQ(x.rows.size(), 3u);
  EXPECT_EQ(x.rows[0], (std::vector<std::string>{"Kode", "Nama Barang", "Harga Jual", "Stok"}));
  EXPECT_EQ(x.rows[1], (std::vector<std::string>{"K01", "Kopi Susu", "15000", "12"}));

  auto o = qiro::read_import_table(ods());
  ASSERT_EQ(o.fatal, "");
  EXPECT_EQ(o.sheet, "Daftar");
  ASSERT_EQ(o.rows.size(), 2u);
  // Three cells remain: the padding cells and rows are gone.
  EXPECT_EQ(o.rows[1], (std::vector<std::string>{"Gula Pasir", "17500", "Sembako"}));

  auto l = qiro::read_import_table(xls({{"Nama", "Harga", "Stok"}, {"Beras 5 kg", "78000", "9"}, {"Minyak 2 L", "36000", "4"}}));
  ASSERT_EQ(l.fatal, "");
  EXPECT_EQ(l.sheet, "Stok");
  ASSERT_EQ(l.rows.size(), 3u);
  // The file holds these numbers as doubles, yet they come back as plain digits without a decimal
  // part.
  EXPECT_EQ(l.rows[1], (std::vector<std::string>{"Beras 5 kg", "78000", "9"}));

  // The semicolon is found to be the separator, and the quoted one stays part of the name. The
  // price is passed on as written; reading it as money is a separate step.
  auto c = qiro::read_import_table("nama;harga jual;stok\n\"Kopi; Bubuk\";Rp 15.000;3\nTeh;4.500;\n");
  ASSERT_EQ(c.fatal, "");
  ASSERT_EQ(c.rows.size(), 3u);
  EXPECT_EQ(c.rows[1], (std::vector<std::string>{"Kopi; Bubuk", "Rp 15.000", "3"}));

  auto t = qiro::read_import_table(utf16le("nama\tharga\nMi Goreng\t3500\n"));
  ASSERT_EQ(t.fatal, "");
  EXPECT_EQ(t.rows[1], (std::vector<std::string>{"Mi Goreng", "3500"}));

  // A lone E9 byte is not valid UTF-8, so the text is read as Windows-1252 and the letter comes
  // out as the two bytes C3 A9.
  auto w = qiro::read_import_table("nama,harga\nCaf\xE9 Latte,20000\n");  // Windows-1252
  ASSERT_EQ(w.fatal, "");
  EXPECT_EQ(w.rows[1][0], "Caf\xC3\xA9 Latte");

  auto j = qiro::read_import_table(R"({"produk":[{"nama":"Susu UHT","harga":6500,"stok":"10"},{"nama":"Roti","kode":"R1"}]})");
  ASSERT_EQ(j.fatal, "");
  // Columns come in the order the keys first appear, so `kode`, seen only in the second object,
  // goes last. A later row gets empty texts for the keys it lacks, while the first row simply ends
  // earlier.
  EXPECT_EQ(j.rows[0], (std::vector<std::string>{"nama", "harga", "stok", "kode"}));
  EXPECT_EQ(j.rows[1], (std::vector<std::string>{"Susu UHT", "6500", "10"}));
  EXPECT_EQ(j.rows[2], (std::vector<std::string>{"Roti", "", "", "R1"}));
}

TEST(ImportReader, LimitsStopHostileFiles) {
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "[";
  for (int i = 0; i < 40; ++i) deep += "]";
  EXPECT_NE(qiro::read_import_table(deep).fatal.find("32 tingkat"), std::string::npos);
  std::string many = "nama\n";
  for (int i = 0; i < 20001; ++i) many += "Barang " + std::to_string(i) + "\n";
  EXPECT_NE(qiro::read_import_table(many).fatal.find("20.000 baris"), std::string::npos);
  // Exactly 20,000 rows and the heading still pass, so the heading is not counted.
  std::string ok = "nama\n";
  for (int i = 0; i < 20000; ++i) ok += "Barang " + std::to_string(i) + "\n";
  EXPECT_EQ(qiro::read_import_table(ok).fatal, "");
  // Gives 101 named columns, one over the limit, and the comma after the last name opens one more
  // empty field.
  std::string wide;
  for (int i = 0; i < 101; ++i) wide += "k" + std::to_string(i) + ",";
  EXPECT_NE(qiro::read_import_table(wide + "\n").fatal.find("100 kolom"), std::string::npos);
  Entries lots;
  // One entry over the limit. None of them belongs to a spreadsheet, yet the message expected is
  // the one about the number of entries.
  for (int i = 0; i < 1001; ++i) lots.push_back({"f" + std::to_string(i), "x"});
  EXPECT_NE(qiro::read_import_table(make_zip(lots)).fatal.find("1.000 entri"), std::string::npos);
}

TEST(Import, ZipBombAndEntitiesAreFatalQuicklyWithoutMemory) {
  Toko t;
  std::string bomb = make_zip({{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}}, "xl/worksheets/sheet1.xml", 1ull << 30);
  EXPECT_LT(bomb.size(), 2u << 20);  // about 1 MB on disk
  std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "aaaaaaaaaa">)";
  // Entities b to j each hold ten references to the one before. With ten characters in a, the
  // single &j; in the cell would expand to 10^10 characters.
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY " + std::string(1, 'a' + i) + " \"" + [&] { std::string s; for (int k = 0; k < 10; ++k) s += "&" + std::string(1, 'a' + i - 1) + ";"; return s; }() + "\">";
  laughs += R"(]><worksheet><sheetData><row><c t="inlineStr"><is><t>&j;</t></is></c></row></sheetData></worksheet>)";
  std::string entities = make_zip({{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}, {"xl/worksheets/sheet1.xml", laughs}});
  const pid_t server = t.api.q.proc->pid();
  // Measured in the server's process and after both files are built, so the memory the test spends
  // on making them does not count.
  const size_t before = rss_kb(server);
  // Each file is paired with words of the message it must end in, so that a refusal for some other
  // reason doesn't pass.
  for (const auto& [file, words] : std::vector<std::pair<std::string, std::string>>{{bomb, "64 MB"}, {entities, "DOCTYPE"}}) {
    // "Quickly" is the server's own processor time: a wall clock also counts every wait for a busy machine.
    const double start = cpu_ms(server);
    json a = t.analyse(file);
    const double ms = cpu_ms(server) - start;
    ASSERT_TRUE(a["fatal"].is_string()) << a.dump();
    EXPECT_NE(a["fatal"].get<std::string>().find(words), std::string::npos) << a["fatal"];
    EXPECT_LT(ms, 1000) << words;
    EXPECT_EQ(a["ringkasan"]["siap"], 0);
  }
  // Both files together may leave the server less than 64 MiB larger, far below the 1 GiB the bomb
  // unpacks to.
  EXPECT_LT(rss_kb(t.api.q.proc->pid()), before + 64 * 1024);
}

TEST(Import, AnalyseMapApplyOnceWithRights) {
  Toko t;
  const std::string file = xlsx();
  json a = t.analyse(file);
  EXPECT_EQ(a["lembar"], "Barang");
  ASSERT_EQ(a["pemetaan"].size(), 4u);
  EXPECT_EQ(a["pemetaan"][0]["target"], "kode");
  EXPECT_EQ(a["pemetaan"][1]["target"], "nama");
  EXPECT_EQ(a["pemetaan"][1]["keyakinan"], 1.0);
  EXPECT_EQ(a["pemetaan"][2]["target"], "hargajual");
  EXPECT_EQ(a["ringkasan"]["siap"], 1);         // K02 is already in the store
  EXPECT_EQ(a["ringkasan"]["dilewatiAda"], 1);
  // Ignoring the price column: the product arrives priceless, as a raw material.
  std::string mapping = R"(["kode","nama",null,"stok"])";
  // The mapping goes by position, one entry for each column of the file, and null ignores that
  // column.
  json b = t.analyse(file, mapping);
  EXPECT_EQ(b["pemetaan"][2]["target"], nullptr);
  EXPECT_EQ(b["pratinjau"][0]["perluHarga"], true);

  // The request as a whole succeeds. Only the opening stock is refused, and that is reported
  // inside the result, next to the product that was created.
  auto forbidden = t.send(t.clerk, "terapkan", file, mapping);
  ASSERT_TRUE(forbidden);
  EXPECT_EQ(forbidden->status, 200) << forbidden->body;  // the clerk may create, not record stock
  json h = json::parse(forbidden->body)["hasil"];
  EXPECT_EQ(h["disisipkan"], 1);
  EXPECT_EQ(h["perluHarga"], 1);
  EXPECT_EQ(h["stok"]["galat"], "Stok awal tidak dicatat: Anda tidak punya izin mencatat stok masuk.");
  json p = t.detail("K01");
  EXPECT_EQ(p["itemType"], "RAW_MATERIAL");
  EXPECT_EQ(p["sisa"], 0);
  EXPECT_EQ(t.detail("K02")["nama"], "Teh Lama");  // never overwritten

  // The same bytes and mapping again: the first result, nothing created twice.
  auto again = t.send(t.owner, "terapkan", file, mapping);
  ASSERT_TRUE(again);
  // The owner may record stock, yet gets the clerk's result with its stock refusal. The repeat is
  // recognised by file and mapping, whoever sends it, and does not make up for what was left out.
  EXPECT_EQ(json::parse(again->body)["hasil"], h);

  // Another file by the owner: opening stock on one stock-in note.
  std::string csv = "nama;harga jual;stok;barcode\nKopi Bubuk;Rp 15.000;3;111\nGula;15.000,50;2;222\nDobel;1000;1;111\n;5000;1;\n";
  // No mapping is sent, so the server's own is applied. The first two rows go in; "Dobel" repeats
  // barcode 111 and the last row has no name, which makes the two problem rows.
  auto r = t.send(t.owner, "terapkan", csv);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  json hc = json::parse(r->body)["hasil"];
  EXPECT_EQ(hc["disisipkan"], 2);
  EXPECT_EQ(hc["bermasalah"], 2);
  EXPECT_EQ(hc["stok"]["dicatat"], 2);
  EXPECT_TRUE(hc["stok"]["nota"].get<std::string>().rfind("SM", 0) == 0);
  auto list = t.api.get("/api/mobile/products?search=Gula", t.owner, {{"x-store-id", t.store}}).body["products"];
  ASSERT_EQ(list.size(), 1u);
  // The price 15.000,50 from the file, rounded up to a whole amount.
  EXPECT_EQ(list[0]["hargajual"], 15001);
  EXPECT_EQ(list[0]["sisa"], 2);

  auto none = t.api.seed({{"users", {{{"email", "k@impor.id"}, {"password", "kasir-1234"}}}}});
  (void)none;
  // One byte more than 10 MiB (10 * 1024 * 1024 = 10,485,760).
  auto too_big = t.send(t.owner, "analisa", std::string(10'485'761, 'a'));
  ASSERT_TRUE(too_big);
  EXPECT_EQ(too_big->status, 413);
  json tb = json::parse(too_big->body);
  EXPECT_EQ(tb["message"], "Berkas terlalu besar (maksimal 10 MB).");
  EXPECT_EQ(tb["error"], "Berkas terlalu besar (maksimal 10 MB).");
  // Unlike the mapping accepted above, this has one entry for a file of four columns, and it says
  // `harga` where the known target is `hargajual`.
  auto bad_map = t.send(t.owner, "analisa", csv, R"(["harga"])");
  ASSERT_TRUE(bad_map);
  EXPECT_EQ(bad_map->status, 400);
}
