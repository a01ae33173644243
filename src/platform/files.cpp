// The file facts of platform/system.h that need nothing but the standard library, for every backend.
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/system.h"

namespace kovra::platform {

bool entry_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

}  // namespace kovra::platform
