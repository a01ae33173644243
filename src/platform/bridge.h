// The page bridge. Every page of every window gets `shellBridge` at document start:
//
//   shellBridge.invoke(cmd, args?) -> Promise   resolves with the JSON answer, rejects with an error string
//   shellBridge.listen(event, handler) -> Promise<unlisten: () => Promise<void>>
//   shellBridge.event.listen(...)               the same, for code written against an event facility
//   handler receives { event, id, payload }
//
// Calls travel from the page's top frame only: the script that carries them runs in an isolated script
// world that page scripts (and every sub-frame) cannot reach. The native side takes the calling window's
// label and its web view's current address itself and hands the call to the page-call handler.
//
// The carrier's message is one line of JSON {"id","cmd","href"}, a line break, then the arguments as JSON:
// the native end reads the small first line, and the arguments only once the call has been admitted.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace kovra::platform {

struct PageCall {
  std::string window;  // the calling window's label
  std::string url;     // the web view's current address
  std::string command;
  // The argument object as sent, still JSON text: nothing of it is read before the call is admitted.
  std::string args_json;
  // Answer exactly once: ok with a JSON value, or an error text. Object keys reach the page in the
  // value's own order.
  std::function<void(bool ok, const nlohmann::ordered_json& value_or_error)> reply;
};

// The largest call the carrier hands over, in UTF-16 units of the message it builds (the 1 MiB print job
// the pages may send is about 3.6 M); anything larger is refused in the page's own process with
// kCallTooLarge, before it is parsed. The native end refuses what could not have come from the carrier:
// more than three UTF-8 bytes per unit.
inline constexpr std::size_t kMaxCallUnits = 8u * 1024 * 1024;
inline constexpr std::size_t kMaxCallBytes = 3 * kMaxCallUnits;
inline constexpr const char* kCallTooLarge = "invalid call: larger than 8388608 characters";

using PageCallHandler = std::function<void(PageCall call)>;
void set_page_call_handler(PageCallHandler handler);

// Delivers an event to a listener id registered by the page of this window.
void deliver_event(const std::string& window, long long handler_id, const std::string& event,
                   const nlohmann::json& payload);

// Evaluates a function body in the window's page (main world) and answers its (awaited) result as JSON,
// or an error text. For tests.
void evaluate_in_page(const std::string& window, const std::string& function_body,
                      std::function<void(bool ok, const nlohmann::json& value_or_error)> done);

// The page of a window navigated or was destroyed: its listeners are gone.
void set_page_reset_handler(std::function<void(const std::string& window)> handler);

// Scripts shared by every backend.
const std::string& bridge_page_script();      // main world: shellBridge
const std::string& bridge_isolated_script();  // isolated world: the carrier
inline constexpr const char* kBridgeWorld = "kovra-bridge";
inline constexpr const char* kBridgeHandler = "kovraBridge";

}  // namespace kovra::platform
