/*
 * Opens TCP listeners on the IPv4 loopback address and exchanges bytes over the connections they
 * accept. A listener comes from listen_loopback, local_port then tells which port it got, and
 * accept_pending hands out one connection per call. Setup functions return nullopt on success and
 * an error text otherwise, while accepting and receiving report an outcome that keeps "nothing
 * yet" apart from failure.
 */
#include "platform/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kovra::platform {
namespace {

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

int fd(const Socket& s) { return static_cast<int>(s.native()); }

void set_timeout(const Socket& s, int option, int milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  // The remainder goes into microseconds: 1500 ms becomes 1 s and 500000 us. Zero milliseconds
  // means no timeout at all.
  tv.tv_usec = (milliseconds % 1000) * 1000;
  (void)setsockopt(fd(s), SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before it is overwritten, or it would leak.
    close();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

void Socket::close() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

std::optional<std::string> listen_loopback(Socket& out, int backlog) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return os_error(errno);
  Socket owned(s);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the kernel pick a free port.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return os_error(errno);
  if (::listen(s, backlog) != 0) return os_error(errno);
  // Handed over only once listening works, so a failure leaves the caller's socket as it was.
  out = std::move(owned);
  return std::nullopt;
}

std::optional<std::string> local_port(const Socket& s, std::uint16_t& port) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return os_error(errno);
  port = ntohs(addr.sin_port);
  return std::nullopt;
}

std::optional<std::string> set_nonblocking(const Socket& s, bool on) {
  int flags = ::fcntl(fd(s), F_GETFL);
  if (flags < 0) return os_error(errno);
  // F_SETFL replaces the status flags, so the current ones are read first and only O_NONBLOCK
  // changes.
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(fd(s), F_SETFL, flags) != 0) return os_error(errno);
  return std::nullopt;
}

AcceptResult accept_pending(const Socket& listener, Socket& out, std::string& error) {
  for (;;) {
    // On Linux the new socket does not inherit O_NONBLOCK from the listener.
    int c = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0) {
      out = Socket(c);
      return AcceptResult::Accepted;
    }
    int err = errno;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) return AcceptResult::NothingPending;
    // A connection that the peer gave up before it was taken is not the listener's failure.
    if (err == ECONNABORTED || err == EPROTO) continue;
    error = os_error(err);
    return AcceptResult::Failed;
  }
}

ReceiveResult receive_some(const Socket& s, char* buffer, std::size_t capacity, std::size_t& received) {
  received = 0;
  for (;;) {
    // Capacity must be above zero: recv returns 0 for an empty buffer, which would pass for
    // Closed.
    ssize_t n = ::recv(fd(s), buffer, capacity, 0);
    if (n > 0) {
      received = static_cast<std::size_t>(n);
      return ReceiveResult::Data;
    }
    if (n == 0) return ReceiveResult::Closed;
    if (errno == EINTR) continue;
    // An expired receive timeout also arrives as EAGAIN, so it yields NothingYet.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveResult::NothingYet;
    return ReceiveResult::Failed;
  }
}

void set_receive_timeout(const Socket& s, int milliseconds) { set_timeout(s, SO_RCVTIMEO, milliseconds); }
void set_send_timeout(const Socket& s, int milliseconds) { set_timeout(s, SO_SNDTIMEO, milliseconds); }

void send_all(const Socket& s, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL: a browser that went away must not end the process with SIGPIPE.
    ssize_t n = ::send(fd(s), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // An expired send timeout ends up here too, and the remaining bytes are dropped.
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace kovra::platform
