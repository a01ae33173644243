// The compiled-in pages: one table of Brotli-compressed files keyed by path ("/splash.html",
// "/kasir/index.html", ...), generated from the splash/ folder at every build, and what the asset protocol
// needs to serve it: path resolution, decompression, content types and the per-page security policy.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kovra::config {

struct AssetEntry {
  std::string_view key;         // begins with "/", "/" separated
  const char* data;             // Brotli stream of the file alone
  std::size_t size;             // compressed
  std::size_t original_size;
  const std::string_view* script_hashes;  // "'sha256-<base64>'" of each inline script (HTML pages only)
  std::size_t script_hash_count;

  std::span<const std::string_view> hashes() const { return {script_hashes, script_hash_count}; }
};

class AssetTable {
 public:
  constexpr AssetTable(const AssetEntry* entries, std::size_t count) : entries_(entries), count_(count) {}

  // Exact key lookup; entries are sorted by key.
  const AssetEntry* find(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return {entries_, count_}; }

 private:
  const AssetEntry* entries_;
  std::size_t count_;
};

// The table generated from splash/ for this build.
const AssetTable& embedded_assets();

// The request path the way the asset protocol resolves it: everything from the first "?" or "#" dropped,
// percent-decoded, one trailing "/" removed; then the key itself, key + ".html", key + "/index.html" and
// finally "/index.html". nullptr when all four miss.
const AssetEntry* resolve_asset(const AssetTable& table, std::string_view request_path);

// The file's bytes; nullopt when the stored stream does not decode to exactly the recorded size.
std::optional<std::string> decompress_asset(const AssetEntry& entry);

// "application/wasm", "text/html", ... by file extension; "application/octet-stream" when unknown.
std::string_view mime_type_for(std::string_view path);
// The Content-Type header value: the MIME type, with "; charset=utf-8" for text formats.
std::string content_type_for(std::string_view path);
bool is_html_path(std::string_view path);

// The policy sent with an asset page: `policy` with `hashes` added to script-src (created from default-src
// when the policy has none), every other directive kept byte for byte, and "frame-src 'self'" added when the
// policy names no frame-src, so a compiled-in page cannot frame another origin.
std::string compose_page_csp(std::string_view policy, std::span<const std::string_view> hashes);

struct AssetResponse {
  std::string key;           // the table key that answered
  std::string body;          // decompressed bytes
  std::string_view mime;
  std::string content_type;
  std::optional<std::string> csp;  // set for HTML pages
};

// Resolves, decompresses and types one request. `policy` is the configured content security policy;
// `extra_script_hashes` are hashes of scripts the platform layer itself puts into every page, if those are
// subject to the policy. nullopt when nothing answers (or the stored stream is damaged).
std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         std::string_view policy,
                                         std::span<const std::string_view> extra_script_hashes = {});

std::string percent_decode(std::string_view text);

}  // namespace kovra::config
