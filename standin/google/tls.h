// Key material the stand-in makes afresh at every start: a test certificate authority with a server
// certificate for 127.0.0.1 and localhost, and an Ed25519 key that signs the id tokens it hands out.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <string_view>

namespace google_standin {

struct TlsMaterial {
  X509* ca = nullptr;
  X509* server_cert = nullptr;
  EVP_PKEY* server_key = nullptr;
  std::string ca_pem;
};
// Throws std::runtime_error when OpenSSL refuses.
TlsMaterial make_tls_material();

class TokenSigner {
 public:
  TokenSigner();
  ~TokenSigner();
  TokenSigner(const TokenSigner&) = delete;
  TokenSigner& operator=(const TokenSigner&) = delete;

  // The raw 32-byte public key, base64url without padding.
  std::string public_key() const;
  // A compact JWS (header.payload.signature) with alg EdDSA over the given JSON payload text.
  std::string sign_jwt(std::string_view payload_json) const;

 private:
  EVP_PKEY* key_ = nullptr;
};

std::string base64url(std::string_view bytes);
std::string sha256(std::string_view bytes);  // the raw 32-byte digest

}  // namespace google_standin
