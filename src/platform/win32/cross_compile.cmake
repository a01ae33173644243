# cmake -DCXX=<mingw g++> -DSRC=<src/> -DOUT=<dir> -P cross_compile.cmake
if(NOT CXX OR NOT EXISTS "${CXX}")
  message("SKIPPED: mingw-w64 compiler x86_64-w64-mingw32-g++-posix not installed")
  return()
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/include")
# Only the JSON headers from the host's include folder, never its C library headers.
file(CREATE_LINK "${JSON_INCLUDE}/nlohmann" "${OUT}/include/nlohmann" SYMBOLIC)
file(GLOB sources "${SRC}/platform/win32/*.cpp")
# Plain core files and shared platform files that the Windows backend uses.
list(APPEND sources "${SRC}/printing.cpp" "${SRC}/platform/files.cpp" "${SRC}/google_callback.cpp")
set(flags -std=c++20 -Wall -Wextra -Werror -O1 -DUNICODE -D_UNICODE -I${SRC} -isystem ${OUT}/include)
set(objects)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  string(REPLACE "/" "_" obj "${rel}")
  set(obj "${OUT}/${obj}.o")
  execute_process(COMMAND "${CXX}" ${flags} -c "${source}" -o "${obj}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cross-compiling ${rel} failed")
  endif()
  list(APPEND objects "${obj}")
endforeach()

# Link the printing path and the process facts into a tiny program: every winspool and kernel32 import
# (GetCurrentPackageFullName included) must resolve.
file(WRITE "${OUT}/print_probe.cpp" [=[
// print_probe [list] | --packaged | print <printer|-> [small|pattern|empty] [file to copy the data to]
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include "platform/system.h"
#include "printing.h"
int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 1 && a[0] == "--packaged") {
    std::puts(kovra::platform::is_packaged() ? "packaged" : "not packaged");
    return 0;
  }
  if (a.size() >= 2 && a[0] == "print") {
    std::optional<std::string> printer;
    if (a[1] != "-") printer = a[1];
    std::string kind = a.size() > 2 ? a[2] : "small";
    std::vector<unsigned char> data;
    if (kind == "pattern") {
      data.resize(1 << 20);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>((i * 7 + (i >> 8)) & 255);
    } else if (kind != "empty") {
      data = {0x1b, 0x40, 'o', 'k', 0x0a, 0x00, 0xff};
    }
    if (a.size() > 3) {
      std::FILE* f = std::fopen(a[3].c_str(), "wb");
      if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) return 3;
      std::fclose(f);
    }
    auto err = kovra::print_raw(printer, data);
    std::puts(err ? err->c_str() : "ok");
    return err ? 1 : 0;
  }
  auto list = kovra::list_printers();
  if (list.error) { std::puts(list.error->c_str()); return 1; }
  for (auto& p : list.printers) std::printf("%s%s\n", p.name.c_str(), p.is_default ? " *" : "");
  return 0;
}
]=])
set(link_objects)
foreach(obj IN LISTS objects)
  if(obj MATCHES "(printing|spooler|system|files)\\.cpp\\.o$")
    list(APPEND link_objects "${obj}")
  endif()
