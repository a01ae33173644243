// Minisign keys and signatures made in the test itself, through libsodium, in the format minisign writes.
#pragma once

#include <sodium.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace kovra::testing {

// Standard base64 with padding. The length macro counts the closing NUL that libsodium writes, so
// the string is cut back to the text before it is returned.
inline std::string b64(std::string_view raw) {
  std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Each signer draws its own key pair and key id, so a signature from one signer does not verify
// under another's public key.
struct TestSigner {
  std::array<unsigned char, 32> pk{};
  std::array<unsigned char, 64> sk{};
  std::array<unsigned char, 8> id{};

  TestSigner() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and several signers can exist in one process.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk.data(), sk.data());
    randombytes_buf(id.data(), id.size());
  }

  // The encoded line holds 42 bytes: the 2 letters of the algorithm, the 8 of the id and the 32 of
  // the key.
  std::string public_key_file() const {
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(id.data()), 8);
    raw.append(reinterpret_cast<const char*>(pk.data()), 32);
    return "untrusted comment: minisign public key test\n" + b64(raw) + "\n";
  }

  std::string sign_raw(std::string_view message) const {
    unsigned char sig[64];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk.data());
    return std::string(reinterpret_cast<const char*>(sig), 64);
  }

  // A signature file over `data`; `prehashed` gives the "ED" form.
  std::string signature_file(std::string_view data, bool prehashed = true, std::string_view trusted = "timestamp:1\tfile:p") const {
    std::string message(data);
    // The prehashed form signs the 64-byte BLAKE2b digest in place of the data. The two letters
    // written below must agree with this choice, because a reader learns from them what was
    // signed.
    if (prehashed) {
      unsigned char digest[64];
      crypto_generichash(digest, 64, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      message.assign(reinterpret_cast<const char*>(digest), 64);
    }
    std::string sig = sign_raw(message);
    std::string line = prehashed ? "ED" : "Ed";
    line.append(reinterpret_cast<const char*>(id.data()), 8);
    line += sig;
    // The second signature covers the first one's 64 bytes followed by the trusted comment, which
    // binds the comment to this signature: neither can be swapped alone.
    std::string global = sign_raw(sig + std::string(trusted));
    return "untrusted comment: signature from minisign secret key\n" + b64(line) + "\ntrusted comment: " +
           std::string(trusted) + "\n" + b64(global) + "\n";
  }
};

}  // namespace kovra::testing
