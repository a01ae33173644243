// Windows: a GtkWindow holding one WebKitWebView each, kept by label, all sharing one web context with a
// persistent website data manager and the asset protocol.
#include "platform/posix/file_mask.h"
#include "platform/window.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "kovra_config/app_config.hpp"
#include "platform/bridge.h"
#include "platform/event_hub.h"
#include "platform/gtk/internal.h"
#include "platform/gtk/rendering.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/ui.h"
#include "platform/window_state.h"

namespace kovra::platform {

namespace {

struct Win {
  std::string label;
  WindowOptions options;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WindowEventHandler handler;
  WindowStateRecord state;  // last known normal geometry and flags
  bool closing = false;
  std::string home_origin;  // with keep_origin: the origin the top frame is held to
  std::string gesture_uri;  // the last address the user clicked for, in any frame
};

std::map<std::string, std::unique_ptr<Win>> g_windows;
// The labels, readable from any thread (the windows themselves only on the UI thread).
std::mutex g_labels_mutex;
std::set<std::string> g_labels;

void set_label(const std::string& label, bool present) {
  std::lock_guard lock(g_labels_mutex);
  if (present) g_labels.insert(label);
  else g_labels.erase(label);
}

// Window operations asked for from another thread run on the UI thread; the caller does not wait.
template <class F>
bool on_ui(const std::string& label, F op) {
  if (on_ui_thread()) return op();
  post_to_ui([op]() mutable { op(); });
  std::lock_guard lock(g_labels_mutex);
  return g_labels.count(label) > 0;
}
bool g_refuse_builds = false;
std::function<void()> g_last_window_closed;
PageCallHandler g_page_call_handler;
std::function<void(const std::string&)> g_page_reset;
std::string g_data_folder, g_cache_folder;
std::string g_state_file;
WindowStates g_states;  // loaded at start, updated as windows change, written at exit
bool g_states_loaded = false;
WebKitWebContext* g_context = nullptr;

// WebKit starts its network and web processes when a view is made or loads; they inherit this process's
// file mode mask and write the website data (local storage, IndexedDB, caches) with it. Around those
// moments the mask keeps everything they create the user's alone; the rest of the shell, and the programs
// it opens for the user, keep the user's own mask.
using PrivateFiles = PrivateFileMask;

Win* find(const std::string& label) {
  auto it = g_windows.find(label);
  return it == g_windows.end() ? nullptr : it->second.get();
}

// Acts on the window with this label on the UI thread. False when there is no such window; from another
// thread that is known only as far as the window exists when asked.
template <class Act>
bool on_window(const std::string& label, Act act) {
  return on_ui(label, [label, act]() mutable {
    Win* w = find(label);
    if (!w) return false;
    act(w);
    return true;
  });
}

// Under test control the pages get their position from the tests ("position" {latitude, longitude, accuracy?}):
// a desktop has no GPS and GeoClue's network lookup needs an online service. Until a test sets one, WebKit's
// own provider answers as on a user's machine.
// While WebKit listens the position is sent again every second, like a live GPS fix: a read that wants a fresh
// position (maximumAge 0) after an earlier one would otherwise wait for ever.
struct TestPosition {
  bool set = false;
  bool started = false;
  guint timer = 0;
  double latitude = 0, longitude = 0, accuracy = 10;
};
TestPosition g_test_position;

void send_test_position(WebKitGeolocationManager* manager) {
  WebKitGeolocationPosition* p =
      webkit_geolocation_position_new(g_test_position.latitude, g_test_position.longitude, g_test_position.accuracy);
  webkit_geolocation_manager_update_position(manager, p);
  webkit_geolocation_position_free(p);
}

void add_test_position_feed(WebKitWebContext* ctx) {
  WebKitGeolocationManager* manager = webkit_web_context_get_geolocation_manager(ctx);
  g_signal_connect(manager, "start", G_CALLBACK(+[](WebKitGeolocationManager* m, gpointer) -> gboolean {
                     if (!g_test_position.set) return FALSE;
                     g_test_position.started = true;
                     send_test_position(m);
                     if (!g_test_position.timer)
                       g_test_position.timer = g_timeout_add(1000, +[](gpointer data) -> gboolean {
                         send_test_position(static_cast<WebKitGeolocationManager*>(data));
                         return G_SOURCE_CONTINUE;
                       }, m);
                     return TRUE;
                   }), nullptr);
  g_signal_connect(manager, "stop", G_CALLBACK(+[](WebKitGeolocationManager*, gpointer) {
                     g_test_position.started = false;
                     if (g_test_position.timer) g_source_remove(g_test_position.timer);
                     g_test_position.timer = 0;
                   }), nullptr);
  add_control_command("position", [manager](const nlohmann::json& req, ControlReply reply) {
    if (!req.contains("latitude") || !req.contains("longitude") || !req["latitude"].is_number() || !req["longitude"].is_number())
      return reply(false, "latitude and longitude are numbers");
    g_test_position.set = true;
    g_test_position.latitude = req["latitude"].get<double>();
    g_test_position.longitude = req["longitude"].get<double>();
    g_test_position.accuracy = req.value("accuracy", 10.0);
    if (g_test_position.started) send_test_position(manager);
    reply(true, nullptr);
  });
}

WebKitWebContext* context() {
  if (g_context) return g_context;
  WebKitWebsiteDataManager* manager = nullptr;
  if (!g_data_folder.empty()) {
    manager = webkit_website_data_manager_new("base-data-directory", g_data_folder.c_str(),
                                              "base-cache-directory", g_cache_folder.c_str(), nullptr);
  } else {
    manager = webkit_website_data_manager_new_ephemeral();
  }
  g_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  gtk::register_asset_scheme(g_context);
  if (test_hooks_enabled()) add_test_position_feed(g_context);
  return g_context;
}

const char* acceleration_policy_name(WebKitHardwareAccelerationPolicy policy) {
  switch (policy) {
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND: return "on-demand";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS: return "always";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER: return "never";
  }
  return "unknown";
}

void load_states() {
  if (g_states_loaded) return;
  g_states_loaded = true;
  if (g_state_file.empty()) return;
  if (auto bytes = read_file_bytes(g_state_file)) g_states = parse_window_states(*bytes);
}

std::string origin_of(const std::string& url) {
  auto p = config::parse_url(url);
  if (!p) return "null";
  std::string o = p->scheme + "://" + p->host;
  if (p->port) o += ":" + std::to_string(*p->port);
  return o;
}

// The origin a navigation lands in; an object URL (blob:) belongs to the origin that made it.
std::string navigation_origin(const std::string& url) {
  constexpr std::string_view blob = "blob:";
  if (url.rfind(blob, 0) == 0) return origin_of(url.substr(blob.size()));
  return origin_of(url);
}

// --- the bridge's native end ---

struct ReplyTarget {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  long long id;
};

void send_reply(ReplyTarget* t, bool ok, const nlohmann::ordered_json& v) {
  nlohmann::ordered_json m = {{"id", t->id}, {"ok", ok}};
  if (ok) m["value"] = v;
  else m["error"] = v.is_string() ? v.get<std::string>() : v.dump();
  std::string text = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_string(t->js, text.c_str());
  webkit_script_message_reply_return_value(t->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(t->reply);
  g_object_unref(t->js);
  delete t;
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer user_data) {
  auto* w = static_cast<Win*>(user_data);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "invalid call");
    return TRUE;
  }
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The carrier never sends this much; nothing of such a message is read.
  if (size > kMaxCallBytes) {
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_error_message(reply, kCallTooLarge);
    return TRUE;
  }
  // One line of call facts, then the arguments, which stay text until the call is admitted.
  std::string_view text(data ? data : "", size);
  const auto line_end = text.find('\n');
  auto msg = nlohmann::json::parse(text.substr(0, line_end), nullptr, false);
  std::string args_json(line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 1));
  g_bytes_unref(bytes);
  if (line_end == std::string_view::npos || msg.is_discarded() || !msg.is_object() ||
      !msg["id"].is_number_integer() || !msg["cmd"].is_string() || !msg["href"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "invalid call");
    return TRUE;
  }
  auto* t = new ReplyTarget{webkit_script_message_reply_ref(reply),
                            JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), msg["id"].get<long long>()};
  const char* uri = webkit_web_view_get_uri(w->view);
  std::string url = uri ? uri : "";
  std::string cmd = msg["cmd"].get<std::string>();
  // The address the calling page saw itself must lie in the same origin as the web view's: a message
  // still in flight from a page that has since navigated away never runs with the new page's rights.
  if (origin_of(url) != origin_of(msg["href"].get<std::string>())) {
    journal("invoke", {{"window", w->label}, {"url", url}, {"from", msg["href"]}, {"cmd", cmd},
                       {"refused", config::acl_refusal(cmd)}});
    send_reply(t, false, config::acl_refusal(cmd));
    return TRUE;
  }
  if (!g_page_call_handler) {
    send_reply(t, false, "Command " + cmd + " not found");
    return TRUE;
  }
  PageCall call;
  call.window = w->label;
  call.url = std::move(url);
  call.command = std::move(cmd);
  call.args_json = std::move(args_json);
  auto once = std::make_shared<ReplyTarget*>(t);
  call.reply = [once](bool ok, const nlohmann::ordered_json& v) {
    if (!*once) return;
    send_reply(*once, ok, v);
    *once = nullptr;
  };
  g_page_call_handler(std::move(call));
  return TRUE;
}

