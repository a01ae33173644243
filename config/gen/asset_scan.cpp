#include "asset_scan.hpp"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace kovra::assetgen {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool starts_with_ci(std::string_view text, std::size_t at, std::string_view prefix) {
  if (at + prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[at + i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Elements whose content the HTML parser reads as raw text up to their own end tag: a "<script" inside
// them is text, not an element.
constexpr std::array<std::string_view, 8> kRawTextElements{"script", "style",   "textarea", "title",
                                                           "xmp",    "iframe",  "noembed",  "noframes"};

// Position of "</name" followed by whitespace, "/" or ">" at or after `from`; npos when missing.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    const std::size_t after = at + 2 + name.size();
    if (starts_with_ci(html, at + 2, name) &&
        (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>')) {
      return at;
    }
  }
  return std::string_view::npos;
}

std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t i = 0;
  const std::size_t n = html.size();
  while (i < n) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) break;
    if (html.compare(lt, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", lt + 4);
      i = end == std::string_view::npos ? n : end + 3;
      continue;
    }
    std::size_t j = lt + 1;
    const bool closing = j < n && html[j] == '/';
    if (closing) ++j;
    if (j >= n || !is_alpha(html[j])) {
      i = lt + 1;
      continue;
    }
    const std::size_t name_start = j;
    while (j < n && !is_space(html[j]) && html[j] != '/' && html[j] != '>') ++j;
    std::string name(html.substr(name_start, j - name_start));
    std::transform(name.begin(), name.end(), name.begin(), lower);

    // Attributes, honouring quotes so a ">" inside a value does not end the tag.
    bool has_src = false;
    while (j < n && html[j] != '>') {
      if (is_space(html[j]) || html[j] == '/') {
        ++j;
        continue;
      }
      const std::size_t attr_start = j;
      ++j;  // an attribute name may begin with "="
      while (j < n && !is_space(html[j]) && html[j] != '/' && html[j] != '>' && html[j] != '=') ++j;
      std::string attr(html.substr(attr_start, j - attr_start));
      std::transform(attr.begin(), attr.end(), attr.begin(), lower);
      if (attr == "src") has_src = true;
      while (j < n && is_space(html[j])) ++j;
      if (j < n && html[j] == '=') {
        ++j;
        while (j < n && is_space(html[j])) ++j;
        if (j < n && (html[j] == '"' || html[j] == '\'')) {
          const std::size_t close = html.find(html[j], j + 1);
          j = close == std::string_view::npos ? n : close + 1;
        } else {
          while (j < n && !is_space(html[j]) && html[j] != '>') ++j;
        }
      }
    }
    const std::size_t content_start = j < n ? j + 1 : n;
    i = content_start;
    if (closing) continue;
    if (std::find(kRawTextElements.begin(), kRawTextElements.end(), name) == kRawTextElements.end()) continue;
    const std::size_t end = find_end_tag(html, content_start, name);
    const std::size_t content_end = end == std::string_view::npos ? n : end;
    if (name == "script" && !has_src) {
      scripts.push_back(normalize_newlines(html.substr(content_start, content_end - content_start)));
    }
    i = content_end;
  }
  return scripts;
}

std::string csp_hash(std::string_view script_text) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script_text.data()), script_text.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::string brotli_compress(std::string_view data, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  if (out.empty()) out.resize(16);  // the bound is 0 only for inputs too large to bound
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::vector<SourceFile> collect_files(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<SourceFile> files;
  if (!fs::is_directory(root)) return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name.front() == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    files.push_back({"/" + fs::relative(it->path(), root).generic_string(), it->path()});
  }
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

std::string c_string_literal(std::string_view bytes) {
  std::string out = "\"";
  std::size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 100) {
      out += "\"\n\"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
      column += 1;
    } else {
      // Always three octal digits, so a following digit can never join the escape.
      out.push_back('\\');
      out.push_back(static_cast<char>('0' + ((c >> 6) & 7)));
      out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (c & 7)));
      column += 4;
    }
  }
  out += "\"";
  return out;
}

std::string emit_table_source(const std::vector<GeneratedEntry>& entries, std::string_view function_name) {
  std::string src;
  src += "// Generated at build time from the page folder by kovra_asset_gen. Do not edit.\n";
  src += "#include <string_view>\n\n#include \"kovra_config/assets.hpp\"\n\n";
  src += "namespace kovra::config {\nnamespace {\n\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const std::string id = std::to_string(i);
    src += "constexpr char kData" + id + "[] =\n" + c_string_literal(e.compressed) + ";\n";
    if (!e.script_hashes.empty()) {
      src += "constexpr std::string_view kHashes" + id + "[] = {\n";
      for (const auto& h : e.script_hashes) src += "    " + c_string_literal(h) + ",\n";
      src += "};\n";
    }
    src += "\n";
  }
  if (!entries.empty()) {
    src += "constexpr AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      const std::string id = std::to_string(i);
      src += "    {std::string_view(" + c_string_literal(e.key) + ", " + std::to_string(e.key.size()) + "), kData" +
             id + ", " + std::to_string(e.compressed.size()) + ", " + std::to_string(e.original_size) + ", " +
             (e.script_hashes.empty() ? std::string("nullptr") : "kHashes" + id) + ", " +
             std::to_string(e.script_hashes.size()) + "},\n";
    }
    src += "};\n";
  }
  src += "\n}  // namespace\n\n";
  src += "const AssetTable& " + std::string(function_name) + "() {\n";
  if (entries.empty()) {
    src += "  static constexpr AssetTable table(nullptr, 0);\n";
  } else {
    src += "  static constexpr AssetTable table(kEntries, " + std::to_string(entries.size()) + ");\n";
  }
  src += "  return table;\n}\n\n}  // namespace kovra::config\n";
  return src;
}

}  // namespace kovra::assetgen
