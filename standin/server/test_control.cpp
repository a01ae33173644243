// The test-control surface under /api/_test/, present only with QIRO_TEST_CONTROL=1: scripted faults per
// route, the request log, fixture seeding and reset.
#include "app.h"
#include "fields.h"
#include "util.h"

namespace qiro {

// Gives tests a way to watch and steer the running server: they read the request log, plant faults
// and return to a clean start. The log and the fault list are shared state under test_mu_; the
// listing handlers lock it themselves, while changes go through clear_log(), add_fault() and
// clear_faults(). Other modules join the reset by adding a function to reset_hooks.
void App::install_test_routes() {
  on("GET", "/api/_test/requests", [this](Ctx& c) {
    std::string path = c.param("path"), method = c.param("method");
    const std::string since_text = c.param("since");
    // Eighteen digits always fit in an int64_t, so stoll() cannot overflow.
    if (since_text.size() > 18 || since_text.find_first_not_of("0123456789") != std::string::npos)
      throw ApiError(400, "since harus bilangan bulat.", "VALIDATION");
    int64_t since = since_text.empty() ? 0 : std::stoll(since_text);
    json out = json::array();
    {
      std::lock_guard<std::mutex> lk(test_mu_);
      for (const auto& e : log_) {
        // Strictly greater: passing the last seq seen returns just the newer requests.
        if (e["seq"].get<int64_t>() <= since) continue;
        if (!method.empty() && e["method"] != method) continue;
        if (!path.empty()) {
          const std::string& p = e["path"].get_ref<const std::string&>();
          bool match = path.back() == '*' ? p.rfind(path.substr(0, path.size() - 1), 0) == 0 : p == path;
          if (!match) continue;
        }
        out.push_back(e);
      }
    }
    c.send({{"requests", out}});
  });
  on("DELETE", "/api/_test/requests", [this](Ctx& c) {
    clear_log();
    c.send({{"ok", true}});
  });

  on("GET", "/api/_test/faults", [this](Ctx& c) {
    json out = json::array();
    std::lock_guard<std::mutex> lk(test_mu_);
    for (const auto& f : faults_) out.push_back(f.to_json());
    c.send({{"faults", out}});
  });
  on("POST", "/api/_test/faults", [this](Ctx& c) {
    Fault f;
    f.method = c.str("method");
    f.path = c.str("path");
    f.mode = c.str("mode", "status");
    if (f.path.empty()) throw ApiError(400, "path wajib diisi.", "VALIDATION");
    if (f.mode != "delay" && f.mode != "drop" && f.mode != "status" && f.mode != "cut")
      throw ApiError(400, "mode harus delay, drop, cut atau status.", "VALIDATION");
    f.delay_ms = static_cast<int>(int_member(c.body, "delayMs", 0, 0, 600000));
    f.status = static_cast<int>(int_member(c.body, "status", 500, 100, 599));
    f.code = c.str("code");
    f.message = c.str("message");
    f.error = c.str("error");
    f.retry_after = static_cast<int>(int_member(c.body, "retryAfter", -1, -1, 86400));
    f.remaining = static_cast<int>(int_member(c.body, "times", -1, -1, 1000000));
    // The range check above admits 0 because it runs from -1, the value for an absent field.
    if (f.remaining == 0) throw ApiError(400, "times harus lebih dari 0.", "VALIDATION");
    // An absent retryAfter and an explicit -1 both parse to -1, so the raw argument is consulted:
    // absent becomes 1 second, explicit -1 stays.
    if (f.status == 429 && f.retry_after < 0 && c.arg("retryAfter").is_null() && f.mode == "status")
      f.retry_after = 1;
    f.id = add_fault(f);
    c.send({{"ok", true}, {"fault", f.to_json()}}, 201);
  });
  on("DELETE", "/api/_test/faults", [this](Ctx& c) {
    clear_faults();
    c.send({{"ok", true}});
  });

  on("POST", "/api/_test/reset", [this](Ctx& c) {
    clear_faults();
    clear_log();
    for (auto& hook : reset_hooks) hook();
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
