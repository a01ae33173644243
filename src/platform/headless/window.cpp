// A window backend without any display: windows are records of what the shell asked for (label, address,
// title, size, visibility), kept on the UI thread, with the same journal entries and control-channel
// facts as a real backend. It carries no page, so nothing calls the bridge and evaluation answers that
// there is no page. The Windows probe build runs the real start-up sequence on it, where the WebView2
// backend cannot be had.
#include <map>
#include <mutex>
#include <set>

#include "kovra_config/app_config.hpp"
#include "platform/bridge.h"
#include "platform/test_hooks.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace kovra::platform {

namespace {

// One window's record. `options` stays as given at build time, while the fields after it hold the
// current state.
struct Win {
  WindowOptions options;
  std::string url;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  WindowEventHandler handler;
};

std::map<std::string, Win> g_windows;  // UI thread only
std::mutex g_labels_mutex;
// Mirrors the keys of g_windows so that other threads can ask about a label without touching the
// map. Code that adds or removes a window must call set_label too, or the two disagree.
std::set<std::string> g_labels;  // readable from any thread
// Once set, it is not cleared here: build_window fails from then on and destroy no longer reports
// the last window closing.
bool g_refuse_builds = false;
std::function<void()> g_last_window_closed;
PageCallHandler g_page_call_handler;
std::function<void(const std::string&)> g_page_reset;

void set_label(const std::string& label, bool present) {
  std::lock_guard lock(g_labels_mutex);
  if (present) g_labels.insert(label);
  else g_labels.erase(label);
}

// UI thread only. The pointer stays good while other windows come and go, since std::map keeps its
// nodes in place, but not past destroy() of this label.
Win* find(const std::string& label) {
  auto it = g_windows.find(label);
  return it == g_windows.end() ? nullptr : &it->second;
}

// Runs `act` on the window's record, at once on the UI thread and otherwise by posting it there. A
// posted call returns before its effect is certain: window_hide("main") from a worker answers true
// if "main" is registered at that moment, and if the window is gone when the task runs, nothing
// happens.
template <class Act>
bool on_window(const std::string& label, Act act) {
  // Label and act are captured by value because the posted copy can outlive this call.
  auto run = [label, act]() mutable {
    Win* w = find(label);
    if (!w) return false;
    act(*w);
    return true;
  };
  if (on_ui_thread()) return run();
  post_to_ui([run]() mutable { run(); });
  std::lock_guard lock(g_labels_mutex);
  return g_labels.count(label) > 0;
}

void set_visible(Win& w, bool visible) {
  // No change, no journal entry: showing a visible window twice records "visible" once.
  if (w.visible == visible) return;
  w.visible = visible;
  journal("visible", {{"label", w.options.label}, {"visible", visible}});
}

// `label` must not refer into the Win itself, as it is still used after the erase has freed that
// record.
void destroy(const std::string& label) {
  // Runs while the record still exists, so the handler can still look the window up.
  if (g_page_reset) g_page_reset(label);
  g_windows.erase(label);
  set_label(label, false);
  journal("window-destroyed", {{"label", label}});
  // Comes last, so the handler finds both the map and the label set already empty.
  if (g_windows.empty() && !g_refuse_builds && g_last_window_closed) g_last_window_closed();
}

}  // namespace

void set_website_data_folders(const std::string&, const std::string&) {}
void set_window_state_file(const std::string&) {}
void save_window_state() {}
void set_default_window_icon(int, int, const std::vector<unsigned char>&) {}
void refuse_window_builds() { g_refuse_builds = true; }

// UI thread only, as it uses g_windows directly. Returns nullopt on success, else the error text;
// a refused or duplicate build changes nothing and leaves no journal entry.
std::optional<std::string> build_window(const WindowOptions& o) {
  if (g_refuse_builds) return "the application is exiting";
  if (find(o.label)) return "a window with label `" + o.label + "` already exists";
  Win w;
  w.options = o;
  // An asset's url is a path appended to the base as it stands, with no separator added; other
  // urls are kept unchanged.
  w.url = o.asset ? std::string(config::kAssetBaseUrl) + o.url : o.url;
  w.maximized = o.maximized;
  g_windows[o.label] = w;
  set_label(o.label, true);
  journal("window-built", {{"label", o.label}, {"url", w.url}, {"title", o.title}, {"width", o.width},
                           {"height", o.height}, {"minWidth", o.min_width ? nlohmann::json(*o.min_width) : nullptr},
                           {"minHeight", o.min_height ? nlohmann::json(*o.min_height) : nullptr},
                           {"maximized", o.maximized}, {"resizable", o.resizable}, {"decorations", o.decorations},
                           {"centered", o.centered}});
  // The record starts hidden even when o.visible is set; copying the flag into it would make
  // set_visible see no change and skip the "visible" entry after "window-built".
  if (o.visible) set_visible(g_windows[o.label], true);
  return std::nullopt;
}

bool window_exists(const std::string& label) {
  std::lock_guard lock(g_labels_mutex);
  return g_labels.count(label) > 0;
}

