// The local server: its process handle, its port, whether it still lives, the pump that follows its
// output, and the stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace kovra {

class App;

struct SidecarChild {
  std::mutex mutex;
  std::shared_ptr<platform::Child> child;  // empty once taken by stop_server
  std::atomic<bool> started{false};        // this process started the server; read without the lock
};

struct ServerPort {
  std::mutex mutex;
  std::uint16_t port = 3000;
};

// True from process start until the server process has ended; never set back.
extern std::atomic<bool> SERVER_ALIVE;

// The port whose loopback pages the capability lists admit: the server's (`ServerPort`) while the server
// this process started is alive; none before it starts, after it ends and in the online edition.
std::optional<std::uint16_t> granted_server_port(const App& app);

// Handles one server event; called in order, off the UI thread. Window work goes to the UI thread.
void pump_server_output(const App& app, platform::ProcessEvent event);

// Asks the server to shut down, waits for its end at most 15 s (polling every 200 ms) and kills it.
// Whether there was a server to stop.
bool stop_server(const App& app);

// Starts the server program of the program folder, stores it in `SidecarChild` and pumps its output.
// UI thread only: the child is bound to the life of the thread that spawns it. The error text on failure.
// With `hold_output` its events wait, in order, until release_server_output().
std::optional<std::string> start_server(const App& app, bool hold_output = false);

// The local editions' server, started as soon as the toolkit is up instead of after the splash: its boot
// (the program's load, its database) runs beside the splash's and the web process's start. Its output is
// held until the setup step (finish_server_start), so its lines reach a splash that exists and its
// readiness never builds the main window before the splash. Registers `SidecarChild` and `ServerPort` and
// makes the data folder the user's alone first, as the setup step does. Nothing in the online edition.
// UI thread only (before the event loop), for the parent-death binding of start_server.
void begin_server_start(const App& app);
// The setup step's start of the server: one begun early lets its output through (what it wrote so far,
// in order, then the rest as it comes); otherwise it starts now. The error text of a start that failed, the
// same as start_server's, reported at the same step.
std::optional<std::string> finish_server_start(const App& app);
// Lets held server output through, in order, queued for the UI thread; later events follow them. Idempotent.
void release_server_output();

// The boot road again after an update stopped the server and then could not install: a fresh splash, the
// server, and the main window once it reports ready. Posted to the UI thread; nothing after an exit request.
void restart_server(const App& app);

// The rules of a readiness line, on their own.
bool is_readiness_line(std::string_view text);
// The port after the first "http://127.0.0.1:"; nullopt without digits or above 65535.
std::optional<std::uint16_t> readiness_port(std::string_view text);
// "[qiro] sidecar berhenti: " + the exit status.
std::string describe_exit(const platform::ExitStatus& status);

}  // namespace kovra
