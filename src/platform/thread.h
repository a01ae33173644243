// Threads with settings std::thread cannot give, and process-level signals.
#pragma once

#include <functional>
#include <string>

namespace kovra::platform {

// Runs `body` on a new thread with this name and stack size and waits for it; false when the thread
// cannot be created.
bool run_joined_thread(const std::string& name, std::size_t stack_size, std::function<void()> body);

// Calls `handler` on the UI thread when the process is asked to terminate (SIGTERM, SIGINT, SIGHUP; on
// Windows the console's Ctrl+C, Ctrl+Break and close, and the end of the user's session).
void on_termination_signal(std::function<void()> handler);

// Ends the process at once with this code, after flushing standard output and error.
[[noreturn]] void end_process(int code);

}  // namespace kovra::platform
