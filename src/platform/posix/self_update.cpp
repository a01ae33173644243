#include "platform/self_update.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/posix/child_environment.h"
#include "platform/system.h"
#include "platform/posix/write_all.h"

namespace kovra::platform {

namespace {

std::string os_error(const char* what, int e) { return std::string(what) + ": " + std::strerror(e); }

// Letters, digits, dots and dashes of the version, for a file name that nobody can bend into a path.
std::string file_safe(const std::string& version) {
  std::string out;
  for (char c : version)
    out.push_back((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ? c : '_');
  return out.substr(0, 64);
}

}  // namespace

std::string update_platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::optional<std::string> start_installer(const InstallerStart& start) {
  std::string base = "/tmp";
  if (auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) base = *runtime;
  std::string dir = base + "/kovra-pembaruan-XXXXXX";
  // mkdtemp makes the folder 0700: nobody else can put anything where the installer will run from.
  if (!::mkdtemp(dir.data())) return os_error("tidak dapat membuat folder pemasang", errno);
  const std::string path = dir + "/kovra-pos-" + file_safe(start.version) + ".run";
  auto discard = [&]() {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  };
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) {
    int e = errno;
    discard();
    return os_error("tidak dapat menulis pemasang", e);
  }
  bool written = write_all(fd, start.package) && ::fsync(fd) == 0;
  int write_errno = errno;
  if (::close(fd) != 0 && written) written = false, write_errno = errno;
  if (!written) {
    discard();
    return os_error("tidak dapat menulis pemasang", write_errno);
  }

  std::vector<std::string> args{path};
  if (start.install_mode == "passive") args.push_back("--passive");
  // The installer refuses a package that does not carry the version the signature vouched for.
  for (const char* a : {"--target", start.program_folder.c_str(), "--version", start.version.c_str(), "--wait-fd", "3",
                        "--start", "--remove-self"})
    args.emplace_back(a);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The installer waits for the end of this pipe: its write end lives only in this process, so it closes
  // when this process has ended, however it ends.
  int wait_pipe[2], report[2];
  if (::pipe2(wait_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    discard();
    return os_error("tidak dapat menjalankan pemasang", e);
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(wait_pipe[0]), ::close(wait_pipe[1]);
    discard();
    return os_error("tidak dapat menjalankan pemasang", e);
  }
  const ChildEnvironment env;
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls here. A session of its own: the installer must survive this process
    // and whatever ends its group; it gets no parent-death signal.
    ::setsid();
    int wait_fd = wait_pipe[0] == 3 ? ::fcntl(wait_pipe[0], F_DUPFD_CLOEXEC, 4) : wait_pipe[0];
    ::dup2(wait_fd, 3);
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT}) ::sigaction(sig, &dfl, nullptr);
    sigset_t empty;
    sigemptyset(&empty);
    ::sigprocmask(SIG_SETMASK, &empty, nullptr);
    ::execve(path.c_str(), argv.data(), env.get());
    int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(wait_pipe[0]);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]), ::close(wait_pipe[1]);
    discard();
    return os_error("tidak dapat menjalankan pemasang", fork_error);
  }
  int exec_error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == sizeof exec_error) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(wait_pipe[1]);
    discard();
    return os_error("tidak dapat menjalankan pemasang", exec_error);
  }
  // wait_pipe[1] stays open on purpose until this process ends.
  return std::nullopt;
}

}  // namespace kovra::platform
