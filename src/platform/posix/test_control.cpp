/*
 * Lets a test drive the running program over a Unix socket whose path comes from the environment.
 * One detached thread accepts connections and gives each its own reader thread, which cuts the
 * stream into lines of JSON and passes each object on with a callback for the answers. The journal
 * is written separately, to a file named after the same path. Both entry points do nothing unless
 * test hooks are on.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/system.h"
#include "platform/test_control_core.h"
#include "platform/test_hooks.h"
#include "platform/posix/write_all.h"

namespace kovra::platform {

namespace {

// Shared by the reader thread and the reply callbacks: the descriptor closes when the last of them
// lets go, so a late reply never writes to a reused number.
struct Connection {
  int fd = -1;
  std::mutex write_mutex;
  ~Connection() { ::close(fd); }
  void send(const nlohmann::json& m) {
    std::string line = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Held for the whole line, so replies sent from different threads cannot mix when one needs
    // several sends.
    std::lock_guard lock(write_mutex);
    size_t off = 0;
    while (off < line.size()) {
      // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which ends
      // the process by default.
      ssize_t n = ::send(fd, line.data() + off, line.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }
};

void serve_connection(std::shared_ptr<Connection> conn) {
  std::string buffer;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(conn->fd, buf, sizeof buf);
    if (n <= 0) return;
    buffer.append(buf, static_cast<size_t>(n));
    size_t nl;
    // One read may bring several requests or part of one: after {"a":1}, a line break and {"b",
    // the first is handled and {"b" waits for more bytes.
    while ((nl = buffer.find('\n')) != std::string::npos) {
      // With exceptions off, malformed text gives a discarded value, which is not an object and so
      // gets no answer.
      auto req = nlohmann::json::parse(buffer.substr(0, nl), nullptr, false);
      buffer.erase(0, nl + 1);
      if (req.is_object()) handle_control_request(req, [conn](const nlohmann::json& m) { conn->send(m); });
    }
  }
}

}  // namespace

void write_journal_file() {
  if (!test_hooks_enabled()) return;
  std::string path = *env_var("KOVRA_TEST_CONTROL") + ".journal.json";
  const std::string text = control_journal_text();
  // The journal holds what the pages asked and saw: the user's alone, never written through a link.
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  const bool written = write_all(fd, text);
  ::close(fd);
  // After a failed write the previous journal stays in place.
  if (written) std::rename(tmp.c_str(), path.c_str());
}

void start_test_control() {
  if (!test_hooks_enabled()) return;
  add_builtin_control_commands();
  std::string path = *env_var("KOVRA_TEST_CONTROL");
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero that the cleared addr supplies: with Linux's
  // 108-byte sun_path, at most 107 bytes.
  if (fd < 0 || path.size() >= sizeof addr.sun_path) {
    console_error_line("[test] control channel unavailable");
    return;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  // The channel can drive the windows and read the pages: its socket exists only with the user's rights
  // (never, even briefly, with the usual ones), and a peer of another user is turned away.
  const mode_t mask = ::umask(0177);
  // bind creates the socket file, here with 0777 & ~0177 = 0600. The mask belongs to the whole
  // process, so it is restored before the result is looked at.
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(mask);
  if (!bound || ::listen(fd, 16) != 0) {
    console_error_line("[test] control channel unavailable: " + path);
    ::close(fd);
    return;
  }
  std::thread([fd]() {
    for (;;) {
      int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (errno == EINTR) continue;
        return;
      }
      ucred peer{};
      socklen_t len = sizeof peer;
      if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
        ::close(c);
        continue;
      }
      auto conn = std::make_shared<Connection>();
      conn->fd = c;
      std::thread(serve_connection, conn).detach();
    }
  }).detach();
}

}  // namespace kovra::platform
