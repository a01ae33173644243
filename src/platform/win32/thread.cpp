// Threads with a stack size of their own, the console's end signals, and the process's end on Windows.
#include "platform/thread.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "platform/ui.h"
#include "platform/win32/wide.h"

namespace kovra::platform {

namespace {

struct Job {
  std::string name;
  std::function<void()> body;
};

DWORD WINAPI trampoline(LPVOID p) {
  auto* job = static_cast<Job*>(p);
  // SetThreadDescription is there from Windows 10 1607 on; older systems simply keep the thread unnamed.
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    if (auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
      describe(GetCurrentThread(), win32::to_wide(job->name).c_str());
  }
  job->body();
  return 0;
}

std::mutex g_signal_mutex;
std::function<void()> g_on_signal;

BOOL WINAPI on_console_event(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: {
      std::function<void()> handler;
      {
        std::lock_guard lock(g_signal_mutex);
        handler = g_on_signal;
      }
      if (!handler) return FALSE;
      post_to_ui(handler);
      // For a closed console Windows ends the process when this returns: give the orderly exit its time.
      if (type == CTRL_CLOSE_EVENT) Sleep(5000);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The end of the user's session (log-off, shut-down) reaches top-level windows, not consoles: a hidden one
// hears it and runs the orderly exit before it answers, since the process may be ended right after.
LRESULT CALLBACK session_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (wparam) {
      std::function<void()> handler;
      {
        std::lock_guard lock(g_signal_mutex);
        handler = g_on_signal;
      }
      if (handler) handler();
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void watch_session_end() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = session_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KovraPosSession";
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

bool run_joined_thread(const std::string& name, std::size_t stack_size, std::function<void()> body) {
  Job job{name, std::move(body)};
  HANDLE t = CreateThread(nullptr, stack_size, trampoline, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!t) return false;
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  return true;
}

void on_termination_signal(std::function<void()> handler) {
  {
    std::lock_guard lock(g_signal_mutex);
    g_on_signal = std::move(handler);
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
  if (on_ui_thread()) watch_session_end();
  else post_to_ui(watch_session_end);
}

[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // As _exit does: no library clean-up, so a thread still inside a message box cannot hold the end up.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace kovra::platform
