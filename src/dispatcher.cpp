/*
 * Routes a page's command call to the body registered under its name and carries one answer back.
 * Bodies sit in a process-wide registry, and the first call installs the core ones unless they
 * were registered before. app_invoke_handler looks the body up, wraps the responder so that a
 * second answer is dropped, and starts the body on the calling thread. Quick bodies answer right
 * there, while the printing bodies post their spooler work to one queue that answers later. The
 * argument readers return a refusal text, or nothing once the argument is accepted.
 */
#include "dispatcher.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>

#include "app.h"
#include "editions.h"
#include "platform/opener.h"
#include "printing.h"
#include "work_queue.h"

namespace kovra {
namespace {

using nlohmann::json;

// The mutex guards both the map and the flag; take it for every access to either.
struct Registry {
  std::mutex mutex;
  std::map<std::string, DeferredCommandBody> bodies;
  bool core_registered = false;
};

// Every spooler call of the shell, one after another, so jobs reach the printer in the page's order.
WorkQueue& spooler_queue() {
  static WorkQueue* queue = new WorkQueue("spooler");  // never destroyed: its thread may still run at exit
  return *queue;
}

Registry& registry() {
  static Registry r;
  return r;
}

// The lock is released before registering because register_core_commands takes the same
// non-recursive mutex. A caller that registered its own services earlier has already set the flag,
// so the system services do not replace them.
void ensure_core_commands() {
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.core_registered) return;
  }
  register_core_commands(system_command_services());
}

bool is_command_name(const std::string& name) {
  for (const char* n : kCommandNames)
    if (name == n) return true;
  return false;
}

// How the JSON reader names what it found, in the refusal texts.
std::string describe(const json& v) {
  // Scalars are shown with their value and containers by kind alone, so a large array never ends
  // up in a refusal text: 300 gives "integer `300`", while [1,2] gives "sequence".
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case json::value_t::string: return "string " + v.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "bytes";
  }
}

std::string invalid(const char* key, const CommandCall& call, const std::string& reason) {
  return std::string("invalid args `") + key + "` for command `" + call.name + "`: " + reason;
}

std::string bytes_payload(const char* key, const CommandCall& call) {
  return "command " + call.name + " expected a value for key " + key + " but the IPC call used a bytes payload";
}

std::string missing(const char* key, const CommandCall& call) {
  return "command " + call.name + " missing required key " + key;
}

