// Events from native code to pages, with the listeners pages register. An event for a window whose page
// has not yet listened to it waits in that window's queue and is delivered when the listener arrives: a
// page that subscribes after an early event (a server that died within the first moments) still sees it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kovra::platform {

struct Delivery {
  std::string window;
  long long handler = 0;
  std::string event;
  nlohmann::json payload;
};

class EventHub {
 public:
  static constexpr size_t kQueueLimit = 512;

  // Emit to every given window: delivered to each listener, or queued for the window.
  std::vector<Delivery> emit(const std::vector<std::string>& windows, const std::string& event,
                             const nlohmann::json& payload);
  // Registers a listener; answers the queued events it takes over.
  std::vector<Delivery> listen(const std::string& window, const std::string& event, long long handler);
  void unlisten(const std::string& window, const std::string& event, long long handler);
  // The window's page went away (navigation or destruction): listeners go; queued events stay for the
  // next page of the window unless `drop_queue`.
  void reset(const std::string& window, bool drop_queue);

 private:
  struct Listener {
    std::string window, event;
    long long handler;
  };
  struct Queued {
    std::string window, event;
    nlohmann::json payload;
  };
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::vector<Queued> queue_;
};

EventHub& event_hub();

}  // namespace kovra::platform
