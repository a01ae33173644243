// Build-time helpers of the asset-table generator: collecting the page folder, finding inline scripts
// and their policy hashes, compressing, and writing the table as C++ source.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::assetgen {

// The text of every inline <script> element (one without a src attribute), in document order, the way the
// browser hashes it: raw text between the tags with CR LF and lone CR turned into LF.
std::vector<std::string> inline_scripts(std::string_view html);

// "'sha256-<base64 of SHA-256>'", the policy source form of a script hash.
std::string csp_hash(std::string_view script_text);

std::string brotli_compress(std::string_view data, int quality);

struct SourceFile {
  std::string key;                  // "/" + path relative to the folder, "/" separated
  std::filesystem::path path;
};

// Every regular file under `root`, sorted by key; names beginning with "." (files or folders) are skipped.
std::vector<SourceFile> collect_files(const std::filesystem::path& root);

struct GeneratedEntry {
  std::string key;
  std::string compressed;
  std::size_t original_size = 0;
  std::vector<std::string> script_hashes;
};

// A C++ translation unit defining `const kovra::config::AssetTable& <function_name>()`.
std::string emit_table_source(const std::vector<GeneratedEntry>& entries, std::string_view function_name);

// Bytes as a run of adjacent C string literals (octal escapes where needed), lines of about 100 columns.
std::string c_string_literal(std::string_view bytes);

}  // namespace kovra::assetgen
