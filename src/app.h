// The application handle: a cheap, copyable reference to the running application. Copies share one core,
// so a copy handed to a thread or task is the "clone" the rest of the shell talks about.
//
// What it offers:
//   - managed state: one shared object per type, registered with manage<T>() (a second registration of
//     the same type has no effect) and looked up with state<T>() (nullptr when not managed). The print,
//     backup and tray code add their own records the same way, e.g. app.manage(std::make_shared<X>()).
//   - the compiled-in context (configuration, package information, assets, capability lists);
//   - the exit request: request_exit(code) runs on_run_event(ExitRequested) on the UI thread and then ends
//     the event loop; after it, work posted with run_on_ui() is dropped and no window can be built, so
//     nothing started by a late server event can keep the process alive;
//   - run_on_ui(): run a job on the user-interface thread (inline when already there).
// Windows are reached by label through platform/window.h; commands through dispatcher.h.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace kovra::config {
struct AppContext;
}

namespace kovra {

// Whether the compiled-in configuration has an updater section; registered once at assembly.
struct UpdaterAktif {
  bool value = false;
};

enum class RunEvent { Ready, ExitRequested, Exit };

class App {
 public:
  explicit App(std::shared_ptr<const config::AppContext> context);
  App() = default;

  template <class T>
  bool manage(std::shared_ptr<T> value) const {
    std::lock_guard lock(core_->state_mutex);
    return core_->states.emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(value))).second;
  }

  template <class T>
  std::shared_ptr<T> state() const {
    if (!core_) return nullptr;
    std::lock_guard lock(core_->state_mutex);
    auto it = core_->states.find(std::type_index(typeid(T)));
    if (it == core_->states.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  const config::AppContext& context() const { return *core_->context; }

  // Post a job to the UI thread; dropped once an exit has been requested.
  void run_on_ui(std::function<void()> job) const;

  // Ask for an orderly exit with this code. Safe from any thread; later requests are ignored.
  void request_exit(int code) const;
  bool exit_requested() const { return core_->exiting.load(); }
  int exit_code() const { return core_->exit_code.load(); }

  // The run-event callback the loop calls (on the UI thread).
  void set_run_event_handler(std::function<void(const App&, RunEvent)> handler) const;
  void dispatch_run_event(RunEvent e) const;

 private:
  struct Core {
    std::shared_ptr<const config::AppContext> context;
    std::mutex state_mutex;
    std::map<std::type_index, std::shared_ptr<void>> states;
    std::atomic<bool> exiting{false};
    std::atomic<int> exit_code{0};
    std::function<void(const App&, RunEvent)> run_event_handler;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace kovra
