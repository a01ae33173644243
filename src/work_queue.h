// Blocking work kept off the user-interface thread. A queue runs its jobs one after another, in the order
// they were posted, on one thread of its own that starts with the first job and lives for the process;
// separate concerns get separate queues (the spooler has one), so a stalled printer never holds up
// anything else. A job must not wait for the UI thread: it answers through a CommandResponder (or
// App::run_on_ui), both of which return at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace kovra {

class WorkQueue {
 public:
  explicit WorkQueue(std::string name) : name_(std::move(name)) {}
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void post(std::function<void()> job);
  const std::string& name() const { return name_; }

 private:
  void run();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool started_ = false;
};

}  // namespace kovra
