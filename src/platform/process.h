// Child processes with line-wise output events. The child runs in a process group of its own (a job object
// on Windows) and kill() ends the whole group: a grandchild that inherited the pipes would otherwise keep
// them open and the readers would never see their end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
  std::string program;  // a path
  std::vector<std::string> args;
  // The child is killed when this process dies, however it dies (a parent-death signal on Linux, a job
  // object that ends with its last handle on Windows). On Linux the signal follows the thread that
  // spawned the child, so set this only when spawning from a thread that lives as long as the process.
  bool end_with_parent = false;
};

// Starts the program; the error text on failure (a missing file included).
std::variant<std::shared_ptr<Child>, std::string> spawn(const SpawnOptions& options, ProcessEventSink sink);

// Bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(const std::string& bytes);

}  // namespace kovra::platform
