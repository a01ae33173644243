#pragma once
// A private cupsd for one test process (tests/cups/cupsd.sh): raw queues printing to the capture backend.
// libcups is pointed at it through the environment; the user's own default printer settings are hidden.
#include <cups/cups.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kovra::testing {

class PrivateCups {
 public:
  // args: e.g. {"--default", "Kasir", "Kasir", "Dapur"}
  explicit PrivateCups(const std::vector<std::string>& args) {
    char tmpl[] = "/tmp/kovra-cups-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::string cmd = "bash '" + script().string() + "' start '" + dir_.string() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    ok_ = std::system(cmd.c_str()) == 0;
    setenv("CUPS_SERVER", (dir_ / "cups.sock").c_str(), 1);
    setenv("CUPS_SERVERROOT", (dir_ / "client").c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);  // no ~/.cups/lpoptions of the real user
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    cupsSetServer(nullptr);  // forget a server libcups may have cached
  }
  ~PrivateCups() {
    std::string cmd = "bash '" + script().string() + "' stop '" + dir_.string() + "'";
    (void)std::system(cmd.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool started() const { return ok_; }
  const std::filesystem::path& dir() const { return dir_; }

  // The jobs the capture backend finished for a queue, oldest first.
  std::vector<std::filesystem::path> jobs(const std::string& queue) const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir_ / "out" / queue, ec))
      if (e.path().extension() == ".bin") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Waits (bounded) for the queue's n-th job and answers its bytes and title.
  std::optional<std::pair<std::string, std::string>> wait_job(const std::string& queue, std::size_t n,
                                                              std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      auto list = jobs(queue);
      if (list.size() >= n) {
        auto bin = list[n - 1];
        auto title = bin;
        title.replace_extension(".title");
        return std::make_pair(read(bin), read(title));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  static std::filesystem::path script() {
    return std::filesystem::path(KOVRA_SOURCE_ROOT) / "tests" / "cups" / "cupsd.sh";
  }

 private:
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace kovra::testing
