// Paths and their text on Linux: a path's bytes are its text.
#include "platform/system.h"

namespace kovra::platform {

std::optional<std::filesystem::path> program_data() {
  if (auto v = env_var("PROGRAMDATA")) return std::filesystem::path(*v);
  return std::nullopt;
}

std::string path_utf8(const std::filesystem::path& p) { return p.string(); }

}  // namespace kovra::platform
