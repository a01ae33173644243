// Accounts and sessions over HTTP, against the real binary and its SQLite file.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <cstring>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "api.h"

using namespace qiro::test;

namespace {
// Reads a file as raw bytes, so the searches for passwords and tokens also see binary pages. A
// file that can't be opened gives an empty string, which lets a caller append a write-ahead log
// that may no longer exist.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An empty code skips the code check, for callers that care only about the status and a readable
// message. The ASSERT ends this helper alone; the calling test carries on after it.
void expect_error_shape(const Answer& a, int status, const std::string& code) {
  EXPECT_EQ(a.status, status) << a.body.dump();
  ASSERT_TRUE(a.body.is_object()) << a.body.dump();
  EXPECT_TRUE(a.body["message"].is_string()) << a.body.dump();
  if (!code.empty()) {
    EXPECT_EQ(a.body.value("code", ""), code) << a.body.dump();
  }
}
}  // namespace

TEST(Auth, SignUpSessionSignOutAndSignInAgain) {
  Api api;
  auto up = api.post("/api/auth/sign-up/email",
                     {{"name", "Sari"}, {"email", "  Sari@Contoh.ID "}, {"password", "kata-sandi-1"}});
  ASSERT_EQ(up.status, 200) << up.body.dump();
  std::string token = up.body["token"];
  EXPECT_GE(token.size(), 32u);
  EXPECT_EQ(up.body["user"]["email"], "sari@contoh.id");
  EXPECT_EQ(up.body["user"]["name"], "Sari");

  auto session = api.get("/api/auth/get-session", token);
  ASSERT_EQ(session.status, 200);
  EXPECT_EQ(session.body["user"]["id"], up.body["user"]["id"]);
  EXPECT_TRUE(session.body["session"].contains("activeStoreId"));

  EXPECT_EQ(api.post("/api/auth/sign-out", nullptr, token).status, 200);
  // Asking for an ended session is not an error: the answer is still 200, with either null or an
  // object that has no user. A route that needs a signed-in user, such as /api/store, answers 401
  // instead.
  auto gone = api.get("/api/auth/get-session", token);
  EXPECT_EQ(gone.status, 200);
  EXPECT_TRUE(gone.body.is_null() || !gone.body.contains("user"));
  expect_error_shape(api.get("/api/store", token), 401, "UNAUTHORIZED");

  auto in = api.post("/api/auth/sign-in/email", {{"email", "SARI@contoh.id"}, {"password", "kata-sandi-1"}});
  ASSERT_EQ(in.status, 200) << in.body.dump();
  // A second sign-in must issue a new token; handing out the old one would bring the signed-out
  // session back to life.
  EXPECT_NE(in.body["token"], token);
  EXPECT_EQ(api.get("/api/store", in.body["token"]).status, 200);
}

TEST(Auth, WrongPasswordAndUnknownEmailGetTheSameRefusal) {
  Api api;
  api.sign_up("budi@contoh.id", "benar-sekali");
  auto wrong = api.post("/api/auth/sign-in/email", {{"email", "budi@contoh.id"}, {"password", "salah-sekali"}});
  auto unknown = api.post("/api/auth/sign-in/email", {{"email", "siapa@contoh.id"}, {"password", "salah-sekali"}});
  // Status, code and message must all match in both cases, otherwise the answer would tell a
  // caller which addresses have an account.
  expect_error_shape(wrong, 401, "INVALID_EMAIL_OR_PASSWORD");
  expect_error_shape(unknown, 401, "INVALID_EMAIL_OR_PASSWORD");
  EXPECT_EQ(wrong.body["message"], unknown.body["message"]);
}

