// Children started with fork and exec in a process group of their own, their output read on one thread per
// child that polls both pipes and a pidfd: the end of the process is noticed even when a grandchild still
// holds the pipes, and every byte already written is read before the termination event.
//
// The ended child is left a zombie (its status read with WNOWAIT) until kill() or the last handle reaps it:
// while the zombie exists its pid, and so its group id, cannot be handed out again, which makes the group
// kill safe; after the reap no signal is sent at all.
#include "platform/posix/child_environment.h"
#include "platform/posix/file_mask.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/posix/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace kovra::platform {

namespace {

int pidfd_open(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

std::string os_error_text(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

class PosixChild : public Child {
 public:
  PosixChild(pid_t pid, int stdin_fd) : pid_(pid), stdin_fd_(stdin_fd) {}
  ~PosixChild() override {
    std::lock_guard lock(mutex_);
    if (stdin_fd_ >= 0) ::close(stdin_fd_);
    if (exited_ && !reaped_) reap_locked();
  }
  int pid() const override { return pid_; }

  bool write_stdin(const std::string& bytes) override {
    std::lock_guard lock(mutex_);
    if (stdin_fd_ < 0 || exited_) return false;
    return write_all(stdin_fd_, bytes);
  }

  bool kill() override {
    std::lock_guard lock(mutex_);
    if (reaped_) return false;
    // Not reaped yet: even an ended child still holds its pid, so the group is ours and a grandchild left
    // behind is taken down with it. A child that ends while the kill is delivered still counts as killed.
    const bool running = !exited_;
    const bool group = ::kill(-pid_, SIGKILL) == 0;
    if (!running) {
      reap_locked();
      return false;
    }
    return group || ::kill(pid_, SIGKILL) == 0;
  }

  void mark_exited() {
    std::lock_guard lock(mutex_);
    exited_ = true;
    // Once the child is gone its standard input is useless; writing to it must fail, not raise SIGPIPE.
    if (stdin_fd_ >= 0) ::close(stdin_fd_), stdin_fd_ = -1;
  }

 private:
  void reap_locked() {
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

  pid_t pid_;
  int stdin_fd_;
  std::mutex mutex_;
  bool exited_ = false;
  bool reaped_ = false;
};

struct LineSplitter {
  std::string buffer;
  template <class F>
  void feed(const char* data, size_t n, F&& emit) {
    buffer.append(data, n);
    size_t start = 0;
    for (size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
      size_t end = nl;
      if (end > start && buffer[end - 1] == '\r') --end;
      emit(buffer.substr(start, end - start));
    }
    buffer.erase(0, start);
  }
  template <class F>
  void finish(F&& emit) {
    if (!buffer.empty()) emit(std::move(buffer));
    buffer.clear();
  }
};

// The ended child's status, read without reaping it. False while it still runs (with `block` false).
bool exit_status(pid_t pid, bool block, ExitStatus& status) {
  siginfo_t info{};
  int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, flags) == 0) break;
    if (errno != EINTR) return false;
  }
  if (info.si_pid != pid) return false;
  if (info.si_code == CLD_EXITED) status.code = info.si_status;
  else status.signal = info.si_status;
  return true;
}

void reader(std::shared_ptr<PosixChild> child, int out_fd, int err_fd, int pid_fd, ProcessEventSink sink) {
  LineSplitter out_lines, err_lines;
  auto emit_out = [&](std::string l) { sink({ProcessEvent::Stdout, std::move(l), {}}); };
  auto emit_err = [&](std::string l) { sink({ProcessEvent::Stderr, std::move(l), {}}); };
  char buf[65536];
  auto drain = [&](int& fd, LineSplitter& lines, auto& emit, bool until_empty) {
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        lines.feed(buf, static_cast<size_t>(n), emit);
        if (!until_empty) return;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      lines.finish(emit);  // end of file or error
      ::close(fd);
      fd = -1;
      return;
    }
  };
  ExitStatus status;
  bool exited = false;
  while (!exited) {
    pollfd fds[3];
    int count = 0;
    int out_i = -1, err_i = -1, pid_i = -1;
    if (out_fd >= 0) out_i = count, fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) err_i = count, fds[count++] = {err_fd, POLLIN, 0};
    if (pid_fd >= 0) pid_i = count, fds[count++] = {pid_fd, POLLIN, 0};
    // Without a pidfd (old kernel) the end is asked for without blocking between polls.
    int r = ::poll(fds, count, pid_fd >= 0 ? -1 : 200);
    if (r < 0 && errno == EINTR) continue;
    if (out_i >= 0 && fds[out_i].revents) drain(out_fd, out_lines, emit_out, false);
    if (err_i >= 0 && fds[err_i].revents) drain(err_fd, err_lines, emit_err, false);
    if (pid_i >= 0 && fds[pid_i].revents) exited = exit_status(child->pid(), true, status);
    else if (pid_fd < 0) exited = exit_status(child->pid(), false, status);
  }
  child->mark_exited();
  if (pid_fd >= 0) ::close(pid_fd);
  // Everything the child wrote before it ended is in the pipes now; take it without waiting for a
  // grandchild that may keep them open.
  if (out_fd >= 0) fcntl(out_fd, F_SETFL, fcntl(out_fd, F_GETFL) | O_NONBLOCK), drain(out_fd, out_lines, emit_out, true);
  if (err_fd >= 0) fcntl(err_fd, F_SETFL, fcntl(err_fd, F_GETFL) | O_NONBLOCK), drain(err_fd, err_lines, emit_err, true);
  out_lines.finish(emit_out);
  err_lines.finish(emit_err);
  if (out_fd >= 0) ::close(out_fd);
  if (err_fd >= 0) ::close(err_fd);
  sink({ProcessEvent::Terminated, {}, status});
}

