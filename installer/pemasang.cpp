/*
 * Replaces a program folder as a whole: install fills a hidden staging folder beside the target,
 * trades the two names and records in Swap where the old program now lies. The caller then runs
 * start_and_watch and, by its answer, either roll_back, which puts the old folder back under the
 * target name, or finish, which deletes it. Staging sits in the target's own parent because a
 * rename works only within one file system. Failures come back as text or as false.
 */
#include "pemasang.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "paket.h"

extern char** environ;

namespace kovra::pemasang {

namespace {

// `e` defaults to errno at the moment of the call, so a cleanup in between can overwrite the
// cause; the rename branches of install save it first and pass it in.
std::string os_error(const std::string& what, int e = errno) { return what + ": " + std::strerror(e); }

std::pair<std::string, std::string> split_path(const std::string& target) {
  // "/opt/kovra" gives "/opt" and "kovra". "/opt/kovra/" gives an empty name and a bare "kovra" an
  // empty parent; install and remove_leftovers turn both away.
  std::filesystem::path p(target);
  return {p.parent_path().string(), p.filename().string()};
}

// renameat2 with RENAME_EXCHANGE: both names stay valid at every moment.
int exchange(const std::string& a, const std::string& b) {
  // The raw call answers -1 and sets errno, which install reads to tell a missing feature from a
  // real failure.
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
}

bool copy_file(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  ::fstat(in, &st);
  // O_EXCL refuses a destination that already exists; the mask drops the setuid, setgid and sticky
  // bits.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
  bool ok = out >= 0;
  char buf[1 << 16];
  while (ok) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // A short write counts as failure. The partial copy stays, and install removes it together
    // with the staging folder.
    ok = ::write(out, buf, static_cast<std::size_t>(n)) == n;
  }
  if (out >= 0) {
    ok = ok && ::fsync(out) == 0;
    ::close(out);
  }
  ::close(in);
  return ok;
}

// Syncing the folder itself makes names created or renamed in it last through a power loss. Best
// effort: a failure goes unreported.
void sync_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool remove_tree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  // A path that was already absent counts as removed. symlink_status looks at the name itself, so
  // a dangling link would still count as left.
  return !ec && !std::filesystem::exists(std::filesystem::symlink_status(path));
}

std::vector<std::string> remove_leftovers(const std::string& target, const Log& log) {
  std::vector<std::string> removed;
  auto [parent, name] = split_path(target);
  if (parent.empty() || name.empty()) return removed;
  // For "kovra" this matches ".kovra.baru-a1B2c3" and ".kovra.lama-4711" but not
  // ".kovra.baru-abc", whose tail is not six long. A Swap still waiting for finish or roll_back
  // keeps the old program under such a name, so another install of the same target would delete
  // it.
  const std::string staging = "." + name + ".baru-", aside = "." + name + ".lama-";
  auto is_ours = [&](const std::string& entry) {
    auto tail_of = [&](const std::string& prefix) {
      return entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0 ? entry.substr(prefix.size())
                                                                                           : std::string();
    };
    // mkdtemp's six letters and digits; the pid of the installer that stepped aside.
    if (std::string tail = tail_of(staging); tail.size() == 6)
      return std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (std::string tail = tail_of(aside); !tail.empty())
      return std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
    return false;
  };
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!is_ours(entry)) continue;
    const std::string path = parent + "/" + entry;
    struct stat st {};
    // Only real folders of this user: never a link, never somebody else's.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (remove_tree(path)) {
      log("sisa pemasangan yang terputus dihapus: " + path);
      removed.push_back(entry);
    } else {
      log("sisa pemasangan yang terputus tidak dapat dihapus: " + path);
    }
  }
  return removed;
}

