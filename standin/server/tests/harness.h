#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qiro::test {

// A fresh folder under the system temp folder, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
};

using EnvChanges = std::map<std::string, std::optional<std::string>>;  // none: unset

// A child process with piped standard input, output and error, read line by line in the background.
class Proc {
 public:
  Proc(const std::vector<std::string>& argv, const EnvChanges& env);
  ~Proc();

  // Waits until a line containing `text` appears on stdout (or stderr); answers it.
  std::optional<std::string> wait_out(const std::string& text, int timeout_ms = 15000);
  std::optional<std::string> wait_err(const std::string& text, int timeout_ms = 15000);
  void send(const std::string& text);
  void close_stdin();
  // The exit code, or 128+signal for a killed process; none when it is still running after the time-out.
  std::optional<int> wait_exit(int timeout_ms = 15000);
  bool killed_by_signal() const { return signaled_; }
  std::vector<std::string> out_lines();
  std::vector<std::string> err_lines();
  pid_t pid() const { return pid_; }

 private:
  std::optional<std::string> wait_line(const std::vector<std::string>& lines, const std::string& text, int timeout_ms);
  void reader(int fd, std::vector<std::string>* lines, bool* eof);

  pid_t pid_ = -1;
  int in_fd_ = -1;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> out_, err_;
  bool out_eof_ = false, err_eof_ = false;
  std::thread out_thread_, err_thread_;
  std::optional<int> status_;
  bool signaled_ = false;
};

// The qiro binary under test with its own data folder; port 0 lets it pick a free one.
struct Qiro {
  TempDir home;
  std::unique_ptr<Proc> proc;
  int port = 0;
  std::filesystem::path data_dir() const { return home.path / "QIRO"; }

  // The environment every run gets: the data folder in `home`, a free port, no inherited QIRO_ settings.
  EnvChanges base_env() const;
  // Starts and waits for the ready line; fails the test when it does not come.
  void start(const EnvChanges& extra = {});
  void stop();
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  // A second run of the same program, e.g. with --backup.
  std::unique_ptr<Proc> run(const std::vector<std::string>& args, const EnvChanges& extra = {}) const;
};

// Sends raw bytes to 127.0.0.1:<port> and reads until the server closes or `timeout_ms` passes; answers what
// came back ("" when the connection was closed without a byte).
std::string raw_exchange(int port, const std::string& bytes, int timeout_ms = 10000);
// The status of an HTTP answer in raw bytes, or 0 when there is none.
int raw_status(const std::string& answer);

std::string binary();
// The port in a readiness line, or 0.
int port_of(const std::string& line);
// A port that is free right now.
int free_port();

}  // namespace qiro::test