// --- window signals ---

void record_geometry(Win* w) {
  if (!w->window || !gtk_widget_get_realized(GTK_WIDGET(w->window))) return;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
  GdkWindowState st = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  w->state.maximized = st & GDK_WINDOW_STATE_MAXIMIZED;
  w->state.fullscreen = st & GDK_WINDOW_STATE_FULLSCREEN;
  w->state.visible = gtk_widget_get_visible(GTK_WIDGET(w->window));
  if (!w->state.maximized && !w->state.fullscreen) {
    int width, height, x, y;
    gtk_window_get_size(w->window, &width, &height);
    gtk_window_get_position(w->window, &x, &y);
    w->state.width = width;
    w->state.height = height;
    w->state.x = x;
    w->state.y = y;
  }
  if (w->state.width > 0) g_states[w->label] = w->state;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  record_geometry(static_cast<Win*>(data));
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
  record_geometry(static_cast<Win*>(data));
  return FALSE;
}

void on_visibility(GtkWidget* widget, gpointer data) {
  auto* w = static_cast<Win*>(data);
  bool visible = gtk_widget_get_visible(widget);
  journal("visible", {{"label", w->label}, {"visible", visible}});
}

// True when the close may go ahead.
bool ask_close(Win* w) {
  WindowEvent ev{WindowEventKind::CloseRequested, w->label, false};
  if (w->handler) w->handler(ev);
  journal("close-requested", {{"label", w->label}, {"refused", ev.prevent_close}});
  return !ev.prevent_close;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Win*>(data);
  if (!ask_close(w)) return TRUE;
  record_geometry(w);
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<Win*>(data);
  std::string label = w->label;
  auto handler = w->handler;
  gtk::close_page_dialogs(w->window);
  event_hub().reset(label, true);
  if (g_page_reset) g_page_reset(label);
  journal("window-destroyed", {{"label", label}});
  auto owned = std::move(g_windows[label]);
  g_windows.erase(label);
  set_label(label, false);
  if (handler) {
    WindowEvent ev{WindowEventKind::Destroyed, label, false};
    handler(ev);
  }
  if (g_windows.empty() && g_last_window_closed) g_last_window_closed();
}

