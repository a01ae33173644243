// Message boxes: non-modal, owned by no window, each living until the user closes it, so several can be
// open at once and none holds up the caller or the application's windows.
#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gtk/internal.h"
#include "platform/test_hooks.h"
#include "platform/ui.h"

namespace kovra::platform {

namespace {
long long g_next_dialog = 0;
std::map<long long, GtkWidget*> g_open_dialogs;
bool g_controls_added = false;

void add_controls() {
  if (g_controls_added || !test_hooks_enabled()) return;
  g_controls_added = true;
  add_control_command("dialogs", [](const nlohmann::json&, ControlReply reply) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& [id, w] : g_open_dialogs) out.push_back({{"id", id}, {"title", gtk_window_get_title(GTK_WINDOW(w))}});
    reply(true, out);
  });
  add_control_command("answer", [](const nlohmann::json& req, ControlReply reply) {
    long long id = req.value("dialog", -1LL);
    auto it = g_open_dialogs.find(id);
    if (it == g_open_dialogs.end()) return reply(false, "no such dialog");
    const std::string how = req.value("response", std::string("ok"));
    int response = how == "cancel" ? GTK_RESPONSE_CANCEL : how == "close" ? GTK_RESPONSE_DELETE_EVENT : GTK_RESPONSE_OK;
    gtk_dialog_response(GTK_DIALOG(it->second), response);
    reply(true, nullptr);
  });
}

long long track(GtkWidget* dialog) {
  add_controls();
  long long id = ++g_next_dialog;
  g_open_dialogs[id] = dialog;
  g_object_set_data(G_OBJECT(dialog), "kovra-dialog-id", reinterpret_cast<gpointer>(static_cast<intptr_t>(id)));
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto id = static_cast<long long>(reinterpret_cast<intptr_t>(g_object_get_data(G_OBJECT(w), "kovra-dialog-id")));
                     g_open_dialogs.erase(id);
                   }), nullptr);
  return id;
}
}  // namespace

namespace {
GtkWidget* message_box(const std::string& title, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  long long id = track(dialog);
  journal("message", {{"dialog", id}, {"title", title}, {"text", text}});
  gtk_widget_show(dialog);
  return dialog;
}

// The one box a window's page has open (its alert or its confirm), keyed by the window. A page gets no
// second box while one is open, and its box goes when the page goes.
std::map<GtkWindow*, GtkWidget*> g_page_boxes;

void hold_page_box(GtkWindow* owner, GtkWidget* box) {
  g_page_boxes[owner] = box;
  g_object_set_data(G_OBJECT(box), "kovra-page-owner", owner);
  g_signal_connect(box, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* owner = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(w), "kovra-page-owner"));
                     auto it = g_page_boxes.find(owner);
                     if (it != g_page_boxes.end() && it->second == w) g_page_boxes.erase(it);
                   }), nullptr);
}

bool is_confirm(GtkWidget* box) { return g_object_get_data(G_OBJECT(box), "kovra-confirm") != nullptr; }
}  // namespace

void show_message_box(const std::string& title, const std::string& text) { (void)message_box(title, text); }

void show_prompt(const PromptOptions& options, std::function<void(bool accepted)> on_answer) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_NONE, "%s", options.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), options.ok_label.c_str(), GTK_RESPONSE_OK, options.cancel_label.c_str(),
                         GTK_RESPONSE_CANCEL, nullptr);
  auto* answer = new std::function<void(bool)>(std::move(on_answer));
  // Every way the box goes (a button, Escape, the window's close) ends in "response" or, failing that,
  // in "destroy": the answer is given exactly once.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     auto* fn = static_cast<std::function<void(bool)>*>(data);
                     if (*fn) {
                       auto call = std::move(*fn);
                       *fn = nullptr;
                       journal("prompt-answer", {{"accepted", response == GTK_RESPONSE_OK}});
                       call(response == GTK_RESPONSE_OK);
                     }
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }), answer);
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* fn = static_cast<std::function<void(bool)>*>(data);
                     if (*fn) (*fn)(false);
                     delete fn;
                   }), answer);
  long long id = track(dialog);
  journal("prompt", {{"dialog", id},
                     {"title", options.title},
                     {"text", options.text},
                     {"buttons", {options.ok_label, options.cancel_label}}});
  gtk_widget_show(dialog);
}

