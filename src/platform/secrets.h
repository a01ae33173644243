// Secrets kept at rest (the WhatsApp gateway's credentials) are sealed for the current user only: with
// DPAPI in the user's scope on Windows, and on Linux with libsodium's secretbox under a key of the user's
// own, a 0600 file that lives outside the data folder (the data folder may be shared by every user of the
// machine, the key never is). A value sealed by one user does not unseal for another.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kovra::platform {

// Where the sealing key lives (Linux; Windows keeps its keys itself). Set once during assembly; until it is
// set, sealing fails and nothing unseals. The key is made on the first seal.
void set_secret_key_file(const std::filesystem::path& path);

struct SealOutcome {
  std::optional<std::string> sealed;  // the sealed bytes
  std::string error;                  // the reason when `sealed` is empty (the system's error text)
};

SealOutcome seal_secret(std::string_view plain);

// The plain bytes; nullopt when the bytes were not sealed by this user's key or were altered.
std::optional<std::string> unseal_secret(std::string_view sealed);

}  // namespace kovra::platform
