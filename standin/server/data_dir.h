#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qiro {

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
using ExistsCheck = std::function<bool(const std::filesystem::path&)>;

// The data folder, found by the same rule as the shell's: a packaged (Flatpak) process keeps "QIRO-Store"
// under LOCALAPPDATA; otherwise "QIRO" under APPDATA when that folder exists, else under PROGRAMDATA when
// that is set, else under APPDATA. APPDATA and LOCALAPPDATA default to $XDG_DATA_HOME, else ~/.local/share;
// PROGRAMDATA has no default. None when a needed variable is unset and has no default.
std::optional<std::filesystem::path> find_data_dir(const EnvLookup& env, const ExistsCheck& exists, bool packaged);

// The same with the process environment, the file system and the Flatpak test (/.flatpak-info).
std::optional<std::filesystem::path> data_dir();

}  // namespace qiro
