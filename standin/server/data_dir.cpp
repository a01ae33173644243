/*
 * Picks the folder for the program's data by trying environment variables in a fixed order. The
 * choice works through a lookup function and an existence test passed in by the caller, and
 * data_dir supplies those for the real process. Nothing here creates the folder.
 */
#include "data_dir.h"

#include "platform.h"
#include "util.h"

namespace qiro {
namespace fs = std::filesystem;

// The Linux stand-in for the per-user Windows folders.
static std::optional<fs::path> user_data_default(const EnvLookup& env) {
  // An empty XDG_DATA_HOME counts as unset, so HOME is tried next.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) return platform::path_of(*xdg);
  if (auto home = env("HOME"); home && !home->empty()) return platform::path_of(*home) / ".local" / "share";
  return std::nullopt;
}

static std::optional<fs::path> windows_folder(const EnvLookup& env, const char* name) {
  if (auto v = env(name)) return platform::path_of(*v);
  return user_data_default(env);
}

std::optional<fs::path> find_data_dir(const EnvLookup& env, const ExistsCheck& exists, bool packaged) {
  if (packaged) {
    auto local = windows_folder(env, "LOCALAPPDATA");
    if (!local) return std::nullopt;
    return *local / "QIRO-Store";
  }
  auto appdata = windows_folder(env, "APPDATA");
  if (appdata && exists(*appdata / "QIRO")) return *appdata / "QIRO";
  if (auto programdata = env("PROGRAMDATA")) return platform::path_of(*programdata) / "QIRO";
  if (appdata) return *appdata / "QIRO";
  return std::nullopt;
}

std::optional<fs::path> data_dir() {
  EnvLookup lookup = [](const std::string& n) { return env(n.c_str()); };
  ExistsCheck exists = [](const fs::path& p) {
    std::error_code ec;
    // The link itself is tested, not its target, so a dangling link counts as existing; an error
    // counts as absent.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
  };
  return find_data_dir(lookup, exists, platform::packaged());
}

}  // namespace qiro
