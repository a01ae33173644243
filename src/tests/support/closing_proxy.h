#pragma once
// Stands between libcups and a private cupsd on a Unix socket of its own and passes every byte through,
// except that it can hang up on one request as a scheduler does that closes a connection: the request's
// first bytes are never passed on, and both sides of that connection are closed.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovra::testing {

class ClosingProxy {
 public:
  enum class Drop {
    none,
    first_request,  // the first request of all, on a fresh connection
    kept_reuse,     // the first request that reuses a connection after an answer on it
  };

  ClosingProxy(std::filesystem::path upstream, std::filesystem::path path, Drop drop)
      : upstream_(std::move(upstream)), path_(std::move(path)), drop_(drop) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = address(path_);
    ::unlink(path_.c_str());
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) return;
    thread_ = std::thread([this] {
      for (;;) {
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        std::lock_guard lock(mutex_);
        pipes_.emplace_back([this, c] { pipe(c); });
      }
    });
  }
  ~ClosingProxy() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
    for (auto& t : pipes_) t.join();
    ::unlink(path_.c_str());
  }
  ClosingProxy(const ClosingProxy&) = delete;
  ClosingProxy& operator=(const ClosingProxy&) = delete;

  // Requests seen (passed on or dropped), connections taken, and whether the drop has happened.
  int requests() const { return requests_; }
  int connections() const { return connections_; }
  bool dropped() const { return dropped_; }
  // The first bytes of each request passed on, in order (its request line).
  std::vector<std::string> passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
  }

 private:
  static sockaddr_un address(const std::filesystem::path& p) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
    return a;
  }

  void pipe(int client) {
    ++connections_;
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = address(upstream_);
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(server);
      ::close(client);
      return;
    }
    bool answered = false;  // the scheduler has sent something on this connection
    int on_this = 0;        // requests on this connection
    char buf[65536];
    while (!stop_) {
      pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(p, 2, 50) <= 0) continue;
      if (p[0].revents) {
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        // libcups writes a request's head in one piece; a body never starts like one.
        const std::string head(buf, std::min<ssize_t>(n, 64));
        if (head.rfind("POST ", 0) == 0 || head.rfind("GET ", 0) == 0) {
          ++requests_;
          ++on_this;
          const bool drop = !dropped_ && ((drop_ == Drop::first_request && requests_ == 1) ||
                                          (drop_ == Drop::kept_reuse && on_this > 1 && answered));
          if (drop) {
            dropped_ = true;
            break;
          }
          std::lock_guard lock(mutex_);
          passed_.push_back(head.substr(0, head.find('\r')));
        }
        if (::send(server, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
      }
      if (p[1].revents) {
        ssize_t n = ::recv(server, buf, sizeof buf, 0);
        if (n <= 0) break;
        answered = true;
        if (::send(client, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
      }
    }
    ::close(server);
    ::close(client);
  }

  std::filesystem::path upstream_, path_;
  Drop drop_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0}, connections_{0};
  std::atomic<bool> dropped_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> passed_;
  std::vector<std::thread> pipes_;
  std::thread thread_;
};

}  // namespace kovra::testing
