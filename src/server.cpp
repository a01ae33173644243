#include "server.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "app.h"
#include "editions.h"
#include "main_window.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "events.h"
#include "kovra_config/app_config.hpp"
#include "startup.h"

namespace kovra {

std::atomic<bool> SERVER_ALIVE{true};

namespace {
// Each start of the server is a generation. Events of an earlier one (a server stopped for an update that
// then failed) are dropped, so its late end can neither clear SERVER_ALIVE nor open a failure splash over
// the server that replaced it. The mutex keeps a generation's end apart from the next start.
std::mutex g_generation_mutex;
std::uint64_t g_generation = 0;

bool is_current(std::uint64_t generation) {
  std::lock_guard lock(g_generation_mutex);
  return generation == g_generation;
}

// The output of a server started before the event loop, held until the setup step. The reader thread is
// the only producer; the release delivers what was held under the lock, so nothing that came later can
// overtake it.
struct HeldOutput {
  std::mutex mutex;
  bool open = false;
  std::vector<std::function<void()>> waiting;
};
std::shared_ptr<HeldOutput> g_held;
std::mutex g_held_mutex;

// The early start's outcome: whether it was begun, and its error text.
struct EarlyStart {
  bool begun = false;
  std::optional<std::string> error;
};
EarlyStart g_early;
}  // namespace

bool is_readiness_line(std::string_view text) { return text.find("[boot] Siap.") != std::string_view::npos; }

std::optional<std::uint16_t> readiness_port(std::string_view text) {
  constexpr std::string_view marker = "http://127.0.0.1:";
  auto at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + marker.size();
  std::uint32_t value = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    if (value > 65535) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::string describe_exit(const platform::ExitStatus& s) {
  std::string out = "[qiro] sidecar berhenti: ";
  if (s.code) return out + "exit code: " + std::to_string(*s.code);
  if (s.signal) return out + "signal: " + std::to_string(*s.signal);
  return out + "exit status unknown";
}

std::optional<std::uint16_t> granted_server_port(const App& app) {
  auto child = app.state<SidecarChild>();
  if (!child || !child->started.load() || !SERVER_ALIVE.load(std::memory_order_relaxed)) return std::nullopt;
  auto state = app.state<ServerPort>();
  if (!state) return std::nullopt;
  std::lock_guard lock(state->mutex);
  return state->port;
}

void pump_server_output(const App& app, platform::ProcessEvent event) {
  switch (event.kind) {
    case platform::ProcessEvent::Stdout: {
      std::string text = platform::utf8_lossy(event.line);
      bool ready = is_readiness_line(text);
      if (ready) {
        if (auto port = readiness_port(text)) {
          if (auto state = app.state<ServerPort>()) {
            std::lock_guard lock(state->mutex);
            state->port = *port;
          }
        }
      }
      app.run_on_ui([app, text, ready]() {
        if (platform::window_exists("splash")) emit_event(app, "boot-log", text);
        if (ready) open_main_window(app);
      });
      break;
    }
    case platform::ProcessEvent::Stderr: {
      std::string text = platform::utf8_lossy(event.line);
      platform::console_error_line("[qiro:stderr] " + text);
      app.run_on_ui([app, text]() {
        if (platform::window_exists("splash")) emit_event(app, "boot-log", "[stderr] " + text);
      });
      break;
    }
    case platform::ProcessEvent::Error:
      break;
    case platform::ProcessEvent::Terminated: {
      platform::console_error_line(describe_exit(event.status));
      std::uint64_t generation;
      {
        std::lock_guard lock(g_generation_mutex);
        generation = g_generation;
        SERVER_ALIVE.store(false, std::memory_order_relaxed);
      }
      // Dropped when an exit has been requested: the exit wins over a new failure screen.
      app.run_on_ui([app, generation]() {
        if (!is_current(generation)) return;
        if (platform::window_exists("splash")) {
          emit_event(app, "boot-failed", nullptr);
          platform::window_show("splash");
          platform::window_focus("splash");
          return;
        }
        // Hidden with its page as it was (its close request is turned into hiding): the tray's "Buka
        // aplikasi" or a second launch shows it again.
        if (platform::window_exists("main")) (void)platform::window_close("main");
        // The configured splash window, opened on its failure screen.
        const config::WindowConfig* splash = app.context().config.window("splash");
        if (!splash) return;
        platform::WindowOptions o = configured_window(*splash);
        o.url = "splash.html?failed=1";
        (void)platform::build_window(o);
      });
      break;
    }
  }
}

bool stop_server(const App& app) {
  auto state = app.state<SidecarChild>();
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  auto child = std::move(state->child);
  state->child.reset();
  if (!child) return false;
  if (child->write_stdin("shutdown\n")) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (!SERVER_ALIVE.load(std::memory_order_relaxed)) break;
    }
  }
  (void)child->kill();
  return true;
}

