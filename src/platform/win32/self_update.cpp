// The Windows package is the Windows installer itself, written to a fresh folder under %TEMP% and started
// with "/P" (passive: progress shown, no questions) and "/D=<program folder>"; it closes the program
// itself, so nothing waits here for this process to end.
#include "platform/self_update.h"

#include <windows.h>

#include <string>

namespace kovra::platform {

namespace {

// Writes an installer package to a new temporary folder, closes the file and starts it as a
// detached process. start_installer() does this in strict order and, when a step fails after the
// folder exists, removes what it created and returns a message; an empty result means the
// installer was started, not that it finished. The helpers convert text to UTF-16, word system
// errors and make a version usable in a file name.
std::wstring to_wide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Falls back to the bare number when the system has no text for the code; otherwise the message
// replaces the number.
std::string error_text(const char* what, DWORD code) {
  wchar_t* buffer = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = std::string(what) + ": kode " + std::to_string(code);
  if (buffer) {
    // A length of -1 makes the count include the terminating null, so "abc" gives 4 and the string
    // is sized to 3.
    int n = WideCharToMultiByte(CP_UTF8, 0, buffer, -1, nullptr, 0, nullptr, nullptr);
    std::string message(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, -1, message.data(), n, nullptr, nullptr);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) message.pop_back();
    text = std::string(what) + ": " + message;
    LocalFree(buffer);
  }
  return text;
}

// Keeps ASCII letters, digits, dots and hyphens from the first 64 bytes, so no path separator
// survives: "1.2/beta 3" becomes "1.2_beta_3". A non-ASCII character yields one underscore per
// UTF-8 byte.
std::wstring file_safe(const std::string& version) {
  std::wstring out;
  for (char c : version.substr(0, 64))
    out.push_back((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-'
                      ? static_cast<wchar_t>(c)
                      : L'_');
  return out;
}

}  // namespace

std::string update_platform_key() { return "windows-x86_64"; }

std::optional<std::string> start_installer(const InstallerStart& start) {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return error_text("tidak dapat membuat folder pemasang", GetLastError());
  LARGE_INTEGER stamp;
  QueryPerformanceCounter(&stamp);
  std::wstring dir = std::wstring(temp) + L"kovra-pembaruan-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(stamp.QuadPart);
  // A new folder under the user's own %TEMP%: it inherits that folder's ACL, the user's alone.
  if (!CreateDirectoryW(dir.c_str(), nullptr)) return error_text("tidak dapat membuat folder pemasang", GetLastError());
  std::wstring path = dir + L"\\kovra-pos-" + file_safe(start.version) + L"-setup.exe";
  // CREATE_NEW refuses an existing file, and a share mode of 0 keeps others from opening it while
  // it is being written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    RemoveDirectoryW(dir.c_str());
    return error_text("tidak dapat menulis pemasang", e);
  }
  std::size_t off = 0;
  bool ok = true;
  while (ok && off < start.package.size()) {
    // Chunks of at most 1 MiB keep the size within a DWORD; a package of 2.5 MiB takes three
    // writes.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(start.package.size() - off, 1u << 20));
    DWORD written = 0;
    ok = WriteFile(file, start.package.data() + off, chunk, &written, nullptr) && written == chunk;
    off += written;
  }
  DWORD write_error = ok ? 0 : GetLastError();
  if (ok && !FlushFileBuffers(file)) ok = false, write_error = GetLastError();
  // Must come before both the start and the deletion: while this unshared handle is open, neither
  // would succeed.
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(path.c_str());
    RemoveDirectoryW(dir.c_str());
    return error_text("tidak dapat menulis pemasang", write_error);
  }

  std::wstring command = L"\"" + path + L"\"";
  // Any other install mode starts the installer without this switch.
  if (start.install_mode == "passive") command += L" /P";
  // NSIS reads /D= last and unquoted, spaces included.
  command += L" /D=" + to_wide(start.program_folder);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS,
                      nullptr, nullptr, &si, &pi)) {
    DWORD e = GetLastError();
    DeleteFileW(path.c_str());
    RemoveDirectoryW(dir.c_str());
    return error_text("tidak dapat menjalankan pemasang", e);
  }
  // Closing these handles does not affect the running installer. Its file and folder stay in
  // place, as it runs from there.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return std::nullopt;
}

}  // namespace kovra::platform
