/*
 * Runs the server program with "--backup" and turns its end into a message box. run_backup gathers
 * output and error lines in a shared record as process events arrive, and the Terminated event
 * hands both texts and the exit code to backup_message. When the spawn itself returns an error
 * text, that text is shown directly instead.
 */
#include "backup.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "app.h"
#include "editions.h"
#include "messages.h"

namespace kovra {
namespace {

constexpr std::string_view kMarker = "[backup] Selesai: ";

// Lines end at "\n"; a "\r" right before it is dropped. Text after the last "\n" is a line of its own.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The loop stops once start reaches the end, so a final "\n" adds no empty line: "a\r\nb\n"
  // gives "a" and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t len = end - start;
    if (len > 0 && text[end - 1] == '\r') --len;
    lines.push_back(text.substr(start, len));
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> last_non_blank(const std::string& bytes) {
  std::vector<std::string> lines = split_lines(platform::utf8_lossy(bytes));
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string trimmed = trim_unicode_whitespace(*it);
    if (!trimmed.empty()) return trimmed;
  }
  return std::nullopt;
}

}  // namespace

BackupMessage backup_message(const std::string& out, const std::string& err, std::optional<int> exit_code) {
  // Success is exit code 0 alone; an absent code takes the failure path.
  if (exit_code && *exit_code == 0) {
    std::vector<std::string> lines = split_lines(platform::utf8_lossy(out));
    // Searched from the end, so the last marker line wins. If its path is blank, the break leads
    // to the plain text rather than to an older path.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      std::size_t at = it->find(kMarker);
      if (at == std::string::npos) continue;
      std::string path = trim_unicode_whitespace(std::string_view(*it).substr(at + kMarker.size()));
      if (!path.empty()) return {"Backup", "Backup selesai:\n" + path};
      break;
    }
    return {"Backup", "Backup selesai."};
  }
  // The error output is consulted only when standard output holds nothing but blank lines.
  if (auto line = last_non_blank(out)) return {"Backup gagal", *line};
  if (auto line = last_non_blank(err)) return {"Backup gagal", *line};
  return {"Backup gagal", "Tidak ada keterangan."};
}

BackupMessage backup_spawn_failed(const std::string& error) { return {"Backup gagal", error}; }

void run_backup(const App& app, platform::SpawnOptions command) {
  command.args.push_back("--backup");
  // What it writes of the store's data is the user's alone.
  command.private_files = true;
  // Owned by the run's own event thread; the process reports everything there, in order.
  struct Run {
    std::string out, err;
  };
  // The callback can run after this function has returned, so it shares ownership of the record
  // instead of pointing into the stack.
  auto run = std::make_shared<Run>();
  auto spawned = platform::spawn(command, [app, run](platform::ProcessEvent e) {
    switch (e.kind) {
      case platform::ProcessEvent::Stdout: run->out += e.line + "\n"; break;
      case platform::ProcessEvent::Stderr: run->err += e.line + "\n"; break;
      case platform::ProcessEvent::Error: break;
      case platform::ProcessEvent::Terminated: {
        BackupMessage m = backup_message(run->out, run->err, e.status.code);
        show_message(app, m.title, m.text);
        break;
      }
    }
  });
  if (auto* error = std::get_if<std::string>(&spawned)) {
    BackupMessage m = backup_spawn_failed(*error);
    show_message(app, m.title, m.text);
  }
}

}  // namespace kovra
