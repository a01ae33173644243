/*
 * Answers questions about the process's surroundings from the environment and /proc, and writes
 * files and folders that carry rights for their owner alone. Environment lookups go through
 * env_var, so an unset variable arrives as nullopt and the caller picks the fallback. A file is
 * replaced by building the new content under a random name beside the target and renaming it once
 * the earlier steps have succeeded.
 */
#include "platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/random.h"
#include "platform/posix/write_all.h"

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

std::string executable_file_name(std::string_view stem) { return std::string(stem); }

bool is_packaged() { return entry_exists("/.flatpak-info"); }

static std::optional<std::filesystem::path> xdg_data_home() {
  if (auto v = env_var("XDG_DATA_HOME"); v && !v->empty()) return std::filesystem::path(*v);
  if (auto h = env_var("HOME"); h && !h->empty()) return std::filesystem::path(*h) / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> roaming_app_data() {
  // A variable that is set but empty still wins here and gives an empty path, while
  // xdg_data_home() skips empty values.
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
  // An existing entry passes this step and is judged by lstat below, which does not follow links:
  // a symlink at p fails the folder test.
  if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::chmod(p.c_str(), 0700) != 0) return false;
  for (auto it = std::filesystem::recursive_directory_iterator(p, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat e{};
    if (::lstat(it->path().c_str(), &e) != 0) continue;
    // A folder is opened up to its owner before the iterator steps into it. Files lose only group
    // and other bits, so 0644 becomes 0600 and 0755 becomes 0700; a symlink matches neither test.
    if (S_ISDIR(e.st_mode)) ::chmod(it->path().c_str(), 0700);
    else if (S_ISREG(e.st_mode) && (e.st_mode & 077)) ::chmod(it->path().c_str(), e.st_mode & 0700);
  }
  return true;
}

std::error_code write_file_replacing(const std::filesystem::path& p, std::string_view bytes) {
  auto error = [](int e) { return std::error_code(e, std::system_category()); };
  unsigned char r[6];
  if (!random_bytes(r, sizeof r)) return error(EIO);
  static const char digits[] = "0123456789abcdef";
  std::string suffix = ".";
  for (unsigned char b : r) suffix += digits[b >> 4], suffix += digits[b & 15];
  std::filesystem::path temp = p;
  temp += suffix + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return error(errno);
  // Holds the first failure; the steps after it are skipped, and the cleanup calls cannot
  // overwrite it as they could errno.
  int err = 0;
  for (std::size_t off = 0; off < bytes.size() && err == 0;) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    else off += static_cast<std::size_t>(n);
  }
  // The data must be on the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), p.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return error(err);
  }
  // The rename itself reaches the disk only with its folder.
  std::filesystem::path folder = p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
  // Best effort: the content is already replaced by now, so a failure here is not reported.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) ::fsync(dir), ::close(dir);
  return {};
}

void console_error_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  write_all(2, line);
}

}  // namespace kovra::platform