TEST(Auth, SignUpRefusals) {
  Api api;
  api.sign_up("ada@contoh.id");
  struct Case {
    json body;
    int status;
    const char* code;
  };
  // Each row breaks one rule and keeps the other fields valid, so the expected code can have only
  // one cause. The 7-character password pairs with the 8-character one accepted at the end, which
  // pins the lower limit at 8.
  const Case cases[] = {
      {{{"name", "A"}, {"email", "a@contoh.id"}, {"password", "1234567"}}, 400, "PASSWORD_TOO_SHORT"},
      {{{"name", "A"}, {"email", "bukan-email"}, {"password", "12345678"}}, 400, "INVALID_EMAIL"},
      {{{"name", "  "}, {"email", "b@contoh.id"}, {"password", "12345678"}}, 400, "VALIDATION"},
      {{{"name", "A"}, {"email", "ADA@contoh.id"}, {"password", "12345678"}}, 422, "USER_ALREADY_EXISTS"},
      {{{"name", "A"}, {"email", "c@contoh.id"}, {"password", std::string(129, 'x')}}, 400, "PASSWORD_TOO_LONG"},
  };
  for (const auto& c : cases) expect_error_shape(api.post("/api/auth/sign-up/email", c.body), c.status, c.code);
  // Exactly 8 characters is enough.
  EXPECT_EQ(api.post("/api/auth/sign-up/email", {{"name", "A"}, {"email", "d@contoh.id"}, {"password", "12345678"}})
                .status,
            200);
}

TEST(Auth, BadBearerTokensAre401AndSocialSignInIsRefused) {
  Api api;
  for (auto* t : {"", "tidak-ada", "Bearer"}) expect_error_shape(api.get("/api/mobile/me/profile", t), 401, "");
  auto social = api.post("/api/auth/sign-in/social", {{"provider", "google"}, {"idToken", {{"token", "x.y.z"}}}});
  expect_error_shape(social, 400, "PROVIDER_NOT_SUPPORTED");
  // A refusal must not carry a session token along with its error.
  EXPECT_FALSE(social.body.contains("token"));
}

TEST(Auth, MalformedJsonIsA400) {
  Api api;
  // A plain HTTP client sends the broken text exactly as written; the JSON values given to
  // api.post elsewhere could not express it.
  httplib::Client cli("127.0.0.1", api.q.port);
  auto res = cli.Post("/api/auth/sign-in/email", "{nope", "application/json");
  // The result is false when no response arrived at all, so it has to be checked before it is
  // dereferenced.
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body)["code"], "BAD_JSON");
}

TEST(Auth, NoSecretsInTheDatabaseOrTheLog) {
  Api api;
  const std::string password = "sangat-rahasia-42";
  std::string token = api.sign_up("rahasia@contoh.id", password);
  // The sign-in and the session lookup send the password and the token through the server once
  // more, giving both further chances to end up in the log or the database.
  api.post("/api/auth/sign-in/email", {{"email", "rahasia@contoh.id"}, {"password", password}});
  api.get("/api/auth/get-session", token);
  // The server is stopped before its files are read, so the searches below look at finished files
  // and not at ones still being written.
  api.q.stop();

  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((api.q.data_dir() / "qiro.db").c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "SELECT password_hash FROM users", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // The text belongs to the statement and dies with sqlite3_finalize, so it is copied into a
  // string first.
  std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(h);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: 0 means the stored value begins with the Argon2id marker.
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;

  // Recent changes can sit in the write-ahead log before they reach the main file, so both are
  // searched as one string.
  std::string db_bytes = slurp(api.q.data_dir() / "qiro.db") + slurp(api.q.data_dir() / "qiro.db-wal");
  EXPECT_EQ(db_bytes.find(password), std::string::npos);
  EXPECT_EQ(db_bytes.find(token), std::string::npos);
  std::string log = slurp(api.q.data_dir() / "logs" / "qiro.log");
  // Without this check a missing or empty log would pass the two searches below while proving
  // nothing.
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(token), std::string::npos);
}

TEST(Auth, SessionsSurviveARestart) {
  Api api;
  std::string token = api.sign_up("tetap@contoh.id", "tetap-masuk-1");
  api.q.stop();
  // The same data directory is used again by a new process, so the old token can work only if the
  // session was stored on disk. The environment is passed again because each start takes its own
  // changes.
  api.q.start({{"QIRO_TEST_CONTROL", "1"}});
  EXPECT_EQ(api.get("/api/mobile/me/profile", token).status, 200);
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "tetap@contoh.id"}, {"password", "tetap-masuk-1"}}).status,
            200);
}

