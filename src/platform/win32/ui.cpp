// The user-interface thread on Windows: the thread that called ui_init runs a message loop; jobs from any
// thread wait in a queue and a message to a message-only window wakes the loop for them. Jobs queued before
// the loop runs (a forwarded second launch can arrive that early) are run once it starts.
#include "platform/ui.h"

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace kovra::platform {

namespace {

constexpr UINT kRunJobs = WM_APP + 1;

std::atomic<DWORD> g_ui_thread{0};
std::mutex g_mutex;
std::deque<std::function<void()>> g_jobs;
HWND g_window = nullptr;
bool g_ended = false;

void run_jobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(g_mutex);
      if (g_ended || g_jobs.empty()) return;
      job = std::move(g_jobs.front());
      g_jobs.pop_front();
    }
    job();
  }
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunJobs) {
    run_jobs();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

bool ui_init(int*, char***) {
  g_ui_thread = GetCurrentThreadId();
  // A single-threaded apartment, as the shell's handlers that ShellExecuteW may hand an address to expect.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KovraPosUiThread";
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return false;
  std::lock_guard lock(g_mutex);
  g_window = hwnd;
  return true;
}

bool on_ui_thread() { return GetCurrentThreadId() == g_ui_thread.load(); }

void post_to_ui(std::function<void()> job) {
  std::lock_guard lock(g_mutex);
  if (g_ended) return;
  g_jobs.push_back(std::move(job));
  if (g_window) PostMessageW(g_window, kRunJobs, 0, 0);
}

void run_loop(std::function<void()> ready) {
  {
    std::lock_guard lock(g_mutex);
    g_jobs.push_front(std::move(ready));
    if (g_window) PostMessageW(g_window, kRunJobs, 0, 0);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  std::lock_guard lock(g_mutex);
  g_ended = true;
  g_jobs.clear();
}

void quit_loop() {
  if (on_ui_thread()) {
    PostQuitMessage(0);
    return;
  }
  post_to_ui([] { PostQuitMessage(0); });
}

}  // namespace kovra::platform
