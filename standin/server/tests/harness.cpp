/*
 * Runs the qiro program as a child process for tests and talks to it over pipes, raw sockets and
 * HTTP. Qiro::start builds an environment, Qiro::run hands it to a Proc, and the port parsed from
 * the ready line is the one Api::call connects to. Two reader threads per Proc append output lines
 * under one mutex and signal the condition variable that the line waits sleep on. Requests need a
 * successful start(), since port is 0 until then; stop() asks for an orderly end, and ~Proc kills
 * what is still running.
 */
#include "harness.h"

#include "api.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/time.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

extern char** environ;

namespace qiro::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // The process id keeps test programs running side by side apart, the random number several
  // folders within one program.
  path = fs::temp_directory_path() / ("qiro-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(path);
}

TempDir::~TempDir() {
  // With an error_code remove_all reports failure instead of throwing, which would end the program
  // when it happens in a destructor.
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string binary() { return QIRO_BINARY; }

Proc::Proc(const std::vector<std::string>& argv, const EnvChanges& env) {
  // Writing "shutdown" to a process that has already ended must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  // Merging through a map lets a change replace the inherited value instead of adding a second
  // entry of the same name.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq == std::string::npos) continue;
    vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v)
      vars[k] = *v;
    else
      vars.erase(k);
  }
  std::vector<std::string> envs;
  for (const auto& [k, v] : vars) envs.push_back(k + "=" + v);

  int in[2], out[2], err[2];
  // Close-on-exec keeps these descriptors out of other children. One that held a copy of a write
  // end would keep the reader from ever seeing end of file. The dup2 copies below don't carry the
  // flag, so 0, 1 and 2 survive execve.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    // execve does not search PATH, so argv[0] must be a path to the program.
    execve(a[0], a.data(), e.data());
    // Reached only when execve failed. _exit skips the exit handlers and stdio buffers copied from
    // the test program; wait_exit then answers 127.
    _exit(127);
  }
  // The parent must drop the child's ends: as long as it held out[1] or err[1] itself, its own
  // readers would never get end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_fd_ = in[1];
  out_thread_ = std::thread(&Proc::reader, this, out[0], &out_, &out_eof_);
  err_thread_ = std::thread(&Proc::reader, this, err[0], &err_, &err_eof_);
}

Proc::~Proc() {
  // The kill comes before the joins because the readers end only once the write ends of their
  // pipes are closed.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    wait_exit(5000);
  }
  close_stdin();
  if (out_thread_.joinable()) out_thread_.join();
  if (err_thread_.joinable()) err_thread_.join();
}

// Runs on its own thread and keeps an unfinished line in `pending` between reads: "ab\ncd" stores
// "ab" and holds "cd" until more arrives. `lines` and `eof` point into this Proc, so both threads
// must be joined before it goes away.
void Proc::reader(int fd, std::vector<std::string>* lines, bool* eof) {
  std::string pending;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::lock_guard<std::mutex> lk(mu_);
      lines->push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
      cv_.notify_all();
    }
  }
  close(fd);
  std::lock_guard<std::mutex> lk(mu_);
  // Output that ends without a line break still counts as a line.
  if (!pending.empty()) lines->push_back(pending);
  *eof = true;
  cv_.notify_all();
}

// Searches from the first line ever stored, so text printed before the call is found at once, and
// a repeated call with the same text answers the same line again.
std::optional<std::string> Proc::wait_line(const std::vector<std::string>& lines, const std::string& text,
                                           int timeout_ms) {
  std::unique_lock<std::mutex> lk(mu_);
  std::optional<std::string> found;
  auto check = [&] {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) {
        found = l;
        return true;
      }
    // `lines` is compared by address to pick the matching end flag, so callers must pass out_ or
    // err_ itself, not a copy. At end of file the wait stops early and answers none.
    return (&lines == &out_ ? out_eof_ : err_eof_);
  };
  cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), check);
  return found;
}

std::optional<std::string> Proc::wait_out(const std::string& text, int timeout_ms) {
  return wait_line(out_, text, timeout_ms);
}
std::optional<std::string> Proc::wait_err(const std::string& text, int timeout_ms) {
  return wait_line(err_, text, timeout_ms);
}

void Proc::send(const std::string& text) {
  if (in_fd_ < 0) return;
  ssize_t ignored = ::write(in_fd_, text.data(), text.size());
  (void)ignored;
}

void Proc::close_stdin() {
  if (in_fd_ >= 0) ::close(in_fd_);
  in_fd_ = -1;
}

