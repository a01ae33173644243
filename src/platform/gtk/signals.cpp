/*
 * Runs one shared handler from the GLib main loop on SIGTERM, SIGINT or SIGHUP, so it may do work
 * a raw signal handler cannot.
 */
#include <glib-unix.h>
#include <signal.h>

#include "platform/thread.h"

namespace kovra::platform {

void on_termination_signal(std::function<void()> handler) {
  auto* h = new std::function<void()>(std::move(handler));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(sig, +[](gpointer data) -> gboolean {
      (*static_cast<std::function<void()>*>(data))();
      return G_SOURCE_CONTINUE;
    }, h);
  }
}

}  // namespace kovra::platform
