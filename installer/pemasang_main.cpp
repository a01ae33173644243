// kovra-installer: the installer of a Linux release package (the packer appends the program folder to it).
//
//   <package>.run --target DIR [--version V] [--passive] [--wait-fd N] [--start] [--remove-self]
//
// --version names the version the caller means to install (the shell passes the version the signature
// vouched for); a package that carries another one is refused and nothing changes.
// Without --passive it asks once on the terminal before it changes anything. --wait-fd waits until the
// given descriptor reaches its end (the shell that started it has ended). --start starts DIR/qiro-desktop
// afterwards and puts the old folder back when the new program does not start.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "paket.h"
#include "pemasang.h"

using namespace kovra;

namespace {

void say(const std::string& text) {
  std::string line = "[pemasang] " + text + "\n";
  (void)!::write(2, line.data(), line.size());
}

int usage() {
  say("pakai: <paket>.run --target FOLDER [--version V] [--passive] [--wait-fd N] [--start] [--remove-self]");
  return 2;
}

// Until every copy of the write end is closed: the shell that started us has ended.
bool wait_for_end(int fd, int timeout_ms) {
  char buf[64];
  for (int waited = 0; waited < timeout_ms;) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 200);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      waited += 200;
      continue;
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
  return false;
}

// The package and the private folder the shell wrote it into.
void remove_package(const std::string& self) {
  ::unlink(self.c_str());
  ::rmdir(std::filesystem::path(self).parent_path().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string target, self, wanted;
  bool passive = false, start = false, remove_self = false;
  int wait_fd = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--passive") passive = true;
    else if (a == "--start") start = true;
    else if (a == "--remove-self") remove_self = true;
    else if (a == "--target" && i + 1 < argc) target = argv[++i];
    else if (a == "--version" && i + 1 < argc) wanted = argv[++i];
    else if (a == "--wait-fd" && i + 1 < argc) wait_fd = std::atoi(argv[++i]);
    else return usage();
  }
  if (target.empty()) return usage();
  // Only the descriptors we were given: nothing else the shell had open may leak into the new program.
  if (wait_fd > 3) ::close_range(3, static_cast<unsigned>(wait_fd) - 1, 0);
  ::close_range(wait_fd >= 3 ? static_cast<unsigned>(wait_fd) + 1 : 3, ~0u, 0);
  std::error_code ec;
  self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || self.empty()) {
    say("paket ini tidak dapat dibaca");
    return 1;
  }
  auto version = paket::package_version(self);
  if (!version) {
    say("paket ini rusak");
    return 1;
  }
  target = std::filesystem::absolute(target).lexically_normal().string();
  if (!target.empty() && target.back() == '/') target.pop_back();

  if (!wanted.empty() && *version != wanted) {
    say("paket ini berisi versi " + *version + ", bukan " + wanted + "; tidak dipasang");
    // Nothing changed: once the shell that started us has ended, the till comes back as it was.
    if (wait_fd >= 0) wait_for_end(wait_fd, 120000);
    if (start) pemasang::start_and_watch(target + "/qiro-desktop", 0, say);
    if (remove_self) remove_package(self);
    return 1;
  }

  if (!passive) {
    std::cerr << "Memasang Kovra PoS " << *version << " ke " << target << ". Lanjutkan? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y")) {
      say("dibatalkan");
      return 1;
    }
  }
  if (wait_fd >= 0) {
    say("menunggu aplikasi ditutup");
    if (!wait_for_end(wait_fd, 120000)) {
      say("aplikasi tidak tertutup dalam 2 menit; pembaruan dibatalkan");
      return 1;
    }
    ::close(wait_fd);
  }
  say("memasang Kovra PoS " + *version);
  pemasang::Swap swap;
  auto err = pemasang::install(self, target, swap, say);
  if (err) {
    say("gagal: " + *err);
    // The till comes back as it was.
    if (start) pemasang::start_and_watch(target + "/qiro-desktop", 0, say);
  } else if (start && !pemasang::start_and_watch(target + "/qiro-desktop", 5000, say)) {
    if (auto back = pemasang::roll_back(swap)) {
      say("gagal mengembalikan versi lama: " + *back);
    } else {
      say("versi lama dikembalikan");
      pemasang::start_and_watch(target + "/qiro-desktop", 0, say);
    }
    err = "program baru tidak berjalan";
  } else {
    pemasang::finish(swap);
    say("selesai");
  }
  if (remove_self) remove_package(self);
  return err ? 1 : 0;
}
