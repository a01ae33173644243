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
// Runs one platform check per start, chosen by the first argument, and prints labelled results; an
// unknown command or too few arguments returns 1. The env, stop and strays checks launch children
// through start(), which sets KOVRA_PROBE. main tests that variable before its arguments, so this
// same executable, found through self(), can act as the child.
std::filesystem::path self() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::filesystem::path(std::wstring(buf, n));
}
// Exits with 2 when the spawn fails, so callers can use the returned child without a null check.
// The caller owns it.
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
    // A successful read of zero bytes means end of file; waiting here would hang the child if
    // stdin were left open and silent.
    BOOL ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr);
    std::printf("stdin: %s\n", ok && got == 0 ? "eof" : "data");
    // Redirected stdout is buffered, so flushing first keeps these lines ahead of the stderr line
    // when both reach the same log.
    std::fflush(stdout);
    std::fprintf(stderr, "stderr-line\n");
    return 0;
  }
  // Long enough to outlast the checks, yet a child nobody ends still goes away after two minutes.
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
    // The second pass replaces a file that already exists, so the content printed below should be
    // "dua".
    for (const char* text : {"satu", "dua"}) {
      if (std::error_code ec = write_file_replacing(file, text)) return std::printf("replace failed: %s\n", ec.message().c_str()), 1;
    }
    // Counts the whole parent folder: if it started empty, 1 means only the target remains, and a
    // leftover temporary file would make it 2.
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
    // Comparing with optional(false) keeps an unknown state apart from a running child: an empty
    // optional prints "no".
    std::printf("running: %s\n", c->has_ended() == std::optional<bool>(false) ? "yes" : "no");
    std::printf("early wait: %s\n", c->wait_for_end(std::chrono::milliseconds(200)) ? "ended" : "timed out");
    c->terminate();
    std::printf("after terminate: %s\n", c->wait_for_end(std::chrono::seconds(10)) ? "ended" : "running");
    std::printf("has ended: %s\n", c->has_ended() == std::optional<bool>(true) ? "yes" : "no");
    return 0;
  }
  // Only the first program's path is passed to end_processes_running, so with two different paths
  // the second child shows whether others are spared. It is then killed and awaited here.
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
