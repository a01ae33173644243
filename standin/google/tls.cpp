/*
 * Builds throwaway TLS and token-signing material with OpenSSL. make_tls_material creates a
 * self-signed P-256 root first, because the server certificate needs the root's name, key
 * identifier and private key; both go through new_cert. TokenSigner holds a separate Ed25519 key
 * for its whole lifetime and joins base64url pieces into a signed token. Results passed to check
 * raise std::runtime_error when OpenSSL reports failure.
 */
#include "tls.h"

#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace google_standin {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("openssl: ") + what);
}

EVP_PKEY* new_ec_key() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key != nullptr, "EC key");
  return key;
}

// The value uses OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. The context carries both certificates because "hash" is computed from the subject's public
// key and "keyid" is taken from the issuer. X509_add_ext stores a copy, so the local extension is
// freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null issuer means a self-signed root. The public key must be set before the extensions, which
// derive identifiers from it, and signing comes last because the signature covers every other
// field. The caller owns the result.
X509* new_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key) {
  X509* cert = X509_new();
  check(cert != nullptr, "certificate");
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Keeps the serial below 2^127, so its DER form needs no leading zero byte: a first byte of 0xff
  // becomes 0x7f.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Kovra uji"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // A root names itself as issuer, so its subject entries must already be filled in.
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (!issuer) {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert, signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_extension(cert, signer, NID_authority_key_identifier, "keyid");
  }
  // X509_sign returns the signature's size, or 0 on failure, hence the comparison with zero.
  check(X509_sign(cert, issuer_key, EVP_sha256()) > 0, "signing a certificate");
  return cert;
}

}  // namespace

TlsMaterial make_tls_material() {
  TlsMaterial m;
  EVP_PKEY* ca_key = new_ec_key();
  m.ca = new_cert(ca_key, "Kovra uji CA", nullptr, ca_key);
  m.server_key = new_ec_key();
  m.server_cert = new_cert(m.server_key, "127.0.0.1", m.ca, ca_key);
  // The CA's key is dropped: nothing else can ever be signed with it.
  EVP_PKEY_free(ca_key);
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, m.ca);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The memory belongs to the BIO and has no terminating zero, so it is copied by length before
  // BIO_free.
  m.ca_pem.assign(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return m;
}

TokenSigner::TokenSigner() {
  key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  check(key_ != nullptr, "Ed25519 key");
}

TokenSigner::~TokenSigner() { EVP_PKEY_free(key_); }

std::string TokenSigner::public_key() const {
  unsigned char raw[32];
  size_t n = sizeof raw;
  check(EVP_PKEY_get_raw_public_key(key_, raw, &n) == 1 && n == 32, "public key");
  return base64url(std::string_view(reinterpret_cast<const char*>(raw), n));
}

std::string TokenSigner::sign_jwt(std::string_view payload_json) const {
  std::string input = base64url(R"({"alg":"EdDSA","kid":"uji","typ":"JWT"})") + "." + base64url(payload_json);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  check(ctx != nullptr, "signing context");
  unsigned char sig[64];
  size_t n = sizeof sig;
  // Ed25519 hashes internally, so no digest is named and the whole input is signed in one call.
  // The outcome is kept in ok so that the context is freed before check can throw.
  bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
            EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
  EVP_MD_CTX_free(ctx);
  check(ok, "signing a token");
  return input + "." + base64url(std::string_view(reinterpret_cast<const char*>(sig), n));
}

// Three bytes become four characters; a tail of one or two bytes becomes two or three, with no
// "=". "Ma" is 0x4d 0x61, giving indices 19, 22 and 4, so "TWE".
std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Without the cast, bytes above 0x7f would sign-extend where char is signed and corrupt the
  // neighbouring bits.
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (bytes.size() - i == 1) {
    unsigned v = b(i) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    unsigned v = (b(i) << 16) | (b(i + 1) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string sha256(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace google_standin
