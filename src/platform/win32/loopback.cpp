// Loopback sockets through Winsock.
#include "platform/loopback.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <mutex>

namespace kovra::platform {
namespace {

// The system allocates the message, which is why it is released with LocalFree. Trailing line
// breaks and spaces are cut so that the number can follow on the same line.
std::string os_error(int err) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n && text) {
    while (n && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
    int len = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(len > 0 ? len : 0));
    if (len > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), len, nullptr, nullptr);
  }
  if (text) LocalFree(text);
  if (out.empty()) out = "error";
  return out + " (os error " + std::to_string(err) + ")";
}

SOCKET sock(const Socket& s) { return static_cast<SOCKET>(s.native()); }

// Winsock has to be started before any socket call. This happens once per process, and a failure
// is remembered: later calls return the same error without trying again.
std::optional<std::string> ensure_winsock() {
  static std::once_flag once;
  static int rc = 0;
  std::call_once(once, [] {
    WSADATA data;
    // The error comes back as the return value; WSAGetLastError cannot be relied on before a
    // successful start.
    rc = WSAStartup(MAKEWORD(2, 2), &data);
  });
  if (rc != 0) return os_error(rc);
  return std::nullopt;
}

// Windows takes these timeouts as a DWORD of milliseconds, not as the timeval used elsewhere; 0
// means no limit.
void set_timeout(const Socket& s, int option, int milliseconds) {
  DWORD ms = static_cast<DWORD>(milliseconds);
  (void)setsockopt(sock(s), SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms);
}

}  // namespace

// Closes the socket held so far, then takes over the other's handle and empties the other, so that
// one object owns it. The self-check keeps an assignment to itself from closing the socket.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

// Resetting the handle makes a second call do nothing; closing the same number twice could hit a
// newer socket that was given it.
void Socket::close() {
  if (handle_ == kNone) return;
  closesocket(static_cast<SOCKET>(handle_));
  handle_ = kNone;
}

// On failure the error text is returned and `out` keeps what it had. The handle is not
// inheritable, so a child process cannot keep the port open.
std::optional<std::string> listen_loopback(Socket& out, int backlog) {
  if (auto err = ensure_winsock()) return err;
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return os_error(WSAGetLastError());
  Socket owned(static_cast<Socket::Native>(s));
  // Nobody else may bind the same port while the sign-in waits on it.
  BOOL exclusive = TRUE;
  (void)setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the system pick a free one; local_port reads which it was.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return os_error(WSAGetLastError());
  if (listen(s, backlog) != 0) return os_error(WSAGetLastError());
  out = std::move(owned);
  return std::nullopt;
}

// The port arrives in network byte order: the bytes 0x1F 0x90 become 8080. On failure `port` is
// left as it was.
std::optional<std::string> local_port(const Socket& s, std::uint16_t& port) {
  sockaddr_in addr{};
  int len = sizeof addr;
  if (getsockname(sock(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return os_error(WSAGetLastError());
  port = ntohs(addr.sin_port);
  return std::nullopt;
}

std::optional<std::string> set_nonblocking(const Socket& s, bool on) {
  u_long mode = on ? 1 : 0;
  if (ioctlsocket(sock(s), FIONBIO, &mode) != 0) return os_error(WSAGetLastError());
  return std::nullopt;
}

// Takes one waiting connection. The listener must be nonblocking for NothingPending to be
// possible; otherwise accept waits for a client. `error` is set only with Failed.
AcceptResult accept_pending(const Socket& listener, Socket& out, std::string& error) {
  for (;;) {
    SOCKET c = accept(sock(listener), nullptr, nullptr);
    if (c != INVALID_SOCKET) {
      out = Socket(static_cast<Socket::Native>(c));
      return AcceptResult::Accepted;
    }
    int err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return AcceptResult::NothingPending;
    // A client that hung up before being accepted, or an interrupted call, says nothing about the
    // listener, so the next connection is tried.
    if (err == WSAECONNRESET || err == WSAEINTR) continue;
    error = os_error(err);
    return AcceptResult::Failed;
  }
}

// `received` is above 0 only with Data. The capacity must not be 0, since recv then returns 0,
// which reads as Closed here. An expired receive timeout is a different error from WSAEWOULDBLOCK
// and gives Failed.
ReceiveResult receive_some(const Socket& s, char* buffer, std::size_t capacity, std::size_t& received) {
  received = 0;
  int cap = capacity > 0x7fffffff ? 0x7fffffff : static_cast<int>(capacity);
  int n = recv(sock(s), buffer, cap, 0);
  if (n > 0) {
    received = static_cast<std::size_t>(n);
    return ReceiveResult::Data;
  }
  if (n == 0) return ReceiveResult::Closed;
  if (WSAGetLastError() == WSAEWOULDBLOCK) return ReceiveResult::NothingYet;
  return ReceiveResult::Failed;
}

void set_receive_timeout(const Socket& s, int milliseconds) { set_timeout(s, SO_RCVTIMEO, milliseconds); }
void set_send_timeout(const Socket& s, int milliseconds) { set_timeout(s, SO_SNDTIMEO, milliseconds); }

// send may take only part of the data, so the loop goes on from where it stopped, in pieces that
// fit an int. On an error it gives up without telling the caller; on a nonblocking socket a full
// send buffer counts as one.
void send_all(const Socket& s, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    std::size_t rest = bytes.size() - sent;
    int chunk = rest > 0x7fffffff ? 0x7fffffff : static_cast<int>(rest);
    int n = send(sock(s), bytes.data() + sent, chunk, 0);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace kovra::platform