TEST(Profile, ReadUpdateAndChangePassword) {
  Api api;
  std::string token = api.sign_up("profil@contoh.id", "lama-sekali", "Dewi");
  auto p = api.get("/api/mobile/me/profile", token);
  ASSERT_EQ(p.status, 200);
  EXPECT_EQ(p.body["nama"], "Dewi");
  EXPECT_EQ(p.body["email"], "profil@contoh.id");
  // Only the presence of these keys is checked, since sign-up gave no values for them.
  for (auto* k : {"nohp", "alamat", "tgllahir", "username", "jabatan"}) EXPECT_TRUE(p.body.contains(k)) << k;

  auto u = api.post("/api/mobile/me/profile",
                    {{"intent", "update_profile"}, {"nama", "Dewi Lestari"}, {"nohp", "0812"}, {"alamat", "Bandung"}},
                    token);
  ASSERT_EQ(u.status, 200) << u.body.dump();
  EXPECT_EQ(u.body["nama"], "Dewi Lestari");
  // Reading the profile again shows that the update was stored and not just echoed. The session's
  // user name must follow "nama" as well, so both routes have to agree on one name.
  EXPECT_EQ(api.get("/api/mobile/me/profile", token).body["nohp"], "0812");
  EXPECT_EQ(api.get("/api/auth/get-session", token).body["user"]["name"], "Dewi Lestari");

  // Both refused changes come before the valid one, which still gives "lama-sekali" as the current
  // password. That one succeeding shows the refusals left the password alone.
  auto wrong = api.post("/api/mobile/me/profile",
                        {{"intent", "change_password"}, {"currentPassword", "bukan"}, {"newPassword", "baru-123"}},
                        token);
  expect_error_shape(wrong, 400, "WRONG_PASSWORD");
  // A password change has a lower limit than sign-up: 5 characters are refused here and 6 are
  // accepted below, while sign-up asks for 8.
  auto shortpw = api.post(
      "/api/mobile/me/profile",
      {{"intent", "change_password"}, {"currentPassword", "lama-sekali"}, {"newPassword", "12345"}}, token);
  expect_error_shape(shortpw, 400, "PASSWORD_TOO_SHORT");
  auto ok = api.post("/api/mobile/me/profile",
                     {{"intent", "change_password"}, {"currentPassword", "lama-sekali"}, {"newPassword", "123456"}},
                     token);
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "profil@contoh.id"}, {"password", "lama-sekali"}}).status,
            401);
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "profil@contoh.id"}, {"password", "123456"}}).status, 200);
  expect_error_shape(api.post("/api/mobile/me/profile", {{"intent", "apa"}}, token), 400, "UNKNOWN_INTENT");
}

TEST(Auth, APasswordChangeEndsEveryOtherSessionOfTheUser) {
  Api api;
  std::string phone = api.sign_up("dua@contoh.id", "sandi-lama-1");
  auto other = api.post("/api/auth/sign-in/email", {{"email", "dua@contoh.id"}, {"password", "sandi-lama-1"}});
  std::string laptop = other.body["token"];
  // A second user acts as the control: ending all sessions, instead of just this user's, would
  // sign this one out too.
  std::string stranger = api.sign_up("lain@contoh.id");
  auto ok = api.post("/api/mobile/me/profile",
                     {{"intent", "change_password"}, {"currentPassword", "sandi-lama-1"}, {"newPassword", "sandi-baru-2"}},
                     phone);
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(api.get("/api/mobile/me/profile", phone).status, 200);     // the one that changed it
  EXPECT_EQ(api.get("/api/mobile/me/profile", laptop).status, 401);    // signed out
  EXPECT_EQ(api.get("/api/mobile/me/profile", stranger).status, 200);  // other users untouched
}

