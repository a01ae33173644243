/*
 * Parses minisign public keys and signature files and checks data against them. The parsing works
 * on the lines from split_lines and insists on exact line counts and decoded sizes, which keeps
 * the later byte copies in bounds. minisign_verify goes from layout to algorithm to key id, then
 * checks the signature over the data and last the one over the trusted comment; the first failure
 * ends it with its reason.
 */
#include "minisign.h"

#include <cstring>
#include <vector>

#include "gateway_config.h"
#include "platform/signatures.h"

namespace kovra {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Lines split at "\n", each without a trailing "\r"; a final line break ends the last line, it does not
// start an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\r\n\nb\n" gives "a", ""
  // and "b": an empty line in the middle counts towards the line totals checked below.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

// Walks from index 7 down, so the bytes 01 02 03 04 05 06 07 08 print as 0807060504030201.
std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 7; i >= 0; --i) {
    out.push_back(kHex[id[i] >> 4]);
    out.push_back(kHex[id[i] & 15]);
  }
  return out;
}

std::variant<MinisignKey, std::string> parse_minisign_public_key(std::string_view file_text) {
  auto lines = split_lines(file_text);
  if (lines.size() != 2) return std::string("kunci publik harus terdiri dari dua baris");
  if (lines[0].substr(0, kUntrusted.size()) != kUntrusted) return std::string("baris komentar kunci publik tidak ada");
  auto raw = base64_decode(lines[1]);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, hence the offsets 2 and 10 below.
  if (!raw || raw->size() != 42) return std::string("baris kunci publik bukan base64 42 bita");
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return std::string("algoritme kunci publik bukan Ed25519");
  MinisignKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.public_key.data(), raw->data() + 10, 32);
  return key;
}

std::variant<MinisignKey, std::string> parse_minisign_public_key_base64(std::string_view base64) {
  auto text = base64_decode(base64);
  if (!text) return std::string("kunci publik bukan base64");
  return parse_minisign_public_key(*text);
}

std::optional<std::string> minisign_verify(const MinisignKey& key, std::string_view signature_file,
                                           std::string_view data) {
  auto lines = split_lines(signature_file);
  if (lines.size() != 4) return "tanda tangan tidak terbaca: harus terdiri dari empat baris";
  if (lines[0].substr(0, kUntrusted.size()) != kUntrusted) return "tanda tangan tidak terbaca: baris komentar tidak ada";
  if (lines[2].substr(0, kTrusted.size()) != kTrusted) return "tanda tangan tidak terbaca: komentar tepercaya tidak ada";
  auto sig = base64_decode(lines[1]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature.
  if (!sig || sig->size() != 74) return "tanda tangan tidak terbaca: baris tanda tangan bukan base64 74 bita";
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return "tanda tangan tidak terbaca: tanda tangan komentar bukan base64 64 bita";

  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return "tanda tangan tidak terbaca: algoritme tidak dikenal";
  // Compared before any signature check, so a file made with another key gets a message naming
  // both ids instead of a plain mismatch.
  std::array<std::uint8_t, 8> id{};
  std::memcpy(id.data(), sig->data() + 2, 8);
  if (id != key.key_id)
    return "tanda tangan dibuat dengan kunci lain (" + minisign_key_id_text(id) + ", seharusnya " +
           minisign_key_id_text(key.key_id) + ")";
  std::array<std::uint8_t, 64> signature{};
  std::memcpy(signature.data(), sig->data() + 10, 64);

  bool good;
  if (prehashed) {
    // The signed message is the digest's 64 raw bytes, not their hex text.
    auto digest = platform::blake2b_512(data);
    good = platform::ed25519_verify(signature, std::string_view(reinterpret_cast<const char*>(digest.data()), 64), key.public_key);
  } else {
    good = platform::ed25519_verify(signature, data, key.public_key);
  }
  if (!good) return "tanda tangan paket tidak cocok";

  // The second signature covers the 64 raw signature bytes followed by the comment without its
  // prefix: a comment of 10 bytes makes a message of 74.
  std::string signed_comment(reinterpret_cast<const char*>(signature.data()), 64);
  signed_comment += lines[2].substr(kTrusted.size());
  std::array<std::uint8_t, 64> global_sig{};
  std::memcpy(global_sig.data(), global->data(), 64);
  if (!platform::ed25519_verify(global_sig, signed_comment, key.public_key)) return "komentar tepercaya tanda tangan tidak cocok";
  return std::nullopt;
}

std::optional<std::string> minisign_trusted_comment(std::string_view signature_file) {
  auto lines = split_lines(signature_file);
  // A line holding the prefix alone gives an empty string, not none.
  if (lines.size() != 4 || lines[2].substr(0, kTrusted.size()) != kTrusted) return std::nullopt;
  return std::string(lines[2].substr(kTrusted.size()));
}

}  // namespace kovra
