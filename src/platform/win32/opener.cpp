// The system's default handlers on Windows: ShellExecuteW for addresses, Explorer for folders. Nothing
// goes through a command interpreter; the folder reaches Explorer as one quoted argument.
#include "platform/opener.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide.h"

namespace kovra::platform {

namespace {

std::string shell_error(HINSTANCE result) {
  auto code = static_cast<int>(reinterpret_cast<INT_PTR>(result));
  switch (code) {
    case 0:
    case SE_ERR_OOM:
      return "out of memory (os error 8)";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the file specified. (os error 2)";
    case SE_ERR_ACCESSDENIED:
      return "Access is denied. (os error 5)";
    case SE_ERR_NOASSOC:
      return "no application is associated with this address";
    default:
      return "cannot open (shell error " + std::to_string(code) + ")";
  }
}

}  // namespace

std::optional<std::string> open_url(const std::string& url) {
  HINSTANCE r = ShellExecuteW(nullptr, L"open", win32::to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(r) > 32) return std::nullopt;
  return shell_error(r);
}

std::optional<std::string> open_folder(const std::filesystem::path& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::string("The system cannot find the file specified. (os error 2)");
  // A folder name never holds a double quote, so quoting it whole keeps it one argument.
  std::wstring argument = L"\"" + path.wstring() + L"\"";
  HINSTANCE r = ShellExecuteW(nullptr, L"open", L"explorer.exe", argument.c_str(), nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(r) > 32) return std::nullopt;
  return shell_error(r);
}

}  // namespace kovra::platform
