#include "http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace qiro {

using Clock = std::chrono::steady_clock;

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

bool Request::has_header(const std::string& key) const { return headers.find(key) != headers.end(); }

std::string Request::get_header_value(const std::string& key) const {
  auto it = headers.find(key);
  return it == headers.end() ? "" : it->second;
}

bool Request::has_param(const std::string& key) const { return params.find(key) != params.end(); }

std::string Request::get_param_value(const std::string& key) const {
  auto it = params.find(key);
  return it == params.end() ? "" : it->second;
}

bool Request::has_file(const std::string& key) const { return files.find(key) != files.end(); }

MultipartFile Request::get_file_value(const std::string& key) const {
  auto it = files.find(key);
  return it == files.end() ? MultipartFile{} : it->second;
}

void Response::set_content(std::string content, const std::string& content_type) {
  body = std::move(content);
  set_header("Content-Type", content_type);
}

void Response::set_header(const std::string& key, const std::string& value) {
  for (auto& h : headers)
    if (CaseLess{}(h.first, key) == false && CaseLess{}(key, h.first) == false) {
      h.second = value;
      return;
    }
  headers.emplace_back(key, value);
}

void write_error(Response& res, int status, const std::string& message, const std::string& code,
                 const std::string& error) {
  nlohmann::json e = {{"message", message}};
  if (!error.empty()) e["error"] = error;
  if (!code.empty()) e["code"] = code;
  res.status = status;
  res.set_content(e.dump(), "application/json; charset=utf-8");
}

// ---- parsing pieces ----

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(const std::string& s, bool plus) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (plus && c == '+') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::multimap<std::string, std::string>> parse_query(const std::string& query) {
  std::multimap<std::string, std::string> out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      size_t eq = part.find('=');
      auto key = percent_decode(part.substr(0, eq), true);
      auto value = percent_decode(eq == std::string::npos ? "" : part.substr(eq + 1), true);
      if (!key || !value) return std::nullopt;
      out.emplace(std::move(*key), std::move(*value));
    }
    start = end + 1;
  }
  return out;
}

bool valid_utf8(const std::string& s) { return kovra::text::is_valid_utf8(s); }

const Capture& Captures::operator[](size_t i) const {
  static const Capture none;
  return i < parts.size() ? parts[i] : none;
}

int json_depth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

std::optional<std::string> inflate_body(const std::string& data, size_t max_out, bool& too_large) {
  too_large = false;
  z_stream zs{};
  // 15 + 32: a zlib or gzip header, detected.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
  std::string out;
  char buf[16384];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      return std::nullopt;
    }
    size_t got = sizeof buf - zs.avail_out;
    if (out.size() + got > max_out) {
      too_large = true;
      inflateEnd(&zs);
      return std::nullopt;
    }
    out.append(buf, got);
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) {  // truncated stream
      inflateEnd(&zs);
      return std::nullopt;
    }
  }
  inflateEnd(&zs);
  return out;
}

// The value of a parameter in a header value such as `multipart/form-data; boundary="x"`.
static std::string header_param(const std::string& value, const std::string& name) {
  size_t pos = 0;
  while ((pos = value.find(';', pos)) != std::string::npos) {
    ++pos;
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    size_t eq = value.find('=', pos);
    if (eq == std::string::npos) return "";
    std::string key = value.substr(pos, eq - pos);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t vstart = eq + 1;
    std::string v;
    if (vstart < value.size() && value[vstart] == '"') {
      size_t close = value.find('"', vstart + 1);
      if (close == std::string::npos) return "";
      v = value.substr(vstart + 1, close - vstart - 1);
      pos = close + 1;
    } else {
      size_t end = value.find(';', vstart);
      v = value.substr(vstart, end == std::string::npos ? std::string::npos : end - vstart);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
      pos = vstart;
    }
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                   [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
      return v;
  }
  return "";
}

std::optional<std::multimap<std::string, MultipartFile>> parse_multipart(const std::string& body,
                                                                         const std::string& content_type,
                                                                         size_t max_parts) {
  std::string boundary = header_param(content_type, "boundary");
  if (boundary.empty() || boundary.size() > 200) return std::nullopt;
  const std::string dash = "--" + boundary;
  const std::string delim = "\r\n" + dash;
  std::multimap<std::string, MultipartFile> out;
  size_t pos = body.find(dash);
  if (pos == std::string::npos) return std::nullopt;
  pos += dash.size();
  for (;;) {
    if (body.compare(pos, 2, "--") == 0) return out;  // closing delimiter
    if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
    pos += 2;
    size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) return std::nullopt;
    MultipartFile part;
    size_t line = pos;
    while (line < head_end) {
      size_t eol = body.find("\r\n", line);
      if (eol == std::string::npos || eol > head_end) eol = head_end;
      std::string h = body.substr(line, eol - line);
      size_t colon = h.find(':');
      if (colon != std::string::npos) {
        std::string name = h.substr(0, colon), value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        std::string lname;
        for (unsigned char ch : name) lname += static_cast<char>(std::tolower(ch));
        if (lname == "content-disposition") {
          part.name = header_param(value, "name");
          part.filename = header_param(value, "filename");
        } else if (lname == "content-type") {
          part.content_type = value;
        }
      }
      line = eol + 2;
    }
    size_t data = head_end + 4;
    size_t next = body.find(delim, data);
    if (next == std::string::npos) return std::nullopt;
    part.content = body.substr(data, next - data);
    if (part.name.empty() || out.size() >= max_parts) return std::nullopt;
    std::string key = part.name;
    out.emplace(std::move(key), std::move(part));
    pos = next + delim.size();
  }
}

