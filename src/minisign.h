// Minisign public keys and signature files, checked against the compiled-in key. Both forms are accepted:
// "Ed" signs the file itself, "ED" signs its BLAKE2b-512 digest (what minisign writes by default). The
// trusted comment's own signature must hold too, so a comment cannot be swapped under a valid signature.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kovra {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// The key id as minisign prints it: 16 upper-case hex digits of the little-endian number.
std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& id);

// A public-key file ("untrusted comment: …" and the key line), or the base64 of one as the configuration
// holds it. The error text when it is not one.
std::variant<MinisignKey, std::string> parse_minisign_public_key(std::string_view file_text);
std::variant<MinisignKey, std::string> parse_minisign_public_key_base64(std::string_view base64);

// Checks a signature file against the data: nullopt when it holds, else the reason (Indonesian, shown to
// the user inside the download failure).
std::optional<std::string> minisign_verify(const MinisignKey& key, std::string_view signature_file,
                                           std::string_view data);

// The trusted comment of a signature file (the text after "trusted comment: "), or none when the file has
// no such line. It is signed only once `minisign_verify` held for that file.
std::optional<std::string> minisign_trusted_comment(std::string_view signature_file);

}  // namespace kovra
