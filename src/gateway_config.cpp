/*
 * Finds the gateway's folder, program and configuration file, and turns a Konfig into that file's
 * JSON and back. Writing seals the three secrets, encodes the sealed bytes as base64 and replaces
 * the file; reading undoes this and yields a complete Konfig or nothing. The paths rest on
 * data_dir() and are worked out afresh on each call. Parsing is strict, so that a damaged or
 * ambiguous file is refused instead of half understood.
 */
#include "gateway_config.h"

#include <array>
#include <nlohmann/json.hpp>

#include "editions.h"
#include "platform/secrets.h"
#include "platform/system.h"

namespace kovra {
namespace {

using nlohmann::json;

// The repeat counter in parse_konfig shares these indexes, so a new member needs that array's size
// raised too.
constexpr std::array<const char*, 4> kMembers = {"store_id", "token", "webhook_secret", "gateway_token"};

bool is_member_name(const std::string& name) {
  for (const char* m : kMembers)
    if (name == m) return true;
  return false;
}

// A secret as the file holds it: a plain string (files from before sealing) or {"sealed": "<base64>"}.
std::optional<std::string> secret_value(const json& v, const SecretUnsealer& unseal) {
  if (v.is_string()) return v.get<std::string>();
  // An object with anything beside "sealed" is refused rather than partly read.
  if (!v.is_object() || v.size() != 1) return std::nullopt;
  auto it = v.find("sealed");
  if (it == v.end() || !it->is_string()) return std::nullopt;
  std::optional<std::string> sealed = base64_decode(it->get_ref<const std::string&>());
  if (!sealed) return std::nullopt;
  std::optional<std::string> plain = unseal(*sealed);
  if (!plain || !is_valid_utf8(*plain)) return std::nullopt;
  return plain;
}

// Escapes as well as quotes. Bytes that are not UTF-8 become U+FFFD, where the default handler
// would throw.
std::string quoted(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> gateway_dir() {
  std::optional<std::filesystem::path> dir = data_dir();
  if (!dir) return std::nullopt;
  return *dir / kGatewayFolder;
}

std::optional<std::filesystem::path> config_path() {
  std::optional<std::filesystem::path> dir = gateway_dir();
  if (!dir) return std::nullopt;
  return *dir / kGatewayConfigFile;
}

// Looks at the disk on each call, so cs_gateway_keadaan can use the answer to tell whether a
// gateway is available.
std::optional<std::filesystem::path> gateway_exe(const std::optional<std::filesystem::path>& program_folder) {
  if (!program_folder) return std::nullopt;
  std::filesystem::path exe = *program_folder / platform::executable_file_name(kGatewayProgramStem);
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(exe, ec);
  if (ec || !std::filesystem::exists(st)) return std::nullopt;
  return exe;
}

// No error gives nullopt, so dereference the result only when the code is known to be set.
std::optional<std::string> io_error_to_text(const std::error_code& error) {
  if (!error) return std::nullopt;
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

std::string base64_encode(std::string_view bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over its
    // neighbours where char is signed.
    std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                      std::uint8_t(bytes[i + 2]);
    out += alphabet[n >> 18], out += alphabet[(n >> 12) & 63], out += alphabet[(n >> 6) & 63], out += alphabet[n & 63];
  }
  // One or two bytes are left. The single byte 0x4D gives n = 0x4D0000, whose top sextets are 19
  // and 16, hence "TQ==".
  if (std::size_t rest = bytes.size() - i) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += alphabet[n >> 18], out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // Text with its padding left off fails here; empty text passes and decodes to an empty string.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      // Padding places count as zero, and a '=' anywhere else gives -1. "TR==" gives n = 0x4D1000,
      // whose low 16 bits are not zero, so the check below refuses it.
      int v = k >= 4 - pad ? 0 : base64_value(text[i + k]);
      if (v < 0) return std::nullopt;
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    // Only one spelling is accepted: the bits the padding hides must be zero.
    if ((pad == 1 && (n & 0xff)) || (pad == 2 && (n & 0xffff))) return std::nullopt;
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(n & 0xff);
  }
  return out;
}

// Encoding, repeated names and overall shape are checked before the secrets, so `unseal` is not
// called for a file that fails there.
std::optional<Konfig> parse_konfig(std::string_view bytes, const SecretUnsealer& unseal) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  // The JSON reader would pass over a byte-order mark; the file format has none.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;

