// One running instance per user and session on Windows. The first instance owns a named mutex in the
// session namespace ("Local\"), its name carrying the user's SID, and serves a named pipe of the same name;
// a later launch finds the mutex owned, sends its arguments and working folder over the pipe as one JSON
// line, waits for the acknowledgement and ends. The mutex is taken before anything else starts (the server
// included), so a second launch while the first is still starting never starts a second server; a first
// instance that crashed leaves the mutex abandoned, and the next launch takes it and starts normally.
#include "platform/single_instance.h"

#include <windows.h>
#include <sddl.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/test_hooks.h"
#include "platform/ui.h"
#include "platform/win32/wide.h"

namespace kovra::platform {

namespace {

std::optional<std::wstring> user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  std::optional<std::wstring> out;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      out = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return out;
}

// Names may not hold a backslash; the identifier is a reverse domain name.
std::wstring guard_name(const std::string& app_id, const std::wstring& sid) {
  std::wstring name = win32::to_wide(app_id) + L"-" + sid;
  for (wchar_t& c : name)
    if (c == L'\\' || c == L'/') c = L'_';
  return name;
}

bool read_line(HANDLE pipe, std::string& line) {
  line.clear();
  char buf[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(pipe, buf, sizeof buf, &got, nullptr) && GetLastError() != ERROR_MORE_DATA) return false;
    if (got == 0) return false;
    line.append(buf, got);
    if (auto nl = line.find('\n'); nl != std::string::npos) {
      line.resize(nl);
      return true;
    }
    if (line.size() > (1 << 20)) return false;
  }
}

bool write_all(HANDLE pipe, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

HANDLE make_pipe(const std::wstring& path, bool first) {
  // Remote clients are refused; the default security of a pipe lets other users read it but never write to
  // it, so nobody else can knock.
  return CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                          PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
}

void serve(std::wstring path, HANDLE pipe, SecondInstanceHandler handler) {
  for (;;) {
    bool connected = ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    if (connected) {
      std::string line;
      if (read_line(pipe, line)) {
        auto msg = nlohmann::json::parse(line, nullptr, false);
        std::vector<std::string> args;
        std::string cwd;
        if (msg.is_object()) {
          if (msg["args"].is_array())
            for (auto& a : msg["args"]) if (a.is_string()) args.push_back(a.get<std::string>());
          if (msg["cwd"].is_string()) cwd = msg["cwd"].get<std::string>();
        }
        post_to_ui([handler, args, cwd]() { handler(args, cwd); });
        write_all(pipe, "ok\n");
        FlushFileBuffers(pipe);
      }
    }
    DisconnectNamedPipe(pipe);
    if (!connected) {
      // A broken instance: make a fresh one, or give up serving (the application still runs).
      CloseHandle(pipe);
      pipe = make_pipe(path, false);
      if (pipe == INVALID_HANDLE_VALUE) return;
    }
  }
}

bool knock(const std::wstring& path, const std::vector<std::string>& args) {
  std::vector<wchar_t> cwd_buf(GetCurrentDirectoryW(0, nullptr) + 1);
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd_buf.size()), cwd_buf.data());
  std::string cwd = win32::to_utf8(std::wstring_view(cwd_buf.data(), n));
  std::string msg = nlohmann::json{{"args", args}, {"cwd", cwd}}.dump(-1, ' ', false,
                                                                      nlohmann::json::error_handler_t::replace) + "\n";
  // The first instance takes the mutex before its pipe exists, and serves one caller at a time: keep
  // knocking for a while.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    HANDLE pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      std::string ack;
      bool ok = write_all(pipe, msg) && read_line(pipe, ack) && ack == "ok";
      CloseHandle(pipe);
      return ok;
    }
    if (GetLastError() == ERROR_PIPE_BUSY) WaitNamedPipeW(path.c_str(), 500);
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A first instance that hangs must not hold the second one: after 15 s it ends regardless.
bool forward(const std::wstring& path, const std::vector<std::string>& args) {
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = done->get_future();
  std::thread([path, args, done] { done->set_value(knock(path, args)); }).detach();
  return answer.wait_for(std::chrono::seconds(15)) == std::future_status::ready && answer.get();
}

}  // namespace

InstanceRole acquire_single_instance(const std::string& app_id, const std::vector<std::string>& args,
                                     SecondInstanceHandler handler) {
  auto sid = user_sid();
  if (!sid) return InstanceRole::First;  // without the user's identity the guard cannot work; the app still runs
  std::wstring name = guard_name(app_id, *sid);
  std::wstring pipe_path = L"\\\\.\\pipe\\" + name;
  // Held (never closed) for the life of the process; the system releases it when the process ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (!mutex) return InstanceRole::First;
  switch (WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
      break;
    case WAIT_ABANDONED:
      // The previous owner ended without letting go (a crash, a kill): this launch is the first now.
      journal("instance-abandoned", {});
      break;
    default:
      CloseHandle(mutex);
      forward(pipe_path, args);
      return InstanceRole::Forwarded;
  }
  HANDLE pipe = make_pipe(pipe_path, true);
  if (pipe != INVALID_HANDLE_VALUE) std::thread(serve, pipe_path, pipe, std::move(handler)).detach();
  return InstanceRole::First;
}

}  // namespace kovra::platform
