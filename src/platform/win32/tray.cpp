// The tray on Windows: one icon in the notification area (Shell_NotifyIconW) owned by a hidden window of
// the UI thread. A click on the icon, left or right, opens the menu at the pointer; a chosen item reaches
// the window as WM_COMMAND and from there the menu handler. When Explorer restarts it announces
// "TaskbarCreated" and the icon is added again.
#include "platform/tray.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/test_hooks.h"
#include "platform/win32/wide.h"

namespace kovra::platform {
namespace {

constexpr UINT kTrayCallback = WM_APP + 2;
constexpr UINT kIconId = 1;

struct Tray {
  HWND window = nullptr;
  HMENU menu = nullptr;
  HICON icon = nullptr;
  std::vector<TrayMenuItem> items;  // the item with command id i + 1 is items[i]
  std::wstring tooltip;
  std::function<void(const std::string&)> on_menu_item;
  UINT taskbar_created = 0;
  bool version4 = false;  // the shell sends NIN_SELECT and WM_CONTEXTMENU for clicks
};

Tray* g_tray = nullptr;  // UI thread only; kept for the life of the process

NOTIFYICONDATAW icon_data() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = g_tray->window;
  nid.uID = kIconId;
  nid.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (g_tray->icon ? NIF_ICON : 0);
  nid.uCallbackMessage = kTrayCallback;
  nid.hIcon = g_tray->icon;
  lstrcpynW(nid.szTip, g_tray->tooltip.c_str(), static_cast<int>(std::size(nid.szTip)));
  return nid;
}

bool add_icon() {
  NOTIFYICONDATAW nid = icon_data();
  if (!Shell_NotifyIconW(NIM_ADD, &nid)) return false;
  nid.uVersion = NOTIFYICON_VERSION_4;
  g_tray->version4 = Shell_NotifyIconW(NIM_SETVERSION, &nid) != FALSE;
  return true;
}

void show_menu() {
  POINT at;
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(g_tray->window);
  TrackPopupMenuEx(g_tray->menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, g_tray->window, nullptr);
  PostMessageW(g_tray->window, WM_NULL, 0, 0);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!g_tray) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == kTrayCallback) {
    // The event is the low word. With version 4 a click is NIN_SELECT (left, or Enter) or WM_CONTEXTMENU
    // (right, or the menu key); an older shell sends only the button-up messages.
    UINT event = LOWORD(lparam);
    bool click = g_tray->version4 ? event == NIN_SELECT || event == NIN_KEYSELECT || event == WM_CONTEXTMENU
                                  : event == WM_LBUTTONUP || event == WM_RBUTTONUP;
    if (click) {
      journal("tray-menu-shown", {});
      show_menu();
    }
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wparam) == 0) {
    std::size_t index = LOWORD(wparam);
    if (index >= 1 && index <= g_tray->items.size() && g_tray->on_menu_item) {
      // The handler may take the tray's own state (an exit, a rebuilt window): it gets a copy of the id.
      std::string id = g_tray->items[index - 1].id;
      g_tray->on_menu_item(id);
    }
    return 0;
  }
  if (g_tray->taskbar_created != 0 && message == g_tray->taskbar_created) {
    journal("tray-added", {{"accepted", add_icon()}, {"again", true}});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A 32-bit icon from the RGBA pixels: colour in a top-down BGRA section, transparency from its alpha.
HICON make_icon(const TrayIcon& icon) {
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t(icon.width) * icon.height * 4)
    return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(icon.width);
  header.bV5Height = -static_cast<LONG>(icon.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!colour) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < std::size_t(icon.width) * icon.height; ++i) {
    out[i * 4 + 0] = icon.rgba[i * 4 + 2];
    out[i * 4 + 1] = icon.rgba[i * 4 + 1];
    out[i * 4 + 2] = icon.rgba[i * 4 + 0];
    out[i * 4 + 3] = icon.rgba[i * 4 + 3];
  }
  HBITMAP mask = CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON result = CreateIconIndirect(&info);
  DeleteObject(colour);
  if (mask) DeleteObject(mask);
  return result;
}

