/*
 * Decides what counts as a version, an update address and a usable feed, and refuses what doesn't
 * fit instead of repairing it. `parse_feed` sends the version text through `parse_version` and the
 * package address through `is_https_url`, then answers a filled feed or an error text.
 * `compare_versions` relies on the form `parse_version` enforces, above all on numeric identifiers
 * without leading zeros. The functions keep no state between calls.
 */
#include "update_feed.h"

#include <nlohmann/json.hpp>

namespace kovra {

namespace {

// At most nineteen digits, because the largest such number, 9999999999999999999, still fits in 64
// unsigned bits and the sum can't overflow. "0" passes, "01" and "" don't. After a refused
// character `out` holds the digits read so far, so it means something only when the answer is
// true.
bool parse_number(std::string_view s, std::uint64_t& out) {
  if (s.empty() || (s.size() > 1 && s[0] == '0') || s.size() > 19) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  return true;
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Keeps empty pieces: "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// Doubled or trailing separators thus reach the callers' checks and are refused there.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version v;
  v.text = std::string(text);
  std::string_view rest = text;
  // The build part comes off first because it may contain a dash itself: in "1.2.0+a-b", looking
  // for the dash first would take "b" for a pre-release.
  if (size_t plus = rest.find('+'); plus != std::string_view::npos) {
    std::string_view build = rest.substr(plus + 1);
    for (const auto& id : split(build, '.'))
      if (!is_identifier(id)) return std::nullopt;
    v.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-rc-1.2" gives
  // "rc-1" and "2".
  if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
    for (const auto& id : split(rest.substr(dash + 1), '.')) {
      // "rc.0" passes and "rc.01" doesn't: a leading zero would break the comparison by length in
      // `compare_versions`.
      if (!is_identifier(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return std::nullopt;
      v.pre.push_back(id);
    }
    rest = rest.substr(0, dash);
  }
  auto parts = split(rest, '.');
  if (parts.size() != 3) return std::nullopt;
  if (!parse_number(parts[0], v.major) || !parse_number(parts[1], v.minor) || !parse_number(parts[2], v.patch))
    return std::nullopt;
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // Two releases give 0 here. With one release, cmp(true, false) is 1, so 1.0.0 sorts after
  // 1.0.0-rc.
  if (a.pre.empty() || b.pre.empty()) return cmp(a.pre.empty(), b.pre.empty());
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const std::string& x = a.pre[i];
    const std::string& y = b.pre[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Numeric identifiers compare as numbers: by length first (no leading zeros), then digit by digit.
      if (int c = cmp(x.size(), y.size())) return c;
      if (int c = cmp(x.compare(y), 0)) return c;
    } else if (xn != yn) {
      // A numeric identifier sorts before a textual one: 1.0.0-2 comes before 1.0.0-alpha.
      return xn ? -1 : 1;
    } else if (int c = cmp(x.compare(y), 0)) {
      return c;
    }
  }
  // The shared identifiers are all equal here, so the longer list is the later version: rc comes
  // before rc.1.
  return cmp(a.pre.size(), b.pre.size());
}

std::optional<Version> signed_package_version(std::string_view trusted_comment) {
  auto words = split(trusted_comment, ' ');
  // Exactly three words with single spaces between them, as `signed_package_comment` writes them.
  // A doubled space makes an empty fourth word and the comment is refused.
  if (words.size() != 3 || words[0] != "kovra-pos" || words[2].empty()) return std::nullopt;
  return parse_version(words[1]);
}

std::string signed_package_comment(std::string_view version, std::string_view platform_key) {
  return "kovra-pos " + std::string(version) + " " + std::string(platform_key);
}

bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme) return false;
  std::string_view rest = url.substr(scheme.size());
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') return false;
  return true;
}

std::variant<Feed, std::string> parse_feed(std::string_view json, std::string_view platform_key) {
  // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
  // before anything else is read.
  auto doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::string("berkas pembaruan bukan JSON");
  if (!doc.is_object()) return std::string("berkas pembaruan bukan objek JSON");
  Feed feed;
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_string()) return std::string("berkas pembaruan tanpa versi");
  auto parsed = parse_version(version->get<std::string>());
  if (!parsed) return "versi \"" + version->get<std::string>() + "\" bukan versi semantik";
  feed.version = *parsed;
  for (auto [key, target] : {std::pair{"notes", &feed.notes}, std::pair{"pub_date", &feed.pub_date}}) {
    auto it = doc.find(key);
    // A missing key and an explicit null mean the same: the field stays unset. Another type is an
    // error.
    if (it == doc.end() || it->is_null()) continue;
    if (!it->is_string()) return std::string("\"") + key + "\" bukan teks";
    *target = it->get<std::string>();
  }
  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return std::string("berkas pembaruan tanpa \"platforms\"");
  auto entry = platforms->find(std::string(platform_key));
  // A platform the feed doesn't list is no error here. The feed goes back without a package, and
  // `Updater::check` complains only if the version is newer.
  if (entry == platforms->end()) return feed;
  const std::string where = "paket " + std::string(platform_key);
  if (!entry->is_object()) return where + " bukan objek";
  auto url = entry->find("url");
  if (url == entry->end() || !url->is_string() || !is_https_url(url->get<std::string>()))
    return where + " tanpa alamat https";
  auto signature = entry->find("signature");
  if (signature == entry->end() || !signature->is_string() || signature->get<std::string>().empty())
    return where + " tanpa tanda tangan";
  auto size = entry->find("size");
  // The unsigned test refuses negative, fractional and textual sizes. Zero is refused too, since
  // this number becomes both the download's byte limit and its expected length.
  if (size == entry->end() || !size->is_number_unsigned() || size->get<std::uint64_t>() == 0)
    return where + " tanpa ukuran";
  feed.package = FeedPackage{url->get<std::string>(), signature->get<std::string>(), size->get<std::uint64_t>()};
  return feed;
}

}  // namespace kovra
