#include "platform/ui.h"

#include <gtk/gtk.h>

#include "platform/gtk/rendering.h"

#include <thread>

namespace kovra::platform {

namespace {
std::thread::id g_ui_thread;

gboolean run_job(gpointer data) {
  auto* job = static_cast<std::function<void()>*>(data);
  (*job)();
  return G_SOURCE_REMOVE;
}
void free_job(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

bool ui_init(int* argc, char*** argv) {
  g_ui_thread = std::this_thread::get_id();
  // GDK reads its settings as it starts; the web processes take them from this process as they launch.
  gtk::prepare_toolkit();
  return gtk_init_check(argc, argv);
}

bool on_ui_thread() { return std::this_thread::get_id() == g_ui_thread; }

void post_to_ui(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), free_job);
}

void run_loop(std::function<void()> ready) {
  post_to_ui(std::move(ready));
  gtk_main();
}

void quit_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace kovra::platform
