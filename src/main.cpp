// Process entry: build the compiled-in context, assemble the application, run the event loop.
#include <cstdio>
#include <exception>
#include <memory>

#include "app.h"
#include "display_mode.h"
#include "gateway.h"
#include "google_login.h"
#include "kovra_config/app_config.hpp"
#include "page_calls.h"
#include "platform/bridge.h"
#include "platform/secrets.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/thread.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "server.h"
#include "startup.h"
#include "updates.h"

using namespace kovra;

namespace {

[[noreturn]] void fail(const std::string& text, int code) {
  platform::console_error_line(text);
  platform::end_process(code);
}

}  // namespace

int main(int argc, char** argv) {
  // 1. The compiled-in context, built on a thread of its own with an 8 MiB stack.
  std::shared_ptr<config::AppContext> context;
  bool panicked = false;
  bool started = platform::run_joined_thread("app-context", 8u * 1024 * 1024, [&]() {
    try {
      context = std::make_shared<config::AppContext>(config::build_app_context());
    } catch (...) {
      panicked = true;
    }
  });
  if (!started) fail("unable to create thread with 8MiB stack", 101);
  if (panicked || !context) fail("thread 'app-context' panicked: the generated context panicked during creation", 101);

  // 2. The updater flag.
  bool updater_flag = context->config.plugins.contains("updater");

  App app(context);
  const std::string& id = context->config.identifier;

  // 4.1 Single-instance guard: a second launch forwards and ends here.
  std::vector<std::string> args(argv, argv + argc);
  auto role = platform::acquire_single_instance(id, args, [app](std::vector<std::string> a, std::string cwd) {
    on_second_instance(app, a, cwd);
  });
  if (role == platform::InstanceRole::Forwarded) platform::end_process(0);

  // 5. The toolkit.
  if (!platform::ui_init(&argc, &argv)) fail("gagal membangun aplikasi: cannot open display", 1);
  // The local server boots beside everything that follows; its output waits for the setup step.
  begin_server_start(app);
  platform::start_test_control();

  const auto& icon = context->default_window_icon;
  platform::set_default_window_icon(static_cast<int>(icon.width), static_cast<int>(icon.height),
                                    std::vector<unsigned char>(icon.rgba.begin(), icon.rgba.end()));

  // 4.3 Managed state.
  app.manage(std::make_shared<UpdaterAktif>(UpdaterAktif{updater_flag}));
  // 4.6 Window-state persistence and the pages' persistent storage.
  // The pages keep their sealed credentials, and WebKit the key that opens them, in the website data: the
  // application's folders are made the user's alone before any web view starts.
  if (auto roaming = platform::roaming_app_data()) {
    (void)platform::make_private_folder(*roaming / id);
    platform::set_window_state_file((*roaming / id / ".window-state.json").string());
  }
  if (auto local = platform::local_app_data()) {
    for (const char* folder : {"webview", "webview-cache"}) (void)platform::make_private_folder(*local / id / folder);
    (void)platform::make_private_folder(*local / id);
    platform::set_website_data_folders((*local / id / "webview").string(), (*local / id / "webview-cache").string());
    // Beside the pages' data, never in the data folder, which other users of the machine may share.
    platform::set_secret_key_file(*local / id / "secrets.key");
  }
  // 4.7 Page calls: capability check, then the platform operations and the dispatcher.
  platform::set_page_call_handler([app](platform::PageCall call) { handle_page_call(app, std::move(call)); });
  install_gateway(app, process_gateway());
  // 4.9 The updater (its services and nightly thread only with an updater section); the tray's check always.
  register_updates(app, updater_flag);
  register_google_commands(system_google_services());
  register_display_commands();

  app.set_run_event_handler([](const App& a, RunEvent e) { on_run_event(a, e); });
  platform::set_last_window_closed_handler([app]() { app.request_exit(0); });
  platform::on_termination_signal([app]() { app.request_exit(0); });

  // 6. The event loop; when ready: the configured windows, then the setup step.
  platform::run_loop([app, context]() {
    platform::journal("ready", {});
    // The server may already run (started with the toolkit, or a tray that cannot be built comes after it):
    // it must not outlive a failed start.
    auto end_server = [app]() {
      if (auto server = app.state<SidecarChild>()) {
        std::lock_guard lock(server->mutex);
        if (server->child) server->child->kill();
      }
    };
    for (const auto& w : context->config.windows) {
      if (auto err = platform::build_window(configured_window(w))) {
        end_server();
        fail("Failed to setup app: " + *err, 1);
      }
    }
    try {
      if (auto err = app_setup(app)) {
        end_server();
        fail("Failed to setup app: " + *err, 1);
      }
    } catch (const StartupAbort& abort) {
      fail(abort.message, 101);
    } catch (const std::exception& e) {
      fail(std::string("Failed to setup app: ") + e.what(), 1);
    }
  });

  platform::save_window_state();
  platform::journal("exit", {{"code", app.exit_code()}});
  app.dispatch_run_event(RunEvent::Exit);
  platform::journal("ended", {});
  platform::write_journal_file();
  platform::end_process(app.exit_code());
}
