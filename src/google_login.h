// Google sign-in through the system browser (OAuth 2.0 for native apps: a loopback redirect and PKCE with
// S256). `google_mulai` opens a listener on 127.0.0.1, sends the browser to Google's authorization page and
// answers a ticket; a sign-in task waits for the redirect (google_callback.h), exchanges the code for an id
// token and leaves the outcome under the ticket in `LoginTable`, where `google_hasil` hands it out once.
//
// Nothing of a sign-in (code, verifier, id token, client secret) is ever logged or written anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatcher.h"
#include "platform/https.h"
#include "platform/loopback.h"

namespace kovra {

class App;

inline constexpr const char* kGoogleAuthorizeUrl = "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr const char* kGoogleTokenUrl = "https://oauth2.googleapis.com/token";
inline constexpr std::chrono::seconds kGoogleTokenTimeout{30};

// Where a sign-in goes. Google's own endpoints, except when the test control channel points the shell at
// a stand-in (then with that stand-in's CA as the only trusted root).
struct GoogleEndpoints {
  std::string authorize = kGoogleAuthorizeUrl;
  std::string token = kGoogleTokenUrl;
  std::optional<std::string> ca_file;
  bool operator==(const GoogleEndpoints&) const = default;
};
GoogleEndpoints google_endpoints();

// --- the ticket table ---

struct LoginStatus {
  enum class Kind { Waiting, Success, Failure } kind = Kind::Waiting;
  std::string text;  // the id token for Success, the message for Failure
  static LoginStatus waiting() { return {Kind::Waiting, {}}; }
  static LoginStatus success(std::string id_token) { return {Kind::Success, std::move(id_token)}; }
  static LoginStatus failure(std::string message) { return {Kind::Failure, std::move(message)}; }
  bool operator==(const LoginStatus&) const = default;
};

// Inserts or replaces the ticket's status.
void set_login_status(const std::string& ticket, LoginStatus status);
// The answer of `google_hasil`: {"status":"menunggu"}, {"status":"sukses","id_token":…} or
// {"status":"gagal","pesan":…} (both final ones removed from the table), or {"status":"tidak_dikenal"}.
nlohmann::ordered_json google_hasil(const std::string& ticket);

// --- the values of one sign-in ---

std::string base64url(const std::uint8_t* data, std::size_t size);
template <class Bytes>
  requires std::is_same_v<typename Bytes::value_type, std::uint8_t>
std::string base64url(const Bytes& bytes) {
  return base64url(bytes.data(), bytes.size());
}
inline std::string base64url(std::string_view text) {
  return base64url(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex); a space is %20.
std::string percent_encode(std::string_view text);
std::string build_auth_url(const std::string& client_id, const std::string& redirect_uri,
                           const std::string& code_challenge, const std::string& state,
                           const std::string& endpoint = kGoogleAuthorizeUrl);
std::optional<std::string> browser_error(const std::optional<std::string>& launch_error);

// --- the sign-in task ---

struct GoogleLoginInputs {
  std::string expected_state;
  std::string ticket;
  GoogleConfig config;
  std::string code_verifier;
  std::string redirect_uri;
  platform::Socket listener;
  GoogleEndpoints endpoints;
};

// The token request form: client_id, code, code_verifier, grant_type, redirect_uri and, only when the
// client has one, client_secret; names and values percent-encoded.
std::string token_form(const GoogleConfig& config, const std::string& code, const std::string& code_verifier,
                       const std::string& redirect_uri);

struct JawabanToken {
  std::optional<std::string> id_token;
  std::optional<std::string> error;
  std::optional<std::string> error_description;
  bool operator==(const JawabanToken&) const = default;
};
// Strict: one JSON object and nothing after it, no member twice, the three members text or null. The
// reason otherwise.
std::variant<JawabanToken, std::string> read_jawaban_token(std::string_view body);

// What the token endpoint's reply (or its absence) means for the ticket.
LoginStatus token_outcome(const platform::HttpsReply& reply);

// Waits for the callback, exchanges the code and records the outcome under the ticket. An exception that
// leaves it is its abnormal end, which the supervisor records.
void run_google_login(GoogleLoginInputs inputs);
// Waits for the sign-in task and records "Galat internal saat login Google: …" when it ended abnormally.
void watch_google_login(std::string ticket, std::future<void> task, std::string task_name);
// Starts both, each on a thread of its own; neither is awaited.
void start_google_login(GoogleLoginInputs inputs);

// --- the commands ---

struct GoogleServices {
  std::function<std::optional<GoogleConfig>(const App&)> read_config;
  std::function<std::optional<std::string>(const std::string& url)> open_url;  // the launch error
  std::function<GoogleEndpoints()> endpoints;
  std::function<void(GoogleLoginInputs)> start_login;
};
GoogleServices system_google_services();

CommandResult google_mulai(const App& app, const GoogleServices& services);
// Registers `google_mulai` and `google_hasil` (`google_tersedia` is the dispatcher's own) and, with the test
// hooks on, the control command "google" {authorize, token, ca} that points sign-ins at a stand-in.
void register_google_commands(const GoogleServices& services);

}  // namespace kovra
