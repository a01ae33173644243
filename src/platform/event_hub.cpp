/*
 * Matches events to page listeners and keeps those that found none. Nothing is sent from here:
 * emit and listen return the deliveries, and the caller passes them on once the lock is released.
 * One mutex guards both the listeners and the queue.
 */
#include "platform/event_hub.h"

#include <algorithm>

namespace kovra::platform {

std::vector<Delivery> EventHub::emit(const std::vector<std::string>& windows, const std::string& event,
                                     const nlohmann::json& payload) {
  std::lock_guard lock(mutex_);
  std::vector<Delivery> out;
  for (const auto& w : windows) {
    bool delivered = false;
    for (const auto& l : listeners_) {
      if (l.window == w && l.event == event) {
        out.push_back({w, l.handler, event, payload});
        delivered = true;
      }
    }
    if (!delivered) {
      // The limit counts per window, though all windows share one queue. New entries go to the
      // end, so the first match is the window's oldest, dropped to make room.
      size_t mine = std::count_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.window == w; });
      if (mine >= kQueueLimit) {
        auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.window == w; });
        queue_.erase(it);
      }
      queue_.push_back({w, event, payload});
    }
  }
  return out;
}

std::vector<Delivery> EventHub::listen(const std::string& window, const std::string& event, long long handler) {
  std::lock_guard lock(mutex_);
  listeners_.push_back({window, event, handler});
  std::vector<Delivery> out;
  // The stable partition moves the matching events to the tail with their order of arrival intact,
  // and keeps the order of those left waiting.
  auto it = std::stable_partition(queue_.begin(), queue_.end(),
                                  [&](const Queued& q) { return !(q.window == window && q.event == event); });
  for (auto q = it; q != queue_.end(); ++q) out.push_back({window, handler, event, q->payload});
  queue_.erase(it, queue_.end());
  return out;
}

void EventHub::unlisten(const std::string& window, const std::string& event, long long handler) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) {
    return l.window == window && l.event == event && l.handler == handler;
  });
}

void EventHub::reset(const std::string& window, bool drop_queue) {
  std::lock_guard lock(mutex_);
  // The page script numbers its handlers afresh on each load, so a leftover listener could reach
  // an unrelated handler.
  std::erase_if(listeners_, [&](const Listener& l) { return l.window == window; });
  if (drop_queue) std::erase_if(queue_, [&](const Queued& q) { return q.window == window; });
}

EventHub& event_hub() {
  static EventHub hub;
  return hub;
}

}  // namespace kovra::platform
