// The web view's print request and the toolkit's print dialog. WebKit runs the dialog itself when the
// request is not taken over, and then prints the frame that asked; a dialog run here through the public
// print operation would print the whole page instead, so the request is only observed.
#include "platform/print_dialog.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/internal.h"
#include "platform/test_hooks.h"

namespace kovra::platform::gtk {
namespace {

// Shared by all views, so the control command is registered once however many print requests
// arrive.
bool g_controls_added = false;

// The dialog is recognised by its GTK type name. A hidden one does not count, so a dialog that was
// dismissed but not yet destroyed is not reported as open.
bool is_print_dialog(GtkWindow* w) {
  return std::string(G_OBJECT_TYPE_NAME(w)) == "GtkPrintUnixDialog" && gtk_widget_get_visible(GTK_WIDGET(w));
}

// Only the list is freed: the windows in it are borrowed, and so is the pointer returned. With
// several dialogs open the last one listed is used; with none the result is null.
GtkWindow* open_print_dialog() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* i = all; i; i = i->next)
    if (is_print_dialog(GTK_WINDOW(i->data))) found = GTK_WINDOW(i->data);
  g_list_free(all);
  return found;
}

// g_object_get hands back a new reference and a new string, so both are released here. No selected
// printer gives an empty name.
std::string selected_printer(GtkWindow* dialog) {
  GObject* printer = nullptr;
  g_object_get(dialog, "selected-printer", &printer, nullptr);
  if (!printer) return {};
  gchar* name = nullptr;
  g_object_get(printer, "name", &name, nullptr);
  std::string out = name ? name : "";
  g_free(name);
  g_object_unref(printer);
  return out;
}

// Checks the type of the printer's backend, so the answer does not depend on the name the printer
// is shown under.
bool is_file_printer(GtkWindow* dialog) {
  GObject* printer = nullptr;
  g_object_get(dialog, "selected-printer", &printer, nullptr);
  if (!printer) return false;
  GObject* backend = nullptr;
  g_object_get(printer, "backend", &backend, nullptr);
  bool file = backend && std::string(G_OBJECT_TYPE_NAME(backend)) == "GtkPrintBackendFile";
  if (backend) g_object_unref(backend);
  g_object_unref(printer);
  return file;
}

void add_controls() {
  if (g_controls_added || !test_hooks_enabled()) return;
  g_controls_added = true;
  add_control_command(kPrintDialogControl, [](const nlohmann::json& req, ControlReply reply) {
    std::string op = req.value("op", std::string("list"));
    GtkWindow* dialog = open_print_dialog();
    if (op == "list") {
      nlohmann::json out = nlohmann::json::array();
      // Listing with no dialog open succeeds with an empty array; the other operations need a
      // dialog and fail without one.
      if (dialog) {
        const char* title = gtk_window_get_title(dialog);
        out.push_back({{"title", title ? title : ""}, {"printer", selected_printer(dialog)}});
      }
      return reply(true, out);
    }
    if (!dialog) return reply(false, "no print dialog is open");
    if (op == "cancel") {
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return reply(true, nullptr);
    }
    // This operation is meant to be repeated. While another printer or none is selected, it asks
    // for the file printer and replies "printed": false; a later call that finds the file printer
    // selected accepts the dialog and replies true.
    if (op == "pdf" && req.contains("path") && req["path"].is_string()) {
      if (is_file_printer(dialog)) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return reply(true, {{"printed", true}});
      }
      // The file printer shows up once the dialog has listed its printers; the dialog selects it then.
      GtkPrintSettings* settings = gtk_print_settings_new();
      gtk_print_settings_set_printer(settings, "Print to File");
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gchar* uri = g_filename_to_uri(req["path"].get<std::string>().c_str(), nullptr, nullptr);
      if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
      // The dialog takes its own reference to the settings, so ours is dropped right after.
      g_object_set(dialog, "print-settings", settings, nullptr);
      g_object_unref(settings);
      return reply(true, {{"printed", false}});
    }
    reply(false, "print-dialog: unknown op");
  });
}

void on_finished(WebKitPrintOperation*, gpointer data) {
  journal(kPrintDoneJournal, {{"window", *static_cast<std::string*>(data)}, {"ok", true}});
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  journal(kPrintDoneJournal, {{"window", *static_cast<std::string*>(data)},
                              {"ok", false},
                              {"error", error && error->message ? error->message : ""}});
}

// Runs when a signal connection is destroyed, which ties each label copy to its connection.
void free_label(gpointer data, GClosure*) { delete static_cast<std::string*>(data); }

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  const std::string& label = *static_cast<std::string*>(data);
  // Registered before the journal entry, so a test that reacts to the entry already finds the
  // command.
  add_controls();
  journal(kPrintDialogJournal, {{"window", label}});
  if (test_hooks_enabled()) {
    // Each connection gets its own copy of the label because each one deletes its copy; a shared
    // string would be freed twice.
    g_signal_connect_data(operation, "finished", G_CALLBACK(on_finished), new std::string(label), free_label,
                          GConnectFlags(0));
    g_signal_connect_data(operation, "failed", G_CALLBACK(on_failed), new std::string(label), free_label,
                          GConnectFlags(0));
  }
  // FALSE leaves the request to WebKit, which then opens the dialog itself.
  return FALSE;
}

}  // namespace

void watch_print_requests(WebKitWebView* view, const std::string& label) {
  g_signal_connect_data(view, "print", G_CALLBACK(on_print), new std::string(label), free_label, GConnectFlags(0));
}

}  // namespace kovra::platform::gtk
