// One running instance per user: a lock file plus a Unix socket in $XDG_RUNTIME_DIR. A second launch finds
// the lock taken, hands its arguments and working folder to the first through the socket and ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kovra::platform {

using SecondInstanceHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;

enum class InstanceRole { First, Forwarded };

// Takes the guard. As the first instance the handler is called on the UI thread for each later launch;
// otherwise the launch has been forwarded and the caller should end.
InstanceRole acquire_single_instance(const std::string& app_id, const std::vector<std::string>& args,
                                     SecondInstanceHandler handler);

}  // namespace kovra::platform
