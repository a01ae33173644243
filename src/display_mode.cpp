/*
 * Registers the page command that sets whether the display stays awake and can also switch the
 * main window's full screen state. Both arguments are checked before either platform call, so a
 * refused call changes nothing.
 */
#include "display_mode.h"

#include "dispatcher.h"
#include "platform/display.h"
#include "platform/window.h"

namespace kovra {

void register_display_commands() {
  register_command("display_mode", [](const App&, const CommandCall& call) {
    // Presence is tested first because the const operator[] used below requires that the key
    // exists.
    if (!call.args.is_object() || !call.args.contains("keepAwake"))
      return CommandResult::error("command display_mode missing required key keepAwake");
    const auto& v = call.args["keepAwake"];
    if (!v.is_boolean()) return CommandResult::error("invalid args `keepAwake` for command `display_mode`: expected a boolean");
    // The store display also asks for the whole screen; the kitchen hub sends keepAwake alone.
    if (call.args.contains("fullscreen")) {
      const auto& f = call.args["fullscreen"];
      if (!f.is_boolean()) return CommandResult::error("invalid args `fullscreen` for command `display_mode`: expected a boolean");
      platform::window_set_fullscreen("main", f.get<bool>());
    }
    platform::set_keep_awake(v.get<bool>());
    return CommandResult::null();
  });
}

}  // namespace kovra
