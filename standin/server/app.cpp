#include "app.h"

#include "platform.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "auth.h"
#include "log.h"
#include "pages.h"
#include "util.h"

namespace qiro {
namespace fs = std::filesystem;

static constexpr size_t kLogLimit = 5000;

void Ctx::send(const json& value, int status) {
  res.status = status;
  // Stored text is checked on the way in; should anything else slip through, it is answered mended
  // rather than failing every later read.
  res.set_content(value.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

json Ctx::arg(const std::string& key, const json& fallback) const {
  if (body.is_object()) {
    auto it = body.find(key);
    if (it != body.end() && !it->is_null()) return *it;
  }
  return fallback;
}

std::string Ctx::str(const std::string& key, const std::string& fallback) const {
  json v = arg(key);
  if (v.is_null()) return fallback;
  if (!v.is_string()) throw ApiError(400, key + " harus berupa teks.", "VALIDATION");
  return v.get<std::string>();
}

std::string Ctx::param(const std::string& key) const {
  return req.has_param(key) ? req.get_param_value(key) : "";
}

std::string Ctx::header(const std::string& key) const { return req.get_header_value(key); }

json Fault::to_json() const {
  json j = {{"id", id}, {"method", method}, {"path", path}, {"mode", mode}, {"delayMs", delay_ms},
            {"status", status}, {"code", code}, {"message", message}, {"remaining", remaining}};
  if (retry_after >= 0) j["retryAfter"] = retry_after;
  return j;
}

std::atomic<bool>& App::stopping() {
  static std::atomic<bool> flag{false};
  return flag;
}

void App::nap(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping().load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

App::App(Db& db, Settings settings, HttpLimits limits)
    : db_(db), settings_(std::move(settings)), http_(*this, limits) {
  install_base_routes();
  if (settings_.test_control) install_test_routes();
}

App::~App() { http_.stop(); }

int App::bind(int port) { return http_.bind(port); }

bool App::run() {
  if (!http_.start()) return false;
  std::unique_lock<std::mutex> lk(run_mu_);
  run_cv_.wait(lk, [] { return stopping().load(); });
  lk.unlock();
  http_.stop();
  return true;
}

void App::stop() {
  {
    std::lock_guard<std::mutex> lk(run_mu_);
    stopping().store(true);
  }
  run_cv_.notify_all();
}

// Credentials never reach the request log: a password is replaced outright, a token or secret by a short
// fingerprint (the start of its SHA-256), which says nothing about a random value but still lets a test tell
// which one was sent.
static bool password_key(const std::string& key) { return to_lower(key).find("password") != std::string::npos; }
static bool secret_key(const std::string& key) {
  std::string k = to_lower(key);
  return k == "token" || k == "idtoken" || k.find("secret") != std::string::npos;
}
static bool secret_header(const std::string& key) {
  return key == "authorization" || key == "cookie" || key == "x-device-secret" || key == "x-terminal-token" ||
         key == "x-signage-token";
}

static std::string redacted(const std::string& value) { return "[disaring:" + sha256_hex(value).substr(0, 12) + "]"; }

static json redact(const json& v) {
  if (v.is_array()) {
    json out = json::array();
    for (const auto& e : v) out.push_back(redact(e));
    return out;
  }
  if (!v.is_object()) return v;
  json out = json::object();
  for (auto& [k, e] : v.items()) {
    if (password_key(k) && !e.is_null())
      out[k] = "[disaring]";
    else if (secret_key(k) && e.is_string())
      out[k] = redacted(e.get<std::string>());
    else
      out[k] = redact(e);
  }
  return out;
}

static std::string redact_header(const std::string& key, const std::string& value) {
  if (!secret_header(key)) return value;
  auto space = value.find(' ');
  if (key == "authorization" && space != std::string::npos) return value.substr(0, space + 1) + redacted(value.substr(space + 1));
  return redacted(value);
}

// Text as the log can hold it: a body that is not UTF-8 is described, not copied.
static json loggable_text(const std::string& text) {
  if (valid_utf8(text)) return text;
  return "[" + std::to_string(text.size()) + " bita biner]";
}

int64_t App::record(const Request& req, const json& body) {
  if (!settings_.test_control) return 0;
  if (req.path.rfind("/api/_test/", 0) == 0) return 0;
  json headers = json::object();
  for (const auto& [k, raw] : req.headers) {
    std::string key = to_lower(k);
    std::string v = loggable_text(redact_header(key, raw)).get<std::string>();
    if (headers.contains(key))
      headers[key] = headers[key].get<std::string>() + ", " + v;
    else
      headers[key] = v;
  }
  json query = json::object();
  for (const auto& [k, v] : req.params)
    if (!query.contains(k))
      query[k] = password_key(k) ? json("[disaring]") : secret_key(k) ? json(redacted(v)) : json(v);
  json logged = body;
  if (!req.files.empty()) {
    logged = json::object();
    json parts = json::array();
    for (const auto& [name, f] : req.files) {
      json part = {{"name", name}, {"filename", f.filename}, {"contentType", f.content_type}, {"size", f.content.size()}};
      // A short form field (not a file) is logged with its text, as a JSON body would be.
      if (f.filename.empty() && f.content.size() <= 4096) part["value"] = password_key(name) ? "[disaring]" : loggable_text(f.content);
      parts.push_back(part);
    }
    logged["multipart"] = parts;
  } else if (body.is_string()) {
    logged = loggable_text(body.get<std::string>());
  } else {
    logged = redact(body);
  }
  std::lock_guard<std::mutex> lk(test_mu_);
  log_.push_back({{"seq", ++log_seq_}, {"time", iso_now()}, {"method", req.method}, {"path", req.path},
                  {"query", query}, {"headers", headers}, {"body", logged}, {"status", nullptr}});
  while (log_.size() > kLogLimit) log_.pop_front();
  return log_seq_;
}

void App::record_status(int64_t seq, int status) {
  if (seq == 0) return;
  std::lock_guard<std::mutex> lk(test_mu_);
  for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
    if ((*it)["seq"].get<int64_t>() == seq) {
      (*it)["status"] = status;
      return;
    }
  }
}

std::optional<Fault> App::take_fault(const std::string& method, const std::string& path) {
  if (!settings_.test_control) return std::nullopt;
  // The test-control surface itself stays reachable whatever fault is set, so a test can always end one.
  if (path.rfind("/api/_test/", 0) == 0) return std::nullopt;
  std::lock_guard<std::mutex> lk(test_mu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    bool match = !it->path.empty() && it->path.back() == '*'
                     ? path.rfind(it->path.substr(0, it->path.size() - 1), 0) == 0
                     : path == it->path;
    if (!match) continue;
    Fault f = *it;
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

void App::clear_log() {
  std::lock_guard<std::mutex> lk(test_mu_);
  log_.clear();
}

void App::clear_faults() {
  std::lock_guard<std::mutex> lk(test_mu_);
  faults_.clear();
}

int64_t App::add_fault(Fault f) {
  std::lock_guard<std::mutex> lk(test_mu_);
  f.id = ++fault_seq_;
  faults_.push_back(std::move(f));
  return faults_.back().id;
}

static constexpr int kMaxJsonDepth = 32;

// What the wrapper keeps of a request between its headers and its body.
struct RouteState {
  const void* route = nullptr;
  std::optional<Session> session;
  int64_t seq = 0;
};

void App::on(const std::string& method, const std::string& pattern, Handler h) {
  on(method, pattern, RouteOptions{}, std::move(h));
}

void App::on(const std::string& method, const std::string& pattern, RouteOptions options, Handler h) {
  // Test control is local tooling that only exists when switched on; it has no sessions.
  if (pattern.rfind("/api/_test/", 0) == 0) options.open = true;
  routes_.push_back({method, std::regex(pattern), options, std::move(h)});
}

static bool takes_body(const std::string& method) { return method != "GET" && method != "HEAD" && method != "OPTIONS"; }

void App::begin(Exchange& ex) {
  // Under test control no connection is reused: a browser silently resends a request whose reused
  // connection closes without an answer, which would hide a scripted drop from the page.
  if (settings_.test_control) ex.res.set_header("Connection", "close");
  RouteState st;
  const Route* found = nullptr;
  const std::string& method = ex.req.method == "HEAD" ? std::string("GET") : ex.req.method;
  // Matching the decoded path would let an encoded "/" split a segment in two; the raw path keeps it inside.
  const std::string& raw = ex.req.raw_path.empty() ? ex.req.path : ex.req.raw_path;
  bool bad_segment = false;
  for (const auto& r : routes_) {
    if (r.method != method) continue;
    std::smatch m;
    if (std::regex_match(raw, m, r.pattern)) {
      found = &r;
      ex.req.matches.parts.clear();
      for (size_t i = 0; i < m.size(); ++i) {
        auto text = percent_decode(m[i].str(), false);
        if (!text || !valid_utf8(*text) || text->find('\0') != std::string::npos) bad_segment = true;
        ex.req.matches.parts.push_back({text.value_or(m[i].str()), m[i].matched});
      }
      break;
    }
  }
  if (bad_segment) {
    write_error(ex.res, 400, "Alamat permintaan tidak sah.", "BAD_REQUEST");
    ex.state = st;
    return;
  }
  if (!found) {
    write_error(ex.res, 404, "Rute tidak ditemukan: " + ex.req.method + " " + ex.req.path, "NOT_FOUND", "Not Found");
    ex.state = st;
    return;
  }
  st.route = found;
  ex.max_body = takes_body(ex.req.method) ? found->options.max_body : 0;
  // A page on another site can send a simple POST (no preflight) but cannot set a JSON content type or a
  // header of its own: test-control changes need one of them, so no web page can reset or script this server.
  if (ex.req.method != "GET" && ex.req.method != "HEAD" && ex.req.path.rfind("/api/_test/", 0) == 0) {
    std::string type = to_lower(ex.req.get_header_value("Content-Type"));
    if (type.rfind("application/json", 0) != 0 && ex.req.get_header_value("X-Qiro-Uji") != "1") {
      write_error(ex.res, 403, "Perintah uji harus berjenis application/json atau membawa header X-Qiro-Uji: 1.",
                  "TEST_CONTROL_REFUSED");
      ex.state = st;
      return;
    }
  }
  if (!found->options.open) {
    try {
      st.session = session_of(db_, ex.req);
    } catch (const std::exception& e) {
      log_write(std::string("error on ") + ex.req.method + " " + ex.req.path + ": " + e.what());
      write_error(ex.res, 500, "Kesalahan basis data.", "DB_ERROR");
    }
    // The caller is known before a byte of the body is read.
    if (!st.session && ex.res.status < 0)
      write_error(ex.res, 401, "Sesi tidak valid. Silakan masuk kembali.", "UNAUTHORIZED", "Unauthorized");
  }
  ex.state = st;
}

void App::finish(Exchange& ex) {
  auto& st = std::any_cast<RouteState&>(ex.state);
  const Route& route = *static_cast<const Route*>(st.route);
  const Request& req = ex.req;
  Response& res = ex.res;
  json body = nullptr;
  std::string refusal;
  if (takes_body(req.method) && !req.body.empty() && req.files.empty()) {
    if (json_depth(req.body, kMaxJsonDepth) > kMaxJsonDepth) {
      refusal = "Isi permintaan bersarang terlalu dalam.";
      body = loggable_text(req.body.substr(0, 256));
    } else {
      body = json::parse(req.body, nullptr, false);
      if (body.is_discarded()) {
        std::string ct = to_lower(req.get_header_value("Content-Type"));
        if (ct.find("json") != std::string::npos) refusal = "Isi permintaan bukan JSON yang sah.";
        body = req.body;
      }
    }
  }
  st.seq = record(req, body);
  auto fault = take_fault(req.method, req.path);
  if (fault && fault->mode == "delay") nap(fault->delay_ms);
  if (fault && fault->mode == "cut") {
    // An outage as the client sees it: the connection closes without an answer and nothing was done.
    if (fault->delay_ms > 0) nap(fault->delay_ms);
    res.status = 0;
    res.drop = true;
    return;
  }
  if (fault && fault->mode == "status") {
    if (fault->delay_ms > 0) nap(fault->delay_ms);
    write_error(res, fault->status, fault->message.empty() ? "Gangguan uji." : fault->message, fault->code,
                fault->error);
    if (fault->retry_after >= 0) res.set_header("Retry-After", std::to_string(fault->retry_after));
    return;
  }
  try {
    if (!refusal.empty()) throw ApiError(400, refusal, "BAD_JSON");
    Ctx c{req, res, body.is_string() ? json(nullptr) : std::move(body), st.session};
    route.handler(c);
  } catch (const ApiError& e) {
    write_error(res, e.status, e.what(), e.code, e.error);
  } catch (const DbError& e) {
    log_write(std::string("db error on ") + req.method + " " + req.path + ": " + e.what());
    write_error(res, 500, "Kesalahan basis data.", "DB_ERROR", "");
  } catch (const std::exception& e) {
    log_write(std::string("error on ") + req.method + " " + req.path + ": " + e.what());
    err_line(std::string("[http] Kesalahan pada ") + req.method + " " + req.path + ": " + e.what());
    // Under test control the cause goes into the answer, so that a failing test shows it.
    write_error(res, 500, "Kesalahan server.", "INTERNAL", settings_.test_control ? e.what() : "");
  }
  if (res.status < 0) res.status = 200;
  if (fault && fault->mode == "drop") res.drop = true;
}

void App::done(const Exchange& ex) {
  log_write(ex.req.method + " " + ex.req.path + " " + (ex.res.drop ? "dropped" : std::to_string(ex.res.status)));
  if (!settings_.test_control) return;
  // Requests answered before their body (401, 413, unknown routes) are logged too, without a body.
  const auto* st = std::any_cast<RouteState>(&ex.state);
  int64_t seq = st ? st->seq : 0;
  if (seq == 0) seq = record(ex.req, nullptr);
  record_status(seq, ex.res.status);
}

void App::serve_pages(const Request& req, Response& res) {
  std::string rel = req.path == "/kasir" ? "" : req.path.substr(std::string("/kasir/").size());
  if (!is_safe_relative(rel)) throw ApiError(400, "Path tidak sah.", "BAD_PATH");
  auto file = resolve_page(settings_.pages_dir, rel);
  if (!file) throw ApiError(404, "Halaman kasir belum dibangun: " + platform::path_text(settings_.pages_dir), "NO_PAGES");
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  res.status = 200;
  res.set_content(buf.str(), mime_type(*file));
  // A rebuilt page folder must show at once; everything is local, so revalidating costs nothing.
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
}

void App::install_base_routes() {
  on("GET", "/api/health", {.open = true}, [](Ctx& c) {
    c.send({{"ok", true}, {"service", "qiro"}, {"standIn", true}, {"time", iso_now()}});
  });
  on("GET", "/kasir(/.*)?", {.open = true}, [this](Ctx& c) { serve_pages(c.req, c.res); });
  // The server's own address is what a person types first: it leads to the cashier pages.
  on("GET", "/", {.open = true}, [](Ctx& c) {
    c.res.status = 302;
    c.res.set_header("Location", "/kasir/");
    c.res.set_content("", "text/plain");
  });
}

// Registered last, after every API route, so that anything unserved is still logged and answered in shape.
static void install_fallbacks(App& app) {
  for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) {
    app.on(m, ".*", {.open = true}, [](Ctx& c) {
      throw ApiError(404, "Rute tidak ditemukan: " + c.req.method + " " + c.req.path, "NOT_FOUND", "Not Found");
    });
  }
}

void finish_routes(App& app) { install_fallbacks(app); }

}  // namespace qiro
