#include "platform/display.h"

#include <gtk/gtk.h>

#include "platform/test_hooks.h"

namespace kovra::platform {

namespace {
// The shell runs a plain main loop; the inhibition goes through an application object of its own that
// is registered on the session bus only for this (no bus: nothing to inhibit, the hold is still kept).
GtkApplication* g_app = nullptr;
guint g_cookie = 0;
bool g_held = false;

GtkApplication* inhibitor() {
  if (g_app) return g_app;
  g_app = gtk_application_new("id.kovra.pos.layar", G_APPLICATION_NON_UNIQUE);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(g_app), nullptr, &error)) g_clear_error(&error);
  return g_app;
}
}  // namespace

void set_keep_awake(bool on) {
  if (on == g_held) return;
  g_held = on;
  if (on) {
    GtkApplication* app = inhibitor();
    if (g_application_get_is_registered(G_APPLICATION(app)))
      g_cookie = gtk_application_inhibit(app, nullptr, GTK_APPLICATION_INHIBIT_IDLE, "Hub cetak dapur menyala");
  } else if (g_cookie) {
    gtk_application_uninhibit(g_app, g_cookie);
    g_cookie = 0;
  }
  journal("display", {{"keepAwake", on}, {"inhibited", g_cookie != 0}});
}

bool keep_awake_held() { return g_held; }

}  // namespace kovra::platform
