#include "work_queue.h"

#include <thread>

namespace kovra {

void WorkQueue::post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (!started_) {
    started_ = true;
    // Queues live as long as the process (they are statics or managed state), so the thread never
    // outlives its queue and is left to end with the process.
    std::thread([this] { run(); }).detach();
  }
  wake_.notify_one();
}

void WorkQueue::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace kovra