std::optional<std::string> install(const std::string& package_path, const std::string& target, Swap& swap, const Log& log) {
  auto [parent, name] = split_path(target);
  if (parent.empty() || name.empty()) return "folder tujuan tidak sah: " + target;
  // An install that was killed halfway leaves its staging folder (a whole program folder) behind for good.
  remove_leftovers(target, log);
  // mkdtemp fills in the X's in place, so `staging` becomes the real name. The prefix must match
  // the one remove_leftovers looks for. The folder starts with mode 0700, hence the chmod before
  // the swap.
  std::string staging = parent + "/." + name + ".baru-XXXXXX";
  if (!::mkdtemp(staging.data())) return os_error("tidak dapat membuat folder baru di " + parent);
  std::string version;
  int last = -1;
  auto err = paket::extract_package(package_path, staging, &version, [&](const paket::ExtractProgress& p) {
    int percent = p.total ? static_cast<int>(p.done * 100 / p.total) : 100;
    // Logs once per ten percent: with `last` at -1, -1 / 10 is 0, so 0 to 9 stay silent, 10 is
    // logged, 11 to 19 are silent and 20 is logged.
    if (percent / 10 != last / 10) {
      last = percent;
      log("membongkar " + std::to_string(percent) + "%");
    }
  });
  if (err) {
    remove_tree(staging);
    return "paket tidak dapat dibongkar: " + *err;
  }
  struct stat old {};
  // lstat does not follow a link, so a target that is a link to a folder is refused below.
  const bool existed = ::lstat(target.c_str(), &old) == 0;
  if (existed && !S_ISDIR(old.st_mode)) {
    remove_tree(staging);
    return "tujuan bukan folder: " + target;
  }
  // The installation's own settings are not part of a release.
  if (existed && !std::filesystem::exists(staging + "/sku.json") && std::filesystem::is_regular_file(target + "/sku.json")) {
    // Reached only when the package has no sku.json of its own; one that it carries wins over the
    // installed one.
    if (!copy_file(target + "/sku.json", staging + "/sku.json")) {
      remove_tree(staging);
      return os_error("sku.json tidak dapat dibawa");
    }
  }
  ::chmod(staging.c_str(), existed ? (old.st_mode & 07777) : 0755);
  sync_folder(staging);
  if (!existed) {
    if (::rename(staging.c_str(), target.c_str()) != 0) {
      int e = errno;
      remove_tree(staging);
      return os_error("folder baru tidak dapat dipasang", e);
    }
    sync_folder(parent);
    // The empty `previous` marks a first installation: roll_back then answers an error and finish
    // does nothing.
    swap = {target, ""};
    log("versi " + version + " terpasang di " + target);
    return std::nullopt;
  }
  if (exchange(staging, target) != 0) {
    // EINVAL and ENOSYS mean the file system or kernel lacks the exchange; other errors end the
    // install with the target untouched.
    if (errno != EINVAL && errno != ENOSYS) {
      int e = errno;
      remove_tree(staging);
      return os_error("folder baru tidak dapat dipasang", e);
    }
    // A file system without the exchange: the old folder steps aside first, then the new one takes its name.
    std::string aside = parent + "/." + name + ".lama-" + std::to_string(::getpid());
    if (::rename(target.c_str(), aside.c_str()) != 0) {
      int e = errno;
      remove_tree(staging);
      return os_error("folder lama tidak dapat dipindah", e);
    }
    if (::rename(staging.c_str(), target.c_str()) != 0) {
      int e = errno;
      ::rename(aside.c_str(), target.c_str());
      remove_tree(staging);
      return os_error("folder baru tidak dapat dipasang", e);
    }
    // From here `staging` names the old program on both routes, which is what `previous` must
    // hold.
    staging = aside;
  }
  sync_folder(parent);
  // After the exchange the staging name holds the old program, kept until the new one has started.
  swap = {target, staging};
  log("versi " + version + " terpasang di " + target);
  return std::nullopt;
}

std::optional<std::string> roll_back(const Swap& swap) {
  if (swap.previous.empty()) return std::string("tidak ada versi lama untuk dikembalikan");
  // After the exchange `previous` names the new program, so the removal below deletes that one. If
  // the exchange fails for whatever reason, two renames do the same, the first freeing the target
  // name for the second.
  if (exchange(swap.previous, swap.target) != 0) {
    std::string failed = swap.target + ".gagal-" + std::to_string(::getpid());
    if (::rename(swap.target.c_str(), failed.c_str()) != 0 || ::rename(swap.previous.c_str(), swap.target.c_str()) != 0)
      return os_error("versi lama tidak dapat dikembalikan");
    remove_tree(failed);
    return std::nullopt;
  }
  remove_tree(swap.previous);
  return std::nullopt;
}

void finish(const Swap& swap) {
  if (!swap.previous.empty()) remove_tree(swap.previous);
}

bool start_and_watch(const std::string& program, int grace_ms, const Log& log) {
  int report[2];
  // The pipe tells whether execve worked: success closes the child's write end through O_CLOEXEC
  // and the parent reads 0 bytes, while failure sends errno as one int.
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, environ);
    int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return false;
  }
  int exec_error = 0;
  ssize_t n;
  // The parent's own write end had to be closed first, or this read would never see the end after
  // a successful execve.
  while ((n = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == sizeof exec_error) {
    ::waitpid(pid, nullptr, 0);
    log(os_error("program baru tidak dapat dijalankan", exec_error));
    return false;
  }
  // A program that cannot start (a missing library, a broken build) ends within moments; one that runs
  // past the grace period, or ends with 0 (it handed over to an instance already running), has started.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  // A grace of 0 skips the loop, so a successful execve alone counts as started; 5000 allows about
  // 100 checks, 50 ms apart.
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      log("program baru berhenti saat mulai (" +
          (WIFEXITED(status) ? "kode " + std::to_string(WEXITSTATUS(status)) : "sinyal " + std::to_string(WTERMSIG(status))) +
          ")");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  log("program baru berjalan (pid " + std::to_string(pid) + ")");
  return true;
}

}  // namespace kovra::pemasang
