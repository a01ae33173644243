// tray_click_probe <select|context|lbuttonup> [key...]: does to the shell's tray icon what the notification
// area does on a click: posts the icon's callback message (version 4 form: the event in the low word, the
// icon's id in the high word) to the shell's tray window, then, once the menu is open, the keys a user
// presses in it ("down", "return", "escape"), posted to the same thread's queue, which the menu reads.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HWND tray = nullptr;
  for (int i = 0; i < 100 && !tray; ++i) {
    tray = FindWindowW(L"KovraPosTray", nullptr);
    if (!tray) Sleep(50);
  }
  if (!tray) return std::puts("no tray window"), 1;
  std::string what = argv[1];
  WORD event = what == "select" ? 0x400 /* NIN_SELECT */ : what == "context" ? WM_CONTEXTMENU : WM_LBUTTONUP;
  PostMessageW(tray, WM_APP + 2, 0, MAKELPARAM(event, 1));
  Sleep(500);
  for (int i = 2; i < argc; ++i) {
    std::string key = argv[i];
    WPARAM vk = key == "down" ? VK_DOWN : key == "return" ? VK_RETURN : VK_ESCAPE;
    PostMessageW(tray, WM_KEYDOWN, vk, 1);
    PostMessageW(tray, WM_KEYUP, vk, 0xC0000001);
    Sleep(150);
  }
  std::puts("sent");
  return 0;
}
