// The update feed's format and the version rules. The feed is ours (one JSON object):
//   {"version": "0.15.0", "notes": "…" | null, "pub_date": "2025-06-01T00:00:00Z" | null,
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<minisign signature file>", "size": 123}}}
// A platform's package is named only when the offered version is newer than the running one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kovra {

// A semantic version (2.0.0): numbers without leading zeros, optional pre-release and build parts.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers; empty for a release
  std::string build;             // ignored by comparison
  std::string text;              // as written
};

std::optional<Version> parse_version(std::string_view text);
// -1, 0, 1 by semantic-version precedence (a pre-release sorts before its release; build is ignored).
int compare_versions(const Version& a, const Version& b);

struct FeedPackage {
  std::string url;        // https only
  std::string signature;  // the minisign signature file's text
  std::uint64_t size = 0; // bytes, as announced
};

struct Feed {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::optional<FeedPackage> package;  // this platform's, when the feed names one
};

// Reads the feed for one platform key ("linux-x86_64"); the error text when it is not a feed.
std::variant<Feed, std::string> parse_feed(std::string_view json, std::string_view platform_key);

// A release package's signature names what it signs in its trusted comment, which the signature covers:
// "kovra-pos <version> <platform key>" (scripts/release.sh writes it). The version, when the comment has
// that form and the version is a semantic one.
std::optional<Version> signed_package_version(std::string_view trusted_comment);
std::string signed_package_comment(std::string_view version, std::string_view platform_key);

// Whether a URL is https with a host (what the shell fetches updates from).
bool is_https_url(std::string_view url);

}  // namespace kovra
