/*
 * Finds packed assets by request path, unpacks them and works out the type and policy they are
 * served with. serve_asset runs the whole chain: resolve_asset turns the request into a table
 * entry, decompress_asset restores its bytes, then the MIME helpers and compose_page_csp describe
 * the result. Type and policy follow the key that was found, not the path that was asked for, so a
 * request that falls back to an index page is served as HTML. The table must be sorted by key,
 * because lookup is a binary search. Failures come back as a null pointer or an empty optional.
 */
#include "kovra_config/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kovra::config {
namespace {

// Returns -1 for a character that is not a hex digit, so callers must test for >= 0 before doing
// arithmetic with the result.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Searches the last path segment only, so "/dir.js/file" has no extension. A dot in first place
// does not count either: ".png" gives an empty result.
std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// The size test has to come first: std::equal gets no end for b and would read past it if b were
// shorter. Only ASCII letters are folded, whatever the locale.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto l = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return l(x) == l(y);
         });
}

struct MimeEntry {
  std::string_view extension;
  std::string_view mime;
  bool text;
};

// Write extensions without the dot, since extension_of strips it. mime_entry takes the first match
// from the top.
constexpr std::array kMimeTypes{
    MimeEntry{"html", "text/html", true},
    MimeEntry{"htm", "text/html", true},
    MimeEntry{"js", "text/javascript", true},
    MimeEntry{"mjs", "text/javascript", true},
    MimeEntry{"cjs", "text/javascript", true},
    MimeEntry{"css", "text/css", true},
    MimeEntry{"json", "application/json", true},
    MimeEntry{"map", "application/json", true},
    MimeEntry{"webmanifest", "application/manifest+json", true},
    MimeEntry{"txt", "text/plain", true},
    MimeEntry{"xml", "application/xml", true},
    MimeEntry{"svg", "image/svg+xml", true},
    MimeEntry{"wasm", "application/wasm", false},
    MimeEntry{"png", "image/png", false},
    MimeEntry{"jpg", "image/jpeg", false},
    MimeEntry{"jpeg", "image/jpeg", false},
    MimeEntry{"gif", "image/gif", false},
    MimeEntry{"webp", "image/webp", false},
    MimeEntry{"avif", "image/avif", false},
    MimeEntry{"ico", "image/x-icon", false},
    MimeEntry{"bmp", "image/bmp", false},
    MimeEntry{"ttf", "font/ttf", false},
    MimeEntry{"otf", "font/otf", false},
    MimeEntry{"woff", "font/woff", false},
    MimeEntry{"woff2", "font/woff2", false},
    MimeEntry{"eot", "application/vnd.ms-fontobject", false},
    MimeEntry{"mp3", "audio/mpeg", false},
    MimeEntry{"wav", "audio/wav", false},
    MimeEntry{"ogg", "audio/ogg", false},
    MimeEntry{"mp4", "video/mp4", false},
    MimeEntry{"webm", "video/webm", false},
    MimeEntry{"pdf", "application/pdf", false},
};

// No table row has an empty extension, so a path without one ends at nullptr and callers fall back
// to application/octet-stream.
const MimeEntry* mime_entry(std::string_view path) {
  const std::string_view ext = extension_of(path);
  for (const auto& e : kMimeTypes) {
    if (iequals(e.extension, ext)) return &e;
  }
  return nullptr;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string_view directive_name(std::string_view directive) {
  const auto end = directive.find_first_of(" \t");
  return directive.substr(0, end);
}

}  // namespace

