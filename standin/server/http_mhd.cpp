/*
 * Serves HTTP on a loopback socket through libmicrohttpd, one thread per connection, and feeds
 * requests to the shared admit, decode_body and run_handler steps. A connection has a Conn with
 * its phase and the time that phase began; a request has a Pending that lives from its first
 * on_access call to on_completed. The watchdog reads the Conn records under conns_mu_ and shuts
 * down a connection that overstays its phase. Call bind, then start; stop is final, since
 * stopping_ is not cleared again.
 */
#include "http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>

namespace qiro {

using Clock = std::chrono::steady_clock;

// ---- the server ----

struct HttpServer::Conn {
  int fd = -1;
  int remote_port = 0;
  int local_port = 0;
  std::string remote_addr;
  // phase and since change together under conns_mu_, because watch reads both from its own thread.
  Phase phase = Phase::kIdle;
  Clock::time_point since = Clock::now();
  bool cut = false;
  std::string raw_uri;  // of the request being read
};

// Per request: the exchange and what arrives of its body.
struct Pending {
  Exchange ex;
  std::string raw;
  bool too_large = false;
  size_t discarded = 0;
  bool answered = false;
};

struct HttpGlue {
  static HttpServer::Conn* conn_of(MHD_Connection* c) {
    const union MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<HttpServer::Conn*>(info->socket_context) : nullptr;
  }

  static void set_phase(HttpServer& s, HttpServer::Conn* conn, Phase p) {
    if (!conn) return;
    std::lock_guard<std::mutex> lk(s.conns_mu_);
    conn->phase = p;
    conn->since = Clock::now();
  }

