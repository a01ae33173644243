// The command dispatcher: the bodies of the pages' shell commands. It only ever sees calls that the
// capability lists admitted. A name is matched exactly (case, spaces and all) against the ten command
// names, and only a command whose body exists runs; any other name answers "Command <name> not found".
//
// Arguments are read by key in the command's own order with the arg_* readers below; the first one that
// fails answers the call and the body does not run. Answer with CommandResult::of(json) /
// CommandResult::null() / CommandResult::error(text).
//
// Two kinds of body, both started on the UI thread, one call at a time:
//  - register_command(name, body): runs to its end and returns the answer. Only for work that never
//    blocks (reading a file, a lock held briefly).
//  - register_deferred_command(name, body): takes a CommandResponder, reads its arguments and returns at
//    once; anything that can block (the spooler, a process that must end, a socket) goes to a WorkQueue
//    (work_queue.h) whose job answers through the responder when it is done. The responder may be called
//    from any thread, exactly once counts (later calls are ignored); the page's promise settles then, and
//    the UI thread goes on drawing and answering other calls meanwhile. The answer's texts are the same
//    as a synchronous body's would be. Order between calls is what the body's queue gives: one queue per
//    concern keeps, e.g., print jobs in the order the page sent them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kovra {

class App;

// The shell's command names, in the order of its command surface.
inline constexpr const char* kCommandNames[] = {
    "quit_app",          "open_logs",        "print_raw",         "list_printers",   "google_tersedia",
    "google_mulai",      "google_hasil",     "cs_gateway_pasang", "cs_gateway_lepas", "cs_gateway_keadaan",
    "display_mode",
};

// An answer keeps the keys of its objects in the order the body wrote them (ordered_json): some answers
// have a written key order that the pages see.
struct CommandResult {
  bool ok = true;
  nlohmann::ordered_json value;  // the answer, or the error text as a JSON string
  static CommandResult null() { return {true, nullptr}; }
  static CommandResult of(nlohmann::ordered_json v) { return {true, std::move(v)}; }
  static CommandResult error(std::string text) { return {false, std::move(text)}; }
  bool operator==(const CommandResult&) const = default;
};

struct CommandCall {
  std::string name;
  nlohmann::json args;      // the argument object as sent (any JSON value)
  std::string window;       // the calling window's label
  bool bytes_body = false;  // the call carried a raw byte body instead of an argument object
};

using CommandBody = std::function<CommandResult(const App&, const CommandCall&)>;
// Answers one call; safe from any thread; only the first answer counts.
using CommandResponder = std::function<void(CommandResult)>;
using DeferredCommandBody = std::function<void(const App&, CommandCall, CommandResponder)>;

// Adds (or replaces) the body of one of the command names; false, and nothing registered, for any other
// name or an empty body.
bool register_command(const std::string& name, CommandBody body);
bool register_deferred_command(const std::string& name, DeferredCommandBody body);

// Runs the body registered under exactly this name and answers through `respond` ("Command <name> not
// found" when there is none). The call is moved through, never copied: a page's print job travels as one
// argument object from the bridge to the spooler queue.
void app_invoke_handler(const App& app, CommandCall call, CommandResponder respond);
// The same, waiting for the answer. A deferred body answers from its queue, so this must not be used on
// the UI thread; it serves tests and callers on threads of their own.
CommandResult app_invoke_handler(const App& app, CommandCall call);

// What this file's own bodies (quit_app, open_logs, print_raw, list_printers, google_tersedia) reach
// outside themselves. They are registered over the system's services on first use; tests register them
// over their own.
// The printing services run on the spooler's queue and must give up by `deadline`.
struct CommandServices {
  using Deadline = std::chrono::steady_clock::time_point;
  std::function<void(const App&)> request_exit;
  std::function<std::optional<std::string>(const App&)> open_logs;  // the error text
  std::function<nlohmann::ordered_json(Deadline)> list_printers;    // the array, or the error text (a string)
  std::function<std::optional<std::string>(const std::optional<std::string>&, const std::vector<std::uint8_t>&,
                                           Deadline)>
      print_raw;
  std::function<std::optional<nlohmann::json>(const App&)> read_sku_json;
};
CommandServices system_command_services();
void register_core_commands(const CommandServices& services);

// Argument readers. Each answers the refusal text, or nothing after filling `out`.
std::optional<std::string> arg_optional_text(const CommandCall& call, const char* key,
                                             std::optional<std::string>& out);
std::optional<std::string> arg_text(const CommandCall& call, const char* key, std::string& out);
std::optional<std::string> arg_bytes(const CommandCall& call, const char* key, std::vector<std::uint8_t>& out);

// The Google client of sku.json: "googleClientId" trimmed and not empty; "googleClientSecret" trimmed and
// kept only when not empty.
struct GoogleConfig {
  std::string client_id;
  std::optional<std::string> client_secret;
  bool operator==(const GoogleConfig&) const = default;
};
std::optional<GoogleConfig> google_config_from(const std::optional<nlohmann::json>& sku);
std::optional<GoogleConfig> read_google_config(const App& app);

}  // namespace kovra