void register_control() {
  add_control_command("tray", [](const nlohmann::json& req, ControlReply reply) {
    if (!req.contains("item") || !req["item"].is_string()) return reply(false, "tray: item missing");
    if (!tray_activate(req["item"].get<std::string>())) return reply(false, "tray: no such item");
    reply(true, nullptr);
  });
  add_control_command("tray_menu", [](const nlohmann::json&, ControlReply reply) {
    nlohmann::json out = nlohmann::json::array();
    for (const TrayMenuItem& i : tray_menu_items())
      out.push_back({{"id", i.id}, {"text", i.text}, {"enabled", i.enabled}});
    reply(true, out);
  });
  // What the notification area knows of the icon: Explorer answers NIM_MODIFY only for an icon it holds.
  add_control_command("tray_icon", [](const nlohmann::json&, ControlReply reply) {
    if (!g_tray) return reply(false, "no tray");
    NOTIFYICONDATAW nid = icon_data();
    bool held = Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
    reply(true, {{"held", held}, {"tooltip", win32::to_utf8(g_tray->tooltip)}, {"icon", g_tray->icon != nullptr}});
  });
}

}  // namespace

std::optional<std::string> create_tray(const TrayOptions& options) {
  if (g_tray) return "the tray exists already";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KovraPosTray";
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return "the tray window cannot be created";
  auto* tray = new Tray;
  tray->items = options.items;
  tray->tooltip = win32::to_wide(options.tooltip);
  tray->on_menu_item = options.on_menu_item;
  tray->menu = CreatePopupMenu();
  if (!tray->menu) {
    delete tray;
    return "the tray menu cannot be created";
  }
  for (std::size_t i = 0; i < options.items.size(); ++i) {
    const TrayMenuItem& item = options.items[i];
    UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED);
    if (!AppendMenuW(tray->menu, flags, i + 1, win32::to_wide(item.text).c_str())) {
      DestroyMenu(tray->menu);
      delete tray;
      return "the tray menu item " + item.id + " cannot be created";
    }
  }
  // A top-level window that is never shown: a message-only one would not hear "TaskbarCreated".
  tray->window = CreateWindowExW(0, wc.lpszClassName, L"Kovra PoS", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, nullptr);
  if (!tray->window) {
    DestroyMenu(tray->menu);
    delete tray;
    return "the tray window cannot be created";
  }
  if (options.icon) tray->icon = make_icon(*options.icon);
  tray->taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  g_tray = tray;
  bool accepted = add_icon();
  journal("tray-added", {{"accepted", accepted}, {"again", false}});
  register_control();
  // Without a notification area yet (Explorer still starting) the icon comes with "TaskbarCreated".
  return std::nullopt;
}

std::vector<TrayMenuItem> tray_menu_items() {
  std::vector<TrayMenuItem> out;
  if (!g_tray) return out;
  // Read back from the menu itself, so what tests see is the menu as built.
  int count = GetMenuItemCount(g_tray->menu);
  for (int i = 0; i < count; ++i) {
    UINT command = GetMenuItemID(g_tray->menu, i);
    if (command == 0 || command > g_tray->items.size()) continue;
    wchar_t text[256] = {};
    GetMenuStringW(g_tray->menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    UINT state = GetMenuState(g_tray->menu, static_cast<UINT>(i), MF_BYPOSITION);
    out.push_back({g_tray->items[command - 1].id, win32::to_utf8(text), (state & (MF_GRAYED | MF_DISABLED)) == 0});
  }
  return out;
}

bool tray_activate(const std::string& id) {
  if (!g_tray) return false;
  for (std::size_t i = 0; i < g_tray->items.size(); ++i) {
    if (g_tray->items[i].id != id) continue;
    // As a click in the menu does: the command reaches the tray window.
    SendMessageW(g_tray->window, WM_COMMAND, MAKEWPARAM(i + 1, 0), 0);
    return true;
  }
  return false;
}

}  // namespace kovra::platform
