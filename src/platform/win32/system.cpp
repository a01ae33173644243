// Facts about the running process on Windows: environment, program folder, packaging, files.
#include "platform/system.h"
#include "platform/text.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

// Exported by kernel32 since Windows 8 but missing from mingw-w64's headers.
extern "C" LONG WINAPI GetCurrentPackageFullName(UINT32* packageFullNameLength, PWSTR packageFullName);

namespace kovra::platform {
namespace {

// UTF-16 to UTF-8, except that an unpaired surrogate keeps its own three-byte form. That form is not valid
// UTF-8, so callers that require valid text (the edition variable) see the value as not being text.
std::string from_wide_keeping_invalid(const wchar_t* p, std::size_t n) {
  return text::utf16_to_utf8(p, n, text::LoneSurrogate::Keep);
}

std::wstring to_wide(const char* text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

std::optional<std::wstring> env_wide(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring value(n, L'\0');
  DWORD got = GetEnvironmentVariableW(name, value.data(), n);
  if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  value.resize(got);
  return value;
}

std::optional<std::filesystem::path> folder_var(const wchar_t* name) {
  auto v = env_wide(name);
  if (!v) return std::nullopt;
  return std::filesystem::path(*v);
}

}  // namespace

std::optional<std::string> env_var(const char* name) {
  auto v = env_wide(to_wide(name).c_str());
  if (!v) return std::nullopt;
  return from_wide_keeping_invalid(v->data(), v->size());
}

std::optional<std::filesystem::path> program_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n)).parent_path();
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::string executable_file_name(std::string_view stem) { return std::string(stem) + ".exe"; }

// 122 is ERROR_INSUFFICIENT_BUFFER: the process has a package name, so it runs packaged.
bool is_packaged() {
  UINT32 length = 0;
  return GetCurrentPackageFullName(&length, nullptr) == ERROR_INSUFFICIENT_BUFFER;
}

std::optional<std::filesystem::path> roaming_app_data() { return folder_var(L"APPDATA"); }

std::optional<std::filesystem::path> local_app_data() { return folder_var(L"LOCALAPPDATA"); }

std::optional<std::filesystem::path> program_data() { return folder_var(L"PROGRAMDATA"); }

std::string path_utf8(const std::filesystem::path& p) {
  const std::wstring& w = p.native();
  return text::utf16_to_utf8(w.data(), w.size(), text::LoneSurrogate::Replace);
}

std::error_code write_file_replacing(const std::filesystem::path& p, std::string_view bytes) {
  auto error = [](DWORD e) { return std::error_code(static_cast<int>(e), std::system_category()); };
  // Unique within this process by the counter and against other processes by the id; CREATE_NEW refuses
  // anything left over.
  static std::atomic<unsigned> counter{0};
  std::wstring temp = p.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(counter.fetch_add(1)) + L".tmp";
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return error(GetLastError());
  DWORD err = 0;
  for (std::size_t off = 0; off < bytes.size() && err == 0;) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - off, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + off, chunk, &written, nullptr)) err = GetLastError();
    else if (written == 0) err = ERROR_WRITE_FAULT;
    else off += written;
  }
  if (err == 0 && !FlushFileBuffers(h)) err = GetLastError();
  CloseHandle(h);
  if (err == 0 && !MoveFileExW(temp.c_str(), p.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = GetLastError();
  if (err != 0) {
    DeleteFileW(temp.c_str());
    return error(err);
  }
  return {};
}

void console_error_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  std::size_t off = 0;
  while (off < line.size()) {
    DWORD written = 0;
    if (!WriteFile(err, line.data() + off, static_cast<DWORD>(line.size() - off), &written, nullptr) || written == 0)
      break;
    off += written;
  }
}

// The per-user data folders (%LOCALAPPDATA%, %APPDATA%) are the user's alone by their inherited ACL.
bool make_private_folder(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return std::filesystem::is_directory(p, ec);
}

}  // namespace kovra::platform
