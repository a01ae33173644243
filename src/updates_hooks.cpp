/*
 * Looks up the managed UpdateHooks record and, if it carries a function, runs a copy on a detached
 * thread.
 */
#include "updates_hooks.h"

#include <thread>

#include "app.h"

namespace kovra {

void start_daily_update(const App& app) {
  auto hooks = app.state<UpdateHooks>();
  if (!hooks || !hooks->daily_update_thread) return;
  auto body = hooks->daily_update_thread;
  std::thread([app, body]() { body(app); }).detach();
}

}  // namespace kovra
