// Accounts and bearer sessions: sign-up, sign-in, get-session, sign-out.
#include "auth.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <semaphore>

#include "fields.h"
#include "log.h"
#include "util.h"

namespace qiro {

// 30 days in milliseconds, 2,592,000,000, which does not fit in 32 bits, so the LL must stay. The
// span counts from sign-in: session_of never moves expires_at forward.
static constexpr int64_t kSessionMs = 30LL * 24 * 3600 * 1000;

// Each hash takes 64 MB for about 0.1 s: a few at a time keep memory bounded however many sign-ins arrive;
// the rest wait their turn, and after a while are told to come back.
static constexpr int kHashesAtOnce = 4;
// One pool for the whole process, shared by hashing and verifying, so sign-ups and sign-ins
// compete for the same four slots.
static std::counting_semaphore<kHashesAtOnce> g_hash_slots{kHashesAtOnce};

namespace {
// Holds one hashing slot for the life of a scope, so an exception during hashing still gives it
// back. When the ten-second wait fails, the constructor throws; the destructor then does not run,
// and no slot is released that was never taken.
struct HashSlot {
  HashSlot() {
    if (!g_hash_slots.try_acquire_for(std::chrono::seconds(10)))
      throw ApiError(503, "Server sedang sibuk. Coba lagi sebentar.", "BUSY");
  }
  ~HashSlot() { g_hash_slots.release(); }
  // A copy would release the same slot twice and let more hashes run than the limit allows.
  HashSlot(const HashSlot&) = delete;
  HashSlot& operator=(const HashSlot&) = delete;
};
}  // namespace

// Throws ApiError 503 when no slot frees up in time, and runtime_error when libsodium cannot start
// or get its memory. The result is text that carries the salt and cost settings, so
// verify_password needs no other column.
std::string hash_password(const std::string& password) {
  // sodium_init answers 1 when the library is already set up, so only a negative value is a
  // failure and repeated calls are harmless.
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  HashSlot slot;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

// False for a wrong password and also for a stored value that is no valid hash, such as the "!" of
// an account made by social sign-in. It can still throw the 503 of HashSlot.
bool verify_password(const std::string& stored_hash, const std::string& password) {
  if (sodium_init() < 0) return false;
  HashSlot slot;
  return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

// Checked against when the e-mail is unknown, so that a refusal takes as long as for a wrong password and
// the answer time does not tell which e-mails have accounts.
static const std::string& stand_in_hash() {
  // Made once, on the first unknown e-mail. If hashing throws, the static stays unset and the next
  // call tries again. Its slot is free again before verify_password asks for one, so a request
  // never holds two.
  static const std::string hash = hash_password(random_hex(16));
  return hash;
}

static bool plausible_email(const std::string& e) {
  if (e.size() < 3 || e.size() > 254) return false;
  auto at = e.find('@');
  if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
  auto dot = e.find('.', at);
  if (dot == std::string::npos || dot == at + 1 || dot == e.size() - 1) return false;
  return std::none_of(e.begin(), e.end(), [](unsigned char ch) { return std::isspace(ch) || ch < 0x20; });
}

// Picks the fields that may leave the server. Callers pass whole users rows, which include
// password_hash, so never send such a row directly.
json public_user(const json& row) {
  return {{"id", row["id"]}, {"name", row["name"]}, {"email", row["email"]}};
}

// Validates cheap things first and hashes last. Answers the full users row with its password_hash,
// so pass it through public_user before sending it.
json create_user(Db& db, const std::string& name_in, const std::string& email_in, const std::string& password) {
  std::string name = trim(name_in);
  std::string email = to_lower(trim(email_in));
  if (name.empty()) throw ApiError(400, "Nama wajib diisi.", "VALIDATION");
  check_text(name, "Nama", {.max = 120});
  if (!plausible_email(email)) throw ApiError(400, "Format email tidak valid.", "INVALID_EMAIL");
  if (password.size() < 8) throw ApiError(400, "Password minimal 8 karakter", "PASSWORD_TOO_SHORT");
  if (password.size() > 128) throw ApiError(400, "Password terlalu panjang (maksimal 128 karakter).", "PASSWORD_TOO_LONG");
  std::string hash = hash_password(password);  // slow: outside the database lock
  std::string id = uuid4();
  // The lookup and the insert share one transaction, so two sign-ups for one address cannot both
  // find it free. For a taken address the hash just made is thrown away.
  db.tx([&] {
    if (!db.one("SELECT id FROM users WHERE email = ?", {email}).is_null())
      throw ApiError(422, "Email sudah terdaftar. Silakan masuk.", "USER_ALREADY_EXISTS");
    db.run("INSERT INTO users(id, email, name, password_hash, created_at) VALUES (?,?,?,?,?)",
           {id, email, name, hash, iso_now()});
  });
  return db.one("SELECT * FROM users WHERE id = ?", {id});
}

// The caller gets the token once; it cannot be read back from the table. The session starts
// without an active store, so until one is set requests must name theirs in x-store-id.
std::string create_session(Db& db, const std::string& user_id) {
  std::string token = random_hex(32);
  db.run("INSERT INTO sessions(token_hash, user_id, active_store_id, created_at, expires_at) VALUES (?,?,NULL,?,?)",
         {sha256_hex(token), user_id, iso_now(), now_ms() + kSessionMs});
  return token;
}

// Case-sensitive on the prefix. "Bearer abc" gives "abc"; the bare prefix or only blanks after it
// count as no token.
static std::optional<std::string> bearer(const Request& req) {
  std::string h = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (h.size() <= prefix.size() || h.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string t = trim(h.substr(prefix.size()));
  if (t.empty()) return std::nullopt;
  return t;
}

// Looks the session up by the token's hash, as that is what the table holds. The join means that a
// session whose user is gone counts as none.
std::optional<Session> session_of(Db& db, const Request& req) {
  auto token = bearer(req);
  if (!token) return std::nullopt;
  std::string th = sha256_hex(*token);
  json row = db.one(
      "SELECT s.token_hash, s.expires_at, u.id, u.email, u.name FROM sessions s JOIN users u ON u.id = s.user_id "
      "WHERE s.token_hash = ?",
      {th});
  if (row.is_null()) return std::nullopt;
  // An expired session is deleted only when somebody presents its token; a session is still good
  // in the exact millisecond of expires_at.
  if (row["expires_at"].get<int64_t>() < now_ms()) {
    db.run("DELETE FROM sessions WHERE token_hash = ?", {th});
    return std::nullopt;
  }
  Session s;
  s.user_id = row["id"].get<std::string>();
  s.email = row["email"].get<std::string>();
  s.name = row["name"].get<std::string>();
  s.token_hash = th;
  return s;
}

// Keeps the session in the Ctx, so further calls in one request do no second lookup. The reference
// points into that Ctx and must not outlive it.
Session& App::auth(Ctx& c) {
  if (c.session) return *c.session;
  auto s = session_of(db_, c.req);
  if (!s) throw ApiError(401, "Sesi tidak valid. Silakan masuk kembali.", "UNAUTHORIZED", "Unauthorized");
  c.session = *s;
  return *c.session;
}

// Reads the membership anew on each call, so a changed role or a removed member takes effect at
// the next request. The store row is fetched only once membership is proven.
static StoreAccess access_for(App& app, const Session& s, const std::string& store_id) {
  json m = app.db().one("SELECT * FROM memberships WHERE store_id = ? AND user_id = ?", {store_id, s.user_id});
  if (m.is_null()) throw ApiError(403, "Anda tidak punya akses ke toko ini.", "NOT_A_MEMBER", "Forbidden");
  StoreAccess a;
  a.store_id = store_id;
  a.role = m["role"].get<std::string>();
  // A member's levels come from the role their jabatan names (else the role of their tier) once the store
  // keeps roles; the owner passes every gate whatever the OWNER role's levels say.
  if (a.role != "OWNER") {
    // The comparison in ORDER BY is 1 for the role named by jabatan and 0 for the one of the tier,
    // so with both present the jabatan wins and LIMIT 1 drops the other.
    json r = app.db().one("SELECT levels FROM roles WHERE store_id = ? AND kode IN (?, ?) ORDER BY kode = ? DESC LIMIT 1",
                          {store_id, m["jabatan"], m["role"], m["jabatan"]});
    if (!r.is_null()) {
      // Parsing with exceptions off yields a discarded value for broken text. It is not an object,
      // so role_levels is then left out and the request goes on.
      json lv = json::parse(r["levels"].get<std::string>(), nullptr, false);
      if (lv.is_object()) m["role_levels"] = lv;
    }
  }
  a.membership = m;
  a.store = app.db().one("SELECT * FROM stores WHERE id = ?", {store_id});
  return a;
}

StoreAccess store_access(App& app, const Session& s, const std::string& store_id) { return access_for(app, s, store_id); }

// A blank header counts as absent. Whichever source names the store, access_for checks it, so an
// active store the user has since left gives 403 and not an empty result.
std::optional<StoreAccess> optional_store(App& app, Ctx& c) {
  Session& s = app.auth(c);
  std::string id = trim(c.header("x-store-id"));
  if (id.empty()) {
    json row = app.db().one("SELECT active_store_id FROM sessions WHERE token_hash = ?", {s.token_hash});
    if (!row.is_null() && row["active_store_id"].is_string()) id = row["active_store_id"].get<std::string>();
  }
  if (id.empty()) return std::nullopt;
  return access_for(app, s, id);
}

// A missing session is reported first, as 401 from App::auth; the 400 here means a signed-in
// caller without a store.
StoreAccess require_store(App& app, Ctx& c) {
  auto a = optional_store(app, c);
  if (!a) throw ApiError(400, "Belum ada toko yang dipilih.", "NO_STORE");
  return *a;
}

// The Google stand-in whose id tokens this server believes. Only test control sets it, so a normal run never
// takes a social sign-in: a real identity token could only be trusted after checking it with Google.
struct TrustedGoogle {
  std::string public_key;  // raw Ed25519 key, 32 bytes
  std::string issuer;
  std::string client_id;
};
// Guards g_google. trusted_google hands out a copy, so the signature check runs without the lock
// and a reset cannot change the key halfway.
static std::mutex g_google_mu;
static std::optional<TrustedGoogle> g_google;

static std::optional<TrustedGoogle> trusted_google() {
  std::lock_guard lock(g_google_mu);
  return g_google;
}

// Decoded bytes are fewer than the characters, so a buffer as long as the text is enough: 43
// characters give 32 bytes, and resize cuts the rest. With no end pointer given, libsodium fails
// on trailing characters it cannot decode.
static std::optional<std::string> from_base64url(const std::string& text) {
  std::string out(text.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// The claims of an id token signed by the trusted stand-in (compact JWS, alg EdDSA), for its client, not
// expired, with a verified e-mail; 401 otherwise.
static json verified_google_claims(const std::string& token, const TrustedGoogle& g) {
  // One error for every refusal, so the answer does not show which check failed.
  const ApiError refused(401, "Token Google tidak valid.", "INVALID_TOKEN", "Unauthorized");
  if (sodium_init() < 0) throw refused;
  // There must be exactly two dots. In "aaa.bbb.cc" first is 3 and second is 7, so the payload
  // starts at 4 with length 7 - 3 - 1 = 3. Without a first dot, second becomes npos too and the
  // token is refused.
  size_t first = token.find('.');
  size_t second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) throw refused;
  auto header = from_base64url(token.substr(0, first));
  auto payload = from_base64url(token.substr(first + 1, second - first - 1));
  auto signature = from_base64url(token.substr(second + 1));
  // crypto_sign_verify_detached takes no signature length and reads crypto_sign_BYTES, so the size
  // must be checked before that call.
  if (!header || !payload || !signature || signature->size() != crypto_sign_BYTES) throw refused;
  json h = json::parse(*header, nullptr, false);
  if (!h.is_object() || h.value("alg", "") != "EdDSA") throw refused;
  // The signature covers the encoded header and payload as received, with the dot between them,
  // not the decoded JSON.
  std::string signed_part = token.substr(0, second);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size(),
                                  reinterpret_cast<const unsigned char*>(g.public_key.data())) != 0)
    throw refused;
  json claims = json::parse(*payload, nullptr, false);
  if (!claims.is_object()) throw refused;
  // A missing or non-text claim reads as "". It cannot match the issuer or client, because the
  // test route refuses empty ones.
  auto text = [&](const char* key) {
    return claims.contains(key) && claims[key].is_string() ? claims[key].get<std::string>() : std::string();
  };
  // exp is in seconds and now_ms in milliseconds, hence the factor 1000. There is no allowance for
  // clocks that differ.
  bool fresh = claims.contains("exp") && claims["exp"].is_number() && claims["exp"].get<double>() * 1000 > now_ms();
  // Only the JSON value true counts; the text "true" is refused.
  bool verified = claims.contains("email_verified") && claims["email_verified"] == true;
  if (text("iss") != g.issuer || text("aud") != g.client_id || !fresh || !verified || !plausible_email(text("email")))
    throw refused;
  return claims;
}

void install_auth_routes(App& app) {
  // The handlers below keep references to the App and its Db, so the App must outlive its routes.
  Db& db = app.db();

  app.on("POST", "/api/auth/sign-up/email", {.open = true}, [&db](Ctx& c) {
    json user = create_user(db, c.str("name"), c.str("email"), c.str("password"));
    std::string token = create_session(db, user["id"]);
    log_write("auth: sign-up user " + user["id"].get<std::string>());
    c.send({{"token", token}, {"user", public_user(user)}});
  });

  app.on("POST", "/api/auth/sign-in/email", {.open = true}, [&db](Ctx& c) {
    std::string email = to_lower(trim(c.str("email")));
    std::string password = c.str("password");
    if (email.empty() || password.empty())
      throw ApiError(400, "Email dan password wajib diisi.", "VALIDATION");
    json user = db.one("SELECT * FROM users WHERE email = ?", {email});
    // The same answer, in about the same time, for an unknown e-mail and a wrong password.
    bool ok = verify_password(user.is_null() ? stand_in_hash() : user["password_hash"].get<std::string>(), password);
    if (user.is_null() || !ok) {
      log_write("auth: sign-in refused");
      throw ApiError(401, "Email atau password salah.", "INVALID_EMAIL_OR_PASSWORD", "Unauthorized");
    }
    std::string token = create_session(db, user["id"]);
    log_write("auth: sign-in user " + user["id"].get<std::string>());
    c.send({{"token", token}, {"user", public_user(user)}});
  });

  app.on("POST", "/api/auth/sign-in/social", {.open = true}, [&db](Ctx& c) {
    std::string provider = c.str("provider", "akun sosial");
    // An identity token can only be trusted after checking its signature with the provider, which the local
    // server cannot reach; it refuses rather than believe an unchecked token. Under test control the Google
    // stand-in's own key stands in for Google's.
    std::optional<TrustedGoogle> trusted = provider == "google" ? trusted_google() : std::nullopt;
    if (!trusted)
      throw ApiError(400, "Masuk dengan " + provider + " tidak tersedia di server lokal.", "PROVIDER_NOT_SUPPORTED");
    json id_token = c.arg("idToken");
    // Expects idToken as an object with a text member "token". Anything else becomes "", which has
    // no dots and so ends in the 401 of verified_google_claims.
    std::string token = id_token.is_object() && id_token.contains("token") && id_token["token"].is_string()
                            ? id_token["token"].get<std::string>()
                            : std::string();
    json claims = verified_google_claims(token, *trusted);
    // Normalised as in create_user, so a social sign-in reaches the account already registered
    // under the same address. The claim is known to be text, as plausible_email has passed it.
    std::string email = to_lower(trim(claims["email"].get<std::string>()));
    std::string name = claims.contains("name") && claims["name"].is_string() ? trim(claims["name"].get<std::string>()) : "";
    if (name.empty() || name.size() > 120) name = email.substr(0, email.find('@'));
    db.tx([&] {
      // Leaves only the transaction's lambda. An existing account keeps its name and password, and
      // the handler goes on to sign it in.
      if (!db.one("SELECT id FROM users WHERE email = ?", {email}).is_null()) return;
      // No password: "!" is no Argon2 hash, so e-mail sign-in never matches until one is set.
      db.run("INSERT INTO users(id, email, name, password_hash, created_at) VALUES (?,?,?,?,?)",
             {uuid4(), email, name, "!", iso_now()});
    });
    json user = db.one("SELECT * FROM users WHERE email = ?", {email});
    std::string session = create_session(db, user["id"]);
    log_write("auth: google sign-in user " + user["id"].get<std::string>());
    c.send({{"token", session}, {"user", public_user(user)}});
  });

  // Without test control neither route nor hook exists, g_google stays empty and each social
  // sign-in ends in the 400 above.
  if (app.settings().test_control) {
    app.on("POST", "/api/_test/google", [](Ctx& c) {
      auto key = from_base64url(c.str("kunci"));
      if (!key || key->size() != crypto_sign_PUBLICKEYBYTES || c.str("penerbit").empty() || c.str("klien").empty())
        throw ApiError(400, "kunci (Ed25519, base64url), penerbit dan klien wajib diisi.", "VALIDATION");
      // Locked after validation, so a refused request leaves an earlier key in place.
      std::lock_guard lock(g_google_mu);
      g_google = TrustedGoogle{*key, c.str("penerbit"), c.str("klien")};
      c.send({{"ok", true}});
    });
    app.reset_hooks.push_back([] {
      std::lock_guard lock(g_google_mu);
      g_google.reset();
    });
  }

  app.on("GET", "/api/auth/get-session", {.open = true}, [&app, &db](Ctx& c) {
    auto s = session_of(db, c.req);
    // No session is a normal answer here, null instead of a 401, so a client can ask whether it is
    // still signed in.
    if (!s) {
      c.send(nullptr);
      return;
    }
    c.session = *s;
    // Session carries neither the active store nor the expiry, so they are read separately.
    json row = db.one("SELECT active_store_id, expires_at FROM sessions WHERE token_hash = ?", {s->token_hash});
    json user = db.one("SELECT * FROM users WHERE id = ?", {s->user_id});
    c.send({{"user", public_user(user)},
            {"session",
             {{"activeStoreId", row["active_store_id"]},
              {"userId", s->user_id},
              {"expiresAt", iso_from_ms(row["expires_at"].get<int64_t>())}}}});
    (void)app;
  });

  app.on("POST", "/api/auth/sign-out", {.open = true}, [&db](Ctx& c) {
    // Ends only the session of this token; others of the same user live on. Signing out without a
    // valid session also succeeds, so repeating it does no harm.
    if (auto s = session_of(db, c.req)) {
      db.run("DELETE FROM sessions WHERE token_hash = ?", {s->token_hash});
      log_write("auth: sign-out user " + s->user_id);
    }
    c.send({{"success", true}});
  });

  app.on("POST", "/api/auth/update-user", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    std::string name = text_member(c.body, "name", {.max = 120});
    if (name.empty()) throw ApiError(400, "Nama wajib diisi.", "VALIDATION");
    // The name is not copied into the sessions table; session_of joins users, so the next request
    // already sees the new one.
    db.run("UPDATE users SET name = ? WHERE id = ?", {name, s.user_id});
    c.send({{"status", true}});
  });
}

}  // namespace qiro
