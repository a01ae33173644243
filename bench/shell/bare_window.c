/* The floor: one GTK window with one WebKitGTK web view showing the splash page's HTML, nothing else.
 * Prints "painted <ms>" after the page has loaded and two frames have been drawn, then waits (for the
 * memory probe) or exits (with --exit). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static gboolean exit_after = FALSE;
static struct timespec started;

static double elapsed_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - started.tv_sec) * 1e3 + (now.tv_nsec - started.tv_nsec) / 1e6;
}

static void on_painted(GObject *view, GAsyncResult *result, gpointer data) {
  (void)data;
  JSCValue *v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  if (v) g_object_unref(v);
  printf("painted %.1f\n", elapsed_ms());
  fflush(stdout);
  if (exit_after) gtk_main_quit();
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;", -1, NULL,
      NULL, NULL, NULL, on_painted, NULL);
}

int main(int argc, char **argv) {
  clock_gettime(CLOCK_MONOTONIC, &started);
  const char *file = NULL;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--exit")) exit_after = TRUE;
    else file = argv[i];
  }
  gtk_init(&argc, &argv);
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 420, 260);
  WebKitWebView *view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gchar *html = NULL;
  if (file && g_file_get_contents(file, &html, NULL, NULL)) webkit_web_view_load_html(view, html, "about:blank");
  else webkit_web_view_load_html(view, "<p>Kovra PoS</p>", "about:blank");
  g_free(html);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
