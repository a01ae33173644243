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
// Gathers one child's events as text lines in arrival order, all under the mutex. The sink
// captures this, so the object must outlive every event the child can still deliver.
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
        // A termination without a code becomes "exit:?"; the emit role's return value gives
        // "exit:3".
        lines.push_back("exit:" + (e.status.code ? std::to_string(*e.status.code) : std::string("?")));
        done = true;
      }
      cv.notify_all();
    };
  }
  // Waits for the Terminated event, but for 60 seconds at most; after that it prints whatever has
  // arrived, and a missing exit line shows the child never reported its end.
  void print() {
    std::unique_lock l(m);
    cv.wait_for(l, std::chrono::seconds(60), [this] { return done; });
    for (auto& s : lines) std::printf("%s\n", s.c_str());
  }
};
// Runs this same executable again with the role as its first argument. A failed spawn ends the
// probe with code 2, so callers always get a child.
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
    // Leaves the last output without a newline, so the reader meets an unfinished line at end of
    // stream.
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
    // Outlasts the 60-second wait in print, so a kill that did not work cannot pass for a normal
    // exit.
    Sleep(120000);
    return 0;
  }
  if (role == "alive") {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, std::stoul(argv[2]));
    // A zero wait only polls: a timeout means the process has not ended. A failed open counts as
    // gone.
    bool alive = h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    std::printf("%s\n", alive ? "alive" : "gone");
    return 0;
  }
  Events ev;
  if (role == "lines") {
    // The space, inner quotes and trailing backslash must survive command-line quoting; emit
    // repeats the argument after "b ".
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
    // The temporary stream closes at the end of this statement, so the pid is on disk before
    // TerminateProcess, which would discard buffered data.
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