void hand_to_opener(Win* w, const std::string& target);

// Whether a top-frame load of this address must not go ahead: it would leave the held origin. A move the
// user clicked for, to an http or https address, goes to the link opener instead.
bool refuse_move(Win* w, const std::string& target) {
  if (!w->options.keep_origin || navigation_origin(target) == w->home_origin) return false;
  const bool clicked = !target.empty() && target == w->gesture_uri;
  journal("navigation-refused", {{"label", w->label}, {"url", target}, {"clicked", clicked}});
  if (clicked && (target.rfind("http:", 0) == 0 || target.rfind("https:", 0) == 0)) hand_to_opener(w, target);
  return true;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* w = static_cast<Win*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    gtk::close_page_dialogs(w->window);
    event_hub().reset(w->label, false);
    if (g_page_reset) g_page_reset(w->label);
    const char* uri = webkit_web_view_get_uri(view);
    journal("page-committed", {{"label", w->label}, {"url", uri ? uri : ""}});
  } else if (event == WEBKIT_LOAD_FINISHED) {
    const char* uri = webkit_web_view_get_uri(view);
    journal("page-loaded", {{"label", w->label}, {"url", uri ? uri : ""}});
  }
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* w = static_cast<Win*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  journal("url", {{"label", w->label}, {"url", uri ? uri : ""}});
}

