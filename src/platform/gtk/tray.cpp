/*
 * Shows an icon with a menu in the desktop's status area through AppIndicator and routes its
 * entries to one callback by string id. create_tray builds the menu, writes the icon to a file and
 * publishes the finished state in g_tray, which the click handler and the lookup functions read.
 * User clicks and activation by id both pass through GTK's activate signal, so they end in the
 * same callback.
 */
#include "platform/tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "platform/test_hooks.h"

namespace kovra::platform {
namespace {

struct Tray {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  std::vector<TrayMenuItem> items;
  std::vector<GtkWidget*> widgets;
  std::function<void(const std::string&)> on_menu_item;
};

Tray* g_tray = nullptr;  // UI thread only; kept for the life of the process

// The id comes from the widget itself, so one handler serves every entry without user data of its
// own.
void on_activate(GtkMenuItem* item, gpointer) {
  if (!g_tray || !g_tray->on_menu_item) return;
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "kovra-tray-id"));
  if (id) g_tray->on_menu_item(id);
}

// StatusNotifier hosts take icons by file; the compiled-in pixels are written to a private file, the same
// one on every run (a second instance never gets this far), so nothing piles up in the runtime folder.
std::optional<std::string> write_icon(const TrayIcon& icon) {
  // The pixels must be tightly packed RGBA: a 32 by 32 icon needs exactly 4096 bytes. The cast
  // comes first so that the whole product is computed as size_t.
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t(icon.width) * icon.height * 4)
    return std::nullopt;
  std::filesystem::path dir = std::filesystem::path(g_get_user_runtime_dir()) / "kovra-pos-tray";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::nullopt;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  // The pixbuf borrows these pixels and neither copies nor frees them, so the icon must outlive
  // it; it is released before this function returns.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                               int(icon.height), int(icon.width) * 4, nullptr, nullptr);
  if (!pixbuf) return std::nullopt;
  std::string file = (dir / "icon.png").string();
  gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!saved) return std::nullopt;
  return file;
}

// Called once g_tray is set. Since create_tray refuses a second tray, the commands are not
// registered twice.
void register_control() {
  add_control_command("tray", [](const nlohmann::json& req, ControlReply reply) {
    if (!req.contains("item") || !req["item"].is_string()) return reply(false, "tray: item missing");
    if (!tray_activate(req["item"].get<std::string>())) return reply(false, "tray: no such item");
    reply(true, nullptr);
  });
  add_control_command("tray_menu", [](const nlohmann::json&, ControlReply reply) {
    nlohmann::json out = nlohmann::json::array();
    for (const TrayMenuItem& i : tray_menu_items())
      out.push_back({{"id", i.id}, {"text", i.text}, {"enabled", i.enabled}});
    reply(true, out);
  });
}

}  // namespace

// An empty result means success; otherwise the text says what failed. g_tray is assigned only near
// the end, so a failed attempt leaves it null.
std::optional<std::string> create_tray(const TrayOptions& options) {
  if (g_tray) return "the tray exists already";
  auto* tray = new Tray;
  tray->items = options.items;
  tray->on_menu_item = options.on_menu_item;
  tray->menu = gtk_menu_new();
  if (!tray->menu) {
    delete tray;
    return "the tray menu cannot be created";
  }
  g_object_ref_sink(tray->menu);
  for (const TrayMenuItem& item : options.items) {
    GtkWidget* w = gtk_menu_item_new_with_label(item.text.c_str());
    if (!w) {
      delete tray;
      return "the tray menu item " + item.id + " cannot be created";
    }
    // The widget owns this copy of the id and releases it with g_free, so the caller's options
    // need not outlive the call.
    g_object_set_data_full(G_OBJECT(w), "kovra-tray-id", g_strdup(item.id.c_str()), g_free);
    gtk_widget_set_sensitive(w, item.enabled);
    g_signal_connect(w, "activate", G_CALLBACK(on_activate), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu), w);
    gtk_widget_show(w);
    tray->widgets.push_back(w);
  }

  // An absent or unwritable icon does not stop the tray; the indicator is then made with an empty
  // icon name.
  std::optional<std::string> icon_file = options.icon ? write_icon(*options.icon) : std::nullopt;
  tray->indicator = app_indicator_new("kovra-pos", icon_file ? icon_file->c_str() : "",
                                      APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!tray->indicator) {
    delete tray;
    return "the tray icon cannot be created";
  }
  // StatusNotifier has no tooltip of its own; hosts show the title there.
  app_indicator_set_title(tray->indicator, options.tooltip.c_str());
  app_indicator_set_menu(tray->indicator, GTK_MENU(tray->menu));
  app_indicator_set_status(tray->indicator, APP_INDICATOR_STATUS_ACTIVE);
  g_tray = tray;
  register_control();
  return std::nullopt;
}

std::vector<TrayMenuItem> tray_menu_items() {
  std::vector<TrayMenuItem> out;
  if (!g_tray) return out;
  // Read back from the widgets, so what tests see is the menu as built.
  for (std::size_t i = 0; i < g_tray->widgets.size(); ++i) {
    GtkWidget* w = g_tray->widgets[i];
    out.push_back({static_cast<const char*>(g_object_get_data(G_OBJECT(w), "kovra-tray-id")),
                   gtk_menu_item_get_label(GTK_MENU_ITEM(w)), gtk_widget_get_sensitive(w) != FALSE});
  }
  return out;
}

// True means an entry with this id was found, even when no callback is set. With duplicate ids the
// first one added wins.
bool tray_activate(const std::string& id) {
  if (!g_tray) return false;
  for (GtkWidget* w : g_tray->widgets) {
    const char* wid = static_cast<const char*>(g_object_get_data(G_OBJECT(w), "kovra-tray-id"));
    if (wid && id == wid) {
      gtk_menu_item_activate(GTK_MENU_ITEM(w));
      return true;
    }
  }
  return false;
}

}  // namespace kovra::platform
