// "Backup sekarang": the server program run once more with "--backup"; its outcome becomes a message box.
// The shell does not know how the server backs up; it relies on the exit code and the line
// "[backup] Selesai: <path>".
#pragma once

#include <optional>
#include <string>

#include "platform/process.h"

namespace kovra {

class App;

struct BackupMessage {
  std::string title;
  std::string text;
  bool operator==(const BackupMessage&) const = default;
};

// The message for a finished run: both outputs as the bytes collected (every line followed by "\n") and
// the exit code (absent when the process ended without one, e.g. by a signal).
BackupMessage backup_message(const std::string& out, const std::string& err, std::optional<int> exit_code);

// The message when the program could not be started.
BackupMessage backup_spawn_failed(const std::string& error);

// Starts the run and returns at once; the message box follows when the program ends. Any number of runs
// may go side by side.
void run_backup(const App& app, platform::SpawnOptions command);

}  // namespace kovra