std::optional<std::string> start_server(const App& app, bool hold_output) {
  auto folder = platform::program_folder();
  if (!folder) return std::string("sidecar qiro tidak ditemukan: program folder unknown");
  platform::SpawnOptions cmd{*folder / platform::executable_file_name("qiro"), {}};
  // Spawned on the UI thread, which lives as long as the process: a shell that dies leaves no server
  // holding the port for the next start.
  cmd.end_with_parent = true;
  // The store's database and logs are the user's alone.
  cmd.private_files = true;
  std::uint64_t generation;
  {
    std::lock_guard lock(g_generation_mutex);
    generation = ++g_generation;
    SERVER_ALIVE.store(true, std::memory_order_relaxed);
  }
  std::shared_ptr<HeldOutput> held;
  if (hold_output) {
    held = std::make_shared<HeldOutput>();
    std::lock_guard lock(g_held_mutex);
    g_held = held;
  }
  auto started = platform::spawn(cmd, [app, generation, held](platform::ProcessEvent e) {
    auto deliver = [app, generation, e = std::move(e)]() mutable {
      if (is_current(generation)) {
        pump_server_output(app, std::move(e));
      } else if (e.kind == platform::ProcessEvent::Terminated) {
        platform::console_error_line(describe_exit(e.status));
      }
    };
    if (held) {
      std::lock_guard lock(held->mutex);
      if (!held->open) {
        held->waiting.push_back(std::move(deliver));
        return;
      }
    }
    deliver();
  });
  if (auto* err = std::get_if<std::string>(&started)) {
    std::lock_guard lock(g_generation_mutex);
    SERVER_ALIVE.store(false, std::memory_order_relaxed);
    return "gagal menjalankan qiro: " + *err;
  }
  auto state = app.state<SidecarChild>();
  std::lock_guard lock(state->mutex);
  state->child = std::get<std::shared_ptr<platform::Child>>(started);
  state->started.store(true);
  platform::journal("server-started", {{"pid", state->child->pid()}, {"held", hold_output}});
  return std::nullopt;
}

void release_server_output() {
  std::shared_ptr<HeldOutput> held;
  {
    std::lock_guard lock(g_held_mutex);
    held = std::move(g_held);
    g_held.reset();
  }
  if (!held) return;
  // Queued as the pump's own work would have been, behind what the UI thread is doing now (the rest of the
  // setup step): readiness builds the main window after the setup, as when the server starts there.
  std::lock_guard lock(held->mutex);
  for (auto& deliver : held->waiting) platform::post_to_ui(std::move(deliver));
  held->waiting.clear();
  held->open = true;
}

void begin_server_start(const App& app) {
  if (is_online_edition(app)) return;
  app.manage(std::make_shared<SidecarChild>());
  app.manage(std::make_shared<ServerPort>());
  if (std::optional<std::filesystem::path> dir = data_dir()) (void)platform::make_private_folder(*dir);
  g_early.begun = true;
  g_early.error = start_server(app, true);
}

std::optional<std::string> finish_server_start(const App& app) {
  if (!g_early.begun) return start_server(app);
  g_early.begun = false;
  release_server_output();
  return std::exchange(g_early.error, std::nullopt);
}

void restart_server(const App& app) {
  app.run_on_ui([app]() {
    if (app.exit_requested()) return;
    if (auto port = app.state<ServerPort>()) {
      std::lock_guard lock(port->mutex);
      port->port = 3000;
    }
    // Whatever the stopped server's end left of the cashier pages goes: they return from the new server.
    unload_main_window();
    // The failure screen turns back into the boot page (never closed first: it may be the last window,
    // whose end is an exit); it closes when the main window is back.
    if (platform::window_exists("splash")) {
      (void)platform::window_load("splash", std::string(config::kAssetBaseUrl) + "splash.html");
      (void)platform::window_show("splash");
    } else if (const config::WindowConfig* splash = app.context().config.window("splash")) {
      (void)platform::build_window(configured_window(*splash));
    }
    if (auto err = start_server(app)) {
      platform::console_error_line("[qiro] " + *err);
      // Nothing to boot: the splash shows its failure screen again.
      app.run_on_ui([app]() {
        if (platform::window_exists("splash")) emit_event(app, "boot-failed", nullptr);
      });
    }
  });
}

}  // namespace kovra
