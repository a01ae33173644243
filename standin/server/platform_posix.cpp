/*
 * Implements the platform functions with POSIX calls and Linux's /proc. Stopping takes two steps
 * in a fixed order: prepare_process blocks the stop signals before any thread starts, then the
 * thread from on_stop waits for them, both using the set from stop_signals.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform.h"

namespace qiro::platform {

namespace {
sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}
}  // namespace

void prepare_process() {
  // Writing to a closed connection then fails with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  // Blocked in every thread started from here on, and taken by the one `on_stop` starts.
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void on_stop(std::function<void(const std::string& what)> stop) {
  std::thread([stop = std::move(stop)] {
    sigset_t set = stop_signals();
    int sig = 0;
    // Needs the signals blocked in every thread; otherwise their default action could end the
    // process before `stop` runs.
    sigwait(&set, &sig);
    stop(sig == SIGINT ? "SIGINT" : "SIGTERM");
  }).detach();
}

bool stdin_is_pipe() {
  struct stat in_stat {};
  return fstat(0, &in_stat) == 0 && (S_ISFIFO(in_stat.st_mode) || S_ISSOCK(in_stat.st_mode));
}

long process_id() { return static_cast<long>(::getpid()); }

std::filesystem::path exe_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link, a path in the working directory is assumed.
  if (ec) return std::filesystem::current_path() / "qiro";
  return p;
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

bool packaged() {
  std::error_code ec;
  return std::filesystem::exists("/.flatpak-info", ec);
}

std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string path_text(const std::filesystem::path& p) { return p.string(); }

std::FILE* open_file(const std::filesystem::path& p, const char* mode) { return std::fopen(p.c_str(), mode); }

void kill_self() {
  ::kill(::getpid(), SIGKILL);
  std::_Exit(137);
}

}  // namespace qiro::platform
