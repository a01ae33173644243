#include "dispatcher.h"

#include <map>
#include <mutex>

namespace kovra {

namespace {
std::mutex g_mutex;
std::map<std::string, CommandBody>& bodies() {
  static std::map<std::string, CommandBody> map;
  return map;
}
}  // namespace

void register_command(const std::string& name, CommandBody body) {
  std::lock_guard lock(g_mutex);
  bodies()[name] = std::move(body);
}

CommandResult app_invoke_handler(const App& app, const CommandCall& call) {
  CommandBody body;
  {
    std::lock_guard lock(g_mutex);
    auto it = bodies().find(call.name);
    if (it != bodies().end()) body = it->second;
  }
  if (!body) return CommandResult::error("Command " + call.name + " not found");
  return body(app, call);
}

}  // namespace kovra
