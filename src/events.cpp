/*
 * Journals a page event, then passes it to the event hub with the current window labels and
 * delivers what the hub returns, window by window.
 */
#include "events.h"

#include "platform/bridge.h"
#include "platform/event_hub.h"
#include "platform/test_hooks.h"
#include "platform/window.h"

namespace kovra {

void emit_event(const App&, const std::string& event, const nlohmann::json& payload) {
  auto windows = platform::window_labels();
  platform::journal("event", {{"event", event}, {"payload", payload}, {"windows", windows}});
  for (const auto& d : platform::event_hub().emit(windows, event, payload))
    platform::deliver_event(d.window, d.handler, d.event, d.payload);
}

}  // namespace kovra
