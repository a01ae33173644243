/*
 * Forwards start-up and exit to the registered hooks, testing each std::function first because
 * calling an empty one throws.
 */
#include "gateway_hooks.h"

#include "app.h"

namespace kovra {

void start_gateway_at_boot(const App& app) {
  if (auto hooks = app.state<GatewayHooks>(); hooks && hooks->start_at_boot) hooks->start_at_boot(app);
}

void stop_gateway(const App& app) {
  if (auto hooks = app.state<GatewayHooks>(); hooks && hooks->stop) hooks->stop(app);
}

}  // namespace kovra
