// The WhatsApp gateway's files: the folder `cs-gateway` in the data folder with `config.json` (the
// configuration record `Konfig`), the gateway's database `wa-gateway.db` (with its "-wal" and "-shm") and
// `gateway.log`; and the gateway program beside the shell.
//
// config.json is one JSON object, two-space indented, members in field order, no line break after the
// closing brace. `store_id` is a plain string; the three secrets are each {"sealed": "<base64>"}, sealed for
// the current user (platform/secrets.h). Files written before sealing existed hold them as plain strings
// and are still read; so is the oldest form, an array of the four strings in field order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kovra {

inline constexpr const char* kGatewayFolder = "cs-gateway";
inline constexpr const char* kGatewayConfigFile = "config.json";
inline constexpr const char* kGatewayLogFile = "gateway.log";
// gateway.log is rotated once it reaches this size; one older file is kept beside it.
inline constexpr const char* kGatewayOldLogFile = "gateway.log.1";
inline constexpr std::uintmax_t kGatewayLogLimit = 10u << 20;
inline constexpr const char* kGatewayDatabaseFiles[] = {"wa-gateway.db", "wa-gateway.db-wal", "wa-gateway.db-shm"};
inline constexpr const char* kGatewayProgramStem = "wa-gateway";

struct Konfig {
  std::string store_id;        // as the settings screen sent it, untrimmed
  std::string token;           // the cloud service's credential for this gateway
  std::string webhook_secret;  // shared with the cloud service's webhook
  std::string gateway_token;   // made by the shell: 64 lower-case hexadecimal digits
  bool operator==(const Konfig&) const = default;
};

// `cs-gateway` in the data folder (not created here); none without a data folder.
std::optional<std::filesystem::path> gateway_dir();
// config.json in that folder; none without a data folder.
std::optional<std::filesystem::path> config_path();
// `wa-gateway` (`wa-gateway.exe` on Windows) in the program folder when something is there (a folder of
// that name counts); none when the folder is unknown or nothing is there.
std::optional<std::filesystem::path> gateway_exe(const std::optional<std::filesystem::path>& program_folder);

// The configuration, or none for any defect at all (no data folder, missing, unreadable, not UTF-8, not
// exactly one JSON value, a byte-order mark, a member missing, repeated or of the wrong type, a sealed
// value that does not unseal). Never reports why.
std::optional<Konfig> read_konfig();
// Writes config.json (creating its folder) so that a crash at any moment leaves the old file or the new
// one whole. Nothing on success, else the text the page is shown: "Folder data tidak ditemukan." or the
// system's error text.
std::optional<std::string> write_konfig(const Konfig& konfig);

// An operating-system error as shown to the user: the system's message and "(os error <code>)"; nothing
// when there was no error.
std::optional<std::string> io_error_to_text(const std::error_code& error);

// The rules on their own, over a given sealing.
using SecretSealer = std::function<std::optional<std::string>(std::string_view plain, std::string& error)>;
using SecretUnsealer = std::function<std::optional<std::string>(std::string_view sealed)>;
std::optional<Konfig> parse_konfig(std::string_view bytes, const SecretUnsealer& unseal);
// The file's text; none when sealing failed (`error` says why). No plain secret is ever in the text.
std::optional<std::string> format_konfig(const Konfig& konfig, const SecretSealer& seal, std::string& error);

// Standard base64 with padding; decoding refuses anything that is not exactly that.
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace kovra
