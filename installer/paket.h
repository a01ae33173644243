// The Linux release package: the installer program with the program folder appended as a payload.
//
//   [installer executable][payload: zlib stream][trailer: "KVPAKET1", payload offset u64, payload size u64]
//
// The uncompressed payload: "KVPK", format 1 (u32), the version (u32 length + text), then entries
// 'D' (folder) or 'F' (file: u64 size + bytes), each with mode (u32) and a relative path (u32 length +
// text), and 'E' at the end. Numbers are little-endian. Paths use "/", never start with it and hold no
// empty, "." or ".." part; the installer refuses anything else.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kovra::paket {

inline constexpr std::string_view kTrailerMagic = "KVPAKET1";
inline constexpr std::size_t kTrailerSize = 24;

// Whether a path of the payload is safe to create under the folder being filled.
bool safe_relative_path(std::string_view path);

// Writes a whole package: the installer's bytes, then the folder's payload. Follows links inside the
// folder; refuses anything that is neither a folder nor a regular file. The error text on failure.
std::optional<std::string> write_package(const std::string& installer_path, const std::string& folder,
                                         const std::string& version, const std::string& out_path);

struct ExtractProgress {
  std::uint64_t done = 0, total = 0;  // compressed payload bytes read / in all
};

// Reads the package at `package_path` (its trailer, then the payload) into the empty folder `into`.
// `version` receives the payload's version. The error text on failure; whatever was written stays for the
// caller to remove.
std::optional<std::string> extract_package(const std::string& package_path, const std::string& into, std::string* version,
                                           const std::function<void(const ExtractProgress&)>& progress = {});

// Only the version of a package, without extracting.
std::optional<std::string> package_version(const std::string& package_path);

}  // namespace kovra::paket