void close_pair(int p[2]) {
  if (p[0] >= 0) ::close(p[0]);
  if (p[1] >= 0) ::close(p[1]);
}

// In the forked child only async-signal-safe calls: the parent has other threads.
[[noreturn]] void exec_child(const SpawnOptions& options, char* const* argv, char* const* envp, pid_t parent, int in,
                             int out, int err, int report) {
  ::setpgid(0, 0);
  if (options.private_files) ::umask(077);
  if (options.end_with_parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the line above took effect.
    if (::getppid() != parent) ::_exit(127);
  }
  // Standard descriptors; dup2 clears close-on-exec on the copies.
  int fds[3] = {in, out, err};
  // A pipe end that landed on 0-2 (this process started with one of them closed) is moved out of the way.
  for (int& fd : fds)
    if (fd < 3) fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  for (int i = 0; i < 3; ++i) {
    ::dup2(fds[i], i);
  }
  // The shell ignores SIGPIPE and handles termination signals itself; the child starts from the defaults.
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT}) ::sigaction(sig, &dfl, nullptr);
  sigset_t empty;
  sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  ::execve(options.program.c_str(), argv, envp);
  int e = errno;
  (void)!::write(report, &e, sizeof e);
  ::_exit(127);
}

}  // namespace

std::variant<std::shared_ptr<Child>, std::string> spawn(const SpawnOptions& options, ProcessEventSink sink) {
  // A write to a child that has closed its standard input must fail with EPIPE, not end this process.
  static const bool sigpipe_ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)sigpipe_ignored;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1};
  for (int* p : {in, out, err, report}) {
    if (pipe2(p, O_CLOEXEC) != 0) {
      int e = errno;
      for (int* q : {in, out, err, report}) close_pair(q);
      return os_error_text(e);
    }
  }

  std::vector<std::string> argv_s{options.program.string()};
  argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Built before the fork: the child may not allocate.
  const ChildEnvironment env;

  // No handler of this process may run in the child between fork and exec.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) exec_child(options, argv.data(), env.get(), parent, in[0], out[1], err[1], report[1]);
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(in[0]), ::close(out[1]), ::close(err[1]), ::close(report[1]);
  if (pid < 0) {
    ::close(in[1]), ::close(out[0]), ::close(err[0]), ::close(report[0]);
    return os_error_text(fork_error);
  }
  // The report pipe closes on a successful exec; an errno arrives when exec failed.
  int exec_error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == sizeof exec_error) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(in[1]), ::close(out[0]), ::close(err[0]);
    return os_error_text(exec_error);
  }
  auto child = std::make_shared<PosixChild>(pid, in[1]);
  int pid_fd = pidfd_open(pid);
  std::thread(reader, child, out[0], err[0], pid_fd, std::move(sink)).detach();
  return std::shared_ptr<Child>(child);
}

namespace {

// Like the children above, an ended gateway stays a zombie (its end seen with WNOWAIT) until the record is
// released, so its group id cannot be handed out again while a signal may still be sent to the group.
class PosixBackgroundChild : public BackgroundChild {
 public:
  PosixBackgroundChild(pid_t pid, int pid_fd) : pid_(pid), pid_fd_(pid_fd) {}
  ~PosixBackgroundChild() override {
    if (pid_fd_ >= 0) ::close(pid_fd_);
    if (ended_now().value_or(false)) {
      reap(pid_);
      return;
    }
    // Released while it still runs: someone must collect its end, or it stays a zombie for good.
    std::thread(reap, pid_).detach();
  }
  int pid() const override { return pid_; }

  std::optional<bool> has_ended() override { return ended_now(); }

  void terminate() override { signal_group(SIGTERM); }
  void kill() override { signal_group(SIGKILL); }

  bool wait_for_end(std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (ended_now().value_or(false)) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (pid_fd_ >= 0) {
        pollfd p{pid_fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
      } else {
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
      }
    }
  }