std::vector<std::string> window_labels() {
  std::lock_guard lock(g_labels_mutex);
  // A copy in sorted order, so the caller can walk it after the lock is released.
  return {g_labels.begin(), g_labels.end()};
}

bool window_show(const std::string& label) {
  return on_window(label, [](Win& w) { set_visible(w, true); });
}
bool window_hide(const std::string& label) {
  return on_window(label, [](Win& w) { set_visible(w, false); });
}
bool window_unminimize(const std::string& label) {
  return on_window(label, [](Win& w) { w.minimized = false; });
}
bool window_minimize(const std::string& label) {
  return on_window(label, [](Win& w) { w.minimized = true; });
}
bool window_toggle_maximize(const std::string& label) {
  return on_window(label, [](Win& w) { w.maximized = !w.maximized; });
}
bool window_set_fullscreen(const std::string& label, bool on) {
  // Kept in the journal alone: the record has no fullscreen field, so describe_windows does not
  // show it.
  return on_window(label, [on](Win& w) { journal("fullscreen", {{"label", w.options.label}, {"on", on}}); });
}
bool window_focus(const std::string& label) {
  return on_window(label, [](Win& w) {
    // Focusing a hidden window shows it first, which journals "visible" before "focus".
    set_visible(w, true);
    journal("focus", {{"label", w.options.label}});
  });
}
bool window_start_dragging(const std::string& label) { return window_exists(label); }

// Asks the window's handler before destroying. True means that the window was found, not that it
// closed: a refusal through prevent_close also gives true.
bool window_close(const std::string& label) {
  return on_window(label, [label](Win& w) {
    WindowEvent ev{WindowEventKind::CloseRequested, label};
    if (w.handler) w.handler(ev);
    journal("close-requested", {{"label", label}, {"refused", ev.prevent_close}});
    if (ev.prevent_close) return;
    // Frees the record `w` refers to, so nothing may use `w` after this. The lambda's own copy of
    // the label remains valid.
    destroy(label);
  });
}

bool window_open_devtools(const std::string& label) { return window_exists(label); }

void window_set_event_handler(const std::string& label, WindowEventHandler handler) {
  if (Win* w = find(label)) w->handler = std::move(handler);
}

std::string window_url(const std::string& label) {
  Win* w = find(label);
  return w ? w->url : std::string();
}

bool window_load(const std::string& label, const std::string& url) {
  Win* w = find(label);
  if (!w) return false;
  // The reset comes before the new url is stored, so a handler that calls window_url still gets
  // the old one.
  if (g_page_reset) g_page_reset(label);
  w->url = url;
  journal("window-load", {{"label", label}, {"url", url}});
  return true;
}

void set_last_window_closed_handler(std::function<void()> handler) { g_last_window_closed = std::move(handler); }

void set_page_call_handler(PageCallHandler handler) { g_page_call_handler = std::move(handler); }
void set_page_reset_handler(std::function<void(const std::string&)> handler) { g_page_reset = std::move(handler); }

void deliver_event(const std::string& window, long long handler_id, const std::string& event,
                   const nlohmann::json& payload) {
  if (!find(window)) return;
  journal("event-delivered", {{"window", window}, {"handler", handler_id}, {"event", event}, {"payload", payload}});
}

// `done` is called before this returns, with false and a text that tells an unknown window from a
// missing page.
void evaluate_in_page(const std::string& window, const std::string&,
                      std::function<void(bool, const nlohmann::json&)> done) {
  if (!find(window)) return done(false, "no window labelled " + window);
  done(false, "this window backend carries no page");
}

void snapshot_page(const std::string& window, const std::string&, std::function<void(bool, const nlohmann::json&)> done) {
  if (!find(window)) return done(false, "no window labelled " + window);
  done(false, "this window backend carries no page");
}

nlohmann::json describe_windows() {
  nlohmann::json out = nlohmann::json::array();
  for (auto& [label, w] : g_windows) {
    out.push_back({{"label", label}, {"url", w.url}, {"title", w.options.title}, {"visible", w.visible},
                   {"width", w.options.width}, {"height", w.options.height}, {"maximized", w.maximized},
                   {"minimized", w.minimized}, {"decorated", w.options.decorations},
                   {"resizable", w.options.resizable}});
  }
  return out;
}

// Nullopt means the op was recognised and passed on, not that it took effect: a "close" the
// handler refuses also ends that way. A missing "op" is reported as unknown.
std::optional<std::string> test_window_op(const std::string& label, const nlohmann::json& req) {
  if (!find(label)) return "no window labelled " + label;
  std::string op = req.value("op", "");
  if (op == "close") window_close(label);
  else if (op == "hide") window_hide(label);
  else if (op == "show") window_show(label);
  else if (op == "minimize") window_minimize(label);
  else if (op == "navigate") window_load(label, req.value("url", ""));
  else return "unknown op " + op;
  return std::nullopt;
}

}  // namespace kovra::platform
