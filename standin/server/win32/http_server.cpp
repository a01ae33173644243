// The HTTP layer's server on Winsock, for the Windows build (Debian has no mingw build of libmicrohttpd, and
// its cpp-httplib comes as a compiled Linux library only). HTTP/1.1 with keep-alive, bodies by length or
// chunked, event streams as chunked answers. The checks around the handler are the shared ones (http.cpp);
// the limits are kept the way the libmicrohttpd glue keeps them: a watchdog cuts a connection that overstays
// its phase, and connections beyond the caps are closed at once.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "http.h"

namespace qiro {

using Clock = std::chrono::steady_clock;

struct HttpServer::Conn {
  SOCKET fd = INVALID_SOCKET;
  int remote_port = 0;
  int local_port = 0;
  std::string remote_addr;
  Phase phase = Phase::kIdle;
  Clock::time_point since = Clock::now();
  bool cut = false;
};

struct HttpServer::Backend {
  SOCKET listen = INVALID_SOCKET;
  std::thread acceptor;
  std::mutex mu;
  std::condition_variable idle;
  int running = 0;  // connection threads still serving
};

namespace {

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}

bool iequals(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string trim_ows(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool send_all(SOCKET fd, const char* data, size_t size) {
  while (size > 0) {
    int n = ::send(fd, data, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

struct HttpGlue {
  HttpServer& s;
  std::shared_ptr<HttpServer::Conn> conn;
  std::string in;  // read but not yet taken: the start of the next request on a kept-alive connection

  void set_phase(Phase p) {
    std::lock_guard<std::mutex> lk(s.conns_mu_);
    conn->phase = p;
    conn->since = Clock::now();
  }

  // More bytes into `in`; false once the client is gone or the connection was cut.
  bool fill() {
    char buf[16384];
    int n = ::recv(conn->fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, static_cast<size_t>(n));
    return true;
  }

  // A refusal of the HTTP layer itself, answered and the connection closed after it.
  void refuse_and_close(Exchange& ex, int status, const std::string& message, const std::string& code) {
    refuse(ex, status, message, code);
    answer(ex, false);
  }

  // Sends the answer; false when the connection is to end.
  bool answer(Exchange& ex, bool keep_alive) {
    if (ex.res.status < 0) ex.res.status = 200;
    s.handler_.done(ex);
    if (ex.res.drop) return false;
    std::string head = "HTTP/1.1 " + std::to_string(ex.res.status) + " " + reason(ex.res.status) + "\r\n";
    for (const auto& [k, v] : ex.res.headers) {
      // The handler may end the connection (test control reuses none); the framing is this layer's own.
      if (iequals(k, "Connection") && iequals(v, "close")) keep_alive = false;
      if (iequals(k, "Content-Length") || iequals(k, "Transfer-Encoding") || iequals(k, "Connection")) continue;
      head += k + ": " + v + "\r\n";
    }
    if (ex.res.stream) {
      set_phase(Phase::kStreaming);
      head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
      if (!send_all(conn->fd, head.data(), head.size())) return false;
      SOCKET fd = conn->fd;
      std::atomic<bool>& stopping = s.stopping_;
      auto write = [fd, &stopping](const std::string& chunk) {
        if (stopping.load()) return false;
        if (chunk.empty()) return true;
        char size[20];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        return send_all(fd, size, std::strlen(size)) && send_all(fd, chunk.data(), chunk.size()) &&
               send_all(fd, "\r\n", 2);
      };
      try {
        ex.res.stream(write);
      } catch (...) {
      }
      send_all(conn->fd, "0\r\n\r\n", 5);
      return false;
    }
    set_phase(Phase::kSending);
    head += "Content-Length: " + std::to_string(ex.res.body.size()) + "\r\n";
    head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!send_all(conn->fd, head.data(), head.size())) return false;
    if (ex.req.method != "HEAD" && !send_all(conn->fd, ex.res.body.data(), ex.res.body.size())) return false;
    return keep_alive;
  }

  // Takes `n` body bytes from the connection; past `cap` they are only counted (too_large).
  bool take(size_t n, std::string& body, size_t cap, bool& too_large, size_t& discarded) {
    while (n > 0) {
      if (in.empty() && !fill()) return false;
      size_t k = std::min(n, in.size());
      if (!too_large && body.size() + k > cap) {
        too_large = true;
        body.clear();
        body.shrink_to_fit();
      }
      if (too_large) {
        discarded += k;
        // Read on a while so the client can be told; one that keeps going is cut off.
        if (discarded > cap + (16u << 20)) return false;
      } else {
        body.append(in, 0, k);
      }
      in.erase(0, k);
      n -= k;
    }
    return true;
  }

  bool line(std::string& out) {
    size_t eol;
    while ((eol = in.find("\r\n")) == std::string::npos) {
      if (in.size() > 1024 || !fill()) return false;
    }
    out = in.substr(0, eol);
    in.erase(0, eol + 2);
    return true;
  }

  // One request and its answer; false when the connection ends.
  bool one() {
    // Idle until the request's first byte, then its headers are due within the header deadline.
    bool begun = !in.empty();
    set_phase(begun ? Phase::kHeaders : Phase::kIdle);
    size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      if (in.size() > s.limits_.header_bytes) {
        Exchange ex;
        refuse_and_close(ex, 431, "Header permintaan terlalu besar.", "HEADERS_TOO_LARGE");
        return false;
      }
      if (!fill()) return false;
      if (!begun) {
        begun = true;
        set_phase(Phase::kHeaders);
      }
    }
    std::string head = in.substr(0, end);
    in.erase(0, end + 4);
    Exchange ex;
    Request& req = ex.req;
    req.remote_addr = conn->remote_addr;
    req.remote_port = conn->remote_port;
    req.local_port = conn->local_port;
    if (head.size() > s.limits_.header_bytes) {
      refuse_and_close(ex, 431, "Header permintaan terlalu besar.", "HEADERS_TOO_LARGE");
      return false;
    }
    size_t eol = head.find("\r\n");
    std::string request_line = head.substr(0, eol);
    size_t sp1 = request_line.find(' '), sp2 = request_line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) {
      refuse_and_close(ex, 400, "Permintaan tidak sah.", "BAD_REQUEST");
      return false;
    }
    req.method = request_line.substr(0, sp1);
    req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    req.version = request_line.substr(sp2 + 1);
    if ((req.version != "HTTP/1.1" && req.version != "HTTP/1.0") || req.target.empty()) {
      refuse_and_close(ex, 400, "Permintaan tidak sah.", "BAD_REQUEST");
      return false;
    }
    for (size_t at = eol == std::string::npos ? head.size() : eol + 2; at < head.size();) {
      size_t next = head.find("\r\n", at);
      if (next == std::string::npos) next = head.size();
      std::string h = head.substr(at, next - at);
      at = next + 2;
      size_t colon = h.find(':');
      // A header without a name, or folded onto the line before (obsolete), is refused as libmicrohttpd's
      // strict mode refuses it.
      if (colon == std::string::npos || colon == 0 || h[0] == ' ' || h[0] == '\t' ||
          h.find_first_of(" \t") < colon) {
        refuse_and_close(ex, 400, "Permintaan tidak sah.", "BAD_REQUEST");
        return false;
      }
      req.headers.emplace(h.substr(0, colon), trim_ows(h.substr(colon + 1)));
    }
    std::string connection = req.get_header_value("Connection");
    bool keep_alive = req.version == "HTTP/1.1" ? !iequals(connection, "close") : iequals(connection, "keep-alive");
    const bool chunked = iequals(req.get_header_value("Transfer-Encoding"), "chunked");
    const std::string length_text = req.get_header_value("Content-Length");
    size_t length = 0;
    if (!length_text.empty() && !chunked) {
      char* e = nullptr;
      errno = 0;
      unsigned long long n = std::strtoull(length_text.c_str(), &e, 10);
      if (errno != 0 || !e || *e != '\0' || length_text[0] == '-') {
        refuse_and_close(ex, 400, "Permintaan tidak sah.", "BAD_REQUEST");
        return false;
      }
      length = static_cast<size_t>(n);
    }
    const bool has_body = chunked || length > 0;

    set_phase(Phase::kBody);
    if (admit(s.handler_, s.limits_, ex) == Admission::kAnswer) {
      // The body was never read: the connection cannot carry another request.
      return answer(ex, keep_alive && !has_body) && !has_body;
    }
    // A client that waits to be asked for its body (curl for larger uploads) is asked.
    if (has_body && iequals(req.get_header_value("Expect"), "100-continue") &&
        !send_all(conn->fd, "HTTP/1.1 100 Continue\r\n\r\n", 25))
      return false;
    std::string body;
    bool too_large = false;
    size_t discarded = 0;
    if (chunked) {
      for (;;) {
        std::string size_line;
        if (!line(size_line)) return false;
        char* e = nullptr;
        unsigned long long n = std::strtoull(size_line.c_str(), &e, 16);
        if (e == size_line.c_str()) {
          refuse_and_close(ex, 400, "Permintaan tidak sah.", "BAD_REQUEST");
          return false;
        }
        if (n == 0) {
          std::string trailer;
          do {
            if (!line(trailer)) return false;
          } while (!trailer.empty());
          break;
        }
        if (!take(static_cast<size_t>(n), body, ex.max_body, too_large, discarded)) return false;
        std::string crlf;
        if (!line(crlf) || !crlf.empty()) return false;
      }
    } else if (!take(length, body, ex.max_body, too_large, discarded)) {
      return false;
    }
    if (too_large) {
      refuse_and_close(ex, 413, "Isi permintaan terlalu besar.", "PAYLOAD_TOO_LARGE");
      return false;
    }
    if (!decode_body(ex, std::move(body))) return answer(ex, keep_alive);
    set_phase(Phase::kHandling);
    run_handler(s.handler_, ex);
    return answer(ex, keep_alive);
  }

  void serve() {
    while (!s.stopping_.load() && one()) {
    }
  }
};

HttpServer::HttpServer(HttpHandler& handler, HttpLimits limits)
    : handler_(handler), limits_(limits), backend_(std::make_unique<Backend>()) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind(int port) {
  SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) return -1;
  // Windows lets a second listener take a port with SO_REUSEADDR; exclusive use makes a busy port fail.
  BOOL yes = TRUE;
  setsockopt(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    closesocket(fd);
    return -1;
  }
  int len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  backend_->listen = fd;
  return ntohs(a.sin_port);
}

bool HttpServer::start() {
  if (backend_->listen == INVALID_SOCKET) return false;
  backend_->acceptor = std::thread([this] {
    for (;;) {
      sockaddr_in peer{};
      int pl = sizeof peer;
      SOCKET fd = ::accept(backend_->listen, reinterpret_cast<sockaddr*>(&peer), &pl);
      if (fd == INVALID_SOCKET) {
        if (stopping_.load()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
      auto conn = std::make_shared<Conn>();
      conn->fd = fd;
      char addr[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &peer.sin_addr, addr, sizeof addr);
      conn->remote_addr = addr;
      conn->remote_port = ntohs(peer.sin_port);
      sockaddr_in local{};
      int ll = sizeof local;
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) == 0) conn->local_port = ntohs(local.sin_port);
      {
        std::lock_guard<std::mutex> lk(conns_mu_);
        size_t from_client = 0;
        for (const auto& [raw, c] : conns_)
          if (c->remote_addr == conn->remote_addr) ++from_client;
        if (stopping_.load() || conns_.size() >= limits_.connections || from_client >= limits_.per_client) {
          closesocket(fd);
          continue;
        }
        conns_[conn.get()] = conn;
      }
      {
        std::lock_guard<std::mutex> lk(backend_->mu);
        ++backend_->running;
      }
      std::thread([this, conn] {
        HttpGlue{*this, conn, {}}.serve();
        {
          std::lock_guard<std::mutex> lk(conns_mu_);
          conns_.erase(conn.get());
        }
        closesocket(conn->fd);
        std::lock_guard<std::mutex> lk(backend_->mu);
        if (--backend_->running == 0) backend_->idle.notify_all();
      }).detach();
    }
  });
  watchdog_ = std::thread([this] { watch(); });
  return true;
}

void HttpServer::stop() {
  if (stopping_.exchange(true)) return;
  if (watchdog_.joinable()) watchdog_.join();
  if (backend_->listen != INVALID_SOCKET) closesocket(backend_->listen);
  if (backend_->acceptor.joinable()) backend_->acceptor.join();
  backend_->listen = INVALID_SOCKET;
  {
    std::lock_guard<std::mutex> lk(conns_mu_);
    for (auto& [raw, conn] : conns_) ::shutdown(conn->fd, SD_BOTH);
  }
  // The connection threads use this object: wait until the last one is done (a handler still at work
  // finishes its answer first).
  std::unique_lock<std::mutex> lk(backend_->mu);
  backend_->idle.wait_for(lk, std::chrono::seconds(30), [this] { return backend_->running == 0; });
}

void HttpServer::watch() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto now = Clock::now();
    std::lock_guard<std::mutex> lk(conns_mu_);
    for (auto& [raw, conn] : conns_) {
      if (conn->cut || !phase_overdue(limits_, conn->phase, now - conn->since)) continue;
      // The socket is closed only after it left this map, so it still leads to this client.
      ::shutdown(conn->fd, SD_BOTH);
      conn->cut = true;
    }
  }
}

}  // namespace qiro