std::optional<int> Proc::wait_exit(int timeout_ms) {
  // A child can be reaped only once, so later calls must answer from the stored status.
  if (status_) return status_;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      if (WIFEXITED(st)) {
        status_ = WEXITSTATUS(st);
      } else {
        signaled_ = true;
        // A child ended by SIGKILL (9) gives 137.
        status_ = 128 + WTERMSIG(st);
      }
      // Let the readers collect the last lines.
      if (out_thread_.joinable()) out_thread_.join();
      if (err_thread_.joinable()) err_thread_.join();
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<std::string> Proc::out_lines() {
  std::lock_guard<std::mutex> lk(mu_);
  return out_;
}
std::vector<std::string> Proc::err_lines() {
  std::lock_guard<std::mutex> lk(mu_);
  return err_;
}

int port_of(const std::string& line) {
  const std::string marker = "http://127.0.0.1:";
  auto at = line.find(marker);
  if (at == std::string::npos) return 0;
  // atoi stops at the first character that is no digit, so a path or text after the port does no
  // harm.
  return std::atoi(line.c_str() + at + marker.size());
}

int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t l = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  close(s);
  return ntohs(a.sin_port);
}

std::string raw_exchange(int port, const std::string& bytes, int timeout_ms) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return "";
  }
  // The limits hold for each single send or recv, not for the whole exchange. 1500 ms becomes 1 s
  // and 500000 µs.
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // A refused request may be answered before all of it was sent; what the server no longer reads is dropped.
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(s);
  return out;
}

int raw_status(const std::string& answer) {
  // In "HTTP/1.1 413" the status starts at index 9, and 12 characters are the least that hold all
  // three digits.
  if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
  return std::atoi(answer.c_str() + 9);
}

EnvChanges Qiro::base_env() const {
  // Inherited QIRO_ names are mapped to none, which makes Proc erase them. QIRO_PORT must be set
  // after that loop, or an inherited one would wipe it out.
  EnvChanges env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QIRO_", 5) == 0) env[std::string(*e).substr(0, std::strcspn(*e, "="))] = std::nullopt;
  env["APPDATA"] = home.path.string();
  env["LOCALAPPDATA"] = home.path.string();
  env["PROGRAMDATA"] = std::nullopt;
  env["QIRO_PORT"] = "0";
  return env;
}

std::unique_ptr<Proc> Qiro::run(const std::vector<std::string>& args, const EnvChanges& extra) const {
  EnvChanges env = base_env();
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> argv{binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<Proc>(argv, env);
}

void Qiro::start(const EnvChanges& extra) {
  // The new process starts before the assignment destroys the old Proc, so call stop() first when
  // restarting on the same data folder.
  proc = run({}, extra);
  auto ready = proc->wait_out("[boot] Siap.", 20000);
  // A failed ASSERT leaves only this function; the calling test goes on with the port unchanged.
  ASSERT_TRUE(ready) << "no ready line";
  port = port_of(*ready);
  ASSERT_GT(port, 0) << *ready;
}

void Qiro::stop() {
  // This tests whether there is a status, not its value, so an exit code of 0 counts as ended too.
  if (!proc || proc->wait_exit(0)) return;
  proc->send("shutdown\n");
  proc->wait_exit(15000);
}

}  // namespace qiro::test

// ---- JSON client over a running qiro ----

namespace qiro::test {

Answer Api::call(const std::string& method, const std::string& path, const json& body, const std::string& token,
                 const httplib::Headers& extra, int read_timeout_s) const {
  httplib::Client cli("127.0.0.1", q.port);
  cli.set_read_timeout(read_timeout_s, 0);
  httplib::Headers headers = extra;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  std::string payload = body.is_null() ? "" : body.dump();
  auto send = [&]() -> httplib::Result {
    if (method == "POST") return cli.Post(path, headers, payload, "application/json");
    if (method == "PUT") return cli.Put(path, headers, payload, "application/json");
    if (method == "DELETE") return cli.Delete(path, headers, payload, "application/json");
    if (method == "PATCH") return cli.Patch(path, headers, payload, "application/json");
    // Any other method name ends up here as a GET, and the body is not sent.
    return cli.Get(path, headers);
  };
  auto res = send();
  Answer a;
  if (!res) return a;
  a.status = res->status;
  a.headers = res->headers;
  // Parsing without exceptions turns a body that is not JSON into a discarded value, so a test can
  // still check the status.
  a.body = res->body.empty() ? json(nullptr) : json::parse(res->body, nullptr, false);
  return a;
}

json Api::seed(const json& fixture) const {
  auto a = post("/api/_test/seed", fixture);
  EXPECT_EQ(a.status, 201) << a.body.dump();
  return a.body;
}

std::string Api::sign_up(const std::string& email, const std::string& password, const std::string& name) const {
  auto a = post("/api/auth/sign-up/email", {{"name", name}, {"email", email}, {"password", password}});
  EXPECT_EQ(a.status, 200) << a.body.dump();
  // A missing token gives "", but value() throws when the body is not an object.
  return a.body.value("token", std::string());
}

std::pair<std::string, std::string> Api::owner_with_store(const std::string& email,
                                                          const std::string& store_name) const {
  std::string token = sign_up(email);
  auto a = post("/api/mobile/onboarding", {{"name", store_name}, {"storeType", "RETAIL"}}, token);
  EXPECT_EQ(a.status, 200) << a.body.dump();
  return {token, a.body.value("storeId", std::string())};
}

}  // namespace qiro::test
