#pragma once
// The server's HTTP layer: libmicrohttpd underneath (http_mhd.cpp; a Winsock server in the Windows build,
// win32/http_server.cpp), with the bounds a local server that any web page can reach needs: a deadline for the
// request headers and for the body, a cap on header count and path length, a body cap per route (counted on
// the wire and again after gzip inflation), and connection caps in total and per client address. Each
// connection has a thread of its own, so slow clients never hold back anybody else.
#include <any>
#include <functional>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace qiro {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// One part of a multipart/form-data body.
struct MultipartFile {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

// One captured group of a route pattern, percent-decoded on its own.
struct Capture {
  std::string text;
  bool matched = false;
  const std::string& str() const { return text; }
};
struct Captures {
  std::vector<Capture> parts;
  // An index past the groups reads as an unmatched, empty capture.
  const Capture& operator[](size_t i) const;
  size_t size() const { return parts.size(); }
};

struct Request {
  std::string method;
  std::string path;      // percent-decoded, valid UTF-8, no NUL
  std::string raw_path;  // as it arrived, still percent-encoded; routes match this one
  std::string target;  // as it arrived (path and query)
  std::string version;
  std::multimap<std::string, std::string, CaseLess> headers;
  std::multimap<std::string, std::string> params;  // the query, form-decoded
  std::multimap<std::string, MultipartFile> files;  // multipart/form-data parts by field name
  std::string body;                                // after Content-Encoding was undone
  // The route pattern's groups, matched against `raw_path` and each decoded afterwards, so an encoded
  // "/" inside a segment ("PB%2F2507%2F0001") stays within that segment.
  Captures matches;
  std::string remote_addr;
  int remote_port = 0;
  int local_port = 0;

  bool has_header(const std::string& key) const;
  // The first value, or "" when absent.
  std::string get_header_value(const std::string& key) const;
  bool has_param(const std::string& key) const;
  std::string get_param_value(const std::string& key) const;
  bool has_file(const std::string& key) const;
  MultipartFile get_file_value(const std::string& key) const;
};

struct Response {
  int status = -1;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Close the connection without any answer (after the work was done).
  bool drop = false;
  // A body written while the connection lasts (an event stream): called on a thread of its own after the
  // headers went out; `write` answers false once the client is gone or the server stops, and the stream ends
  // when the function returns. Not bound by the send deadline.
  std::function<void(const std::function<bool(const std::string&)>& write)> stream;

  void set_content(std::string content, const std::string& content_type);
  void set_header(const std::string& key, const std::string& value);
};

// A request on its way through the server: what the handler saw and answered.
struct Exchange {
  Request req;
  Response res;
  size_t max_body = 0;  // set by HttpHandler::begin
  std::any state;       // the handler's own per-request data
};

class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  // The headers are in. Fill `ex.res` to answer at once (the body is then never read), or set `ex.max_body`
  // and leave the answer empty to receive the body.
  virtual void begin(Exchange& ex) = 0;
  // The body is in and decoded (`ex.req.body`, `ex.req.files`); fill `ex.res`.
  virtual void finish(Exchange& ex) = 0;
  // Called once per answered request, also for those refused by the HTTP layer itself.
  virtual void done(const Exchange& ex) = 0;
};

struct HttpLimits {
  // A connection between requests (new, or kept alive after an answer) waits for the next request's first line
  // this long: longer than the browsers keep an idle connection (Chromium 5 minutes, WebKitGTK 1 minute), so
  // the client drops it first. Cut sooner, a request the client had just begun on it was lost ("Failed to
  // fetch", "Load failed"): a browser sends again only on a connection that has already carried a request,
  // and WebKitGTK not even there for a POST.
  int idle_deadline_ms = 330000;
  int header_deadline_ms = 10000;  // from the request's first line (or its first byte, where seen) to its last header line
  int body_deadline_ms = 60000;    // from the last header line to the last body byte
  int send_deadline_ms = 60000;    // for the client to take the answer
  size_t max_headers = 100;
  size_t max_path = 2048;
  size_t header_bytes = 64 * 1024;  // the connection's buffer for the request line and headers
  unsigned connections = 1024;
  unsigned per_client = 256;
};

// Where a connection is, for the watchdog: each phase with a deadline ends the connection once it overstays it;
// the handler's own work and an event stream have none.
enum class Phase { kIdle, kHeaders, kBody, kHandling, kSending, kStreaming };
// True once a connection that entered `phase` `spent` ago has overstayed that phase's deadline.
bool phase_overdue(const HttpLimits& limits, Phase phase, std::chrono::steady_clock::duration spent);

// Writes the error shape {message, code} used everywhere.
void write_error(Response& res, int status, const std::string& message, const std::string& code,
                 const std::string& error = "");

class HttpServer {
 public:
  HttpServer(HttpHandler& handler, HttpLimits limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:<port> (0: any free port) without SO_REUSEPORT, so a busy port fails. Answers the port,
  // or -1.
  int bind(int port);
  // Starts serving on the bound socket; false when the daemon cannot start.
  bool start();
  void stop();
  const HttpLimits& limits() const { return limits_; }

  struct Conn;

 private:
  friend struct HttpGlue;
  void watch();

  HttpHandler& handler_;
  HttpLimits limits_;
  // What the HTTP library of the build holds (libmicrohttpd, or cpp-httplib on Windows).
  struct Backend;
  std::unique_ptr<Backend> backend_;
  std::mutex conns_mu_;
  std::map<Conn*, std::shared_ptr<Conn>> conns_;
  std::atomic<bool> stopping_{false};
  std::thread watchdog_;
};

// ---- the checks every backend runs around the handler ----

enum class Admission { kAnswer, kBody };
// Replaces the answer by the error shape.
void refuse(Exchange& ex, int status, const std::string& message, const std::string& code);
// The request head is in (`method`, `version`, `target`, `headers`, the addresses): checks the target and the
// header count, splits path and query, asks the handler, checks a declared length against its cap. kAnswer
// when `ex.res` is ready (a refusal or the handler's own answer), kBody when the body is to be read.
Admission admit(HttpHandler& handler, const HttpLimits& limits, Exchange& ex);
// The body as received (within `max_body`): Content-Encoding undone, multipart split. False with a refusal.
bool decode_body(Exchange& ex, std::string raw);
// The handler's `finish`; anything it throws is a 500.
void run_handler(HttpHandler& handler, Exchange& ex);

// ---- parsing pieces, shared with the tests ----

// Percent-decoding; none for a bad escape. With `plus`, "+" is a space (form encoding).
std::optional<std::string> percent_decode(const std::string& s, bool plus);
// Splits a query string into form-decoded pairs; none when a part does not decode.
std::optional<std::multimap<std::string, std::string>> parse_query(const std::string& query);
bool valid_utf8(const std::string& s);
// The deepest nesting of arrays and objects in a JSON text (strings skipped); stops counting above `limit`.
int json_depth(const std::string& text, int limit);
// Undoes gzip or deflate; none when the data is broken or inflates beyond `max_out`. `too_large` tells which.
std::optional<std::string> inflate_body(const std::string& data, size_t max_out, bool& too_large);
// The parts of a multipart/form-data body; none when it is malformed.
std::optional<std::multimap<std::string, MultipartFile>> parse_multipart(const std::string& body,
                                                                         const std::string& content_type,
                                                                         size_t max_parts = 64);

}  // namespace qiro
