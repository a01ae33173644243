// update-standin: the maker's update feed for tests, over TLS with a certificate authority made at start
// (the Google stand-in's key material). It serves what the test put in its folder: the feed at
// /unduh/desktop/latest.json and packages at /paket/<name>; the test signs them. See README.md.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "../google/tls.h"

namespace {

using json = nlohmann::json;

// Serves files from one folder over TLS on a loopback port and notes each file request in a shared
// log that a test can read back. main writes the CA certificate, registers the routes, binds, then
// prints the address and certificate path as one JSON line. Request handlers share the log under a
// mutex, while this pointer lets the stdin watcher stop the server.
httplib::Server* g_server = nullptr;

// An unreadable path gives nullopt, which becomes a 404; an empty file gives an empty string and
// is served as a 200.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Keeps a package request inside its folder: "app-1.2.exe" passes, while "..", ".hidden" and names
// holding a slash or backslash do not.
bool plain_name(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

// Input is discarded; end of file or a read error ends the loop, and stop() then makes
// listen_after_bind return in main.
void stop_when_stdin_closes() {
  std::thread([] {
    char buf[256];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    if (g_server) g_server->stop();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--dir") dir = argv[i + 1];
  if (dir.empty()) {
    std::fprintf(stderr, "usage: update-standin --dir DIR\n");
    return 2;
  }
  // Without this, writing to a connection the client has closed could end the process.
  std::signal(SIGPIPE, SIG_IGN);
  google_standin::TlsMaterial tls = google_standin::make_tls_material();
  const std::string ca_path = dir + "/ca.pem";
  {
    std::ofstream out(ca_path, std::ios::binary | std::ios::trunc);
    out << tls.ca_pem;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", ca_path.c_str());
      return 1;
    }
  }
  std::mutex mutex;
  json log = json::array();
  auto note = [&](const httplib::Request& req, int status, std::size_t bytes) {
    std::lock_guard lock(mutex);
    log.push_back({{"path", req.path}, {"status", status}, {"bytes", bytes}});
  };
  auto serve = [&](const httplib::Request& req, httplib::Response& res, const std::string& path, const char* type) {
    auto body = read_file(path);
    if (!body) {
      res.status = 404;
      note(req, 404, 0);
      return;
    }
    // The size must be noted before the body is moved into the response.
    note(req, 200, body->size());
    res.set_content(std::move(*body), type);
  };

  httplib::SSLServer server(tls.server_cert, tls.server_key);
  if (!server.is_valid()) {
    std::fprintf(stderr, "TLS server could not be set up\n");
    return 1;
  }
  server.Get("/unduh/desktop/latest.json", [&](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, dir + "/latest.json", "application/json");
  });
  server.Get(R"(/paket/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    if (!plain_name(name)) {
      res.status = 404;
      note(req, 404, 0);
      return;
    }
    serve(req, res, dir + "/paket/" + name, "application/octet-stream");
  });
  // Reading the log adds no entry, so a test can poll it without changing what it counts.
  server.Get("/_uji/catatan", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    res.set_content(log.dump(), "application/json");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "cannot bind 127.0.0.1\n");
    return 1;
  }
  // Set before the watcher starts, or an already closed stdin would find a null pointer and never
  // stop the server.
  g_server = &server;
  stop_when_stdin_closes();
  std::cout << json{{"url", "https://127.0.0.1:" + std::to_string(port)}, {"ca", ca_path}}.dump() << std::endl;
  server.listen_after_bind();
  return 0;
}