// A link meant for a new window (target "_blank", Ctrl- or Shift-click) goes to the link opener, under the
// same capability check as a page's own call; no second web view is ever created.
void hand_to_opener(Win* w, const std::string& target) {
  if (!g_page_call_handler) return;
  const char* uri = webkit_web_view_get_uri(w->view);
  PageCall call{w->label, uri ? uri : "", std::string(config::kOpenerOpenUrl), nlohmann::json{{"url", target}}.dump(),
                [](bool, const nlohmann::ordered_json&) {}};
  g_page_call_handler(std::move(call));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* w = static_cast<Win*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The first point at which a load is known to be the top frame's, after every redirect and before
    // anything of the page runs: a load that leaves the held origin ends here, the current page stays.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
    if (!refuse_move(w, uri ? uri : "")) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return FALSE;
  auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* req = webkit_navigation_action_get_request(nav);
  std::string target = webkit_uri_request_get_uri(req) ? webkit_uri_request_get_uri(req) : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // Whether the frame is the top one is not known here; the held origin is checked on the response.
    // Only remember what the user clicked for.
    if (webkit_navigation_action_is_user_gesture(nav)) w->gesture_uri = target;
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  auto scheme_ok = [&](const char* s) { return target.rfind(s, 0) == 0; };
  if (scheme_ok("http:") || scheme_ok("https:") || scheme_ok("mailto:") || scheme_ok("tel:")) hand_to_opener(w, target);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A top-frame load off the held origin that fails before any response (nothing listens there) must not
// put an error page for that address in place of the page the window is held to.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* w = static_cast<Win*>(data);
  std::string target = uri ? uri : "";
  if (!w->options.keep_origin || navigation_origin(target) == w->home_origin) return FALSE;
  // Ended by the response check above, which has dealt with it already.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  refuse_move(w, target);
  return TRUE;
}

WebKitUserContentManager* make_content_manager(Win* w) {
  auto* manager = webkit_user_content_manager_new();
  auto* carrier = webkit_user_script_new_for_world(bridge_isolated_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                                   nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, carrier);
  webkit_user_script_unref(carrier);
  auto* bridge = webkit_user_script_new(bridge_page_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, bridge);
  webkit_user_script_unref(bridge);
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_bridge_message), w);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler, kBridgeWorld);
  return manager;
}

}  // namespace

void set_website_data_folders(const std::string& data_folder, const std::string& cache_folder) {
  g_data_folder = data_folder;
  g_cache_folder = cache_folder;
}

void set_window_state_file(const std::string& path) { g_state_file = path; }

void set_default_window_icon(int width, int height, const std::vector<unsigned char>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return;
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4);
  g_bytes_unref(bytes);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

void save_window_state() {
  if (g_state_file.empty()) return;
  load_states();
  for (auto& [label, w] : g_windows) record_geometry(w.get());
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(g_state_file).parent_path(), ec);
  std::string tmp = g_state_file + ".tmp";
  {
    PrivateFiles private_files;
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << serialize_window_states(g_states);
    if (!out) return;
  }
  ::chmod(tmp.c_str(), 0600);
  std::filesystem::rename(tmp, g_state_file, ec);
}

void refuse_window_builds() { g_refuse_builds = true; }