// The value under `key`; null when the key is absent or there is no argument object.
const json* find_arg(const CommandCall& call, const char* key) {
  if (!call.args.is_object()) return nullptr;
  auto it = call.args.find(key);
  return it == call.args.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> arg_optional_text(const CommandCall& call, const char* key,
                                             std::optional<std::string>& out) {
  if (call.bytes_body) return bytes_payload(key, call);
  const json* v = find_arg(call, key);
  // An absent key, an explicit null and args that are not an object all count as "not given": out
  // is emptied and the call goes on.
  if (!v || v->is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v->is_string()) return invalid(key, call, "invalid type: " + describe(*v) + ", expected a string");
  out = v->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> arg_text(const CommandCall& call, const char* key, std::string& out) {
  if (call.bytes_body) return bytes_payload(key, call);
  const json* v = find_arg(call, key);
  if (!v) return missing(key, call);
  // An explicit null is refused here, unlike in the optional reader: the key is found, its value
  // is not a string, and the text reads "invalid type: null, expected a string".
  if (!v->is_string()) return invalid(key, call, "invalid type: " + describe(*v) + ", expected a string");
  out = v->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> arg_bytes(const CommandCall& call, const char* key, std::vector<std::uint8_t>& out) {
  if (call.bytes_body) return bytes_payload(key, call);
  const json* v = find_arg(call, key);
  if (!v) return missing(key, call);
  if (!v->is_array()) return invalid(key, call, "invalid type: " + describe(*v) + ", expected a sequence");
  // Filled aside and moved at the end, so a bad element leaves out untouched: [65, 300] is refused
  // at 300 although 65 was already accepted.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(v->size());
  for (const json& e : *v) {
    // is_number_integer is also true for unsigned values, so both widths pass on to the range
    // check; 65.0 is a float and is refused here.
    if (!e.is_number_integer()) return invalid(key, call, "invalid type: " + describe(e) + ", expected u8");
    // Checked in the value's own width: nothing out of range wraps into a byte.
    bool in_range = e.is_number_unsigned() ? e.get<std::uint64_t>() <= 255
                                           : e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 255;
    if (!in_range) return invalid(key, call, "invalid value: " + describe(e) + ", expected u8");
    bytes.push_back(static_cast<std::uint8_t>(e.get<std::int64_t>()));
  }
  out = std::move(bytes);
  return std::nullopt;
}

// A missing or blank client id means no configuration at all, whereas a blank secret only leaves
// client_secret unset.
std::optional<GoogleConfig> google_config_from(const std::optional<json>& sku) {
  std::optional<std::string> id = sku_member(sku, "googleClientId");
  if (!id) return std::nullopt;
  GoogleConfig config;
  config.client_id = trim_unicode_whitespace(*id);
  if (config.client_id.empty()) return std::nullopt;
  if (std::optional<std::string> secret = sku_member(sku, "googleClientSecret")) {
    std::string trimmed = trim_unicode_whitespace(*secret);
    if (!trimmed.empty()) config.client_secret = std::move(trimmed);
  }
  return config;
}

std::optional<GoogleConfig> read_google_config(const App& app) { return google_config_from(read_sku_json(app)); }

bool register_deferred_command(const std::string& name, DeferredCommandBody body) {
  if (!is_command_name(name) || !body) return false;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Replacing a body does not disturb calls already started, since each runs on the copy it took.
  r.bodies[name] = std::move(body);
  return true;
}

bool register_command(const std::string& name, CommandBody body) {
  if (!body) return false;
  // Wraps the body as a deferred one that answers before it returns, so the registry stores a
  // single kind and the invoke path needs no case for it.
  return register_deferred_command(name, [body = std::move(body)](const App& app, CommandCall call,
                                                                   CommandResponder respond) {
    respond(body(app, call));
  });
}

CommandServices system_command_services() {
  CommandServices s;
  s.request_exit = [](const App& app) { app.request_exit(0); };
  s.open_logs = [](const App&) -> std::optional<std::string> {
    std::optional<std::filesystem::path> dir = data_dir();
    if (!dir) return "Folder data tidak ditemukan.";
    // Not created here: the server makes it, and a missing one answers the system's own not-found text.
    return platform::open_folder(*dir / "logs");
  };
  s.list_printers = [](CommandServices::Deadline deadline) {
    return printer_list_json(list_printers(platform::system_spooler(), deadline));
  };
  s.print_raw = [](const std::optional<std::string>& printer, const std::vector<std::uint8_t>& data,
                   CommandServices::Deadline deadline) {
    return print_raw(platform::system_spooler(), printer, data, deadline);
  };
  s.read_sku_json = [](const App& app) { return read_sku_json(app); };
  return s;
}

// Each body captures its own copy of services, so the caller's object need not outlive this call.
// Calling again replaces the earlier bodies.
void register_core_commands(const CommandServices& services) {
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.core_registered = true;
  }
  register_command("quit_app", [s = services](const App& app, const CommandCall&) {
    s.request_exit(app);
    return CommandResult::null();
  });
  register_command("open_logs", [s = services](const App& app, const CommandCall&) {
    std::optional<std::string> error = s.open_logs(app);
    return error ? CommandResult::error(*error) : CommandResult::null();
  });
  // The spooler can stall for as long as a scheduler that accepts and never answers likes: its calls run
  // on the spooler's queue with one deadline from the moment the page asked, and answer when done.
  register_deferred_command("print_raw", [s = services](const App&, CommandCall call, CommandResponder respond) {
    std::optional<std::string> printer;
    // A refusal is answered before anything is queued, so a malformed call does not wait behind a
    // running print job.
    if (auto refusal = arg_optional_text(call, "printer", printer)) return respond(CommandResult::error(*refusal));
    std::vector<std::uint8_t> data;
    if (auto refusal = arg_bytes(call, "data", data)) return respond(CommandResult::error(*refusal));
    call.args = nullptr;  // the bytes now live in `data` alone
    // Taken before posting, so waiting counts against it: a job that sits in the queue for two
    // seconds has two seconds less left for the spooler.
    const auto deadline = std::chrono::steady_clock::now() + kSpoolerDeadline;
    spooler_queue().post([s, printer = std::move(printer), data = std::move(data), deadline,
                          respond = std::move(respond)] {
      std::optional<std::string> error = s.print_raw(printer, data, deadline);
      respond(error ? CommandResult::error(*error) : CommandResult::null());
    });
  });
  register_deferred_command("list_printers", [s = services](const App&, CommandCall, CommandResponder respond) {
    const auto deadline = std::chrono::steady_clock::now() + kSpoolerDeadline;
    spooler_queue().post([s, deadline, respond = std::move(respond)] {
      nlohmann::ordered_json list = s.list_printers(deadline);
      // The service reports failure by returning a string in place of the array, so the JSON type
      // alone decides between error and answer.
      respond(list.is_string() ? CommandResult::error(list.get<std::string>()) : CommandResult::of(std::move(list)));
    });
  });
  register_command("google_tersedia", [s = services](const App& app, const CommandCall&) {
    // The page learns only whether a usable client id exists, not the id or the secret.
    return CommandResult::of(google_config_from(s.read_sku_json(app)).has_value());
  });
}

void app_invoke_handler(const App& app, CommandCall call, CommandResponder respond) {
  ensure_core_commands();
  DeferredCommandBody body;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.bodies.find(call.name);
    // Copied so that the body runs without the lock; a body that registers a command would
    // otherwise deadlock on the mutex.
    if (it != r.bodies.end()) body = it->second;
  }
  // Exactly one answer reaches the page, whoever answers and however often.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  CommandResponder once = [answered, respond = std::move(respond)](CommandResult result) {
    if (!answered->exchange(true)) respond(std::move(result));
  };
  if (!body) return once(CommandResult::error("Command " + call.name + " not found"));
  body(app, std::move(call), std::move(once));
}

CommandResult app_invoke_handler(const App& app, CommandCall call) {
  // A promise accepts one value and throws on a second, which the once-only wrapper of the other
  // overload prevents. The wait below ends only with an answer, so a body must answer on each of
  // its paths.
  auto answer = std::make_shared<std::promise<CommandResult>>();
  std::future<CommandResult> result = answer->get_future();
  app_invoke_handler(app, std::move(call), [answer](CommandResult r) { answer->set_value(std::move(r)); });
  return result.get();
}

}  // namespace kovra