  static void on_connection(void* cls, MHD_Connection* c, void** socket_ctx, enum MHD_ConnectionNotificationCode toe) {
    auto& s = *static_cast<HttpServer*>(cls);
    if (toe == MHD_CONNECTION_NOTIFY_STARTED) {
      // The record is filled in before it enters conns_, so the watchdog does not see a half-built
      // one. The map owns it; the library's socket context holds just the raw pointer, which the
      // closing notification uses as the key to erase.
      auto conn = std::make_shared<HttpServer::Conn>();
      if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)) conn->fd = info->connect_fd;
      if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
        if (info->client_addr && info->client_addr->sa_family == AF_INET) {
          auto* in = reinterpret_cast<const sockaddr_in*>(info->client_addr);
          char buf[INET_ADDRSTRLEN] = {};
          inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
          conn->remote_addr = buf;
          conn->remote_port = ntohs(in->sin_port);
        }
      }
      sockaddr_in local{};
      socklen_t ll = sizeof local;
      if (conn->fd >= 0 && getsockname(conn->fd, reinterpret_cast<sockaddr*>(&local), &ll) == 0)
        conn->local_port = ntohs(local.sin_port);
      std::lock_guard<std::mutex> lk(s.conns_mu_);
      *socket_ctx = conn.get();
      s.conns_[conn.get()] = conn;
    } else {
      std::lock_guard<std::mutex> lk(s.conns_mu_);
      s.conns_.erase(static_cast<HttpServer::Conn*>(*socket_ctx));
      *socket_ctx = nullptr;
    }
  }

  // The request line has arrived: its headers are due within the header deadline from now.
  static void* on_uri(void* cls, const char* uri, MHD_Connection* c) {
    auto& s = *static_cast<HttpServer*>(cls);
    if (auto* conn = conn_of(c)) {
      // Kept because the url that on_access receives is already unescaped and lacks the query,
      // while admit needs the target as sent.
      conn->raw_uri = uri ? uri : "";
      set_phase(s, conn, Phase::kHeaders);
    }
    // The library hands this value to on_access as the first *req_cls, and null there is what
    // marks a new request.
    return nullptr;
  }

  static void on_completed(void* cls, MHD_Connection* c, void** req_cls, enum MHD_RequestTerminationCode toe) {
    (void)toe;
    auto& s = *static_cast<HttpServer*>(cls);
    // Runs for finished and aborted requests alike. The pointer is null when on_access was not
    // reached, which delete accepts. The connection then counts as idle until its next request
    // line.
    delete static_cast<Pending*>(*req_cls);
    *req_cls = nullptr;
    set_phase(s, conn_of(c), Phase::kIdle);
  }

  static MHD_Result header_iter(void* cls, enum MHD_ValueKind kind, const char* key, size_t key_size,
                                const char* value, size_t value_size) {
    (void)kind;
    auto& req = *static_cast<Request*>(cls);
    req.headers.emplace(std::string(key, key_size), value ? std::string(value, value_size) : std::string());
    return MHD_YES;
  }

  static MHD_Result answer(HttpServer& s, MHD_Connection* c, Pending& p) {
    // Makes on_access ignore further calls for this request, so done is not called twice.
    p.answered = true;
    Exchange& ex = p.ex;
    if (ex.res.status < 0) ex.res.status = 200;
    s.handler_.done(ex);
    // Tested after done, so a dropped exchange is reported too. MHD_NO makes the library close the
    // connection.
    if (ex.res.drop) return MHD_NO;
    MHD_Response* r = nullptr;
    if (ex.res.stream) {
      set_phase(s, conn_of(c), Phase::kStreaming);
      r = stream_response(s, std::move(ex.res.stream));
    } else {
      set_phase(s, conn_of(c), Phase::kSending);
      r = MHD_create_response_from_buffer(ex.res.body.size(), ex.res.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (!r) return MHD_NO;
    for (const auto& [k, v] : ex.res.headers) MHD_add_response_header(r, k.c_str(), v.c_str());
    MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(ex.res.status), r);
    MHD_destroy_response(r);
    return ok;
  }

  // The producer runs on a thread of its own and hands chunks to libmicrohttpd's reader, which may block
  // here: every connection has its own thread.
  struct Stream {
    std::mutex mu;
    std::condition_variable cv;
    std::string pending;
    bool ended = false;   // the producer returned
    bool closed = false;  // the connection is gone
    std::atomic<bool>* stopping = nullptr;
  };

  static ssize_t stream_read(void* cls, uint64_t, char* buf, size_t max) {
    auto& st = **static_cast<std::shared_ptr<Stream>*>(cls);
    std::unique_lock lk(st.mu);
    // ended alone does not stop the reader: pending text goes out first, and only an empty buffer
    // with ended set is the end of the stream. The timed wait is needed because stopping the
    // server does not signal cv.
    while (st.pending.empty() && !st.ended) {
      if (st.stopping->load()) return MHD_CONTENT_READER_END_WITH_ERROR;
      st.cv.wait_for(lk, std::chrono::milliseconds(200));
    }
    if (st.pending.empty()) return MHD_CONTENT_READER_END_OF_STREAM;
    size_t n = std::min(max, st.pending.size());
    std::memcpy(buf, st.pending.data(), n);
    st.pending.erase(0, n);
    st.cv.notify_all();
    return static_cast<ssize_t>(n);
  }

  static void stream_free(void* cls) {
    auto* holder = static_cast<std::shared_ptr<Stream>*>(cls);
    {
      std::lock_guard lk((*holder)->mu);
      (*holder)->closed = true;
    }
    (*holder)->cv.notify_all();
    // Drops the library's share only; the producer thread holds its own and may still be in write,
    // which now answers false.
    delete holder;
  }

  static MHD_Response* stream_response(HttpServer& s,
                                       std::function<void(const std::function<bool(const std::string&)>&)> body) {
    auto st = std::make_shared<Stream>();
    st->stopping = &s.stopping_;
    // The C interface carries a single void pointer, so the shared_ptr itself is put on the heap
    // for stream_free to delete. With an unknown size the body lasts until the reader reports its
    // end.
    MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &stream_read,
                                                        new std::shared_ptr<Stream>(st), &stream_free);
    if (!r) return nullptr;
    std::thread([st, body = std::move(body)] {
      auto write = [&st](const std::string& chunk) {
        std::unique_lock lk(st->mu);
        // A client that reads nothing holds at most this much before the stream counts it as gone.
        while (!st->closed && !st->stopping->load() && st->pending.size() > (256u << 10))
          st->cv.wait_for(lk, std::chrono::milliseconds(200));
        // The size is tested before the append: with exactly 256 KiB waiting a chunk still goes
        // in, with one byte more the write blocks until the reader drains some, the connection
        // closes or the server stops.
        if (st->closed || st->stopping->load()) return false;
        st->pending += chunk;
        st->cv.notify_all();
        return true;
      };
      // An exception leaving a thread would end the process; caught here, it ends the stream like
      // a normal return.
      try {
        body(write);
      } catch (...) {
      }
      std::lock_guard lk(st->mu);
      st->ended = true;
      st->cv.notify_all();
    }).detach();
    return r;
  }

  static MHD_Result refuse(HttpServer& s, MHD_Connection* c, Pending& p, int status, const std::string& message,
                           const std::string& code) {
    qiro::refuse(p.ex, status, message, code);
    return answer(s, c, p);
  }

  static MHD_Result on_access(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                              const char* upload, size_t* upload_size, void** req_cls) {
    auto& s = *static_cast<HttpServer*>(cls);
    auto* p = static_cast<Pending*>(*req_cls);
    // The library calls on_access several times per request: first with the head, then with pieces
    // of the body, and last with *upload_size at 0. Only the first call finds no Pending.
    if (!p) {
      p = new Pending;
      *req_cls = p;
      HttpServer::Conn* conn = conn_of(c);
      set_phase(s, conn, Phase::kBody);
      Request& req = p->ex.req;
      req.method = method ? method : "";
      req.version = version ? version : "";
      req.target = conn && !conn->raw_uri.empty() ? conn->raw_uri : (url ? url : "");
      if (conn) {
        req.remote_addr = conn->remote_addr;
        req.remote_port = conn->remote_port;
        req.local_port = conn->local_port;
      }
      MHD_get_connection_values_n(c, MHD_HEADER_KIND, &header_iter, &req);
      if (admit(s.handler_, s.limits_, p->ex) == Admission::kAnswer) return answer(s, c, *p);
      return MHD_YES;
    }
    if (p->answered) return MHD_YES;
    if (*upload_size > 0) {
      // Writing 0 back tells the library that the whole piece was consumed, so the size is saved
      // first.
      size_t n = *upload_size;
      *upload_size = 0;
      // Tested before appending, so raw never holds more than max_body. This also covers bodies
      // without a Content-Length, which admit cannot judge.
      if (!p->too_large && p->raw.size() + n > p->ex.max_body) {
        p->too_large = true;
        p->raw.clear();
        p->raw.shrink_to_fit();
      }
      if (p->too_large) {
        // Read on a while so the client can be told; one that keeps going is cut off.
        p->discarded += n;
        // With a max_body of 1 MiB, the connection ends once more than 1 + 16 = 17 MiB have been
        // discarded.
        return p->discarded > p->ex.max_body + (16u << 20) ? MHD_NO : MHD_YES;
      }
      p->raw.append(upload, n);
      return MHD_YES;
    }
    if (p->too_large) return refuse(s, c, *p, 413, "Isi permintaan terlalu besar.", "PAYLOAD_TOO_LARGE");
    if (!decode_body(p->ex, std::move(p->raw))) return answer(s, c, *p);
    p->raw.clear();
    // Handling has no deadline, so the body's clock stops before the handler runs; answer then
    // starts the sending or streaming phase.
    set_phase(s, conn_of(c), Phase::kHandling);
    run_handler(s.handler_, p->ex);
    return answer(s, c, *p);
  }

  // The library's own notes are about single connections (a client that went away, a malformed request);
  // they are answered or dropped already and would only flood the log.
  static void on_log(void* cls, const char* fmt, va_list ap) {
    (void)cls;
    (void)fmt;
    (void)ap;
  }
};

