// Facts about the running process on Windows: environment, program folder, packaging, files.
#include "platform/system.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

// Exported by kernel32 since Windows 8 but missing from mingw-w64's headers.
extern "C" LONG WINAPI GetCurrentPackageFullName(UINT32* packageFullNameLength, PWSTR packageFullName);

namespace kovra::platform {
namespace {

void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 to UTF-8, except that an unpaired surrogate keeps its own three-byte form. That form is not valid
// UTF-8, so callers that require valid text (the edition variable) see the value as not being text.
std::string from_wide_keeping_invalid(const wchar_t* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t u = static_cast<char16_t>(p[i]);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      put_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (static_cast<char16_t>(p[i + 1]) - 0xDC00));
      ++i;
    } else {
      put_utf8(out, u);
    }
  }
  return out;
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

// 122 is ERROR_INSUFFICIENT_BUFFER: the process has a package name, so it runs packaged.
bool is_packaged() {
  UINT32 length = 0;
  return GetCurrentPackageFullName(&length, nullptr) == ERROR_INSUFFICIENT_BUFFER;
}

bool entry_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<std::filesystem::path> roaming_app_data() { return folder_var(L"APPDATA"); }

std::optional<std::filesystem::path> local_app_data() { return folder_var(L"LOCALAPPDATA"); }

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

}  // namespace kovra::platform
