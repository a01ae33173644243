// Window-state persistence: each window's size, position, maximized, visible and full-screen state, kept
// by label in ".window-state.json". Decorations are never part of it.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace kovra::platform {

struct WindowStateRecord {
  int width = 0, height = 0;  // inner size, logical pixels
  int x = 0, y = 0;           // outer position
  bool maximized = false;
  bool visible = true;
  bool fullscreen = false;
};

using WindowStates = std::map<std::string, WindowStateRecord>;

// Unknown members are ignored; a malformed entry is skipped, a malformed file reads as empty.
WindowStates parse_window_states(const std::string& text);
std::string serialize_window_states(const WindowStates& states);

}  // namespace kovra::platform