struct HttpServer::Backend {
  int listen_fd = -1;
  MHD_Daemon* daemon = nullptr;
};

HttpServer::HttpServer(HttpHandler& handler, HttpLimits limits)
    : handler_(handler), limits_(limits), backend_(std::make_unique<Backend>()) {}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind(int port) {
  // Room for every connection the caps allow, whatever the inherited soft limit.
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  // With port 0 the system picks one, so the number is read back from the socket. The socket
  // already listens, so clients can queue before start accepts them.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  backend_->listen_fd = fd;
  return ntohs(a.sin_port);
}

bool HttpServer::start() {
  if (backend_->listen_fd < 0) return false;
  // The options are variadic, so each value must have the type the library reads: unsigned for the
  // connection caps, size_t for the memory limit. The library's own timeout is 0, meaning off,
  // which leaves the deadlines to watch.
  backend_->daemon = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG, 0, nullptr, nullptr,
      &HttpGlue::on_access, this, MHD_OPTION_EXTERNAL_LOGGER, &HttpGlue::on_log, nullptr, MHD_OPTION_LISTEN_SOCKET,
      backend_->listen_fd, MHD_OPTION_CONNECTION_LIMIT, limits_.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      limits_.per_client, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.header_bytes, MHD_OPTION_CONNECTION_TIMEOUT,
      0u, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_COMPLETED, &HttpGlue::on_completed, this,
      MHD_OPTION_NOTIFY_CONNECTION, &HttpGlue::on_connection, this, MHD_OPTION_URI_LOG_CALLBACK, &HttpGlue::on_uri,
      this, MHD_OPTION_END);
  if (!backend_->daemon) return false;
  watchdog_ = std::thread([this] { watch(); });
  return true;
}

void HttpServer::stop() {
  // Only the first call does the work, so the destructor may follow an explicit stop. The flag
  // goes up before MHD_stop_daemon because that waits for the connection threads, and a
  // stream_read with nothing to send leaves its loop on seeing it.
  if (stopping_.exchange(true)) return;
  if (watchdog_.joinable()) watchdog_.join();
  if (backend_->daemon) MHD_stop_daemon(backend_->daemon);
  backend_->daemon = nullptr;
}

void HttpServer::watch() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto now = Clock::now();
    // Held for the whole pass, so on_connection cannot erase a record while it is visited. Passes
    // are about 100 ms apart, so a cut can come that much after the deadline.
    std::lock_guard<std::mutex> lk(conns_mu_);
    for (auto& [raw, conn] : conns_) {
      if (conn->cut || !phase_overdue(limits_, conn->phase, now - conn->since)) continue;
      // Only while the descriptor still leads to this client: a number already reused by a newer
      // connection has another peer port and is left alone.
      sockaddr_in peer{};
      socklen_t pl = sizeof peer;
      // The descriptor belongs to the library, so it is shut down here and not closed; the
      // connection's thread then sees the end and cleans up.
      if (getpeername(conn->fd, reinterpret_cast<sockaddr*>(&peer), &pl) == 0 &&
          ntohs(peer.sin_port) == conn->remote_port) {
        ::shutdown(conn->fd, SHUT_RDWR);
      }
      conn->cut = true;
    }
  }
}

}  // namespace qiro