TEST(Auth, AnUnknownEmailIsRefusedNoFasterThanAWrongPassword) {
  Api api;
  api.sign_up("ada@contoh.id", "sandi-benar-1");
  // Times five refused sign-ins and returns the middle one. After sorting, t[2] has two values on
  // each side, so up to two slow outliers don't move the result. The time covers the whole HTTP
  // round trip.
  auto median_ms = [&](const std::string& email) {
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
      auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", email}, {"password", "salah-sekali"}}).status, 401);
      t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[2];
  };
  median_ms("tidak-ada@contoh.id");  // the first unknown e-mail also prepares the stand-in hash
  // Only a lower bound is tested. If a known address takes 100 ms, an unknown one must take more
  // than 40 ms; an answer forty times faster, at 2.5 ms, would fail.
  double known = median_ms("ada@contoh.id"), unknown = median_ms("tidak-ada@contoh.id");
  // Both do one password hash; without it an unknown e-mail answered some forty times faster.
  EXPECT_GT(unknown, known * 0.4) << "known " << known << " ms, unknown " << unknown << " ms";
}

TEST(Auth, ManySimultaneousSignInsHashAFewAtATime) {
  Api api;
  api.sign_up("ramai@contoh.id", "sandi-benar-1");
  std::vector<std::thread> clients;
  // Atomic because 32 threads may add to it at the same moment.
  std::atomic<int> answered{0};
  for (int i = 0; i < 32; ++i)
    clients.emplace_back([&] {
      auto a = api.post("/api/auth/sign-in/email", {{"email", "ramai@contoh.id"}, {"password", "sandi-benar-1"}});
      if (a.status == 200) ++answered;
    });
  // All threads must be joined before the count is read, and before the vector goes away, since
  // destroying a joinable std::thread ends the program.
  for (auto& c : clients) c.join();
  EXPECT_EQ(answered.load(), 32);
  // Each hash takes 64 MB: 32 at once took over 500 MB; a few at a time stay far below.
  std::ifstream status("/proc/" + std::to_string(api.q.proc->pid()) + "/status");
  std::string line;
  // VmHWM is the peak resident memory of the process in kB. Dropping the 6 characters of the label
  // leaves padding, a number and " kB"; stol skips the padding and stops after the digits. The
  // server must still be running, as its /proc entry vanishes with it.
  long peak_kb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) peak_kb = std::stol(line.substr(6));
  // Zero means the status file or its line was not found, and the upper limit below would then
  // pass without measuring anything.
  EXPECT_GT(peak_kb, 0);
  // The limit is 409600 kB, or 400 MB. At 64 MB each, six hashes at once need 384 MB and could
  // just fit, while seven need 448 MB and could not.
  EXPECT_LT(peak_kb, 400 * 1024) << peak_kb;
}

namespace {
// Encodes bytes as unpadded URL-safe base64, the form JWT parts use. The length sodium reports
// includes a closing zero byte, so the string is cut back afterwards: 32 bytes need a buffer of 44
// and give 43 characters.
std::string b64url(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Signs tokens with an Ed25519 key pair made fresh for each instance, so a token from one issuer
// does not verify under another's key.
struct TestIssuer {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  TestIssuer() {
    // sodium_init returns 1 when it has already run, so a second issuer in the same test is fine;
    // only a negative result is a failure.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk, sk);
  }
  std::string key() const { return b64url(std::string(reinterpret_cast<const char*>(pk), sizeof pk)); }
  // Builds header.claims.signature, where the signature covers the first two parts and the dot
  // between them. The alg argument changes only the header text: "none" still gets a real Ed25519
  // signature, so a refusal must come from the header.
  std::string token(const json& claims, const std::string& alg = "EdDSA") const {
    std::string input = b64url(json{{"alg", alg}, {"typ", "JWT"}}.dump()) + "." + b64url(claims.dump());
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(input.data()), input.size(), sk);
    return input + "." + b64url(std::string(reinterpret_cast<const char*>(sig), sizeof sig));
  }
};

// A claim set meant to pass every check: issuer and audience equal the values later sent to
// /api/_test/google, and it expires 600 seconds from now. Tests break one claim at a time from
// here.
json claims_for(const std::string& email) {
  long long now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return {{"iss", "https://127.0.0.1:4443"}, {"aud", "uji.apps"}, {"sub", "1"},   {"email", email},
          {"email_verified", true},          {"name", "Rani Uji"}, {"iat", now}, {"exp", now + 600}};
}

Answer social(const Api& api, const std::string& token, const std::string& provider = "google") {
  return api.post("/api/auth/sign-in/social", {{"provider", provider}, {"idToken", {{"token", token}}}});
}
}  // namespace

