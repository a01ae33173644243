// Child processes with line-wise output events. The child runs in a process group of its own (a job object
// on Windows) and kill() ends the whole group: a grandchild that inherited the pipes would otherwise keep
// them open and the readers would never see their end.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kovra::platform {

struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
};

struct ProcessEvent {
  enum Kind { Stdout, Stderr, Error, Terminated } kind;
  std::string line;    // Stdout/Stderr: one line's bytes without its line break; Error: text
  ExitStatus status;   // Terminated
};

// Events arrive in order on a thread of the child's own; Terminated is the last one, after every line
// the child wrote before it ended.
using ProcessEventSink = std::function<void(ProcessEvent)>;

class Child {
 public:
  virtual ~Child() = default;
  virtual int pid() const = 0;
  // Writes bytes to the child's standard input; false when that fails.
  virtual bool write_stdin(const std::string& bytes) = 0;
  // Kills the child's process group; false when that fails (e.g. it has already ended). Once the child
  // has been reaped no signal is sent at all: its group id may belong to someone else by then.
  virtual bool kill() = 0;
};

struct SpawnOptions {
  std::filesystem::path program;
  std::vector<std::string> args;
  // The child is killed when this process dies, however it dies (a parent-death signal on Linux, a job
  // object that ends with its last handle on Windows). On Linux the signal follows the thread that
  // spawned the child, so set this only when spawning from a thread that lives as long as the process.
  bool end_with_parent = false;
  // Everything the child creates is the user's alone (a file mode mask of 077 on Linux): for the programs
  // that write the store's data.
  bool private_files = false;
};

// Starts the program; the error text on failure (a missing file included).
std::variant<std::shared_ptr<Child>, std::string> spawn(const SpawnOptions& options, ProcessEventSink sink);

// A program that runs in the background with its standard streams on files instead of pipes: nothing in
// the shell reads its output, so it can never stall on a full pipe, and its output outlives any restart.
// It runs in a process group of its own (on Windows without a console window). Until its record is
// released the ended process is kept as a zombie, so signals to its group can never reach a stranger.
// Releasing the record (destroying it) never ends the process; one that ends later is still reaped.
class BackgroundChild {
 public:
  virtual ~BackgroundChild() = default;
  virtual int pid() const = 0;
  // Asked without waiting: true when it has ended, false while it runs, nullopt when the question failed.
  virtual std::optional<bool> has_ended() = 0;
  // The system's ordinary request to end: SIGTERM to its group on Linux (a program may catch or ignore
  // it); TerminateProcess with exit code 1 on Windows.
  virtual void terminate() = 0;
  // The end that cannot be refused: SIGKILL to its group; TerminateProcess on Windows.
  virtual void kill() = 0;
  // Waits at most `limit` for it to end; true when it has ended.
  virtual bool wait_for_end(std::chrono::milliseconds limit) = 0;
};

struct BackgroundSpawn {
  std::filesystem::path program;  // started with no arguments, in this process's working folder
  // The child's whole environment, in this order; nothing else of this process's environment reaches it.
  std::vector<std::pair<std::string, std::string>> environment;
  // Standard output and standard error: this file, opened for appending and created when missing.
  // Standard input is the null device.
  std::filesystem::path output;
  // The output file, when created, and everything the program creates are the user's alone (0600 and a
  // file mode mask of 077 on Linux).
  bool private_files = false;
};

struct BackgroundSpawnError {
  bool output_failed = false;  // the output file could not be opened (else the process was not created)
  std::string text;            // the system's error text
};

std::variant<std::unique_ptr<BackgroundChild>, BackgroundSpawnError> spawn_background(const BackgroundSpawn& spawn);

// This process's environment, in its own order, as the programs it starts are given it: without the variables
// it set for its own toolkit (set_own_environment_variable).
std::vector<std::pair<std::string, std::string>> current_environment();
// Sets a variable in this process's environment for its own toolkit and the helper processes the toolkit
// starts, unless the variable is set already (the user's value stays, and stays the user's). The programs this
// process starts itself (spawn, current_environment, the link opener) are not given it: it was never the
// user's. Only while no other thread reads the environment: before the toolkit starts. True when it was set.
bool set_own_environment_variable(const std::string& name, const std::string& value);
// The names set that way, in the order they were set.
std::vector<std::string> own_environment_variables();
// Whether environment variable names compare without letter case (Windows).
bool environment_names_ignore_case();

// Ends, without asking, every process of the current user that runs this very executable (its path, not
// merely its name: other programs may share the name), except this process; waits a short while for them
// to go. Failures are ignored.
void end_processes_running(const std::filesystem::path& program);

// Bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(const std::string& bytes);

}  // namespace kovra::platform
