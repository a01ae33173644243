// Test hooks on Windows. The control channel is a loopback TCP listener (Windows has no Unix sockets that
// every version and wine share): the file that KOVRA_TEST_CONTROL names receives "<port> <token>", and a
// client's first line must be that token, so only someone who can read that file of the user's can drive
// the shell. After it, one JSON object per line each way, as on Linux.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/random.h"
#include "platform/system.h"
#include "platform/test_control_core.h"
#include "platform/test_hooks.h"
#include "platform/win32/wide.h"

namespace kovra::platform {

namespace {

// Filled before the accept thread starts and only read after that, so connection threads compare
// against it without a lock.
std::string g_token;

// Shared by the reading thread and the reply callbacks; the socket closes when the last of them
// lets go, so a late reply still has a valid handle.
struct Connection {
  SOCKET socket = INVALID_SOCKET;
  std::mutex write_mutex;
  ~Connection() { closesocket(socket); }
  void send(const nlohmann::json& m) {
    std::string line = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Held for the whole line: a send may take only part of it, and replies from two threads must
    // not interleave.
    std::lock_guard lock(write_mutex);
    size_t off = 0;
    while (off < line.size()) {
      int n = ::send(socket, line.data() + off, static_cast<int>(line.size() - off), 0);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }
};

void serve_connection(std::shared_ptr<Connection> conn) {
  std::string buffer;
  bool admitted = false;
  char buf[65536];
  for (;;) {
    int n = ::recv(conn->socket, buf, sizeof buf, 0);
    if (n <= 0) return;
    buffer.append(buf, static_cast<size_t>(n));
    size_t nl;
    // TCP keeps no message boundaries: one recv may bring half a line or several. Complete lines
    // are taken out here and an unfinished tail waits in the buffer for the next recv.
    while ((nl = buffer.find('\n')) != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!admitted) {
        if (line != g_token) return;
        admitted = true;
        continue;
      }
      // With exceptions off, malformed text parses to a discarded value, which is not an object,
      // so the line is skipped without an answer.
      auto req = nlohmann::json::parse(line, nullptr, false);
      if (req.is_object()) handle_control_request(req, [conn](const nlohmann::json& m) { conn->send(m); });
    }
    // Only a line without its end is left here; the token is 32 characters, so a longer first line
    // is cut off early.
    if (!admitted && buffer.size() > 256) return;
  }
}

std::filesystem::path control_file() {
  const std::wstring raw = [] {
    // The first call counts the terminating null, the second does not: a value of 5 characters
    // gives n = 6 and got = 5, and the resize drops the null. An unset variable gives an empty
    // path.
    DWORD n = GetEnvironmentVariableW(L"KOVRA_TEST_CONTROL", nullptr, 0);
    std::wstring v(n, L'\0');
    DWORD got = GetEnvironmentVariableW(L"KOVRA_TEST_CONTROL", v.data(), n);
    v.resize(got);
    return v;
  }();
  return std::filesystem::path(raw);
}

}  // namespace

void write_journal_file() {
  if (!test_hooks_enabled()) return;
  std::filesystem::path path = control_file();
  path += L".journal.json";
  const std::string text = control_journal_text();
  (void)write_file_replacing(path, text);
}

void start_test_control() {
  if (!test_hooks_enabled()) return;
  add_builtin_control_commands();
  unsigned char raw[16];
  if (!random_bytes(raw, sizeof raw)) {
    console_error_line("[test] control channel unavailable: no random token");
    return;
  }
  static const char* hex = "0123456789abcdef";
  for (unsigned char b : raw) {
    // High digit first: 0x3f adds "3", then "f".
    g_token.push_back(hex[b >> 4]);
    g_token.push_back(hex[b & 15]);
  }
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    console_error_line("[test] control channel unavailable");
    return;
  }
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  // The port in addr is still 0, so bind picks a free one and getsockname writes it back for the
  // announcement.
  if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    console_error_line("[test] control channel unavailable");
    if (listener != INVALID_SOCKET) closesocket(listener);
    return;
  }
  std::string announce = std::to_string(ntohs(addr.sin_port)) + " " + g_token + "\n";
  // A returned error code converts to true on failure. The listener is already listening, so a
  // client may connect as soon as the file appears.
  if (write_file_replacing(control_file(), announce)) {
    console_error_line("[test] control channel unavailable: " + path_utf8(control_file()));
    closesocket(listener);
    return;
  }
  std::thread([listener]() {
    for (;;) {
      SOCKET c = ::accept(listener, nullptr, nullptr);
      if (c == INVALID_SOCKET) return;
      auto conn = std::make_shared<Connection>();
      conn->socket = c;
      std::thread(serve_connection, conn).detach();
    }
  }).detach();
}

}  // namespace kovra::platform
