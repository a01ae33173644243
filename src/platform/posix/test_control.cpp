#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/bridge.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/ui.h"

namespace kovra::platform {

namespace {

std::mutex g_mutex;
nlohmann::json g_journal = nlohmann::json::array();
long long g_seq = 0;
std::map<std::string, ControlHandler> g_commands;
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

struct Connection {
  int fd = -1;
  std::mutex write_mutex;
  ~Connection() { ::close(fd); }
  void send(const nlohmann::json& m) {
    std::string line = m.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(write_mutex);
    size_t off = 0;
    while (off < line.size()) {
      ssize_t n = ::send(fd, line.data() + off, line.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }
};

void handle(const std::shared_ptr<Connection>& conn, const nlohmann::json& req) {
  nlohmann::json id = req.contains("id") ? req["id"] : nlohmann::json(nullptr);
  auto replied = std::make_shared<bool>(false);
  ControlReply reply = [conn, id, replied](bool ok, const nlohmann::json& v) {
    if (*replied) return;
    *replied = true;
    nlohmann::json m = {{"id", id}, {"ok", ok}};
    m[ok ? "result" : "error"] = v;
    conn->send(m);
  };
  std::string cmd = req.value("cmd", "");
  ControlHandler handler;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_commands.find(cmd);
    if (it != g_commands.end()) handler = it->second;
  }
  if (!handler) return reply(false, "unknown control command " + cmd);
  post_to_ui([handler, req, reply]() { handler(req, reply); });
}

void serve_connection(std::shared_ptr<Connection> conn) {
  std::string buffer;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(conn->fd, buf, sizeof buf);
    if (n <= 0) return;
    buffer.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = buffer.find('\n')) != std::string::npos) {
      auto req = nlohmann::json::parse(buffer.substr(0, nl), nullptr, false);
      buffer.erase(0, nl + 1);
      if (req.is_object()) handle(conn, req);
    }
  }
}

void add_builtins() {
  add_control_command("ping", [](const nlohmann::json&, ControlReply r) { r(true, "pong"); });
  add_control_command("journal", [](const nlohmann::json& req, ControlReply r) {
    long long since = req.value("since", 0LL);
    nlohmann::json out = nlohmann::json::array();
    std::lock_guard lock(g_mutex);
    for (auto& e : g_journal)
      if (e["seq"].get<long long>() > since) out.push_back(e);
    r(true, out);
  });
  add_control_command("windows", [](const nlohmann::json&, ControlReply r) { r(true, describe_windows()); });
  add_control_command("window", [](const nlohmann::json& req, ControlReply r) {
    auto err = test_window_op(req.value("label", ""), req);
    if (err) r(false, *err);
    else r(true, nullptr);
  });
  add_control_command("eval", [](const nlohmann::json& req, ControlReply r) {
    evaluate_in_page(req.value("window", ""), req.value("script", ""), r);
  });
  add_control_command("snapshot", [](const nlohmann::json& req, ControlReply r) {
    snapshot_page(req.value("window", ""), req.value("path", ""), r);
  });
}

}  // namespace

bool test_hooks_enabled() {
  static const bool enabled = [] {
    auto v = env_var("KOVRA_TEST_CONTROL");
    return v && !v->empty();
  }();
  return enabled;
}

void journal(const std::string& kind, nlohmann::json entry) {
  if (!test_hooks_enabled()) return;
  if (!entry.is_object()) entry = {{"value", entry}};
  std::lock_guard lock(g_mutex);
  entry["seq"] = ++g_seq;
  entry["kind"] = kind;
  entry["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  g_journal.push_back(std::move(entry));
}

void write_journal_file() {
  if (!test_hooks_enabled()) return;
  std::string path = *env_var("KOVRA_TEST_CONTROL") + ".journal.json";
  std::string text;
  {
    std::lock_guard lock(g_mutex);
    text = g_journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  // The journal holds what the pages asked and saw: the user's alone, never written through a link.
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  ::close(fd);
  if (off == text.size()) std::rename(tmp.c_str(), path.c_str());
}

void add_control_command(const std::string& name, ControlHandler handler) {
  std::lock_guard lock(g_mutex);
  g_commands[name] = std::move(handler);
}

void start_test_control() {
  if (!test_hooks_enabled()) return;
  add_builtins();
  std::string path = *env_var("KOVRA_TEST_CONTROL");
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof addr.sun_path) {
    console_error_line("[test] control channel unavailable");
    return;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  // The channel can drive the windows and read the pages: its socket exists only with the user's rights
  // (never, even briefly, with the usual ones), and a peer of another user is turned away.
  const mode_t mask = ::umask(0177);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(mask);
  if (!bound || ::listen(fd, 16) != 0) {
    console_error_line("[test] control channel unavailable: " + path);
    ::close(fd);
    return;
  }
  std::thread([fd]() {
    for (;;) {
      int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (errno == EINTR) continue;
        return;
      }
      ucred peer{};
      socklen_t len = sizeof peer;
      if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
        ::close(c);
        continue;
      }
      auto conn = std::make_shared<Connection>();
      conn->fd = c;
      std::thread(serve_connection, conn).detach();
    }
  }).detach();
}

}  // namespace kovra::platform
