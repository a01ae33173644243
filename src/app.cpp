/*
 * Implements the exit path and the hop onto the UI thread over the core that copies of an App
 * share. The exiting flag links the two: request_exit raises it once, and run_on_ui looks at it
 * before running a job.
 */
#include "app.h"

#include "platform/test_hooks.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace kovra {

App::App(std::shared_ptr<const config::AppContext> context) : core_(std::make_shared<Core>()) {
  core_->context = std::move(context);
}

void App::run_on_ui(std::function<void()> job) const {
  auto core = core_;
  auto guarded = [core, job = std::move(job)]() {
    // Read when the job runs, not when it is posted, so a job queued before the exit request but
    // reached after it is dropped too.
    if (core->exiting.load()) return;
    job();
  };
  if (platform::on_ui_thread()) guarded();
  else platform::post_to_ui(std::move(guarded));
}

void App::request_exit(int code) const {
  App self = *this;
  auto begin = [self, code]() {
    bool expected = false;
    // If codes 0 and 3 are requested in that order, the exchange fails for the second, so
    // exit_code stays 0.
    if (!self.core_->exiting.compare_exchange_strong(expected, true)) return;
    self.core_->exit_code.store(code);
    platform::journal("exit-requested", {{"code", code}});
    // From here on no window may be built: a server that ends during the exit must not open a new splash.
    platform::refuse_window_builds();
    self.dispatch_run_event(RunEvent::ExitRequested);
    platform::quit_loop();
  };
  if (platform::on_ui_thread()) begin();
  else platform::post_to_ui(begin);
}

void App::set_run_event_handler(std::function<void(const App&, RunEvent)> handler) const {
  core_->run_event_handler = std::move(handler);
}

void App::dispatch_run_event(RunEvent e) const {
  if (core_->run_event_handler) core_->run_event_handler(*this, e);
}

}  // namespace kovra
