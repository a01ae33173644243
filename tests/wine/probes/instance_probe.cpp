// instance_probe first <id> | hold <id> | once <id>
//   first: takes the single-instance guard as the shell does, prints its role and, as the first, waits to be
//          killed; hold: opens the guard's mutex by its documented name (session namespace, the id and the
//          user's SID) and keeps it open; once: takes the guard, prints its role and ends.
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <string>

#include "platform/single_instance.h"

using namespace kovra::platform;

static std::wstring sid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  wchar_t* text = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
  std::wstring out = text ? text : L"";
  LocalFree(text);
  return out;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string what = argv[1], id = argv[2];
  if (what == "hold") {
    std::wstring name = L"Local\\" + std::wstring(id.begin(), id.end()) + L"-" + sid();
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    std::printf("%s\n", m ? "holding" : "no mutex");
    std::fflush(stdout);
    if (m) Sleep(INFINITE);
    return m ? 0 : 1;
  }
  auto role = acquire_single_instance(id, {}, [](std::vector<std::string>, std::string) {});
  std::printf("%s\n", role == InstanceRole::First ? "first" : "forwarded");
  std::fflush(stdout);
  if (what == "first" && role == InstanceRole::First) Sleep(INFINITE);
  return 0;
}