// lower_bound stops at the first key not less than the wanted one, which may be a larger key or
// the end, hence the equality test afterwards.
const AssetEntry* AssetTable::find(std::string_view key) const {
  const AssetEntry* end = entries_ + count_;
  const AssetEntry* it =
      std::lower_bound(entries_, end, key, [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  return (it != end && it->key == key) ? it : nullptr;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present and valid, otherwise the percent sign is copied as it stands.
    // "%2e" gives 2 * 16 + 14 = 46, a dot, while "100%" stays unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

const AssetEntry* resolve_asset(const AssetTable& table, std::string_view request_path) {
  // Cut before decoding, so that an escaped "%3F" stays part of the file name instead of starting
  // a query.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::string path = percent_decode(request_path);
  // Also turns "/" into the empty path that the next branch maps to the index page.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  const std::string key = "/" + path;
  // The order sets the priority. "/kasir" tries "/kasir", "/kasir.html", "/kasir/index.html" and
  // then "/index.html", so an unknown path yields the root page if the table has one.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* hit = table.find(candidate)) return hit;
  }
  return nullptr;
}

std::optional<std::string> decompress_asset(const AssetEntry& entry) {
  std::string out(entry.original_size, '\0');
  // Goes in as the room available in out and comes back as the number of bytes written, so a
  // stream that is too short shows up as a difference from original_size.
  std::size_t decoded = out.size();
  // Brotli carries no checksum: decoding to exactly the recorded size is the only integrity check there is.
  const auto result = BrotliDecoderDecompress(entry.size, reinterpret_cast<const std::uint8_t*>(entry.data), &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.original_size) return std::nullopt;
  return out;
}

std::string_view mime_type_for(std::string_view path) {
  const MimeEntry* e = mime_entry(path);
  return e ? e->mime : std::string_view("application/octet-stream");
}

std::string content_type_for(std::string_view path) {
  const MimeEntry* e = mime_entry(path);
  if (!e) return "application/octet-stream";
  std::string value(e->mime);
  if (e->text) value += "; charset=utf-8";
  return value;
}

bool is_html_path(std::string_view path) { return mime_type_for(path) == "text/html"; }

std::string compose_page_csp(std::string_view policy, std::span<const std::string_view> hashes) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    const auto semi = policy.find(';', start);
    const std::string_view part =
        trim(policy.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (!part.empty()) directives.emplace_back(part);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }

  auto find_directive = [&](std::string_view name) -> std::string* {
    for (auto& d : directives) {
      if (iequals(directive_name(d), name)) return &d;
    }
    return nullptr;
  };

  if (!hashes.empty()) {
    std::string* script = find_directive("script-src");
    if (!script) {
      // Without script-src the browser falls back to default-src; keep those sources and add the hashes.
      const std::string* fallback = find_directive("default-src");
      std::string made = "script-src";
      // The slice after the name keeps its leading space, so "default-src 'self' data:" yields
      // "script-src 'self' data:". It is copied before push_back, which may move the string that
      // fallback points to.
      if (fallback) made += fallback->substr(directive_name(*fallback).size());
      directives.push_back(made);
      script = &directives.back();
    }
    for (std::string_view h : hashes) {
      script->push_back(' ');
      script->append(h);
    }
  }
  // Must come after the hashes are appended: growing the vector may move its strings and leave
  // script dangling.
  if (!find_directive("frame-src")) directives.emplace_back("frame-src 'self'");

  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d;
  }
  return out;
}

std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         std::string_view policy,
                                         std::span<const std::string_view> extra_script_hashes) {
  const AssetEntry* entry = resolve_asset(table, request_path);
  if (!entry) return std::nullopt;
  auto body = decompress_asset(*entry);
  if (!body) return std::nullopt;
  AssetResponse r;
  r.key = std::string(entry->key);
  r.body = std::move(*body);
  r.mime = mime_type_for(entry->key);
  r.content_type = content_type_for(entry->key);
  // Only HTML pages get a policy. The entry's own hashes come first, followed by the caller's
  // extra ones.
  if (is_html_path(entry->key)) {
    std::vector<std::string_view> hashes(entry->hashes().begin(), entry->hashes().end());
    hashes.insert(hashes.end(), extra_script_hashes.begin(), extra_script_hashes.end());
    r.csp = compose_page_csp(policy, hashes);
  }
  return r;
}

}  // namespace kovra::config
