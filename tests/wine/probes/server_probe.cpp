// server_probe: the server program's contract as the shell relies on it, and nothing more, so the shell's
// supervision can be proved under wine (the stand-in server has no Windows build): started without
// arguments it opens a loopback listener, reports "[boot] Siap. http://127.0.0.1:<port>", and ends with
// code 0 when "shutdown" arrives on its standard input; with "--backup" it writes a backup file into the
// data folder (%APPDATA%\QIRO, made when missing) and reports "[backup] Selesai: <path>". What it saw goes
// to the file SERVER_PROBE_LOG names, one line each: "start <pid>", "stdin <line>", "end".
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/system.h"

using namespace kovra::platform;

namespace {

void note(const std::string& line) {
  auto log = env_var("SERVER_PROBE_LOG");
  if (!log) return;
  std::string text = read_file_bytes(std::filesystem::path(std::wstring(log->begin(), log->end()))).value_or("");
  (void)write_file_replacing(std::filesystem::path(std::wstring(log->begin(), log->end())), text + line + "\n");
}

void say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int backup() {
  auto roaming = roaming_app_data();
  if (!roaming) return say("APPDATA tidak ada."), 1;
  std::filesystem::path folder = *roaming / L"QIRO" / L"backup";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path file = folder / L"qiro-cadangan.sql";
  if (auto err = write_file_replacing(file, "-- cadangan\n")) return say("Backup gagal: " + err.message()), 1;
  say("[backup] Mulai");
  say("[backup] Selesai: " + path_utf8(file));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  note("start " + std::to_string(GetCurrentProcessId()));
  if (argc > 1 && std::string(argv[1]) == "--backup") {
    int rc = backup();
    note("end");
    return rc;
  }
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return say("[boot] Gagal membuka port."), 1;
  // The data folder, made by the server as the real one makes it.
  if (auto roaming = roaming_app_data()) {
    std::error_code ec;
    std::filesystem::create_directories(*roaming / L"QIRO" / L"logs", ec);
  }
  say("[boot] Menyiapkan database…");
  std::fprintf(stderr, "peringatan uji\n");
  std::fflush(stderr);
  say("[boot] Siap. http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
  char buf[256];
  std::string line;
  while (std::fgets(buf, sizeof buf, stdin)) {
    line += buf;
    if (line.empty() || line.back() != '\n') continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    note("stdin " + line);
    if (line == "shutdown") break;
    line.clear();
  }
  closesocket(s);
  note("end");
  return 0;
}
