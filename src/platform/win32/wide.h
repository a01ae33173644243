// UTF-8 and UTF-16 for the Windows backend: every text that reaches a Win32 call goes through the wide API.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace kovra::platform::win32 {

inline std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

inline std::string to_utf8(std::wstring_view text) {
  return text::utf16_to_utf8(text.data(), text.size(), text::LoneSurrogate::Replace);
}

}  // namespace kovra::platform::win32
