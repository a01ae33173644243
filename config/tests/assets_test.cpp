/*
 * Tests asset serving at three levels: path resolution on a table of bare keys, the MIME and
 * policy helpers on plain strings, and whole responses from compiled tables. The fixture table is
 * compared with its source folder, which ties the generator and the reader together, and the
 * embedded table is compared with the real splash page. Damaged entries are made as copies, so the
 * shared fixture stays unchanged for the other tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asset_scan.hpp"
#include "kovra_config/app_config.hpp"
#include "kovra_config/assets.hpp"

namespace kovra::config {
const AssetTable& fixture_assets();  // packed from tests/fixtures/site by the build
}

using namespace kovra::config;
namespace fs = std::filesystem;

namespace {

// Binary mode prevents newline translation, which would spoil byte comparisons on Windows. A file
// that cannot be opened gives an empty string, so callers that need content must check for it.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A table of keys alone: resolution never touches the bytes.
struct KeyTable {
  // Backing storage for table, which keeps a pointer into it; the vector must not grow after the
  // table is built.
  std::vector<AssetEntry> entries;
  AssetTable table{nullptr, 0};
  explicit KeyTable(std::vector<std::string_view> keys) {
    // The table is searched by binary search, so the keys are sorted here and tests may list them
    // in any order.
    std::sort(keys.begin(), keys.end());
    for (auto k : keys) entries.push_back({k, "", 0, 0, nullptr, 0});
    table = AssetTable(entries.data(), entries.size());
  }
};

struct LookupCase {
  const char* request;
  const char* expected;  // nullptr: not found
};

class Lookup : public testing::TestWithParam<LookupCase> {};

// Both "/kasir/about.html" and "/kasir/about/index.html" are in the table, so the test can tell
// which candidate is tried first. The table is static and is built once for all the cases.
TEST_P(Lookup, FollowsPathThenHtmlThenIndexThenRootIndex) {
  static const KeyTable keys({"/index.html", "/splash.html", "/kasir/index.html", "/kasir/metadata.json",
                              "/kasir/about.html", "/kasir/about/index.html", "/a b.txt", "/kasir/_expo/x.js"});
  const auto& c = GetParam();
  const AssetEntry* hit = resolve_asset(keys.table, c.request);
  if (c.expected) {
    ASSERT_NE(hit, nullptr) << c.request;
    EXPECT_EQ(hit->key, c.expected) << c.request;
  } else {
    EXPECT_EQ(hit, nullptr) << c.request;
  }
}

// For "/kasir//" one slash goes, leaving the key "/kasir/". Neither that, "/kasir/.html" nor
// "/kasir//index.html" exists, so the root index answers. In "/bad%zzescape" the invalid escape
// stays literal and the lookup ends at the root index as well.
INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    testing::Values(LookupCase{"/", "/index.html"},                      // empty path
                    LookupCase{"", "/index.html"},
                    LookupCase{"/splash.html", "/splash.html"},
                    LookupCase{"splash.html", "/splash.html"},
                    LookupCase{"/splash.html?failed=1", "/splash.html"},  // the query is not the path
                    LookupCase{"/splash", "/splash.html"},                // + ".html"
                    LookupCase{"/kasir", "/kasir/index.html"},            // + "/index.html"
                    LookupCase{"/kasir/", "/kasir/index.html"},           // one trailing "/" removed
                    LookupCase{"/kasir/about", "/kasir/about.html"},      // ".html" before "/index.html"
                    LookupCase{"/kasir/about/", "/kasir/about.html"},
                    LookupCase{"/kasir/metadata.json", "/kasir/metadata.json"},
                    LookupCase{"/kasir/penjualan/riwayat", "/index.html"},  // client-side route
                    LookupCase{"/kasir/assets/font.0123abcd.ttf", "/index.html"},  // stale hash
                    LookupCase{"/a%20b.txt", "/a b.txt"},                 // percent-decoded
                    LookupCase{"/kasir/_expo/x%2ejs", "/kasir/_expo/x.js"},
                    LookupCase{"/kasir//", "/index.html"},                // only one "/" removed
                    LookupCase{"/bad%zzescape", "/index.html"}));

TEST(Lookup, NothingAnswersWithoutARootIndex) {
  const KeyTable keys({"/splash.html"});
  EXPECT_EQ(resolve_asset(keys.table, "/kasir/"), nullptr);
  // The empty path becomes "/index.html", the same key as the final fallback, so without it
  // nothing is left to try.
  EXPECT_EQ(resolve_asset(keys.table, "/"), nullptr);
  EXPECT_NE(resolve_asset(keys.table, "/splash.html?failed=1"), nullptr);
}

TEST(PercentDecode, DecodesValidEscapesOnly) {
  // Exactly two digits are consumed: in "%2Fc" the "c" is ordinary text although it is a hex
  // digit. Both letter cases are accepted.
  EXPECT_EQ(percent_decode("a%20b%2Fc%2fd"), "a b/c/d");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%g0"), "%g0");
  // Each escape produces one byte; a multi-byte UTF-8 character is simply the sequence of its
  // bytes.
  EXPECT_EQ(percent_decode("%e2%80%a6"), "\xe2\x80\xa6");
}

struct MimeCase {
  const char* path;
  const char* mime;
  const char* content_type;
};

class Mime : public testing::TestWithParam<MimeCase> {};

TEST_P(Mime, FollowsTheExtension) {
  const auto& c = GetParam();
  EXPECT_EQ(mime_type_for(c.path), c.mime) << c.path;
  EXPECT_EQ(content_type_for(c.path), c.content_type) << c.path;
}

// The last rows cover the edges of extension_of: the last dot wins in "x.js.map", a dot in a
// folder name is ignored, and ".png" counts as a name without an extension. The SVG row shows an
// image type that still carries a charset.
INSTANTIATE_TEST_SUITE_P(
    Table, Mime,
    testing::Values(
        MimeCase{"/splash.html", "text/html", "text/html; charset=utf-8"},
        MimeCase{"/kasir/_expo/static/js/web/entry-abc.js", "text/javascript", "text/javascript; charset=utf-8"},
        MimeCase{"/kasir/_expo/static/css/web-abc.css", "text/css", "text/css; charset=utf-8"},
        MimeCase{"/kasir/metadata.json", "application/json", "application/json; charset=utf-8"},
        MimeCase{"/kasir/x.js.map", "application/json", "application/json; charset=utf-8"},
        MimeCase{"/kasir/assets/sqlite3.abc.wasm", "application/wasm", "application/wasm"},
        MimeCase{"/kasir/assets/back-icon.abc.png", "image/png", "image/png"},
        MimeCase{"/logo.svg", "image/svg+xml", "image/svg+xml; charset=utf-8"},
        MimeCase{"/favicon.ico", "image/x-icon", "image/x-icon"},
        MimeCase{"/kasir/assets/Rubik_400Regular.abc.ttf", "font/ttf", "font/ttf"},
        MimeCase{"/f.woff", "font/woff", "font/woff"},
        MimeCase{"/f.woff2", "font/woff2", "font/woff2"},
        MimeCase{"/UPPER.PNG", "image/png", "image/png"},
        MimeCase{"/noext", "application/octet-stream", "application/octet-stream"},
        MimeCase{"/dir.js/file", "application/octet-stream", "application/octet-stream"},
        MimeCase{"/.png", "application/octet-stream", "application/octet-stream"}));

// A fixed policy rather than the one from build_app_config, so the expected strings below do not
// change with the configuration.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost "
    "http://127.0.0.1:* https://kovrapos.id";

// The hashes follow the existing script sources in the order given, and the other directives keep
// their text and place. frame-src is appended last because the policy has none.
TEST(PageCsp, AddsHashesToScriptSrcOnlyAndFramesToSelf) {
  const std::string_view hashes[] = {"'sha256-AAAA'", "'sha256-BBBB'"};
  EXPECT_EQ(compose_page_csp(kPolicy, hashes),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; font-src 'self' data:; "
            "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:* https://kovrapos.id; frame-src 'self'");
}

TEST(PageCsp, WithoutHashesKeepsThePolicy) {
  EXPECT_EQ(compose_page_csp(kPolicy, {}), std::string(kPolicy) + "; frame-src 'self'");
}

// The double blank and the final semicolon in the input must leave no trace. script-src takes over
// the sources of default-src and lands at the end, since it is added after the existing directives
// have been read.
TEST(PageCsp, KeepsAnExistingFrameSrcAndBuildsScriptSrcFromDefault) {
  const std::string_view hashes[] = {"'sha256-AAAA'"};
  EXPECT_EQ(compose_page_csp("default-src 'self' data:;  frame-src 'none';", hashes),
            "default-src 'self' data:; frame-src 'none'; script-src 'self' data: 'sha256-AAAA'");
}

// The fixture folder goes through the real generator into a compiled table; every file must come back.
TEST(FixtureTable, RoundTripsEveryFileAndSkipsDotNames) {
  const fs::path root = KOVRA_FIXTURE_SITE;
  const AssetTable& table = fixture_assets();
  std::set<std::string> expected;
  for (const auto& f : kovra::assetgen::collect_files(root)) expected.insert(f.key);
  // The list is written out, so a file the generator wrongly skips or picks up fails here, not
  // just a difference between folder and table.
  EXPECT_EQ(expected, (std::set<std::string>{"/index.html", "/kasir/index.html", "/kasir/metadata.json",
                                             "/kasir/static/app.js", "/kasir/static/app.wasm",
                                             "/kasir/static/empty.txt", "/kasir/static/noise.bin",
                                             "/splash.html"}));
  // The set drops duplicates, so equal sizes also rule out a key stored twice.
  ASSERT_EQ(table.entries().size(), expected.size());
  std::string previous;
  for (const AssetEntry& e : table.entries()) {
    // Strictly increasing keys are what the binary search in find relies on. The empty start value
    // is less than any key beginning with a slash.
    EXPECT_LT(previous, e.key);  // sorted, unique
    previous = std::string(e.key);
    auto bytes = decompress_asset(e);
    ASSERT_TRUE(bytes) << e.key;
    // The leading slash has to go: joining root with an absolute path would discard root.
    EXPECT_EQ(*bytes, read_file(root / std::string(e.key.substr(1)))) << e.key;
  }
}

TEST(FixtureTable, RecordsInlineScriptHashesOfHtmlPagesOnly) {
  const AssetTable& table = fixture_assets();
  const AssetEntry* splash = table.find("/splash.html");
  ASSERT_NE(splash, nullptr);
  // Must hold before element 0 is read below.
  ASSERT_EQ(splash->script_hash_count, 1u);
  // sha256 of "document.title = 'ready';", computed outside this code base.
  EXPECT_EQ(splash->hashes()[0], "'sha256-lNcdaoH/6V/S+SZSE79uzJWx+VnWhWo190+bDZpZypo='");
  EXPECT_EQ(table.find("/index.html")->script_hash_count, 0u);  // only a src script
  EXPECT_EQ(table.find("/kasir/static/app.js")->script_hash_count, 0u);
}

TEST(FixtureTable, ServesWithTypeAndPolicy) {
  const AssetTable& table = fixture_assets();
  auto page = serve_asset(table, "/splash.html?failed=1", kPolicy);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->key, "/splash.html");
  EXPECT_EQ(page->mime, "text/html");
  ASSERT_TRUE(page->csp);
  // The hash must directly follow the policy's own script sources, which shows that it was added
  // to script-src and not to another directive.
  EXPECT_NE(page->csp->find("script-src 'self' 'wasm-unsafe-eval' 'sha256-lNcdaoH/"), std::string::npos);
  EXPECT_NE(page->csp->find("style-src 'self' 'unsafe-inline';"), std::string::npos);

  // No such file exists, so the request ends at the root index. That page only has an external
  // script, so its policy carries no hash.
  auto route = serve_asset(table, "/kasir/laporan/harian", kPolicy);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->key, "/index.html");
  ASSERT_TRUE(route->csp);
  EXPECT_EQ(route->csp->find("sha256-"), std::string::npos);

  const std::string_view extra[] = {"'sha256-EXTRA'"};
  auto with_extra = serve_asset(table, "/", kPolicy, extra);
  ASSERT_TRUE(with_extra);
  // The semicolon in the search text shows that the extra hash is the only one added for this
  // page.
  EXPECT_NE(with_extra->csp->find("'wasm-unsafe-eval' 'sha256-EXTRA';"), std::string::npos);

  auto wasm = serve_asset(table, "/kasir/static/app.wasm", kPolicy);
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->mime, "application/wasm");
  // The explicit length is needed because the expected bytes begin with a NUL, where a plain C
  // string would end.
  EXPECT_EQ(wasm->body, std::string("\0asm\1\0\0\0", 8));
  EXPECT_FALSE(wasm->csp);
}

// Each variant changes one field of a copied entry and must give an empty result, not partial
// bytes.
TEST(Decompress, RejectsADamagedOrMislabelledStream) {
  const AssetEntry* real = fixture_assets().find("/kasir/static/noise.bin");
  ASSERT_NE(real, nullptr);
  // Brotli has no checksum, so only damage that breaks the stream's structure or length shows.
  const std::string garbage(real->size, '\xff');
  AssetEntry broken = *real;
  broken.data = garbage.data();
  EXPECT_FALSE(decompress_asset(broken));

  AssetEntry truncated = *real;
  // Half of the stream makes the decoder run out of input before the end marker.
  truncated.size = real->size / 2;
  EXPECT_FALSE(decompress_asset(truncated));

  AssetEntry wrong_size = *real;
  // Here the stream itself decodes without error into a buffer one byte larger than needed; the
  // comparison of decoded with original_size is what refuses it.
  wrong_size.original_size = real->original_size + 1;
  EXPECT_FALSE(decompress_asset(wrong_size));
}

// The shipped table is generated from splash/ at every build: the splash page is served byte for byte and
// its inline script is covered by the policy.
TEST(EmbeddedTable, CarriesTheSplashPageUnchangedWithItsScriptHash) {
  // The page is read from disk at run time, so the test needs the source folder as well as the
  // compiled table.
  const fs::path page = fs::path(KOVRA_PAGE_FOLDER) / "splash.html";
  const std::string source = read_file(page);
  // A missing file would read as empty; stopping here gives a clearer failure than the comparisons
  // below.
  ASSERT_FALSE(source.empty());
  const AppConfig config = build_app_config();
  // The request has no leading slash and carries a query, so it passes through the normalising
  // steps of resolve_asset too.
  auto served = serve_asset(embedded_assets(), "splash.html?failed=1", config.csp);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, source);
  const auto scripts = kovra::assetgen::inline_scripts(source);
  ASSERT_EQ(scripts.size(), 1u);
  ASSERT_TRUE(served->csp);
  // The hash is computed afresh from the source text, so this fails if the generator hashed other
  // bytes than the page contains.
  EXPECT_NE(served->csp->find(kovra::assetgen::csp_hash(scripts[0])), std::string::npos);
  EXPECT_NE(served->csp->find("frame-src 'self'"), std::string::npos);
}

}  // namespace