  // The reader keeps the last of repeated names; a repeated member must fail instead, so names are
  // counted as they are read: the four members, and "sealed" inside a secret.
  bool repeated = false;
  std::array<int, 4> seen{};
  std::string member;  // the top-level member being read
  int sealed_seen = 0;
  // A key has depth 1 in the top-level object and 2 inside a member's object. Returning true keeps
  // the value: the callback only watches.
  json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event != json::parse_event_t::key) return true;
    const std::string& name = parsed.get_ref<const std::string&>();
    if (depth == 1) {
      member = name;
      // The count restarts with each top-level name, since each secret has a "sealed" of its own.
      sealed_seen = 0;
      for (std::size_t i = 0; i < kMembers.size(); ++i)
        if (name == kMembers[i] && ++seen[i] > 1) repeated = true;
    } else if (depth == 2 && member != "store_id" && is_member_name(member) && name == "sealed") {
      if (++sealed_seen > 1) repeated = true;
    }
    return true;
  };
  json doc = json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/false);
  if (doc.is_discarded() || repeated) return std::nullopt;

  Konfig k;
  // The array form is positional, in the order of Konfig's fields, and its secrets are taken as
  // plain strings without `unseal`.
  if (doc.is_array()) {
    if (doc.size() != 4) return std::nullopt;
    for (const json& v : doc)
      if (!v.is_string()) return std::nullopt;
    return Konfig{doc[0].get<std::string>(), doc[1].get<std::string>(), doc[2].get<std::string>(),
                  doc[3].get<std::string>()};
  }
  if (!doc.is_object()) return std::nullopt;
  // Comes before the lookups below, because operator[] on a non-const object inserts a null for a
  // missing name.
  for (const char* m : kMembers)
    if (!doc.contains(m)) return std::nullopt;
  const json& store = doc["store_id"];
  if (!store.is_string()) return std::nullopt;
  k.store_id = store.get<std::string>();
  std::optional<std::string> token = secret_value(doc["token"], unseal);
  std::optional<std::string> webhook = secret_value(doc["webhook_secret"], unseal);
  std::optional<std::string> gateway = secret_value(doc["gateway_token"], unseal);
  // One secret that cannot be read drops the whole configuration; an empty one is still accepted.
  if (!token || !webhook || !gateway) return std::nullopt;
  k.token = std::move(*token);
  k.webhook_secret = std::move(*webhook);
  k.gateway_token = std::move(*gateway);
  return k;
}

// Builds the object form that parse_konfig reads, with store_id first and in clear. The first
// secret that fails to seal ends it, and `error` then holds what the sealer put there.
std::optional<std::string> format_konfig(const Konfig& konfig, const SecretSealer& seal, std::string& error) {
  auto sealed_member = [&](const char* name, const std::string& value) -> std::optional<std::string> {
    std::optional<std::string> sealed = seal(value, error);
    if (!sealed) return std::nullopt;
    return std::string("  ") + quoted(name) + ": {\n    " + quoted("sealed") + ": " + quoted(base64_encode(*sealed)) +
           "\n  }";
  };
  std::optional<std::string> token = sealed_member("token", konfig.token);
  if (!token) return std::nullopt;
  std::optional<std::string> webhook = sealed_member("webhook_secret", konfig.webhook_secret);
  if (!webhook) return std::nullopt;
  std::optional<std::string> gateway = sealed_member("gateway_token", konfig.gateway_token);
  if (!gateway) return std::nullopt;
  return "{\n  " + quoted("store_id") + ": " + quoted(konfig.store_id) + ",\n" + *token + ",\n" + *webhook + ",\n" +
         *gateway + "\n}";
}

// An absent, unreadable or refused file gives the same nullopt, which start_at_boot takes as
// nothing to start.
std::optional<Konfig> read_konfig() {
  std::optional<std::filesystem::path> path = config_path();
  if (!path) return std::nullopt;
  std::optional<std::string> bytes = platform::read_file_bytes(*path);
  if (!bytes) return std::nullopt;
  return parse_konfig(*bytes, [](std::string_view sealed) { return platform::unseal_secret(sealed); });
}

// Nullopt means success here, the reverse of read_konfig. Sealing comes before writing, so a
// secret that cannot be sealed leaves the present file as it was.
std::optional<std::string> write_konfig(const Konfig& konfig) {
  std::optional<std::filesystem::path> path = config_path();
  if (!path) return "Folder data tidak ditemukan.";
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return io_error_to_text(ec);
  (void)platform::make_private_folder(path->parent_path());
  std::string error;
  std::optional<std::string> text = format_konfig(
      konfig,
      [](std::string_view plain, std::string& why) -> std::optional<std::string> {
        platform::SealOutcome out = platform::seal_secret(plain);
        if (!out.sealed) why = out.error;
        return out.sealed;
      },
      error);
  if (!text) return error;
  if (std::error_code written = platform::write_file_replacing(*path, *text)) return io_error_to_text(written);
  return std::nullopt;
}

}  // namespace kovra
