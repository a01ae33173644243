// kovra-pack: makes the Linux release package and its feed entry.
//
//   kovra-pack package --installer FILE --app FOLDER --version V --out FILE
//   kovra-pack feed --version V --package FILE --signature FILE --url URL [--notes TEXT] [--pub-date TEXT]
//                   [--platform linux-x86_64] --out FILE
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "paket.h"

namespace {

int fail(const std::string& text) {
  std::cerr << "kovra-pack: " << text << "\n";
  return 1;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("pakai: kovra-pack package|feed …");
  std::string mode = argv[1];
  std::map<std::string, std::string> opt;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key.rfind("--", 0) != 0) return fail("argumen tidak dikenal: " + key);
    opt[key.substr(2)] = argv[i + 1];
  }
  if ((argc - 2) % 2 != 0) return fail("argumen tanpa nilai");
  auto need = [&](const char* k) -> const std::string& {
    static const std::string empty;
    auto it = opt.find(k);
    if (it == opt.end() || it->second.empty()) {
      fail(std::string("--") + k + " wajib");
      std::exit(2);
    }
    return it->second;
  };
  if (mode == "package") {
    if (auto err = kovra::paket::write_package(need("installer"), need("app"), need("version"), need("out"))) return fail(*err);
    return 0;
  }
  if (mode == "feed") {
    auto package = read_file(need("package"));
    auto signature = read_file(need("signature"));
    if (!package || !signature) return fail("paket atau tanda tangan tidak dapat dibaca");
    nlohmann::ordered_json feed;
    feed["version"] = need("version");
    feed["notes"] = opt.count("notes") ? nlohmann::ordered_json(opt["notes"]) : nlohmann::ordered_json(nullptr);
    feed["pub_date"] = opt.count("pub-date") ? nlohmann::ordered_json(opt["pub-date"]) : nlohmann::ordered_json(nullptr);
    std::string platform = opt.count("platform") ? opt["platform"] : "linux-x86_64";
    feed["platforms"][platform] = {{"url", need("url")}, {"signature", *signature}, {"size", package->size()}};
    std::ofstream out(need("out"), std::ios::binary);
    out << feed.dump(2) << "\n";
    if (!out) return fail("feed tidak dapat ditulis");
    return 0;
  }
  return fail("mode tidak dikenal: " + mode);
}