endforeach()
execute_process(COMMAND "${CXX}" ${flags} "${OUT}/print_probe.cpp" ${link_objects} -static -o "${OUT}/print_probe.exe"
                -lwinspool RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking the printing probe against winspool failed")
endif()
# Child processes: a probe that starts itself in the roles a test under wine needs (see
# tests/wine/process.sh), linked against the process backend alone.
file(WRITE "${OUT}/process_probe.cpp" [=[
// process_probe lines | stdin | kill | orphan <pid file> [bound] | missing | alive <pid>   (roles: emit, echo, sleep)
#include <windows.h>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>
#include "platform/process.h"
using namespace kovra::platform;
namespace {
std::string self() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::string out;
  for (DWORD i = 0; i < n; ++i) out.push_back(static_cast<char>(buf[i]));
  return out;
}
struct Events {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> lines;
  bool done = false;
  ProcessEventSink sink() {
    return [this](ProcessEvent e) {
      std::lock_guard l(m);
      if (e.kind == ProcessEvent::Stdout) lines.push_back("out:" + e.line);
      if (e.kind == ProcessEvent::Stderr) lines.push_back("err:" + e.line);
      if (e.kind == ProcessEvent::Terminated) {
        lines.push_back("exit:" + (e.status.code ? std::to_string(*e.status.code) : std::string("?")));
        done = true;
      }
      cv.notify_all();
    };
  }
  void print() {
    std::unique_lock l(m);
    cv.wait_for(l, std::chrono::seconds(60), [this] { return done; });
    for (auto& s : lines) std::printf("%s\n", s.c_str());
  }
};
std::shared_ptr<Child> start(const std::vector<std::string>& args, Events& ev, bool end_with_parent = false) {
  SpawnOptions o{self(), args};
  o.end_with_parent = end_with_parent;
  auto r = spawn(o, ev.sink());
  if (auto* e = std::get_if<std::string>(&r)) {
    std::printf("spawn failed: %s\n", e->c_str());
    std::exit(2);
  }
  return std::get<std::shared_ptr<Child>>(r);
}
}  // namespace
int main(int argc, char** argv) {
  std::string role = argc > 1 ? argv[1] : "";
  if (role == "emit") {
    std::printf("a\r\nb %s\n", argc > 2 ? argv[2] : "");
    std::fflush(stdout);
    std::fputs("e\n", stderr);
    std::fflush(stderr);
    std::fputs("tail", stdout);
    std::fflush(stdout);
    return 3;
  }
  if (role == "echo") {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::printf("got %s\n", line.c_str());
    return 0;
  }
  if (role == "sleep") {
    Sleep(120000);
    return 0;
  }
  if (role == "alive") {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, std::stoul(argv[2]));
    bool alive = h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    std::printf("%s\n", alive ? "alive" : "gone");
    return 0;
  }
  Events ev;
  if (role == "lines") {
    auto child = start({"emit", "dua \"kata\" \\ di sini\\"}, ev);
    ev.print();
    std::printf("write after end: %s\n", child->write_stdin("x\n") ? "yes" : "no");
    return 0;
  }
  if (role == "stdin") {
    auto child = start({"echo"}, ev);
    if (!child->write_stdin("shutdown\n")) std::printf("write failed\n");
    ev.print();
    return 0;
  }
  if (role == "kill") {
    auto child = start({"sleep"}, ev);
    Sleep(300);
    std::printf("kill: %s\n", child->kill() ? "yes" : "no");
    ev.print();
    std::printf("kill again: %s\n", child->kill() ? "yes" : "no");
    return 0;
  }
  if (role == "orphan") {
    auto child = start({"sleep"}, ev, argc > 3 && std::string(argv[3]) == "bound");
    std::ofstream(argv[2]) << child->pid() << "\n";
    Sleep(300);
    // Dies without any clean-up of its own, as a crashed or killed shell does.
    TerminateProcess(GetCurrentProcess(), 9);
  }
  if (role == "missing") {
    auto r = spawn({"C:\\tidak-ada\\qiro.exe", {}}, ev.sink());
    std::printf("%s\n", std::holds_alternative<std::string>(r) ? "refused" : "started");
    return 0;
  }
  return 1;
}
]=])
set(process_objects)
foreach(obj IN LISTS objects)
  if(obj MATCHES "win32_process\\.cpp\\.o$")
    list(APPEND process_objects "${obj}")
  endif()
endforeach()
execute_process(COMMAND "${CXX}" ${flags} "${OUT}/process_probe.cpp" ${process_objects} -static -o "${OUT}/process_probe.exe"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking the process probe failed")
endif()

# The WhatsApp gateway's needs: sealing (DPAPI), a file replaced whole, a background program with its
# streams on a file and its environment as given, and ending the strays of one program by path (see
# tests/wine/gateway.sh). A child learns its role from KOVRA_PROBE, since it is started without arguments.
file(WRITE "${OUT}/gateway_probe.cpp" [=[
// gateway_probe seal | replace <file> | env <log> | stop <log> | strays <program a> <program b> <log>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include "platform/process.h"
#include "platform/secrets.h"
#include "platform/system.h"
using namespace kovra::platform;
namespace {
std::filesystem::path self() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::filesystem::path(std::wstring(buf, n));
}
std::unique_ptr<BackgroundChild> start(const std::filesystem::path& program, const std::string& role,
                                       const std::filesystem::path& log,
                                       std::vector<std::pair<std::string, std::string>> extra = {}) {
  std::vector<std::pair<std::string, std::string>> env{{"KOVRA_PROBE", role}};
  if (auto root = env_var("SystemRoot")) env.emplace_back("SystemRoot", *root);
  env.insert(env.end(), extra.begin(), extra.end());
  auto r = spawn_background({program, env, log});
  if (auto* e = std::get_if<BackgroundSpawnError>(&r)) {
    std::printf("spawn failed: %s\n", e->text.c_str());
    std::exit(2);
  }
  return std::move(std::get<0>(r));
}
int child(const std::string& role) {
  if (role == "env") {
    for (auto& [k, v] : current_environment()) std::printf("%s=%s\n", k.c_str(), v.c_str());
    char c;
    DWORD got = 0;
    BOOL ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr);
    std::printf("stdin: %s\n", ok && got == 0 ? "eof" : "data");
    std::fflush(stdout);
    std::fprintf(stderr, "stderr-line\n");
    return 0;
  }
  Sleep(120000);
  return 0;
}
}  // namespace
int main(int argc, char** argv) {
  if (const char* role = std::getenv("KOVRA_PROBE")) return child(role);
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "seal") {
    SealOutcome one = seal_secret("rahasia \xE2\x9C\x93");
    if (!one.sealed) return std::printf("seal failed: %s\n", one.error.c_str()), 1;
    std::printf("unseal: %s\n", unseal_secret(*one.sealed) == std::string("rahasia \xE2\x9C\x93") ? "same" : "different");
    std::printf("not sealed: %s\n", unseal_secret("bukan segel") ? "opened" : "refused");
    return 0;
  }
  if (what == "replace" && argc > 2) {
    std::filesystem::path file = argv[2];
    for (const char* text : {"satu", "dua"}) {
      if (std::error_code ec = write_file_replacing(file, text)) return std::printf("replace failed: %s\n", ec.message().c_str()), 1;
    }
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(file.parent_path())) (void)e, ++entries;
    std::printf("content: %s\nentries: %d\n", read_file_bytes(file).value_or("?").c_str(), entries);
    return 0;
  }
  if (what == "env" && argc > 2) {
    auto c = start(self(), "env", argv[2], {{"SATU", "1"}, {"KOSONG", ""}});
    std::printf("ended: %s\n", c->wait_for_end(std::chrono::seconds(30)) ? "yes" : "no");
    return 0;
  }
  if (what == "stop" && argc > 2) {
    auto c = start(self(), "sleep", argv[2]);
    std::printf("running: %s\n", c->has_ended() == std::optional<bool>(false) ? "yes" : "no");
    std::printf("early wait: %s\n", c->wait_for_end(std::chrono::milliseconds(200)) ? "ended" : "timed out");
    c->terminate();
    std::printf("after terminate: %s\n", c->wait_for_end(std::chrono::seconds(10)) ? "ended" : "running");
    std::printf("has ended: %s\n", c->has_ended() == std::optional<bool>(true) ? "yes" : "no");
    return 0;
  }
  if (what == "strays" && argc > 4) {
    auto a = start(argv[2], "sleep", argv[4]);
    auto b = start(argv[3], "sleep", argv[4]);
    Sleep(500);
    end_processes_running(argv[2]);
    std::printf("same path: %s\n", a->wait_for_end(std::chrono::seconds(10)) ? "ended" : "running");
    std::printf("other path: %s\n", b->has_ended() == std::optional<bool>(false) ? "running" : "ended");
    b->kill();
    b->wait_for_end(std::chrono::seconds(10));
    return 0;
  }
  return 1;
}
]=])
set(gateway_objects)
foreach(obj IN LISTS objects)
  if(obj MATCHES "(win32_process|win32_secrets|win32_system|win32_random|platform_files)\\.cpp\\.o$")
    list(APPEND gateway_objects "${obj}")
  endif()