 private:
  static void reap(pid_t pid) {
    int st;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }

  // Without reaping it.
  std::optional<bool> ended_now() {
    siginfo_t info{};
    int r;
    while ((r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    if (r != 0) return std::nullopt;
    return info.si_pid != 0;
  }

  // The group id is the child's pid, which stays reserved while the record holds the (possibly zombie) child.
  void signal_group(int sig) {
    if (::kill(-pid_, sig) != 0) ::kill(pid_, sig);
  }

  pid_t pid_;
  int pid_fd_;
};

}  // namespace

std::variant<std::unique_ptr<BackgroundChild>, BackgroundSpawnError> spawn_background(const BackgroundSpawn& spawn) {
  int out = ::open(spawn.output.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, spawn.private_files ? 0600 : 0666);
  if (out < 0) return BackgroundSpawnError{true, os_error_text(errno)};
  // posix_spawn takes the mask of this process: held private only for the moment of the spawn.
  std::optional<PrivateFileMask> mask;
  if (spawn.private_files) mask.emplace();

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  posix_spawn_file_actions_adddup2(&fa, out, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  // What this process ignores or blocks (SIGPIPE, the termination signals it handles itself) is the
  // program's own business again.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string program = spawn.program.string();
  std::vector<char*> argv{program.data(), nullptr};
  std::vector<std::string> env_s;
  env_s.reserve(spawn.environment.size());
  for (const auto& [name, value] : spawn.environment) env_s.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  mask.reset();
  ::close(out);
  if (rc != 0) return BackgroundSpawnError{false, os_error_text(rc)};
  return std::unique_ptr<BackgroundChild>(new PosixBackgroundChild(pid, pidfd_open(pid)));
}

namespace {
std::mutex g_own_mutex;
std::vector<std::string> g_own_variables;
}  // namespace

bool set_own_environment_variable(const std::string& name, const std::string& value) {
  std::lock_guard lock(g_own_mutex);
  if (name.empty() || name.find('=') != std::string::npos || std::getenv(name.c_str())) return false;
  if (::setenv(name.c_str(), value.c_str(), 0) != 0) return false;
  g_own_variables.push_back(name);
  return true;
}

std::vector<std::string> own_environment_variables() {
  std::lock_guard lock(g_own_mutex);
  return g_own_variables;
}

std::vector<std::pair<std::string, std::string>> current_environment() {
  const std::vector<std::string> own = own_environment_variables();
  std::vector<std::pair<std::string, std::string>> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    // A name may not be empty; Windows-style "=C:" entries do not occur here, but are kept whole if they do.
    auto eq = entry.find('=', 1);
    if (eq == std::string_view::npos) continue;
    std::string name(entry.substr(0, eq));
    if (std::find(own.begin(), own.end(), name) != own.end()) continue;
    out.emplace_back(std::move(name), std::string(entry.substr(eq + 1)));
  }
  return out;
}

ChildEnvironment::ChildEnvironment() {
  for (auto& [name, value] : current_environment()) entries_.push_back(name + "=" + value);
  for (auto& e : entries_) pointers_.push_back(e.data());
  pointers_.push_back(nullptr);
}

bool environment_names_ignore_case() { return false; }

void end_processes_running(const std::filesystem::path& program) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::weakly_canonical(program, ec);
  if (ec) return;
  const pid_t self = ::getpid();
  const uid_t uid = ::geteuid();
  std::vector<pid_t> ended;
  DIR* proc = ::opendir("/proc");
  if (!proc) return;
  while (dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(d->d_name, &end, 10);
    if (!end || *end != '\0' || pid <= 0 || pid == self) continue;
    std::string base = std::string("/proc/") + d->d_name;
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0 || st.st_uid != uid) continue;
    char buf[4096];
    ssize_t n = ::readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) continue;
    std::string exe(buf, static_cast<std::size_t>(n));
    // A program replaced on disk while it runs (an update) still counts as that program.
    constexpr std::string_view deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
      exe.resize(exe.size() - deleted.size());
    if (exe != target.string()) continue;
    if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ended.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  // They go at once; a moment's wait keeps the next start from meeting one of them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (pid_t pid : ended) {
    for (;;) {
      std::string stat_line;
      if (auto f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char line[512] = {0};
        if (std::fgets(line, sizeof line, f)) stat_line = line;
        std::fclose(f);
      }
      auto close_paren = stat_line.rfind(')');
      bool gone = stat_line.empty() ||
                  (close_paren != std::string::npos && close_paren + 2 < stat_line.size() &&
                   (stat_line[close_paren + 2] == 'Z' || stat_line[close_paren + 2] == 'X'));
      if (gone || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

std::string utf8_lossy(const std::string& bytes) { return text::utf8_lossy(bytes); }

}  // namespace kovra::platform
