#include "app.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "log.h"
#include "pages.h"
#include "util.h"

namespace qiro {
namespace fs = std::filesystem;

static constexpr size_t kLogLimit = 5000;

void Ctx::send(const json& value, int status) {
  res.status = status;
  res.set_content(value.dump(), "application/json; charset=utf-8");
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
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  return fallback;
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

void drop_connection(const httplib::Request& req) {
  // The library does not hand out the socket; find it by its two ends among this process's descriptors.
  DIR* d = opendir("/proc/self/fd");
  if (!d) return;
  while (dirent* e = readdir(d)) {
    int fd = std::atoi(e->d_name);
    if (fd <= 2) continue;
    sockaddr_in local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 || local.sin_family != AF_INET) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
    if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port) {
      ::shutdown(fd, SHUT_RDWR);
      break;
    }
  }
  closedir(d);
}

App::App(Db& db, Settings settings) : db_(db), settings_(std::move(settings)) {
  svr_.new_task_queue = [] { return new httplib::ThreadPool(64); };
  // Without SO_REUSEPORT: a second server on a busy port must fail to bind, not share the port.
  svr_.set_socket_options([this](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_fd_ = sock;
  });
  svr_.set_keep_alive_timeout(2);
  svr_.set_payload_max_length(64 * 1024 * 1024);
  svr_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(json{{"message", "Kesalahan server."}, {"code", "INTERNAL"}}.dump(),
                    "application/json; charset=utf-8");
  });
  svr_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    log_write(req.method + " " + req.path + " " + std::to_string(res.status));
  });
  install_base_routes();
  if (settings_.test_control) install_test_routes();
}

void App::widen_backlog() {
  // The library listens with a backlog of 5; a page loading its assets, or a test firing many requests at
  // once, overflows that and the kernel resets the excess connections.
  if (listen_fd_ >= 0) ::listen(listen_fd_, SOMAXCONN);
}

void App::stop() {
  stopping().store(true);
  svr_.stop();
}

int64_t App::record(const httplib::Request& req, const json& body) {
  if (!settings_.test_control) return 0;
  if (req.path.rfind("/api/_test/", 0) == 0) return 0;
  json headers = json::object();
  for (const auto& [k, v] : req.headers) {
    std::string key = to_lower(k);
    if (key == "remote_addr" || key == "remote_port" || key == "local_addr" || key == "local_port") continue;
    if (headers.contains(key))
      headers[key] = headers[key].get<std::string>() + ", " + v;
    else
      headers[key] = v;
  }
  json query = json::object();
  for (const auto& [k, v] : req.params)
    if (!query.contains(k)) query[k] = v;
  std::lock_guard<std::mutex> lk(test_mu_);
  log_.push_back({{"seq", ++log_seq_}, {"time", iso_now()}, {"method", req.method}, {"path", req.path},
                  {"query", query}, {"headers", headers}, {"body", body}, {"status", nullptr}});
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

static void write_error(httplib::Response& res, int status, const std::string& message, const std::string& code,
                        const std::string& error) {
  json e = {{"message", message}};
  if (!error.empty()) e["error"] = error;
  if (!code.empty()) e["code"] = code;
  res.status = status;
  res.set_content(e.dump(), "application/json; charset=utf-8");
}

void App::on(const std::string& method, const std::string& pattern, Handler h) {
  auto wrapped = [this, method, h](const httplib::Request& req, httplib::Response& res) {
    // Under test control no connection is reused: a browser silently resends a request whose reused
    // connection closes without an answer, which would hide a scripted drop from the page.
    if (settings_.test_control) res.set_header("Connection", "close");
    json body = nullptr;
    bool bad_json = false;
    if (!req.body.empty()) {
      body = json::parse(req.body, nullptr, false);
      if (body.is_discarded()) {
        std::string ct = req.get_header_value("Content-Type");
        if (ct.find("json") != std::string::npos) bad_json = true;
        body = req.body;
      }
    }
    int64_t seq = record(req, body);
    auto fault = take_fault(req.method, req.path);
    if (fault && fault->mode == "delay") nap(fault->delay_ms);
    if (fault && fault->mode == "status") {
      if (fault->delay_ms > 0) nap(fault->delay_ms);
      write_error(res, fault->status, fault->message.empty() ? "Gangguan uji." : fault->message, fault->code,
                  fault->error);
      if (fault->retry_after >= 0) res.set_header("Retry-After", std::to_string(fault->retry_after));
      record_status(seq, res.status);
      return;
    }
    try {
      if (bad_json) throw ApiError(400, "Isi permintaan bukan JSON yang sah.", "BAD_JSON");
      Ctx c{req, res, body.is_string() ? json(nullptr) : body, std::nullopt};
      h(c);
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
    record_status(seq, res.status);
    if (fault && fault->mode == "drop") drop_connection(req);
  };
  if (method == "GET")
    svr_.Get(pattern, wrapped);
  else if (method == "POST")
    svr_.Post(pattern, wrapped);
  else if (method == "PUT")
    svr_.Put(pattern, wrapped);
  else if (method == "PATCH")
    svr_.Patch(pattern, wrapped);
  else if (method == "DELETE")
    svr_.Delete(pattern, wrapped);
  else if (method == "OPTIONS")
    svr_.Options(pattern, wrapped);
}

void App::serve_pages(const httplib::Request& req, httplib::Response& res) {
  std::string rel = req.path == "/kasir" ? "" : req.path.substr(std::string("/kasir/").size());
  if (!is_safe_relative(rel)) throw ApiError(400, "Path tidak sah.", "BAD_PATH");
  auto file = resolve_page(settings_.pages_dir, rel);
  if (!file) throw ApiError(404, "Halaman kasir belum dibangun: " + settings_.pages_dir.string(), "NO_PAGES");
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
  on("GET", "/api/health", [](Ctx& c) {
    c.send({{"ok", true}, {"service", "qiro"}, {"standIn", true}, {"time", iso_now()}});
  });
  on("GET", "/kasir(/.*)?", [this](Ctx& c) { serve_pages(c.req, c.res); });
}

// Registered last, after every API route, so that anything unserved is still logged and answered in shape.
static void install_fallbacks(App& app) {
  for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) {
    app.on(m, ".*", [](Ctx& c) {
      throw ApiError(404, "Rute tidak ditemukan: " + c.req.method + " " + c.req.path, "NOT_FOUND", "Not Found");
    });
  }
}

void finish_routes(App& app) { install_fallbacks(app); }

}  // namespace qiro