endforeach()
execute_process(COMMAND "${CXX}" ${flags} "${OUT}/gateway_probe.cpp" ${gateway_objects} -static -o "${OUT}/gateway_probe.exe"
                -lcrypt32 -lbcrypt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking the gateway probe failed")
endif()

# The sign-in's loopback listener over Winsock, SHA-256 and randomness through bcrypt, HTTPS through WinHTTP:
# a probe that serves one callback to itself (a request line in pieces, beside an idle connection).
file(WRITE "${OUT}/signin_probe.cpp" [=[
#include <winsock2.h>
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include "google_callback.h"
#include "platform/digest.h"
#include "platform/random.h"
#include "platform/https.h"
#include "platform/loopback.h"
static SOCKET dial(std::uint16_t port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}
int main() {
  kovra::platform::Socket listener;
  if (auto err = kovra::platform::listen_loopback(listener, 128)) { std::printf("listen: %s\n", err->c_str()); return 1; }
  std::uint16_t port = 0;
  kovra::platform::local_port(listener, port);
  std::thread browser([port] {
    SOCKET idle = dial(port);
    SOCKET s = dial(port);
    send(s, "GET /google/callback?code=ko", 28, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send(s, "de&state=st HTTP/1.1\r\n\r\n", 26, 0);
    char buf[2048];
    int n = recv(s, buf, sizeof buf, 0);
    std::printf("reply %d bytes\n", n);
    closesocket(s);
    closesocket(idle);
  });
  kovra::CallbackResult r = kovra::await_google_callback(std::move(listener), "st");
  browser.join();
  std::printf("code %s\n", r.code ? r.code->c_str() : r.failure.c_str());
  auto d = kovra::platform::sha256("abc");
  std::printf("sha256 %02x%02x%02x%02x\n", d[0], d[1], d[2], d[3]);
  unsigned char bytes[12];
  std::printf("random %d\n", kovra::platform::random_bytes(bytes, sizeof bytes) ? 12 : 0);
  kovra::platform::HttpsRequest req;
  req.url = "https://127.0.0.1:1/token";
  req.total_timeout = std::chrono::milliseconds(2000);
  std::printf("https %d\n", static_cast<int>(kovra::platform::https_request(req).outcome));
  return 0;
}
]=])
set(signin_objects)
foreach(obj IN LISTS objects)
  if(obj MATCHES "(google_callback|loopback|digest|random|https)\\.cpp\\.o$")
    list(APPEND signin_objects "${obj}")
  endif()
endforeach()
execute_process(COMMAND "${CXX}" ${flags} "${OUT}/signin_probe.cpp" ${signin_objects} -static -o "${OUT}/signin_probe.exe"
                -lws2_32 -lbcrypt -lwinhttp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking the sign-in probe against ws2_32, bcrypt and winhttp failed")
endif()

list(LENGTH sources n)
message("cross-compiled ${n} files; linked the print, process, gateway and sign-in probes in ${OUT}")
