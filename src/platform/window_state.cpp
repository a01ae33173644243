/*
 * Converts window states between JSON text and a map keyed by window label. Both directions spell
 * the same member names, so a rename in one alone loses that value, or the whole entry, on the
 * next read.
 */
#include "platform/window_state.h"

#include <nlohmann/json.hpp>

namespace kovra::platform {

WindowStates parse_window_states(const std::string& text) {
  WindowStates out;
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return out;
  for (auto& [label, v] : doc.items()) {
    if (!v.is_object()) continue;
    auto num = [&](const char* k) -> std::optional<int> {
      auto it = v.find(k);
      if (it == v.end() || !it->is_number()) return std::nullopt;
      // Reading through double accepts 800 and 800.9 alike; the cast cuts the fraction, giving 800
      // for both.
      return static_cast<int>(it->get<double>());
    };
    auto flag = [&](const char* k, bool dflt) {
      auto it = v.find(k);
      return (it != v.end() && it->is_boolean()) ? it->get<bool>() : dflt;
    };
    auto w = num("width"), h = num("height"), x = num("x"), y = num("y");
    // A negative x or y is kept, since a monitor left of the primary one has such positions.
    if (!w || !h || !x || !y || *w <= 0 || *h <= 0) continue;
    out[label] = {*w, *h, *x, *y, flag("maximized", false), flag("visible", true), flag("fullscreen", false)};
  }
  return out;
}

std::string serialize_window_states(const WindowStates& states) {
  // Starting as an object makes an empty map serialize to {} instead of null.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [label, s] : states) {
    doc[label] = {{"width", s.width}, {"height", s.height}, {"x", s.x}, {"y", s.y},
                  {"maximized", s.maximized}, {"visible", s.visible}, {"fullscreen", s.fullscreen}};
  }
  return doc.dump();
}

}  // namespace kovra::platform
