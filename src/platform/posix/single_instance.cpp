// The first instance holds an flock on "<id>.lock" and listens on "<id>.sock", both in $XDG_RUNTIME_DIR
// (a private folder per user); a later launch fails to take the lock, sends its arguments and working
// folder as one JSON line, waits for the acknowledgement and ends. The lock dies with its holder, so a
// crashed first instance never blocks the next start.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/system.h"
#include "platform/ui.h"

namespace kovra::platform {

namespace {

// $XDG_RUNTIME_DIR, or a folder of this user's own under /tmp; nullopt when that folder belongs to someone
// else or others may enter it (the guard then stays off rather than talk to a stranger's socket).
std::optional<std::filesystem::path> runtime_dir() {
  if (auto d = env_var("XDG_RUNTIME_DIR"); d && !d->empty()) return std::filesystem::path(*d);
  auto fallback = std::filesystem::temp_directory_path() / ("kovra-" + std::to_string(::getuid()));
  ::mkdir(fallback.c_str(), 0700);
  struct stat st {};
  if (::lstat(fallback.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return std::nullopt;
  return fallback;
}

bool fill_addr(sockaddr_un& addr, const std::string& path) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

bool read_line(int fd, std::string& line) {
  char c;
  line.clear();
  while (true) {
    ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    line.push_back(c);
    if (line.size() > (1 << 20)) return false;
  }
}

void serve(int listen_fd, SecondInstanceHandler handler) {
  for (;;) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Only this user's processes may knock: the folder is private, and the peer is checked too.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      ::close(fd);
      continue;
    }
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string line;
    if (read_line(fd, line)) {
      auto msg = nlohmann::json::parse(line, nullptr, false);
      std::vector<std::string> args;
      std::string cwd;
      if (msg.is_object()) {
        if (msg["args"].is_array())
          for (auto& a : msg["args"]) if (a.is_string()) args.push_back(a.get<std::string>());
        if (msg["cwd"].is_string()) cwd = msg["cwd"].get<std::string>();
      }
      post_to_ui([handler, args, cwd]() { handler(args, cwd); });
      (void)!::write(fd, "ok\n", 3);
    }
    ::close(fd);
  }
}

bool forward(const std::string& sock_path, const std::vector<std::string>& args) {
  sockaddr_un addr;
  if (!fill_addr(addr, sock_path)) return false;
  char cwd_buf[4096];
  std::string cwd = ::getcwd(cwd_buf, sizeof cwd_buf) ? cwd_buf : "";
  std::string msg = nlohmann::json{{"args", args}, {"cwd", cwd}}.dump(-1, ' ', false,
                                                                      nlohmann::json::error_handler_t::replace) + "\n";
  // The first instance may still be starting: it holds the lock before its socket listens.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      bool ok = ::write(fd, msg.data(), msg.size()) == static_cast<ssize_t>(msg.size());
      std::string ack;
      timeval tv{5, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ok = ok && read_line(fd, ack) && ack == "ok";
      ::close(fd);
      return ok;
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

InstanceRole acquire_single_instance(const std::string& app_id, const std::vector<std::string>& args,
                                     SecondInstanceHandler handler) {
  auto found = runtime_dir();
  if (!found) return InstanceRole::First;
  auto dir = *found;
  std::string lock_path = (dir / (app_id + ".lock")).string();
  std::string sock_path = (dir / (app_id + ".sock")).string();
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd >= 0 && ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    forward(sock_path, args);
    return InstanceRole::Forwarded;
  }
  // lock_fd stays open (and locked) for the life of the process. Without a lock file the guard cannot
  // work; the application still runs.
  ::unlink(sock_path.c_str());
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  if (listen_fd >= 0 && fill_addr(addr, sock_path) &&
      ::bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listen_fd, 16) == 0) {
    ::chmod(sock_path.c_str(), 0600);
    std::thread(serve, listen_fd, std::move(handler)).detach();
  } else if (listen_fd >= 0) {
    ::close(listen_fd);
  }
  return InstanceRole::First;
}

}  // namespace kovra::platform
