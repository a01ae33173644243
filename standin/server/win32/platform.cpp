// The Windows side of the server's platform seam: the wide API for paths and the environment, the console's
// control events for the stop requests.
#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "platform.h"

// In kernel32 since Windows 8; declared by the SDK only for desktop-family builds of that version.
extern "C" LONG WINAPI GetCurrentPackageFullName(UINT32* packageFullNameLength, PWSTR packageFullName);

namespace qiro::platform {

namespace {

std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::mutex g_stop_mu;
std::function<void(const std::string&)> g_stop;

BOOL WINAPI on_console_event(DWORD event) {
  std::function<void(const std::string&)> stop;
  {
    std::lock_guard<std::mutex> lk(g_stop_mu);
    stop = std::move(g_stop);
    g_stop = nullptr;
  }
  if (!stop) return TRUE;
  const char* what = event == CTRL_C_EVENT       ? "CTRL_C"
                     : event == CTRL_BREAK_EVENT ? "CTRL_BREAK"
                                                 : "CTRL_CLOSE";
  stop(what);
  // The system ends the process once this returns for a closing console: wait for the server to stop.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(5000);
  return TRUE;
}

}  // namespace

void prepare_process() {
  // Windows has no SIGPIPE: a send to a client that is gone fails with an error.
}

void on_stop(std::function<void(const std::string& what)> stop) {
  {
    std::lock_guard<std::mutex> lk(g_stop_mu);
    g_stop = std::move(stop);
  }
  SetConsoleCtrlHandler(&on_console_event, TRUE);
}

bool stdin_is_pipe() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE; }

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

std::filesystem::path exe_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::filesystem::current_path() / L"qiro.exe";
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> env(const char* name) {
  const wchar_t* v = _wgetenv(widen(name).c_str());
  if (!v) return std::nullopt;
  return narrow(v);
}

bool packaged() {
  UINT32 length = 0;
  return GetCurrentPackageFullName(&length, nullptr) == ERROR_INSUFFICIENT_BUFFER;
}

std::filesystem::path path_of(const std::string& utf8) { return std::filesystem::path(widen(utf8)); }

std::string path_text(const std::filesystem::path& p) { return narrow(p.wstring()); }

std::FILE* open_file(const std::filesystem::path& p, const char* mode) {
  return _wfopen(p.c_str(), widen(mode).c_str());
}

void kill_self() {
  TerminateProcess(GetCurrentProcess(), 137);
  std::_Exit(137);
}

}  // namespace qiro::platform