std::optional<std::string> build_window(const WindowOptions& o) {
  if (g_refuse_builds) return "the application is exiting";
  if (find(o.label)) return "a window with label `" + o.label + "` already exists";
  load_states();
  auto owned = std::make_unique<Win>();
  Win* w = owned.get();
  w->label = o.label;
  w->options = o;
  // A window that starts maximized still has a normal size to come back to.
  w->state.width = static_cast<int>(o.width);
  w->state.height = static_cast<int>(o.height);

  std::string url = o.asset ? std::string(config::kAssetBaseUrl) + o.url : o.url;
  w->home_origin = navigation_origin(url);
  PrivateFiles private_files;
  auto* manager = make_content_manager(w);
  // Beside a window whose web process already runs, the page starts in that process instead of waiting for
  // one of its own to launch; the related view also brings its web context.
  Win* related = o.share_process_with.empty() ? nullptr : find(o.share_process_with);
  // Where the machine has no GL but Mesa's software renderer the view is made with its acceleration policy
  // already NEVER: set on a view once made, NEVER took down the shared web process as the related view
  // joined it (WebKitGTK 2.50.6). Otherwise the view makes WebKit's default settings itself.
  WebKitSettings* made = nullptr;
  if (gtk::chosen_web_rendering() == gtk::WebRendering::Never)
    made = webkit_settings_new_with_settings("hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
                                             nullptr);
  // Without settings of its own the property list ends before "settings".
  const char* settings_property = made ? "settings" : nullptr;
  if (related) {
    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view,
                                           "user-content-manager", manager, settings_property, made, nullptr));
  } else {
    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context(), "user-content-manager",
                                           manager, settings_property, made, nullptr));
  }
  g_object_unref(manager);
  if (made) g_object_unref(made);
  WebKitSettings* settings = webkit_web_view_get_settings(w->view);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The pages record speech from the microphone and take photos with the camera.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  // Tests of the camera screens get WebKit's synthetic camera and microphone, under test control only.
  if (test_hooks_enabled()) {
    const char* mock = std::getenv("KOVRA_TEST_MOCK_CAPTURE");
    if (mock && std::string(mock) == "1") webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  }

  w->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(w->window, o.title.c_str());
  gtk_window_set_default_size(w->window, static_cast<int>(o.width), static_cast<int>(o.height));
  if (o.min_width || o.min_height) {
    GdkGeometry g{};
    g.min_width = static_cast<int>(o.min_width.value_or(0));
    g.min_height = static_cast<int>(o.min_height.value_or(0));
    gtk_window_set_geometry_hints(w->window, nullptr, &g, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(w->window, o.resizable);
  gtk_window_set_decorated(w->window, o.decorations);
  if (o.centered) gtk_window_set_position(w->window, GTK_WIN_POS_CENTER);
  if (o.maximized) gtk_window_maximize(w->window);
  gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));

  // Saved state: size and position always, maximized and full screen when they were on; a window that
  // was visible is shown. Decorations come from the options only.
  bool restored_visible = false;
  if (auto it = g_states.find(o.label); it != g_states.end()) {
    const auto& s = it->second;
    w->state = s;
    if (o.resizable) gtk_window_set_default_size(w->window, s.width, s.height);
    else gtk_window_resize(w->window, s.width, s.height);
    gtk_window_set_position(w->window, GTK_WIN_POS_NONE);
    gtk_window_move(w->window, s.x, s.y);
    if (s.maximized) gtk_window_maximize(w->window);
    if (s.fullscreen) gtk_window_fullscreen(w->window);
    restored_visible = s.visible;
  }

  g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete), w);
  g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w);
  g_signal_connect(w->window, "configure-event", G_CALLBACK(on_configure), w);
  g_signal_connect(w->window, "window-state-event", G_CALLBACK(on_window_state), w);
  g_signal_connect(w->window, "show", G_CALLBACK(on_visibility), w);
  g_signal_connect(w->window, "hide", G_CALLBACK(on_visibility), w);
  g_signal_connect(w->view, "load-changed", G_CALLBACK(on_load_changed), w);
  g_signal_connect(w->view, "notify::uri", G_CALLBACK(on_uri_changed), w);
  g_signal_connect(w->view, "decide-policy", G_CALLBACK(on_decide_policy), w);
  g_signal_connect(w->view, "load-failed", G_CALLBACK(on_load_failed), w);
  g_signal_connect(w->view, "create", G_CALLBACK(on_create), w);
  g_signal_connect(w->view, "script-dialog", G_CALLBACK(gtk::on_script_dialog), w->window);
  g_signal_connect(w->view, "permission-request", G_CALLBACK(gtk::on_permission_request), w->window);
  gtk::watch_print_requests(w->view, o.label);
  gtk::watch_file_choosers(w->view, o.label);
  gtk::watch_downloads(w->view, o.label);

  g_windows[o.label] = std::move(owned);
  set_label(o.label, true);
  journal("window-built", {{"label", o.label}, {"url", url}, {"title", o.title}, {"width", o.width},
                           {"height", o.height}, {"minWidth", o.min_width ? nlohmann::json(*o.min_width) : nullptr},
                           {"minHeight", o.min_height ? nlohmann::json(*o.min_height) : nullptr},
                           {"maximized", o.maximized}, {"resizable", o.resizable}, {"decorations", o.decorations},
                           {"centered", o.centered},
                           {"acceleration",
                            acceleration_policy_name(webkit_settings_get_hardware_acceleration_policy(settings))}});
  webkit_web_view_load_uri(w->view, url.c_str());
  gtk_widget_show(GTK_WIDGET(w->view));
  if (o.visible || restored_visible) {
    if (o.focus) gtk_window_present(w->window);
    else gtk_widget_show(GTK_WIDGET(w->window));
  }
  return std::nullopt;
}

