#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace qiro {

// Content-Type for a file name by its extension; application/octet-stream when unknown.
std::string mime_type(const std::filesystem::path& file);

// Whether a decoded request path stays inside the folder it names: no ".." segments, NUL, backslashes
// or drive-like parts.
bool is_safe_relative(const std::string& rel);

// The file that answers `rel` (the decoded path after "/kasir/") inside `root`: the path itself, the path
// with ".html", the path's index.html, else root/index.html. None when the request leaves the folder
// (".." segments, absolute parts, NUL, backslashes, symbolic links that lead out) or nothing fits.
std::optional<std::filesystem::path> resolve_page(const std::filesystem::path& root, const std::string& rel);

}  // namespace qiro
