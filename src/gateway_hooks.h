// Where the WhatsApp gateway's supervision plugs into start-up and exit. The gateway code registers a
// GatewayHooks record as managed state; until it does, both calls do nothing.
#pragma once

#include <functional>

namespace kovra {

class App;

struct GatewayHooks {
  // read_konfig and, with a configuration, start_gateway (failure: its console line).
  std::function<void(const App&)> start_at_boot;
  std::function<void(const App&)> stop;  // stop_gateway
};

void start_gateway_at_boot(const App& app);
void stop_gateway(const App& app);

}  // namespace kovra
