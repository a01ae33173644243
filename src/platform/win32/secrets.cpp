// Sealing with DPAPI in the current user's scope (no CRYPTPROTECT_LOCAL_MACHINE): only the user who sealed
// a value can unseal it. No user interface is ever shown.
#include "platform/secrets.h"

#include <windows.h>
#include <dpapi.h>

#include <system_error>

namespace kovra::platform {
namespace {

std::string last_error_text() {
  DWORD code = GetLastError();
  return std::system_category().message(static_cast<int>(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

// Windows keeps the user's keys itself.
void set_secret_key_file(const std::filesystem::path&) {}

SealOutcome seal_secret(std::string_view plain) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return {std::nullopt, last_error_text()};
  std::string sealed(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return {std::move(sealed), {}};
}

std::optional<std::string> unseal_secret(std::string_view sealed) {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return std::nullopt;
  std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return plain;
}

}  // namespace kovra::platform
