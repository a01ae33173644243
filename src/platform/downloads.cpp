// The naming rules of downloads.h, shared by every backend.
#include "platform/downloads.h"

namespace kovra::platform {

std::string download_base_name(const std::string& offered) {
  std::string name = offered;
  auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and turn
  // into "-".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '-';
  auto first = name.find_first_not_of(' ');
  auto last = name.find_last_not_of(' ');
  // A name of spaces only has no first character to keep and becomes empty, so it gets the
  // fallback below.
  name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
  if (name.empty() || name == "." || name == "..") return "unduhan";
  return name;
}

std::string numbered_download_name(const std::string& name, int n) {
  if (n <= 1) return name;
  auto dot = name.find_last_of('.');
  std::string suffix = " (" + std::to_string(n) + ")";
  // With n = 2, "a.tar.gz" becomes "a.tar (2).gz".
  if (dot == std::string::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace kovra::platform
