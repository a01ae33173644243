#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace kovra::platform {

std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::filesystem::path> program_folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

bool is_packaged() { return entry_exists("/.flatpak-info"); }

static std::optional<std::filesystem::path> xdg_data_home() {
  if (auto v = env_var("XDG_DATA_HOME"); v && !v->empty()) return std::filesystem::path(*v);
  if (auto h = env_var("HOME"); h && !h->empty()) return std::filesystem::path(*h) / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> roaming_app_data() {
  if (auto v = env_var("APPDATA")) return std::filesystem::path(*v);
  return xdg_data_home();
}

std::optional<std::filesystem::path> local_app_data() {
  if (auto v = env_var("LOCALAPPDATA")) return std::filesystem::path(*v);
  return xdg_data_home();
}

bool make_private_folder(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::chmod(p.c_str(), 0700) != 0) return false;
  for (auto it = std::filesystem::recursive_directory_iterator(p, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat e{};
    if (::lstat(it->path().c_str(), &e) != 0) continue;
    if (S_ISDIR(e.st_mode)) ::chmod(it->path().c_str(), 0700);
    else if (S_ISREG(e.st_mode) && (e.st_mode & 077)) ::chmod(it->path().c_str(), e.st_mode & 0700);
  }
  return true;
}

void console_error_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  size_t off = 0;
  while (off < line.size()) {
    ssize_t n = ::write(2, line.data() + off, line.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
}

}  // namespace kovra::platform