namespace gtk {

// alert() shows a box and returns at once; confirm() asks natively and answers when the user has chosen.
// One box per window's page at a time: a page that alerts in a loop (or a frame inside it) gets a single
// box, not one native window per call.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer owner) {
  auto* window = GTK_WINDOW(owner);
  auto type = webkit_script_dialog_get_dialog_type(dialog);
  const char* message = webkit_script_dialog_get_message(dialog);
  const char* title = gtk_window_get_title(window);
  auto open = g_page_boxes.find(window);
  GtkWidget* current = open == g_page_boxes.end() ? nullptr : open->second;
  if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
    if (current) {
      journal("alert-dropped", {{"text", message ? message : ""}});
      return TRUE;
    }
    hold_page_box(window, message_box(title ? title : "", message ? message : ""));
    return TRUE;
  }
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    if (current && is_confirm(current)) {
      // A question is already waiting for the user: this one is answered "no" without asking.
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      return TRUE;
    }
    // A question wins over an alert still on screen: the page waits for its answer.
    if (current) gtk_dialog_response(GTK_DIALOG(current), GTK_RESPONSE_DELETE_EVENT);
    webkit_script_dialog_ref(dialog);
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_OK_CANCEL, "%s", message ? message : "");
    gtk_window_set_title(GTK_WINDOW(box), title ? title : "");
    g_object_set_data(G_OBJECT(box), "kovra-confirm", GINT_TO_POINTER(1));
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                       auto* sd = static_cast<WebKitScriptDialog*>(data);
                       webkit_script_dialog_confirm_set_confirmed(sd, response == GTK_RESPONSE_OK);
                       webkit_script_dialog_close(sd);
                       webkit_script_dialog_unref(sd);
                       gtk_widget_destroy(GTK_WIDGET(d));
                     }), dialog);
    long long id = track(box);
    hold_page_box(window, box);
    journal("confirm", {{"dialog", id}, {"title", title ? title : ""}, {"text", message ? message : ""}});
    gtk_widget_show(box);
    return TRUE;
  }
  return FALSE;
}

void close_page_dialogs(GtkWindow* owner) {
  auto it = g_page_boxes.find(owner);
  if (it == g_page_boxes.end()) return;
  GtkWidget* box = it->second;
  g_page_boxes.erase(it);
  // As if dismissed: an alert just goes, a confirm answers "no" to the page that asked.
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
}

// Geolocation, microphone and camera: the page asks, the user answers in a native question box, as a
// browser would; everything else a page may ask for is refused.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer owner) {
  std::string what;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    what = "lokasi perangkat ini";
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    what = audio && video ? "mikrofon dan kamera" : audio ? "mikrofon" : video ? "kamera" : "";
  }
  if (what.empty()) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(view);
  std::string text = "Halaman " + std::string(uri ? uri : "") + " meminta izin memakai " + what + ".";
  const char* title = gtk_window_get_title(GTK_WINDOW(owner));
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_OK_CANCEL, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title ? title : "");
  g_object_ref(request);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     auto* req = static_cast<WebKitPermissionRequest*>(data);
                     if (response == GTK_RESPONSE_OK) webkit_permission_request_allow(req);
                     else webkit_permission_request_deny(req);
                     g_object_unref(req);
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }), request);
  long long id = track(box);
  journal("permission", {{"dialog", id}, {"text", text}});
  gtk_widget_show(box);
  return TRUE;
}

namespace {
std::map<long long, WebKitFileChooserRequest*> g_file_choosers;
long long g_next_file_chooser = 0;

void add_file_chooser_control() {
  static bool added = false;
  if (added) return;
  added = true;
  // The files a user would have picked; no files (or none given) is the user cancelling the chooser.
  add_control_command("choose-files", [](const nlohmann::json& req, ControlReply reply) {
    auto it = g_file_choosers.find(req.value("request", -1LL));
    if (it == g_file_choosers.end()) return reply(false, "no such file chooser");
    std::vector<std::string> files;
    if (req.contains("files")) {
      if (!req["files"].is_array()) return reply(false, "files is a list of paths");
      for (const auto& f : req["files"]) {
        if (!f.is_string() || !g_path_is_absolute(f.get<std::string>().c_str())) return reply(false, "files are absolute paths");
        files.push_back(f.get<std::string>());
      }
    }
    WebKitFileChooserRequest* r = it->second;
    g_file_choosers.erase(it);
    if (files.empty()) {
      webkit_file_chooser_request_cancel(r);
    } else {
      std::vector<const gchar*> list;
      for (const auto& f : files) list.push_back(f.c_str());
      list.push_back(nullptr);
      webkit_file_chooser_request_select_files(r, list.data());
    }
    g_object_unref(r);
    reply(true, nullptr);
  });
}

void free_chooser_label(gpointer data, GClosure*) { delete static_cast<std::string*>(data); }

gboolean on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  if (!test_hooks_enabled()) return FALSE;
  add_file_chooser_control();
  long long id = ++g_next_file_chooser;
  g_file_choosers[id] = WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request));
  nlohmann::json types = nlohmann::json::array();
  if (const gchar* const* m = webkit_file_chooser_request_get_mime_types(request))
    for (; *m; ++m) types.push_back(*m);
  journal("file-chooser", {{"request", id},
                           {"window", *static_cast<std::string*>(data)},
                           {"mimeTypes", types},
                           {"multiple", webkit_file_chooser_request_get_select_multiple(request) == TRUE}});
  return TRUE;
}
}  // namespace

void watch_file_choosers(WebKitWebView* view, const std::string& label) {
  g_signal_connect_data(view, "run-file-chooser", G_CALLBACK(on_file_chooser), new std::string(label), free_chooser_label,
                        GConnectFlags(0));
}

}  // namespace gtk
}  // namespace kovra::platform
