/*
 * Runs work on a named thread with a requested stack size and waits for it, and ends the process
 * without the usual teardown.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>

namespace kovra::platform {

namespace {
struct Job {
  std::string name;
  std::function<void()> body;
};
void* trampoline(void* p) {
  auto* job = static_cast<Job*>(p);
  // Linux takes at most 15 bytes plus the terminator and rejects a longer name outright.
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  job->body();
  return nullptr;
}
}  // namespace

bool run_joined_thread(const std::string& name, std::size_t stack_size, std::function<void()> body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stack_size);
  // May live on this stack because the join below outlasts the thread's use of it.
  Job job{name, std::move(body)};
  pthread_t t;
  int rc = pthread_create(&t, &attr, trampoline, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  pthread_join(t, nullptr);
  return true;
}

[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Skips atexit handlers and static destructors, hence the explicit flushes above.
  _exit(code);
}

}  // namespace kovra::platform
