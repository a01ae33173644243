/*
 * Checks which data folder find_data_dir picks, using a table of made-up machines. Each case's
 * variables and existing folders reach the function through two callbacks, so the real environment
 * and disk play no part. Unpackaged, the APPDATA folder or its default wins if it exists, then
 * PROGRAMDATA, then APPDATA even though missing; packaged, only LOCALAPPDATA or its default
 * counts.
 */
#include "data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using qiro::find_data_dir;
namespace fs = std::filesystem;

namespace {
struct Case {
  const char* name;
  std::map<std::string, std::string> env;
  std::set<std::string> existing;
  bool packaged;
  std::optional<std::string> expected;
};
}  // namespace

TEST(DataDir, FollowsTheShellsRule) {
  const std::vector<Case> cases = {
      {"appdata folder exists", {{"APPDATA", "/a"}, {"PROGRAMDATA", "/p"}}, {"/a/QIRO"}, false, "/a/QIRO"},
      {"programdata when appdata folder missing", {{"APPDATA", "/a"}, {"PROGRAMDATA", "/p"}}, {}, false, "/p/QIRO"},
      {"appdata when nothing exists", {{"APPDATA", "/a"}}, {}, false, "/a/QIRO"},
      {"appdata defaults to XDG", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, {}, false, "/x/QIRO"},
      {"then to ~/.local/share", {{"HOME", "/h"}}, {}, false, "/h/.local/share/QIRO"},
      {"default checked for existence before programdata",
       {{"HOME", "/h"}, {"PROGRAMDATA", "/p"}},
       {"/h/.local/share/QIRO"},
       false,
       "/h/.local/share/QIRO"},
      {"no variables at all", {}, {}, false, std::nullopt},
      {"programdata alone", {{"PROGRAMDATA", "/p"}}, {}, false, "/p/QIRO"},
      {"packaged uses LOCALAPPDATA", {{"LOCALAPPDATA", "/l"}, {"APPDATA", "/a"}}, {"/a/QIRO"}, true, "/l/QIRO-Store"},
      {"packaged defaults LOCALAPPDATA", {{"HOME", "/h"}}, {}, true, "/h/.local/share/QIRO-Store"},
      {"packaged without any", {{"PROGRAMDATA", "/p"}}, {}, true, std::nullopt},
      {"empty appdata is read as written", {{"APPDATA", ""}, {"HOME", "/h"}}, {}, false, "QIRO"},
  };
  for (const auto& c : cases) {
    // A variable that is set but empty must stay distinct from an unset one: an empty APPDATA
    // gives the relative path QIRO instead of falling back to HOME.
    qiro::EnvLookup env = [&](const std::string& n) -> std::optional<std::string> {
      auto it = c.env.find(n);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    // Paths are matched as whole strings, so the table must spell them exactly as the function
    // builds them.
    qiro::ExistsCheck exists = [&](const fs::path& p) { return c.existing.count(p.string()) > 0; };
    auto got = find_data_dir(env, exists, c.packaged);
    if (c.expected)
      EXPECT_EQ(got, fs::path(*c.expected)) << c.name;
    else
      EXPECT_FALSE(got) << c.name;
  }
}