TEST(Auth, SocialSignInBelievesOnlyTheGoogleStandInUnderTestControl) {
  TestIssuer google;
  Api api;
  // This one token is sent before the issuer is named, after it, under another provider and after
  // a reset, so a changed answer comes from the server's state or the provider and not from the
  // token.
  const std::string good = google.token(claims_for("Rani@Contoh.id"));
  // Until test control names the stand-in, nothing is believed.
  expect_error_shape(social(api, good), 400, "PROVIDER_NOT_SUPPORTED");
  ASSERT_EQ(api.post("/api/_test/google", {{"kunci", google.key()}, {"penerbit", "https://127.0.0.1:4443"}, {"klien", "uji.apps"}}).status, 200);

  auto in = social(api, good);
  ASSERT_EQ(in.status, 200) << in.body.dump();
  EXPECT_EQ(in.body["user"]["email"], "rani@contoh.id");
  EXPECT_EQ(in.body["user"]["name"], "Rani Uji");
  EXPECT_EQ(api.get("/api/auth/get-session", in.body["token"]).body["user"]["id"], in.body["user"]["id"]);
  // The same person again is the same account; it has no password to sign in with.
  EXPECT_EQ(social(api, google.token(claims_for("rani@contoh.id"))).body["user"]["id"], in.body["user"]["id"]);
  expect_error_shape(api.post("/api/auth/sign-in/email", {{"email", "rani@contoh.id"}, {"password", "!"}}), 401,
                     "INVALID_EMAIL_OR_PASSWORD");

  TestIssuer stranger;
  // Replaces one claim in an otherwise valid set and signs the result with the accepted key, so
  // that claim alone can cause the refusal.
  auto with = [&](const char* key, json value) {
    json c = claims_for("lain@contoh.id");
    c[key] = std::move(value);
    return google.token(c);
  };
  std::string tampered = good;
  // The fifth character after the first dot lies in the claims part. Flipping its lowest bit
  // changes signed text while the signature stays as it was.
  tampered[tampered.find('.') + 5] ^= 1;
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"another key", stranger.token(claims_for("lain@contoh.id"))},
      {"another client", with("aud", "lain.apps")},
      {"another issuer", with("iss", "https://accounts.google.com")},
      {"expired", with("exp", 1000)},
      {"e-mail not verified", with("email_verified", false)},
      {"no e-mail", with("email", nullptr)},
      {"alg none", google.token(claims_for("lain@contoh.id"), "none")},
      {"changed after signing", tampered},
      {"not a token", "x.y.z"},
      {"empty", ""},
  };
  for (const auto& [what, token] : refused) {
    // All rows share one assertion, so the label is what tells which token failed.
    SCOPED_TRACE(what);
    expect_error_shape(social(api, token), 401, "INVALID_TOKEN");
  }
  expect_error_shape(social(api, good, "apple"), 400, "PROVIDER_NOT_SUPPORTED");

  // A reset forgets the stand-in.
  ASSERT_EQ(api.post("/api/_test/reset", json::object()).status, 200);
  expect_error_shape(social(api, good), 400, "PROVIDER_NOT_SUPPORTED");
}

TEST(Auth, WithoutTestControlNoIssuerCanBeNamed) {
  TestIssuer google;
  Api api(EnvChanges{});
  // The control route must look as if it doesn't exist, so the issuer, though its token is well
  // formed, stays unknown below.
  EXPECT_EQ(api.post("/api/_test/google", {{"kunci", google.key()}, {"penerbit", "p"}, {"klien", "k"}}).status, 404);
  expect_error_shape(social(api, google.token(claims_for("a@contoh.id"))), 400, "PROVIDER_NOT_SUPPORTED");
}
