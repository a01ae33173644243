// The stand-in WhatsApp gateway. It talks to nobody: it records how it was started, so the tests can see
// what the shell handed it, and behaves as WA_GATEWAY_MODE asks (see README.md).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using nlohmann::ordered_json;

void write_line(const std::string& text) {
  std::string line = text + "\n";
  std::size_t off = 0;
  while (off < line.size()) {
    ssize_t n = ::write(1, line.data() + off, line.size() - off);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

// A credential shows as the request log of the stand-in server shows it: a short SHA-256 fingerprint.
std::string fingerprint(std::string_view value) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(value.data()), value.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return "[disaring:" + std::string(hex, 12) + "]";
}

bool is_credential(std::string_view name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* word : {"TOKEN", "SECRET", "PASSWORD", "KEY"})
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

void append_file(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (!text.empty()) (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

// Written from the handler itself: only write(2) is safe there.
void note_ignored(int sig) {
  char line[] = "{\"wa_gateway\":\"sinyal\",\"nomor\":00,\"diabaikan\":true}\n";
  char* digits = std::strstr(line, "00");
  digits[0] = static_cast<char>('0' + sig / 10 % 10);
  digits[1] = static_cast<char>('0' + sig % 10);
  (void)!::write(1, line, sizeof line - 1);
}

// The webhook address when it is plain http on this machine ("http://127.0.0.1:<port>" or localhost): the only
// kind this stand-in talks to, so a test run never reaches anything outside.
struct Loopback {
  int port = 0;
  std::string host;
};
bool loopback_of(const std::string& url, Loopback& out) {
  for (const char* prefix : {"http://127.0.0.1:", "http://localhost:"}) {
    std::string p(prefix);
    if (url.rfind(p, 0) != 0) continue;
    std::string rest = url.substr(p.size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.size() > 5 || rest.find_first_not_of("0123456789") != std::string::npos) return false;
    out.port = std::stoi(rest);
    out.host = p.substr(7) + rest;
    return out.port > 0 && out.port < 65536;
  }
  return false;
}

// One POST of a JSON body to the webhook; the answer is read and dropped.
void post_webhook(const Loopback& to, const std::string& path, const std::string& secret, const std::string& body) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(to.port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::string req = "POST " + path + " HTTP/1.1\r\nHost: " + to.host +
                      "\r\nContent-Type: application/json\r\nX-Webhook-Secret: " + secret +
                      "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::size_t off = 0;
    while (off < req.size()) {
      ssize_t n = ::send(fd, req.data() + off, req.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    char buf[1024];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
  }
  ::close(fd);
}

// The heartbeat the server takes as "the gateway is alive": every 2 s while it runs.
void beat_forever() {
  const char* url = std::getenv("WEBHOOK_URL");
  const char* path = std::getenv("WEBHOOK_PATH");
  const char* secret = std::getenv("WEBHOOK_SECRET");
  Loopback to;
  if (!url || !path || !secret || *path != '/' || !loopback_of(url, to)) return;
  const char* store = std::getenv("TUNNEL_STORE_ID");
  std::string body = ordered_json{{"type", "detak"}, {"storeId", store ? store : ""}}.dump();
  for (;;) {
    post_webhook(to, path, secret, body);
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
}

}  // namespace

int main() {
  if (sodium_init() < 0) return 2;
  const char* mode_env = std::getenv("WA_GATEWAY_MODE");
  std::string mode = mode_env && *mode_env ? mode_env : "stay";

  ordered_json env = ordered_json::object();
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name(entry.substr(0, eq));
    std::string value(entry.substr(eq + 1));
    env[name] = is_credential(name) ? fingerprint(value) : value;
  }
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  ordered_json start = {{"wa_gateway", "mulai"}, {"ms", now.count()}, {"pid", ::getpid()}, {"mode", mode}, {"env", env}};
  write_line(start.dump(-1, ' ', false, ordered_json::error_handler_t::replace));

  // Its database: each start notes the store it serves, so a test can tell kept files from fresh ones.
  if (const char* db = std::getenv("SQLITE_PATH"); db && *db) {
    const char* store = std::getenv("TUNNEL_STORE_ID");
    append_file(db, std::string("store=") + (store ? store : "") + "\n");
    append_file(std::string(db) + "-wal", "");
    append_file(std::string(db) + "-shm", "");
  }

  if (mode == "exit") return 1;
  if (mode.rfind("exit-after=", 0) == 0) {
    double seconds = std::strtod(mode.c_str() + 11, nullptr);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    write_line(R"({"wa_gateway":"selesai"})");
    return 1;
  }
  std::thread(beat_forever).detach();
  if (mode == "ignore-term") {
    struct sigaction sa {};
    sa.sa_handler = note_ignored;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  }
  for (;;) ::pause();
}
