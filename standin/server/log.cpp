#include "log.h"

#include <cstdio>
#include <mutex>

#include "platform.h"
#include "util.h"

namespace qiro {

static std::mutex g_mu;
static std::FILE* g_file = nullptr;

void log_open(const std::filesystem::path& logs_dir) {
  std::lock_guard<std::mutex> lk(g_mu);
  if (g_file) return;
  g_file = platform::open_file(logs_dir / "qiro.log", "a");
}

void log_write(const std::string& line) {
  std::lock_guard<std::mutex> lk(g_mu);
  if (!g_file) return;
  // Lines carry outside values (paths, methods): escaped, one log line stays one line.
  std::fprintf(g_file, "%s %s\n", iso_now().c_str(), escape_controls(line).c_str());
  std::fflush(g_file);
}

void log_close() {
  std::lock_guard<std::mutex> lk(g_mu);
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

}  // namespace qiro
