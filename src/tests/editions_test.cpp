/*
 * Checks the rules that decide the edition, whether updates are allowed and where the data folder
 * lies. The rules take environment values, the parsed sku.json, the packaged flag and an existence
 * test as arguments, so the tables need neither a real environment nor files. Documents pass
 * through parse_sku_bytes first, and one that cannot be parsed reaches the rules as nullopt, just
 * like an absent file.
 */
#include <gtest/gtest.h>

#include "editions.h"

using kovra::data_dir_from;
using kovra::DataDirInputs;
using kovra::is_online_edition_from;
using kovra::parse_sku_bytes;
using kovra::updates_allowed_from;
using nlohmann::json;

namespace {
std::optional<json> sku(const char* text) { return parse_sku_bytes(text); }
}  // namespace

TEST(Editions, OnlineFromEnvironmentAndSkuFile) {
  struct Case {
    // nullopt is an unset variable, which leaves the decision to sku.json; an empty string is a
    // set one and does not.
    std::optional<std::string> env;
    const char* sku_json;
    bool online;
  };
  // Case is ignored in both sources, but for ASCII letters alone. White space is trimmed at the
  // ends of the variable's value and not inside it, so "on line" fails.
  const Case cases[] = {
      {"online", nullptr, true},
      {"  online\n", nullptr, true},
      {"\tONLINE \r\n", nullptr, true},
      {"\u00A0Online\u3000", nullptr, true},       // Unicode white space is trimmed too
      {"online!", nullptr, false},
      {"on line", nullptr, false},
      {"onlinë", nullptr, false},
      {"", R"({"sku":"online"})", false},           // a set variable decides, even when empty
      {"offline", R"({"sku":"online"})", false},
      {std::string("onl\xFFine"), R"({"sku":"online"})", true},  // not valid text: sku.json decides
      {std::nullopt, R"({"sku":"ONLINE"})", true},
      {std::nullopt, R"({"sku":" online"})", false},  // the file's value is not trimmed
      {std::nullopt, R"({"sku":"online\n"})", false},
      {std::nullopt, R"({"sku":1})", false},
      {std::nullopt, R"(["online"])", false},
      {std::nullopt, R"("online")", false},
      {std::nullopt, "{not json", false},
      {std::nullopt, nullptr, false},
  };
  for (const auto& c : cases) {
    auto doc = c.sku_json ? sku(c.sku_json) : std::nullopt;
    EXPECT_EQ(is_online_edition_from(c.env, doc), c.online)
        << "env=" << (c.env ? *c.env : "<unset>") << " sku=" << (c.sku_json ? c.sku_json : "<none>");
  }
}

TEST(Editions, UpdatesAllowed) {
  struct Case {
    const char* sku_json;
    bool packaged;
    bool allowed;
  };
  // For an unpackaged program updates are allowed unless sku is exactly "offline". Unlike the
  // online test this comparison respects case, so "Offline" still allows them, and a document
  // without a readable sku does too. A packaged program gets none, whatever the file says.
  const Case cases[] = {
      {R"({"sku":"offline"})", false, false},
      {R"({"sku":"Offline"})", false, true},
      {R"({"sku":"offline "})", false, true},
      {R"({"sku":"gold"})", false, true},
      {R"({"sku":"gold"})", true, false},
      {R"([1,2])", false, true},
      {R"(42)", false, true},
      {nullptr, false, true},
      {nullptr, true, false},
  };
  for (const auto& c : cases) {
    auto doc = c.sku_json ? sku(c.sku_json) : std::nullopt;
    EXPECT_EQ(updates_allowed_from(doc, c.packaged), c.allowed) << (c.sku_json ? c.sku_json : "<none>");
  }
}

TEST(Editions, SkuFileMustBeUtf8Json) {
  // C3 opens a two-byte UTF-8 sequence and needs a byte from 80 to BF next; 28 is not one, so the
  // whole document is refused.
  EXPECT_FALSE(parse_sku_bytes("{\"sku\":\"\xC3\x28\"}").has_value());
  EXPECT_FALSE(parse_sku_bytes("").has_value());
  ASSERT_TRUE(parse_sku_bytes("{\"sku\":\"gold\",\"build\":7}").has_value());
  auto doc = parse_sku_bytes("{\"sku\":\"gold\",\"build\":7}");
  EXPECT_EQ(kovra::sku_member(doc, "sku"), "gold");
  // The member exists but is a number, and sku_member answers for text alone.
  EXPECT_EQ(kovra::sku_member(doc, "build"), std::nullopt);
}

TEST(DataDir, Rules) {
  using P = std::filesystem::path;
  struct Case {
    const char* name;
    bool packaged;
    std::optional<P> local, roaming, program;
    bool roaming_qiro_exists;
    std::optional<P> expected;
  };
  // Packaged programs look at LOCALAPPDATA alone and have no fallback. The others prefer an
  // existing APPDATA/QIRO, then PROGRAMDATA/QIRO, then APPDATA/QIRO even if missing; their rows
  // that set /l show that LOCALAPPDATA plays no part.
  const Case cases[] = {
      {"packaged uses QIRO-Store under LOCALAPPDATA even when APPDATA/QIRO exists", true, P("/l"), P("/r"), P("/p"),
       true, P("/l/QIRO-Store")},
      {"packaged without LOCALAPPDATA has none", true, std::nullopt, P("/r"), P("/p"), true, std::nullopt},
      {"existing APPDATA/QIRO wins over PROGRAMDATA", false, P("/l"), P("/r"), P("/p"), true, P("/r/QIRO")},
      {"missing APPDATA/QIRO falls to PROGRAMDATA/QIRO, existing or not", false, P("/l"), P("/r"), P("/p"), false,
       P("/p/QIRO")},
      {"without PROGRAMDATA the missing APPDATA/QIRO is still the answer", false, P("/l"), P("/r"), std::nullopt,
       false, P("/r/QIRO")},
      {"nothing set", false, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
      {"only PROGRAMDATA", false, std::nullopt, std::nullopt, P("/p"), false, P("/p/QIRO")},
  };
  for (const auto& c : cases) {
    DataDirInputs in;
    in.packaged = c.packaged;
    in.local_app_data = c.local;
    in.app_data = c.roaming;
    in.program_data = c.program;
    bool exists = c.roaming_qiro_exists;
    // Says yes to APPDATA/QIRO alone, so a rule that also required PROGRAMDATA/QIRO to exist would
    // fail the "/p/QIRO" rows. Testing c.roaming first keeps an unset optional from being
    // dereferenced.
    in.exists = [&](const P& p) { return exists && c.roaming && p == *c.roaming / "QIRO"; };
    EXPECT_EQ(data_dir_from(in), c.expected) << c.name;
  }
}

TEST(TextRules, TrimAndCase) {
  EXPECT_EQ(kovra::trim_unicode_whitespace(" \t\u2003x y\u2029\n"), "x y");
  EXPECT_EQ(kovra::trim_unicode_whitespace(" \n "), "");
  EXPECT_TRUE(kovra::equals_ascii_ignore_case("OnLiNe", "online"));
  // The second bytes, 96 and B6, differ just in bit 20, the bit that separates ASCII upper and
  // lower case. A fold that set this bit on any byte would wrongly call the two equal.
  EXPECT_FALSE(kovra::equals_ascii_ignore_case("\xC3\x96nline", "\xC3\xB6nline"));  // only A-Z fold
}
