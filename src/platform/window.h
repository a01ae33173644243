// Windows with a web view, found by label. Build them and read their facts on the UI thread (post with
// App::run_on_ui from elsewhere). window_exists and window_labels may be asked from any thread; show, hide,
// unminimize, minimize, toggle_maximize, focus, close and open_devtools called from another thread are
// posted to the UI thread and answer whether the window existed. Operations on a missing label fail
// quietly and report it where useful.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::platform {

struct WindowOptions {
  std::string label;
  // Either a full URL ("http://127.0.0.1:3000/kasir/") or, when `asset` is true, a path inside the
  // compiled-in assets ("splash.html?failed=1"), loaded through the asset protocol.
  std::string url;
  bool asset = false;
  std::string title;
  double width = 800, height = 600;  // inner size, logical pixels
  std::optional<double> min_width, min_height;
  bool maximized = false;
  bool resizable = true;
  bool decorations = true;
  bool centered = false;
  bool visible = true;
  bool focus = true;
  // The top frame stays on the origin of the address the shell itself loads (at the build or through
  // window_load): a move elsewhere, started by the page or by any frame inside it, is cancelled before
  // anything of the other page runs; one the user clicked for (an http or https link) goes to the link
  // opener under the capability lists, as links meant for a new window do.
  bool keep_origin = false;
  // The label of a window whose web process this window's page runs in, when that window exists at the
  // build; otherwise the page gets a process of its own. Processes stay until their last page has gone.
  std::string share_process_with;
};

enum class WindowEventKind { CloseRequested, Destroyed };

struct WindowEvent {
  WindowEventKind kind;
  std::string label;
  // For CloseRequested: set to true to refuse the close.
  bool prevent_close = false;
};

using WindowEventHandler = std::function<void(WindowEvent&)>;

// Builds a window; the error text when it cannot (a window with that label exists, builds are refused).
std::optional<std::string> build_window(const WindowOptions& options);
// Called once for a build that refuses every later build (the exit has been requested).
void refuse_window_builds();

bool window_exists(const std::string& label);
std::vector<std::string> window_labels();
bool window_show(const std::string& label);
bool window_hide(const std::string& label);
bool window_unminimize(const std::string& label);
bool window_minimize(const std::string& label);
bool window_toggle_maximize(const std::string& label);
// Full screen on or off (the store display); journals {"fullscreen", label, on} when test hooks are on.
bool window_set_fullscreen(const std::string& label, bool on);
bool window_focus(const std::string& label);
bool window_start_dragging(const std::string& label);
// A close request: the window's handler may refuse it; otherwise the window is destroyed.
bool window_close(const std::string& label);
bool window_open_devtools(const std::string& label);
void window_set_event_handler(const std::string& label, WindowEventHandler handler);
// The web view's current address ("" when none or no such window).
std::string window_url(const std::string& label);
// Loads an address in the window's top frame as the shell's own navigation; "about:blank" unloads the page
// (nothing of it keeps running, none of its requests go out). UI thread.
bool window_load(const std::string& label, const std::string& url);

// Called after the last window is gone (the framework's own exit road).
void set_last_window_closed_handler(std::function<void()> handler);

// The persistent website data (localStorage, IndexedDB, cookies) and caches live here; set before the
// first window is built.
void set_website_data_folders(const std::string& data_folder, const std::string& cache_folder);

// The icon of every window that sets none of its own: RGBA pixels, row by row from the top.
void set_default_window_icon(int width, int height, const std::vector<unsigned char>& rgba);

// Window-state persistence: the file read at start and written at exit.
void set_window_state_file(const std::string& path);
void save_window_state();

}  // namespace kovra::platform
