#pragma once
#include <httplib.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db.h"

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
  const httplib::Request& req;
  httplib::Response& res;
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

class App {
 public:
  using Handler = std::function<void(Ctx&)>;
  App(Db& db, Settings settings);

  httplib::Server& server() { return svr_; }
  Db& db() { return db_; }
  const Settings& settings() const { return settings_; }

  // Registers a route; every route goes through the same wrapper: request log, faults, errors.
  void on(const std::string& method, const std::string& pattern, Handler h);
  // Requires a valid bearer session; throws 401 otherwise.
  Session& auth(Ctx& c);

  void stop();
  // Call after binding: raises the listen backlog.
  void widen_backlog();
  static std::atomic<bool>& stopping();
  // Sleeps in short steps so that a stopping server does not wait for a long scripted delay.
  static void nap(int ms);

  // Test-control state (also used by the reset route).
  void clear_log();
  void clear_faults();
  std::vector<std::function<void()>> reset_hooks;

 private:
  void install_base_routes();
  void install_test_routes();
  void serve_pages(const httplib::Request& req, httplib::Response& res);
  std::optional<Fault> take_fault(const std::string& method, const std::string& path);
  // Logs a request when it arrives (status null) and fills in its status when answered, so a test can see a
  // request that is still being worked on.
  int64_t record(const httplib::Request& req, const json& body);
  void record_status(int64_t seq, int status);

  Db& db_;
  Settings settings_;
  httplib::Server svr_;

  int listen_fd_ = -1;
  std::mutex test_mu_;
  std::deque<json> log_;
  int64_t log_seq_ = 0;
  std::vector<Fault> faults_;
  int64_t fault_seq_ = 0;
};

// Adds the catch-all routes; call after every other route.
void finish_routes(App& app);

// Closes the TCP connection a request arrived on without an answer (the client sees the connection drop).
void drop_connection(const httplib::Request& req);

}  // namespace qiro