bool window_exists(const std::string& label) {
  std::lock_guard lock(g_labels_mutex);
  return g_labels.count(label) > 0;
}

std::vector<std::string> window_labels() {
  std::lock_guard lock(g_labels_mutex);
  return {g_labels.begin(), g_labels.end()};
}

bool window_show(const std::string& label) {
  return on_window(label, [](Win* w) { gtk_widget_show(GTK_WIDGET(w->window)); });
}

bool window_hide(const std::string& label) {
  return on_window(label, [](Win* w) {
    record_geometry(w);
    gtk_widget_hide(GTK_WIDGET(w->window));
  });
}

bool window_unminimize(const std::string& label) {
  return on_window(label, [](Win* w) { gtk_window_deiconify(w->window); });
}

bool window_minimize(const std::string& label) {
  return on_window(label, [](Win* w) { gtk_window_iconify(w->window); });
}

bool window_toggle_maximize(const std::string& label) {
  return on_window(label, [](Win* w) {
    if (gtk_window_is_maximized(w->window)) gtk_window_unmaximize(w->window);
    else gtk_window_maximize(w->window);
  });
}

bool window_set_fullscreen(const std::string& label, bool on) {
  return on_window(label, [label, on](Win* w) {
    if (on) gtk_window_fullscreen(w->window);
    else gtk_window_unfullscreen(w->window);
    journal("fullscreen", {{"label", label}, {"on", on}});
  });
}

bool window_focus(const std::string& label) {
  return on_window(label, [](Win* w) { gtk_window_present(w->window); });
}

bool window_start_dragging(const std::string& label) {
  Win* w = find(label);
  if (!w) return false;
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(w->window, 1, x, y, GDK_CURRENT_TIME);
  return true;
}

bool window_close(const std::string& label) {
  return on_window(label, [](Win* w) {
    if (!ask_close(w)) return;
    record_geometry(w);
    gtk_widget_destroy(GTK_WIDGET(w->window));
  });
}

bool window_open_devtools(const std::string& label) {
  return on_window(label, [](Win* w) { webkit_web_inspector_show(webkit_web_view_get_inspector(w->view)); });
}

void window_set_event_handler(const std::string& label, WindowEventHandler handler) {
  if (Win* w = find(label)) w->handler = std::move(handler);
}

std::string window_url(const std::string& label) {
  Win* w = find(label);
  if (!w) return {};
  const char* uri = webkit_web_view_get_uri(w->view);
  return uri ? uri : "";
}

bool window_load(const std::string& label, const std::string& url) {
  Win* w = find(label);
  if (!w) return false;
  w->home_origin = navigation_origin(url);
  journal("window-load", {{"label", label}, {"url", url}});
  PrivateFiles private_files;
  webkit_web_view_load_uri(w->view, url.c_str());
  return true;
}

void set_last_window_closed_handler(std::function<void()> handler) { g_last_window_closed = std::move(handler); }

// --- bridge: calls, events, evaluation ---

void set_page_call_handler(PageCallHandler handler) { g_page_call_handler = std::move(handler); }
void set_page_reset_handler(std::function<void(const std::string&)> handler) { g_page_reset = std::move(handler); }

void deliver_event(const std::string& window, long long handler_id, const std::string& event,
                   const nlohmann::json& payload) {
  Win* w = find(window);
  if (!w) return;
  nlohmann::json m = {{"handler", handler_id}, {"event", event}, {"payload", payload}};
  std::string detail = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string literal = nlohmann::json(detail).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string script = "window.dispatchEvent(new CustomEvent('kovra-bridge-event', { detail: " + literal + " }));";
  webkit_web_view_evaluate_javascript(w->view, script.c_str(), -1, kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

namespace {
struct EvalTarget {
  std::function<void(bool, const nlohmann::json&)> done;
};
void on_eval_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* t = static_cast<EvalTarget*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    t->done(false, error ? error->message : "evaluation failed");
    if (error) g_error_free(error);
  } else {
    nlohmann::json out = nullptr;
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
      char* text = jsc_value_to_json(value, 0);
      if (text) {
        out = nlohmann::json::parse(text, nullptr, false);
        if (out.is_discarded()) out = nullptr;
        g_free(text);
      }
    }
    g_object_unref(value);
    t->done(true, out);
  }
  delete t;
}
}  // namespace

