// Plain TCP sockets on the IPv4 loopback address (127.0.0.1), for the sign-in's redirect listener. Error
// texts are the system's own descriptions followed by " (os error N)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovra::platform {

// An owned socket: closed when it goes, or by close(). Move-only.
class Socket {
 public:
  using Native = std::intptr_t;
  static constexpr Native kNone = -1;

  Socket() = default;
  explicit Socket(Native handle) : handle_(handle) {}
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(); }

  bool valid() const { return handle_ != kNone; }
  Native native() const { return handle_; }
  void close();

 private:
  Native handle_ = kNone;
};

// Binds 127.0.0.1 on a port the system chooses and listens with this backlog; the error text on failure.
std::optional<std::string> listen_loopback(Socket& out, int backlog);
// The port a bound socket listens on.
std::optional<std::string> local_port(const Socket& s, std::uint16_t& port);
std::optional<std::string> set_nonblocking(const Socket& s, bool on);

enum class AcceptResult { Accepted, NothingPending, Failed };
// Takes one pending connection without waiting; `error` is filled on Failed.
AcceptResult accept_pending(const Socket& listener, Socket& out, std::string& error);

enum class ReceiveResult { Data, NothingYet, Closed, Failed };
// One receive of at most `capacity` bytes; on a non-blocking socket NothingYet when no byte is waiting.
ReceiveResult receive_some(const Socket& s, char* buffer, std::size_t capacity, std::size_t& received);

// A failure to set a time-out is not reported: the caller goes on without it.
void set_receive_timeout(const Socket& s, int milliseconds);
void set_send_timeout(const Socket& s, int milliseconds);

// Sends from the start, again after a partial send, until all is sent; stops quietly at the first error or
// at a send that takes nothing.
void send_all(const Socket& s, std::string_view bytes);

}  // namespace kovra::platform
