/*
 * Answers one call from a page: permission first, then either a built-in operation or the
 * application's own commands. The refusal, if there is one, is journalled and sent back before any
 * operation runs. Event, opener and window commands are handled in place and answered at once;
 * other "plugin:" names are rejected, and what remains goes to app_invoke_handler, whose result
 * returns through the UI thread. Each path must use the call's reply once, and the arguments are
 * parsed only after the first permission check.
 */
#include "page_calls.h"

#include "app.h"
#include "dispatcher.h"
#include "events.h"
#include "kovra_config/app_config.hpp"
#include "platform/event_hub.h"
#include "platform/opener.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "server.h"

namespace kovra {

namespace {

using nlohmann::json;

std::string missing_key(const std::string& cmd, const char* key) {
  return "invalid args `" + std::string(key) + "` for command `" + cmd + "`: command " + cmd +
         " missing required key " + key;
}

// The part after the first bar, used in error texts: "plugin:x|listen" gives "listen", and a name
// without a bar stays whole.
std::string op_name(const std::string& cmd) {
  auto bar = cmd.find('|');
  return bar == std::string::npos ? cmd : cmd.substr(bar + 1);
}

}  // namespace

void handle_page_call(const App& app, platform::PageCall call) {
  const auto& caps = *app.context().capabilities;
  // Read once, so both permission checks below judge the call against the same port.
  const std::optional<std::uint16_t> server_port = granted_server_port(app);
  // Who may call comes first: the arguments of a call that is refused are never read.
  json args;
  std::optional<std::string> refusal;
  std::optional<std::string> opener_url;
  if (!caps.allows(call.window, call.url, call.command, server_port)) {
    refusal = config::acl_refusal(call.command);
  } else {
    args = json::parse(call.args_json, nullptr, false);
    // Malformed text becomes null instead of an exception; the is_object tests below then report
    // it as a missing key.
    if (args.is_discarded()) args = nullptr;
    // Swapping with an empty string releases the raw argument text as soon as it is parsed.
    std::string().swap(call.args_json);
    if (call.command == config::kOpenerOpenUrl && args.is_object() && args.contains("url") && args["url"].is_string())
      opener_url = args["url"].get<std::string>();
    // The second check also sees the address to open, which the first could not, since it ran
    // before the arguments were read. It gets none for other commands or when "url" is not text.
    refusal = caps.check_call(call.window, call.url, call.command, server_port,
                              opener_url ? std::optional<std::string_view>(*opener_url) : std::nullopt);
  }
  // Refused and allowed calls are both recorded, with the command but without its arguments.
  platform::journal("invoke", {{"window", call.window}, {"url", call.url}, {"cmd", call.command},
                               {"refused", refusal ? json(*refusal) : json(nullptr)}});
  if (refusal) return call.reply(false, *refusal);

  const std::string& cmd = call.command;
  std::string op = op_name(cmd);

  if (cmd == config::kEventListen) {
    if (!args.is_object() || !args.contains("event")) return call.reply(false, missing_key(op, "event"));
    if (!args.contains("handler")) return call.reply(false, missing_key(op, "handler"));
    if (!args["event"].is_string() || !args["handler"].is_number_integer())
      return call.reply(false, "invalid args for command `" + op + "`");
    // The page's handler number doubles as the listener's id: it is echoed as the answer and comes
    // back as "eventId" to unlisten. Events the hub hands back here are delivered after the
    // answer, so the page knows its id first.
    auto queued = platform::event_hub().listen(call.window, args["event"].get<std::string>(),
                                               args["handler"].get<long long>());
    call.reply(true, args["handler"]);
    for (const auto& d : queued) platform::deliver_event(d.window, d.handler, d.event, d.payload);
    return;
  }
  if (cmd == config::kEventUnlisten) {
    if (!args.is_object() || !args.contains("event")) return call.reply(false, missing_key(op, "event"));
    if (!args.contains("eventId")) return call.reply(false, missing_key(op, "eventId"));
    if (!args["event"].is_string() || !args["eventId"].is_number_integer())
      return call.reply(false, "invalid args for command `" + op + "`");
    // The calling window is part of the key, so the request names a listener of that window, not
    // of another.
    platform::event_hub().unlisten(call.window, args["event"].get<std::string>(), args["eventId"].get<long long>());
    return call.reply(true, nullptr);
  }
  if (cmd == config::kEventEmit || cmd == config::kEventEmitTo) {
    if (!args.is_object() || !args.contains("event")) return call.reply(false, missing_key(op, "event"));
    if (!args["event"].is_string()) return call.reply(false, "invalid args for command `" + op + "`");
    json payload = args.contains("payload") ? args["payload"] : json(nullptr);
    // Plain emit addresses every window label. For emit-to, a target that does not exist leaves an
    // empty list, so nothing is delivered and the call still succeeds.
    std::vector<std::string> targets = platform::window_labels();
    if (cmd == config::kEventEmitTo) {
      if (!args.contains("target") || !args["target"].is_string())
        return call.reply(false, missing_key(op, "target"));
      std::string target = args["target"].get<std::string>();
      targets = platform::window_exists(target) ? std::vector<std::string>{target} : std::vector<std::string>{};
    }
    for (const auto& d : platform::event_hub().emit(targets, args["event"].get<std::string>(), payload))
      platform::deliver_event(d.window, d.handler, d.event, d.payload);
    return call.reply(true, nullptr);
  }
  if (cmd == config::kOpenerOpenUrl) {
    if (!opener_url) return call.reply(false, missing_key(op, "url"));
    if (auto err = platform::open_url(*opener_url)) return call.reply(false, *err);
    return call.reply(true, nullptr);
  }
  // The window operations act on the calling window; no argument can name a different one.
  if (cmd == config::kWindowClose) return (void)platform::window_close(call.window), call.reply(true, nullptr);
  if (cmd == config::kWindowMinimize) return (void)platform::window_minimize(call.window), call.reply(true, nullptr);
  if (cmd == config::kWindowToggleMaximize)
    return (void)platform::window_toggle_maximize(call.window), call.reply(true, nullptr);
  if (cmd == config::kWindowStartDragging)
    return (void)platform::window_start_dragging(call.window), call.reply(true, nullptr);
  // Must stay after the built-in commands, whose names would otherwise be caught here, and before
  // the hand-over, so that unknown plugin names never reach the application's commands.
  if (cmd.rfind("plugin:", 0) == 0) return call.reply(false, "Command " + cmd + " not found");

  // A deferred body answers from its queue's thread; the page hears it on the UI thread.
  auto reply = std::make_shared<decltype(call.reply)>(std::move(call.reply));
  // From here `cmd` must not be read: it refers to call.command, which is moved away. The reply
  // sits in a shared pointer so that the callback and the UI job can both hold it until the answer
  // is sent.
  app_invoke_handler(app, CommandCall{std::move(call.command), std::move(args), std::move(call.window)},
                     [app, reply](CommandResult result) {
                       app.run_on_ui([reply, result = std::move(result)] { (*reply)(result.ok, result.value); });
                     });
}

}  // namespace kovra
