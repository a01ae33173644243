// Where the updater plugs into start-up: it registers an UpdateHooks record as managed state during
// assembly (only when the configuration has an updater section). Until it exists, nothing starts.
#pragma once

#include <functional>

namespace kovra {

class App;

struct UpdateHooks {
  std::function<void(const App&)> daily_update_thread;  // runs for the life of the process
};

// Starts daily_update_thread on a detached thread when the updater registered one.
void start_daily_update(const App& app);

}  // namespace kovra
