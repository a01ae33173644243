// Children started with posix_spawn in a process group of their own, their output read on one thread per
// child that polls both pipes and a pidfd: the end of the process is noticed even when a grandchild still
// holds the pipes, and every byte already written is read before the termination event.
#include "platform/process.h"
#include "platform/text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
  }
  int pid() const override { return pid_; }

  bool write_stdin(const std::string& bytes) override {
    std::lock_guard lock(mutex_);
    if (stdin_fd_ < 0 || reaped_.load()) return false;
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = ::write(stdin_fd_, bytes.data() + off, bytes.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }

  bool kill() override {
    // The group id stays reserved while any member lives, so the group kill is safe after the child has
    // been reaped too and takes down a grandchild left behind.
    // Whether the child was still ours is read before the kill: the reaper may mark it gone while the
    // kill is being delivered, and that kill still counts.
    const bool already_reaped = reaped_.load();
    bool group = ::kill(-pid_, SIGKILL) == 0;
    if (already_reaped) return false;
    return group || ::kill(pid_, SIGKILL) == 0;
  }

  void mark_reaped() {
    std::lock_guard lock(mutex_);
    reaped_.store(true);
    // Once the child is gone its standard input is useless; writing to it must fail, not raise SIGPIPE.
    if (stdin_fd_ >= 0) ::close(stdin_fd_), stdin_fd_ = -1;
  }

 private:
  pid_t pid_;
  int stdin_fd_;
  std::mutex mutex_;
  std::atomic<bool> reaped_{false};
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
  bool exited = false;
  while (!exited) {
    pollfd fds[3];
    int count = 0;
    int out_i = -1, err_i = -1, pid_i = -1;
    if (out_fd >= 0) out_i = count, fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) err_i = count, fds[count++] = {err_fd, POLLIN, 0};
    if (pid_fd >= 0) pid_i = count, fds[count++] = {pid_fd, POLLIN, 0};
    if (pid_fd < 0 && out_fd < 0 && err_fd < 0) break;
    int r = ::poll(fds, count, pid_fd >= 0 ? -1 : 200);
    if (r < 0 && errno == EINTR) continue;
    if (out_i >= 0 && fds[out_i].revents) drain(out_fd, out_lines, emit_out, false);
    if (err_i >= 0 && fds[err_i].revents) drain(err_fd, err_lines, emit_err, false);
    if (pid_i >= 0 && fds[pid_i].revents) exited = true;
    if (pid_fd < 0) {
      // No pidfd (old kernel): ask without blocking.
      int st;
      if (::waitpid(child->pid(), &st, WNOHANG) == child->pid()) {
        exited = true;
        // Put the status back into view for the code below.
        pid_fd = -2;
        child->mark_reaped();
        if (out_fd >= 0) drain(out_fd, out_lines, emit_out, true);
        if (err_fd >= 0) drain(err_fd, err_lines, emit_err, true);
        ExitStatus status;
        if (WIFEXITED(st)) status.code = WEXITSTATUS(st);
        if (WIFSIGNALED(st)) status.signal = WTERMSIG(st);
        out_lines.finish(emit_out);
        err_lines.finish(emit_err);
        if (out_fd >= 0) ::close(out_fd);
        if (err_fd >= 0) ::close(err_fd);
        sink({ProcessEvent::Terminated, {}, status});
        return;
      }
    }
  }
  int st = 0;
  while (::waitpid(child->pid(), &st, 0) < 0 && errno == EINTR) {
  }
  child->mark_reaped();
  if (pid_fd >= 0) ::close(pid_fd);
  // Everything the child wrote before it ended is in the pipes now; take it without waiting for a
  // grandchild that may keep them open.
  if (out_fd >= 0) fcntl(out_fd, F_SETFL, fcntl(out_fd, F_GETFL) | O_NONBLOCK), drain(out_fd, out_lines, emit_out, true);
  if (err_fd >= 0) fcntl(err_fd, F_SETFL, fcntl(err_fd, F_GETFL) | O_NONBLOCK), drain(err_fd, err_lines, emit_err, true);
  out_lines.finish(emit_out);
  err_lines.finish(emit_err);
  if (out_fd >= 0) ::close(out_fd);
  if (err_fd >= 0) ::close(err_fd);
  ExitStatus status;
  if (WIFEXITED(st)) status.code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) status.signal = WTERMSIG(st);
  sink({ProcessEvent::Terminated, {}, status});
}

}  // namespace

std::variant<std::shared_ptr<Child>, std::string> spawn(const SpawnOptions& options, ProcessEventSink sink) {
  // A write to a child that has closed its standard input must fail with EPIPE, not end this process.
  static const bool sigpipe_ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)sigpipe_ignored;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return os_error_text(errno);
  if (pipe2(out, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]), ::close(in[1]);
    return os_error_text(e);
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    return os_error_text(e);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_s{options.program};
  argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = posix_spawn(&pid, options.program.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]), ::close(out[1]), ::close(err[1]);
  if (rc != 0) {
    ::close(in[1]), ::close(out[0]), ::close(err[0]);
    return os_error_text(rc);
  }
  auto child = std::make_shared<PosixChild>(pid, in[1]);
  int pid_fd = pidfd_open(pid);
  std::thread(reader, child, out[0], err[0], pid_fd, std::move(sink)).detach();
  return std::shared_ptr<Child>(child);
}

std::string utf8_lossy(const std::string& bytes) { return text::utf8_lossy(bytes); }

}  // namespace kovra::platform