// ---- the server ----

enum class Phase { kHeaders, kBody, kHandling, kSending, kStreaming };

struct HttpServer::Conn {
  int fd = -1;
  int remote_port = 0;
  int local_port = 0;
  std::string remote_addr;
  Phase phase = Phase::kHeaders;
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

  static void* on_uri(void* cls, const char* uri, MHD_Connection* c) {
    (void)cls;
    if (auto* conn = conn_of(c)) conn->raw_uri = uri ? uri : "";
    return nullptr;
  }

  static void on_completed(void* cls, MHD_Connection* c, void** req_cls, enum MHD_RequestTerminationCode toe) {
    (void)toe;
    auto& s = *static_cast<HttpServer*>(cls);
    delete static_cast<Pending*>(*req_cls);
    *req_cls = nullptr;
    set_phase(s, conn_of(c), Phase::kHeaders);
  }

  static MHD_Result header_iter(void* cls, enum MHD_ValueKind kind, const char* key, size_t key_size,
                                const char* value, size_t value_size) {
    (void)kind;
    auto& req = *static_cast<Request*>(cls);
    req.headers.emplace(std::string(key, key_size), value ? std::string(value, value_size) : std::string());
    return MHD_YES;
  }

  static MHD_Result answer(HttpServer& s, MHD_Connection* c, Pending& p) {
    p.answered = true;
    Exchange& ex = p.ex;
    if (ex.res.status < 0) ex.res.status = 200;
    s.handler_.done(ex);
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
    delete holder;
  }

