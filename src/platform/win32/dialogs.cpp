// Message boxes on Windows: each box runs on a thread of its own, owned by no window, so several can be open
// at once and none holds up its caller, the message loop or the application's windows. A task dialog where
// the system has one (comctl32 6), a plain MessageBoxW otherwise.
#include "platform/dialogs.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <mutex>
#include <thread>

#include "platform/test_hooks.h"
#include "platform/ui.h"
#include "platform/win32/wide.h"

namespace kovra::platform {

namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Looked up rather than linked: a program without the common controls 6 manifest gets the older library,
// which has no task dialog.
TaskDialogIndirectFn task_dialog() {
  static const TaskDialogIndirectFn fn = [] {
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    return module ? reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(GetProcAddress(module, "TaskDialogIndirect")))
                  : nullptr;
  }();
  return fn;
}

// Open boxes, for the test control channel: the box's thread and, once it is known, its window.
struct OpenBox {
  std::string title;
  DWORD thread = 0;
  HWND window = nullptr;
  bool task = false;
};
std::mutex g_mutex;
std::map<long long, OpenBox> g_open;
long long g_next = 0;
bool g_controls_added = false;

HWND find_box_window(long long id) {
  std::lock_guard lock(g_mutex);
  auto it = g_open.find(id);
  if (it == g_open.end()) return nullptr;
  if (it->second.window) return it->second.window;
  struct Search {
    HWND found = nullptr;
  } search;
  EnumThreadWindows(it->second.thread, [](HWND hwnd, LPARAM p) -> BOOL {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (std::wstring_view(cls) != L"#32770") return TRUE;
    reinterpret_cast<Search*>(p)->found = hwnd;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  it->second.window = search.found;
  return search.found;
}

void add_controls() {
  if (g_controls_added || !test_hooks_enabled()) return;
  g_controls_added = true;
  add_control_command("dialogs", [](const nlohmann::json&, ControlReply reply) {
    nlohmann::json out = nlohmann::json::array();
    std::lock_guard lock(g_mutex);
    // "style": which of the two kinds of box is on screen ("" until its thread has started it).
    for (auto& [id, box] : g_open)
      out.push_back({{"id", id}, {"title", box.title}, {"style", box.thread == 0 ? "" : box.task ? "task" : "plain"}});
    reply(true, out);
  });
  add_control_command("answer", [](const nlohmann::json& req, ControlReply reply) {
    long long id = req.value("dialog", -1LL);
    HWND hwnd = find_box_window(id);
    if (!hwnd) return reply(false, "no such dialog");
    const std::string how = req.value("response", std::string("ok"));
    bool task = false;
    {
      std::lock_guard lock(g_mutex);
      auto it = g_open.find(id);
      if (it == g_open.end()) return reply(false, "no such dialog");
      task = it->second.task;
    }
    // What the user's click does: a button press, or the window's close (Escape, the title bar's X).
    if (how == "close") PostMessageW(hwnd, WM_CLOSE, 0, 0);
    else if (task) PostMessageW(hwnd, TDM_CLICK_BUTTON, how == "cancel" ? IDCANCEL : IDOK, 0);
    else PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(how == "cancel" ? IDCANCEL : IDOK, BN_CLICKED), 0);
    reply(true, nullptr);
  });
}

long long track(const std::string& title) {
  add_controls();
  std::lock_guard lock(g_mutex);
  long long id = ++g_next;
  g_open[id] = OpenBox{title};
  return id;
}

void started(long long id, bool task) {
  std::lock_guard lock(g_mutex);
  g_open[id].thread = GetCurrentThreadId();
  g_open[id].task = task;
}

void untrack(long long id) {
  std::lock_guard lock(g_mutex);
  g_open.erase(id);
}

HRESULT CALLBACK on_task_event(HWND hwnd, UINT notification, WPARAM, LPARAM, LONG_PTR ref) {
  if (notification == TDN_CREATED) {
    std::lock_guard lock(g_mutex);
    if (auto it = g_open.find(static_cast<long long>(ref)); it != g_open.end()) it->second.window = hwnd;
  }
  return S_OK;
}

// Shows the box on the calling thread and waits for it; true only for the OK role's button.
bool run_box(long long id, const std::wstring& title, const std::wstring& text, const std::wstring* ok_label,
             const std::wstring* cancel_label) {
  if (TaskDialogIndirectFn show = task_dialog()) {
    started(id, true);
    TASKDIALOG_BUTTON buttons[2] = {};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszContent = text.c_str();
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pfCallback = on_task_event;
    config.lpCallbackData = static_cast<LONG_PTR>(id);
    if (ok_label && cancel_label) {
      buttons[0] = {IDOK, ok_label->c_str()};
      buttons[1] = {IDCANCEL, cancel_label->c_str()};
      config.pButtons = buttons;
      config.cButtons = 2;
      config.nDefaultButton = IDOK;
    } else {
      config.dwCommonButtons = TDCBF_OK_BUTTON;
    }
    int pressed = 0;
    if (SUCCEEDED(show(&config, &pressed, nullptr, nullptr))) return pressed == IDOK;
  }
  started(id, false);
  UINT kind = MB_ICONINFORMATION | MB_SETFOREGROUND | (ok_label ? MB_OKCANCEL : MB_OK);
  // The plain box has the system's OK and Cancel in the two roles; the prompt's own labels need the task dialog.
  return MessageBoxW(nullptr, text.c_str(), title.c_str(), kind) == IDOK;
}

}  // namespace

void show_message_box(const std::string& title, const std::string& text) {
  long long id = track(title);
  journal("message", {{"dialog", id}, {"title", title}, {"text", text}});
  std::thread([id, title = win32::to_wide(title), text = win32::to_wide(text)] {
    run_box(id, title, text, nullptr, nullptr);
    untrack(id);
  }).detach();
}

void show_prompt(const PromptOptions& options, std::function<void(bool accepted)> on_answer) {
  long long id = track(options.title);
  journal("prompt", {{"dialog", id},
                     {"title", options.title},
                     {"text", options.text},
                     {"buttons", {options.ok_label, options.cancel_label}}});
  std::thread([id, title = win32::to_wide(options.title), text = win32::to_wide(options.text),
               ok = win32::to_wide(options.ok_label), cancel = win32::to_wide(options.cancel_label),
               on_answer = std::move(on_answer)]() mutable {
    bool accepted = run_box(id, title, text, &ok, &cancel);
    untrack(id);
    // The answer is the caller's business on the UI thread, as everything else the shell does with it.
    post_to_ui([accepted, on_answer = std::move(on_answer)] {
      journal("prompt-answer", {{"accepted", accepted}});
      if (on_answer) on_answer(accepted);
    });
  }).detach();
}

}  // namespace kovra::platform
