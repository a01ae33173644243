// The user-interface thread and its event loop.
#pragma once

#include <functional>

namespace kovra::platform {

// Initialises the toolkit on the calling thread, which becomes the user-interface thread.
bool ui_init(int* argc, char*** argv);
bool on_ui_thread();
// Queues a job for the UI thread; safe from any thread. Jobs left when the loop ends are dropped.
void post_to_ui(std::function<void()> job);
// Runs the loop until quit_loop(); `ready` runs once inside the loop before anything else.
void run_loop(std::function<void()> ready);
void quit_loop();

}  // namespace kovra::platform