void evaluate_in_page(const std::string& window, const std::string& function_body,
                      std::function<void(bool, const nlohmann::json&)> done) {
  Win* w = find(window);
  if (!w) return done(false, "no window labelled " + window);
  webkit_web_view_call_async_javascript_function(w->view, function_body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_eval_done, new EvalTarget{std::move(done)});
}

namespace {
struct SnapshotTarget {
  std::string path;
  std::function<void(bool, const nlohmann::json&)> done;
};

void on_snapshot_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* t = static_cast<SnapshotTarget*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!surface) {
    t->done(false, error ? error->message : "snapshot failed");
    if (error) g_error_free(error);
  } else {
    cairo_status_t st = cairo_surface_write_to_png(surface, t->path.c_str());
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) t->done(false, cairo_status_to_string(st));
    else t->done(true, {{"path", t->path}, {"width", width}, {"height", height}});
  }
  delete t;
}
}  // namespace

// Test-only: the visible part of a window's page as a PNG file, for screenshot reviews in this engine.
void snapshot_page(const std::string& window, const std::string& path,
                   std::function<void(bool, const nlohmann::json&)> done) {
  Win* w = find(window);
  if (!w) return done(false, "no window labelled " + window);
  webkit_web_view_get_snapshot(w->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               on_snapshot_done, new SnapshotTarget{path, std::move(done)});
}

// Window facts for the control channel.
nlohmann::json describe_windows() {
  nlohmann::json out = nlohmann::json::array();
  for (auto& [label, w] : g_windows) {
    record_geometry(w.get());
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(w->window, &width, &height);
    gtk_window_get_position(w->window, &x, &y);
    const char* uri = webkit_web_view_get_uri(w->view);
    out.push_back({{"label", label}, {"url", uri ? uri : ""}, {"title", gtk_window_get_title(w->window)},
                   {"visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w->window)))},
                   {"width", width}, {"height", height}, {"x", x}, {"y", y},
                   {"maximized", static_cast<bool>(gtk_window_is_maximized(w->window))},
                   {"fullscreen", w->state.fullscreen},
                   {"decorated", static_cast<bool>(gtk_window_get_decorated(w->window))},
                   {"resizable", static_cast<bool>(gtk_window_get_resizable(w->window))}});
  }
  return out;
}

// Test-only window operations: the same operations the user's window manager would cause.
std::optional<std::string> test_window_op(const std::string& label, const nlohmann::json& req) {
  Win* w = find(label);
  if (!w) return "no window labelled " + label;
  std::string op = req.value("op", "");
  if (op == "close") window_close(label);
  else if (op == "hide") window_hide(label);
  else if (op == "show") window_show(label);
  else if (op == "minimize") window_minimize(label);
  else if (op == "move") gtk_window_move(w->window, req.value("x", 0), req.value("y", 0));
  else if (op == "resize") {
    // "force" drops the configured minimum size, so screenshot reviews can see the pages at phone widths.
    if (req.value("force", false)) gtk_window_set_geometry_hints(w->window, nullptr, nullptr, GdkWindowHints(0));
    gtk_window_resize(w->window, req.value("width", 100), req.value("height", 100));
  }
  else if (op == "maximize") gtk_window_maximize(w->window);
  else if (op == "unmaximize") gtk_window_unmaximize(w->window);
  else if (op == "fullscreen") gtk_window_fullscreen(w->window);
  else if (op == "unfullscreen") gtk_window_unfullscreen(w->window);
  else if (op == "devtools") window_open_devtools(label);
  // The shell's own navigation, as the boot road makes it: the only way a test puts a page of its choice
  // into a window that holds its origin.
  else if (op == "navigate") window_load(label, req.value("url", ""));
  else return "unknown op " + op;
  return std::nullopt;
}

}  // namespace kovra::platform
