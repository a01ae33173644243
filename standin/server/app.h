#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "db.h"
#include "http.h"

namespace qiro {

using json = nlohmann::json;

// An answer with the error shape {message, error?, code?}; thrown by handlers, written by the route wrapper.
struct ApiError : std::runtime_error {
  int status;
  std::string code;
  std::string error;
  ApiError(int status, const std::string& message, std::string code = "", std::string error = "")
      : std::runtime_error(message), status(status), code(std::move(code)), error(std::move(error)) {}
};

struct Settings {
  std::filesystem::path data_dir;
  std::filesystem::path pages_dir;
  bool test_control = false;
};

// The signed-in caller of a request, filled by App::auth.
struct Session {
  std::string user_id;
  std::string email;
  std::string name;
  std::string token_hash;
};

struct Ctx {
  const Request& req;
  Response& res;
  json body;  // the parsed JSON body; null when there is none
  std::optional<Session> session;

  void send(const json& value, int status = 200);
  // A body member, or the fallback when missing or null.
  json arg(const std::string& key, const json& fallback = nullptr) const;
  std::string str(const std::string& key, const std::string& fallback = "") const;
  std::string param(const std::string& key) const;  // query parameter, "" when absent
  std::string header(const std::string& key) const;
};

// A scripted misbehaviour of one route, installed through the test-control surface.
struct Fault {
  int64_t id = 0;
  std::string method;  // empty: any
  std::string path;    // exact, or a prefix when it ends with "*"
  std::string mode;    // "delay" | "drop" | "status"
  int delay_ms = 0;
  int status = 500;
  std::string code, message, error;
  int retry_after = -1;
  int remaining = -1;  // -1: every matching request
  json to_json() const;
};

// Body caps: API requests are small; uploads and test fixtures get more room.
inline constexpr size_t kApiBodyLimit = 1 << 20;
inline constexpr size_t kUploadBodyLimit = 8 << 20;
inline constexpr size_t kFixtureBodyLimit = 64 << 20;

struct RouteOptions {
  // Answered without a session (sign-in, health, pages, images). Every other route needs a valid bearer
  // token, checked before its body is read: 401 otherwise.
  bool open = false;
  // The largest body, counted on the wire and again after gzip inflation (413 beyond). GET and HEAD
  // take none.
  size_t max_body = kApiBodyLimit;
};

class App : public HttpHandler {
 public:
  using Handler = std::function<void(Ctx&)>;
  App(Db& db, Settings settings, HttpLimits limits = {});
  ~App() override;

  Db& db() { return db_; }
  const Settings& settings() const { return settings_; }

  // Registers a route; every route goes through the same wrapper: request log, faults, errors. Routes
  // under /api/_test/ are open; any other route needs a session unless its options say `open`.
  void on(const std::string& method, const std::string& pattern, Handler h);
  void on(const std::string& method, const std::string& pattern, RouteOptions options, Handler h);
  // Requires a valid bearer session; throws 401 otherwise.
  Session& auth(Ctx& c);

  // Binds 127.0.0.1:<port> (0: a free one); answers the port or -1.
  int bind(int port);
  // Serves until stop(); false when serving could not start.
  bool run();
  void stop();
  static std::atomic<bool>& stopping();
  // Sleeps in short steps so that a stopping server does not wait for a long scripted delay.
  static void nap(int ms);

  // Test-control state (also used by the reset route).
  void clear_log();
  void clear_faults();
  // Installs a fault as the test-control route does; answers its id.
  int64_t add_fault(Fault f);
  std::vector<std::function<void()>> reset_hooks;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    RouteOptions options;
    Handler handler;
  };
  void begin(Exchange& ex) override;
  void finish(Exchange& ex) override;
  void done(const Exchange& ex) override;

  void install_base_routes();
  void install_test_routes();
  void serve_pages(const Request& req, Response& res);
  std::optional<Fault> take_fault(const std::string& method, const std::string& path);
  // Logs a request when it arrives (status null) and fills in its status when answered, so a test can see a
  // request that is still being worked on.
  int64_t record(const Request& req, const json& body);
  void record_status(int64_t seq, int status);

  Db& db_;
  Settings settings_;
  std::vector<Route> routes_;
  HttpServer http_;
  std::mutex run_mu_;
  std::condition_variable run_cv_;

  std::mutex test_mu_;
  std::deque<json> log_;
  int64_t log_seq_ = 0;
  std::vector<Fault> faults_;
  int64_t fault_seq_ = 0;
};

// Adds the catch-all routes; call after every other route.
void finish_routes(App& app);

}  // namespace qiro
