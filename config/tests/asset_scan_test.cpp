/*
 * Checks the generator's HTML scan, its script hashes and its string escaping against fixed
 * inputs. The scan has to return the exact script text a browser would run, because a hash over
 * any other bytes would not match in the policy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_scan.hpp"

using kovra::assetgen::csp_hash;
using kovra::assetgen::inline_scripts;

namespace {

struct ScanCase {
  const char* name;
  const char* html;
  std::vector<std::string> scripts;
};

class InlineScripts : public testing::TestWithParam<ScanCase> {};

TEST_P(InlineScripts, FindsWhatTheBrowserRuns) {
  const auto& c = GetParam();
  EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.name;
}

// An empty list means no inline script was found, while a list with one empty string means an
// inline script without text. A script with src yields nothing even if it has a body, and line
// endings are normalised to LF as an HTML parser does before hashing.
INSTANTIATE_TEST_SUITE_P(
    Table, InlineScripts,
    testing::Values(
        ScanCase{"module", "<script type=\"module\">a()</script>", {"a()"}},
        ScanCase{"two, in order", "<script>a</script><p>x</p><SCRIPT>b</SCRIPT >", {"a", "b"}},
        ScanCase{"external skipped", "<script src=\"/x.js\"></script><script defer src=/y.js>z</script>", {}},
        ScanCase{"SRC in capitals", "<script SRC='/x.js'></script>", {}},
        ScanCase{"src only in a value", "<script data-x=\"src\">k</script>", {"k"}},
        ScanCase{"> inside a quoted value", "<script data-x=\"a>b\">k</script>", {"k"}},
        ScanCase{"whitespace kept", "<script>\n  a();\n</script>", {"\n  a();\n"}},
        ScanCase{"empty", "<script></script>", {""}},
        ScanCase{"CR LF and CR become LF", "<script>a\r\nb\rc</script>", {"a\nb\nc"}},
        ScanCase{"comment", "<!-- <script>no</script> --><script>yes</script>", {"yes"}},
        ScanCase{"inside style", "<style>/* <script>no</script> */</style><script>yes</script>", {"yes"}},
        ScanCase{"inside title", "<title><script>no</script></title>", {}},
        ScanCase{"string with a tag", "<script>let s = '<b>';</script>", {"let s = '<b>';"}},
        ScanCase{"end tag needs a delimiter", "<script>a</scripts>b</script>", {"a</scripts>b"}},
        ScanCase{"not a script element", "<scripts>x</scripts><noscript>y</noscript>", {}},
        ScanCase{"unterminated", "<script>tail", {"tail"}}));

TEST(CspHash, MatchesTheBrowsersSourceForm) {
  // The value browsers and the policy specification publish for this script text.
  EXPECT_EQ(csp_hash("alert('Hello, world.');"), "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
}

TEST(CStringLiteral, EscapesWhatWouldChangeTheBytes) {
  using kovra::assetgen::c_string_literal;
  // The length 9 is given because the text contains a NUL. Octal escapes use three digits, so the
  // "1" after the NUL is not read as part of the escape; the split input literal avoids the same
  // merge.
  EXPECT_EQ(c_string_literal(std::string("a\"b\\c?\0" "1\n", 9)), "\"a\\042b\\134c\\077\\0001\\012\"");
}

}  // namespace