  static MHD_Response* stream_response(HttpServer& s,
                                       std::function<void(const std::function<bool(const std::string&)>&)> body) {
    auto st = std::make_shared<Stream>();
    st->stopping = &s.stopping_;
    MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &stream_read,
                                                        new std::shared_ptr<Stream>(st), &stream_free);
    if (!r) return nullptr;
    std::thread([st, body = std::move(body)] {
      auto write = [&st](const std::string& chunk) {
        std::unique_lock lk(st->mu);
        // A client that reads nothing holds at most this much before the stream counts it as gone.
        while (!st->closed && !st->stopping->load() && st->pending.size() > (256u << 10))
          st->cv.wait_for(lk, std::chrono::milliseconds(200));
        if (st->closed || st->stopping->load()) return false;
        st->pending += chunk;
        st->cv.notify_all();
        return true;
      };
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
    p.ex.res = Response{};
    write_error(p.ex.res, status, message, code);
    return answer(s, c, p);
  }

  static MHD_Result on_access(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                              const char* upload, size_t* upload_size, void** req_cls) {
    auto& s = *static_cast<HttpServer*>(cls);
    auto* p = static_cast<Pending*>(*req_cls);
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
      std::string target = req.target.substr(0, req.target.find('#'));
      size_t q = target.find('?');
      std::string raw_path = target.substr(0, q);
      if (raw_path.size() > s.limits_.max_path)
        return refuse(s, c, *p, 414, "Alamat permintaan terlalu panjang.", "URI_TOO_LONG");
      auto path = percent_decode(raw_path, false);
      auto params = parse_query(q == std::string::npos ? "" : target.substr(q + 1));
      bool clean = path && params && !path->empty() && path->front() == '/' &&
                   path->find('\0') == std::string::npos && valid_utf8(*path);
      if (clean)
        for (const auto& [k, v] : *params)
          if (!valid_utf8(k) || !valid_utf8(v) || k.find('\0') != std::string::npos ||
              v.find('\0') != std::string::npos)
            clean = false;
      req.path = path.value_or(raw_path);
      req.raw_path = raw_path;
      if (!clean) return refuse(s, c, *p, 400, "Alamat permintaan tidak sah.", "BAD_REQUEST");
      req.params = std::move(*params);
      MHD_get_connection_values_n(c, MHD_HEADER_KIND, &header_iter, &req);
      if (req.headers.size() > s.limits_.max_headers)
        return refuse(s, c, *p, 431, "Terlalu banyak header permintaan.", "TOO_MANY_HEADERS");
      s.handler_.begin(p->ex);
      if (p->ex.res.status > 0 || p->ex.res.drop) return answer(s, c, *p);
      std::string length = req.get_header_value("Content-Length");
      if (!length.empty()) {
        char* end = nullptr;
        errno = 0;
        unsigned long long n = std::strtoull(length.c_str(), &end, 10);
        if (errno == 0 && end && *end == '\0' && n > p->ex.max_body)
          return refuse(s, c, *p, 413, "Isi permintaan terlalu besar.", "PAYLOAD_TOO_LARGE");
      }
      return MHD_YES;
    }
    if (p->answered) return MHD_YES;
    if (*upload_size > 0) {
      size_t n = *upload_size;
      *upload_size = 0;
      if (!p->too_large && p->raw.size() + n > p->ex.max_body) {
        p->too_large = true;
        p->raw.clear();
        p->raw.shrink_to_fit();
      }
      if (p->too_large) {
        // Read on a while so the client can be told; one that keeps going is cut off.
        p->discarded += n;
        return p->discarded > p->ex.max_body + (16u << 20) ? MHD_NO : MHD_YES;
      }
      p->raw.append(upload, n);
      return MHD_YES;
    }
    if (p->too_large) return refuse(s, c, *p, 413, "Isi permintaan terlalu besar.", "PAYLOAD_TOO_LARGE");
    Request& req = p->ex.req;
    std::string encoding;
    for (unsigned char ch : req.get_header_value("Content-Encoding")) encoding += static_cast<char>(std::tolower(ch));
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
      bool too_large = false;
      auto plain = inflate_body(p->raw, p->ex.max_body, too_large);
      if (!plain)
        return too_large ? refuse(s, c, *p, 413, "Isi permintaan terlalu besar setelah dibuka.", "PAYLOAD_TOO_LARGE")
                         : refuse(s, c, *p, 400, "Isi permintaan terkompresi rusak.", "BAD_ENCODING");
      req.body = std::move(*plain);
    } else if (encoding.empty() || encoding == "identity") {
      req.body = std::move(p->raw);
    } else {
      return refuse(s, c, *p, 415, "Content-Encoding tidak didukung.", "UNSUPPORTED_ENCODING");
    }
    p->raw.clear();
    std::string type = req.get_header_value("Content-Type");
    if (type.size() >= 19 && strncasecmp(type.c_str(), "multipart/form-data", 19) == 0) {
      auto files = parse_multipart(req.body, type);
      if (!files) return refuse(s, c, *p, 400, "Isi multipart tidak sah.", "BAD_MULTIPART");
      req.files = std::move(*files);
    }
    set_phase(s, conn_of(c), Phase::kHandling);
    try {
      s.handler_.finish(p->ex);
    } catch (...) {
      return refuse(s, c, *p, 500, "Kesalahan server.", "INTERNAL");
    }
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

HttpServer::HttpServer(HttpHandler& handler, HttpLimits limits) : handler_(handler), limits_(limits) {}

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
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  listen_fd_ = fd;
  return ntohs(a.sin_port);
}

bool HttpServer::start() {
  if (listen_fd_ < 0) return false;
  daemon_ = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG, 0, nullptr, nullptr,
      &HttpGlue::on_access, this, MHD_OPTION_EXTERNAL_LOGGER, &HttpGlue::on_log, nullptr, MHD_OPTION_LISTEN_SOCKET,
      listen_fd_, MHD_OPTION_CONNECTION_LIMIT, limits_.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      limits_.per_client, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.header_bytes, MHD_OPTION_CONNECTION_TIMEOUT,
      0u, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_COMPLETED, &HttpGlue::on_completed, this,
      MHD_OPTION_NOTIFY_CONNECTION, &HttpGlue::on_connection, this, MHD_OPTION_URI_LOG_CALLBACK, &HttpGlue::on_uri,
      this, MHD_OPTION_END);
  if (!daemon_) return false;
  watchdog_ = std::thread([this] { watch(); });
  return true;
}

void HttpServer::stop() {
  if (stopping_.exchange(true)) return;
  if (watchdog_.joinable()) watchdog_.join();
  if (daemon_) MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

void HttpServer::watch() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto now = Clock::now();
    std::lock_guard<std::mutex> lk(conns_mu_);
    for (auto& [raw, conn] : conns_) {
      int limit_ms = conn->phase == Phase::kHeaders ? limits_.header_deadline_ms
                     : conn->phase == Phase::kBody  ? limits_.body_deadline_ms
                     : conn->phase == Phase::kSending ? limits_.send_deadline_ms
                                                      : -1;
      if (limit_ms < 0 || conn->cut || now - conn->since < std::chrono::milliseconds(limit_ms)) continue;
      // Only while the descriptor still leads to this client: a number already reused by a newer
      // connection has another peer port and is left alone.
      sockaddr_in peer{};
      socklen_t pl = sizeof peer;
      if (getpeername(conn->fd, reinterpret_cast<sockaddr*>(&peer), &pl) == 0 &&
          ntohs(peer.sin_port) == conn->remote_port) {
        ::shutdown(conn->fd, SHUT_RDWR);
      }
      conn->cut = true;
    }
  }
}

}  // namespace qiro
