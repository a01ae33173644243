/*
 * Keeps an in-memory journal and a table of named commands, and answers requests against them. A
 * request is looked up on the calling thread; its handler is then queued for the UI thread and
 * answers through a callback that drops a second answer. Journal and table share one non-recursive
 * mutex, so no handler may run while it is held.
 */
#include "platform/test_control_core.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/bridge.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/ui.h"

namespace kovra::platform {

namespace {

std::mutex g_mutex;
nlohmann::json g_journal = nlohmann::json::array();
long long g_seq = 0;
std::map<std::string, ControlHandler> g_commands;
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

}  // namespace

// The variable is read on the first call and the result kept, so later changes to the environment
// have no effect; an empty value counts as off.
bool test_hooks_enabled() {
  static const bool enabled = [] {
    auto v = env_var("KOVRA_TEST_CONTROL");
    return v && !v->empty();
  }();
  return enabled;
}

void journal(const std::string& kind, nlohmann::json entry) {
  if (!test_hooks_enabled()) return;
  // A bare value is wrapped so that the fields below have an object to go into: 5 becomes
  // {"value": 5}.
  if (!entry.is_object()) entry = {{"value", entry}};
  std::lock_guard lock(g_mutex);
  // Numbering and appending under the same lock keeps the array in "seq" order.
  entry["seq"] = ++g_seq;
  entry["kind"] = kind;
  entry["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  g_journal.push_back(std::move(entry));
}

std::string control_journal_text() {
  std::lock_guard lock(g_mutex);
  // Bytes that are not valid UTF-8 come out as U+FFFD; the library's default handler would throw
  // instead.
  return g_journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void add_control_command(const std::string& name, ControlHandler handler) {
  std::lock_guard lock(g_mutex);
  g_commands[name] = std::move(handler);
}

void handle_control_request(const nlohmann::json& req, ControlSend send) {
  nlohmann::json id = req.contains("id") ? req["id"] : nlohmann::json(nullptr);
  auto replied = std::make_shared<bool>(false);
  ControlReply reply = [send = std::move(send), id, replied](bool ok, const nlohmann::json& v) {
    if (*replied) return;
    *replied = true;
    nlohmann::json m = {{"id", id}, {"ok", ok}};
    m[ok ? "result" : "error"] = v;
    send(m);
  };
  std::string cmd = req.value("cmd", "");
  ControlHandler handler;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_commands.find(cmd);
    // Copied, so it can run after the lock is released.
    if (it != g_commands.end()) handler = it->second;
  }
  if (!handler) return reply(false, "unknown control command " + cmd);
  post_to_ui([handler, req, reply]() { handler(req, reply); });
}

void add_builtin_control_commands() {
  add_control_command("ping", [](const nlohmann::json&, ControlReply r) { r(true, "pong"); });
  add_control_command("journal", [](const nlohmann::json& req, ControlReply r) {
    // Numbers start at 1, so the default 0 returns the whole journal; with entries 1 to 4, a
    // "since" of 2 returns 3 and 4.
    long long since = req.value("since", 0LL);
    nlohmann::json out = nlohmann::json::array();
    {
      std::lock_guard lock(g_mutex);
      for (auto& e : g_journal)
        if (e["seq"].get<long long>() > since) out.push_back(e);
    }
    r(true, out);
  });
  add_control_command("windows", [](const nlohmann::json&, ControlReply r) { r(true, describe_windows()); });
  add_control_command("window", [](const nlohmann::json& req, ControlReply r) {
    auto err = test_window_op(req.value("label", ""), req);
    if (err) r(false, *err);
    else r(true, nullptr);
  });
  add_control_command("eval", [](const nlohmann::json& req, ControlReply r) {
    evaluate_in_page(req.value("window", ""), req.value("script", ""), r);
  });
  add_control_command("snapshot", [](const nlohmann::json& req, ControlReply r) {
    snapshot_page(req.value("window", ""), req.value("path", ""), r);
  });
}

}  // namespace kovra::platform
