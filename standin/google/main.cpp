// google-standin: Google's OAuth 2.0 authorization and token endpoints for tests, over TLS with a certificate
// authority made at start. The authorization endpoint checks the request the shell builds, remembers the PKCE
// challenge and redirects to the loopback address with a code and the state (or with an error); the token
// endpoint checks the form (order, client, redirect, S256) and answers as the test scripted it. See README.md.
#include <httplib.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tls.h"

namespace google_standin {
namespace {

using json = nlohmann::json;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Written by the thread that watches standard input and polled by request workers inside nap,
// hence atomic.
std::atomic<bool> g_stopping{false};
// Set once in main before the watching thread starts, so that thread finds it filled in when it
// calls stop().
httplib::Server* g_server = nullptr;

// Sleeps in short steps so that a stopping stand-in does not sit out a scripted delay.
void nap(std::chrono::milliseconds total) {
  // The steady clock keeps a delay at its length even if the system time is changed meanwhile.
  auto end = std::chrono::steady_clock::now() + total;
  while (!g_stopping && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Value of one hexadecimal digit in either case, or -1, which form_decode uses to recognise a
// broken escape.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes form encoding: "a%2Fb+c" becomes "a/b c". A percent sign without two hexadecimal digits
// after it is kept as it stands, so "50%" stays "50%".
std::string form_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') out += ' ';
    else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else out += s[i];
  }
  return out;
}

// Escapes everything outside the unreserved set, so a slash (0x2F) becomes "%2F" and a space
// "%20". That lets a code or state containing "&" or "=" travel in the redirect's query without
// splitting it.
std::string encode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would be invalid input for isalnum and would give
  // an index outside kHex after the shift.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Name and value pairs in their order, names and values decoded; raw keeps the undecoded values.
Pairs split_pairs(std::string_view text, Pairs* raw = nullptr) {
  // "a=1&b" gives (a, 1) and (b, empty). A final "&" adds no pair, but "&&" in the middle adds one
  // with an empty name, which then fails the callers' comparison of name lists.
  Pairs out;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    std::size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    out.emplace_back(form_decode(name), form_decode(value));
    // Pushed in step with out, so the same index means the same parameter in both lists.
    if (raw) raw->emplace_back(std::string(name), std::string(value));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return out;
}

// The argument counts random bytes, not characters: 24 bytes come out as 32 characters of
// base64url.
std::string random_text(std::size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
  return base64url(raw);
}

// What on_authorize remembers for each code it issues, and what on_token later holds the exchange
// against.
struct Grant {
  std::string challenge;
  std::string redirect_uri;
  bool used = false;
};

// Shared by all request threads. The client data and the issuer are set before the server listens
// and only read afterwards; the scripted answers, codes and logs change at run time, so handlers
// hold the mutex while they touch them.
struct State {
  std::mutex mutex;
  std::string client_id;
  std::optional<std::string> client_secret;
  std::string issuer;
  // Scripted answers.
  std::string authorize = "ok";  // ok | tolak
  std::string token = "ok";      // ok | tolak | galat_saja | tanpa_token | html500 | kepala_lambat | badan_macet | kunci_ganda
  std::string error = "invalid_grant";
  // When empty, the "tolak" answer carries the error alone, just like "galat_saja".
  std::optional<std::string> error_description = "Bad Request";
  // Used by "kepala_lambat" before its headers and by "badan_macet" in the middle of its body.
  int delay_ms = 35000;
  std::string email = "kasir.uji@example.com";
  std::string name = "Kasir Uji";
  // Used codes stay in the map, marked, so a second exchange is refused in the same way as an
  // unknown code.
  std::map<std::string, Grant> codes;
  json authorize_log = json::array();
  json token_log = json::array();
};

void send_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Answers a faulty authorization request with a page instead of a redirect, so the loopback
// address hears nothing of it.
void refuse_page(httplib::Response& res, const std::string& why) {
  res.status = 400;
  res.set_content("<!doctype html><title>Error 400</title><h1>400. That's an error.</h1><p>" + why + "</p>",
                  "text/html; charset=utf-8");
}

// Returns the reason for refusal, or nullopt when the request is acceptable. The comparison of
// names comes first because it guarantees exactly seven parameters in a fixed order; the later
// index into raw, and those in on_authorize, depend on that.
std::optional<std::string> check_authorize(State& s, const Pairs& p, const Pairs& raw) {
  static const std::vector<std::string> kNames = {"client_id", "code_challenge", "code_challenge_method",
                                                  "redirect_uri", "response_type", "scope", "state"};
  static const std::vector<std::string> kOrder = {"client_id", "redirect_uri", "response_type", "scope",
                                                  "code_challenge", "code_challenge_method", "state"};
  std::vector<std::string> names;
  for (const auto& [n, v] : p) names.push_back(n);
  if (names != kOrder) return "invalid_request: parameters out of order or unknown";
  // After the order check each name occurs exactly once, so the first match is the only one.
  auto get = [&](const std::string& n) {
    for (const auto& [k, v] : p)
      if (k == n) return v;
    return std::string();
  };
  if (get("client_id") != s.client_id) return "invalid_client: The OAuth client was not found.";
  if (!std::regex_match(get("redirect_uri"), std::regex("^http://127\\.0\\.0\\.1:[0-9]{1,5}/google/callback$")))
    return "redirect_uri_mismatch";
  if (get("response_type") != "code") return "unsupported_response_type";
  // Index 3 is scope in kOrder. The undecoded text is compared so that spaces written as "+" are
  // refused, although they would decode to the same scope.
  if (raw[3].second != "openid%20email%20profile") return "invalid_scope";
  // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits a character that makes 43 base64url
  // characters without padding.
  if (!std::regex_match(get("code_challenge"), std::regex("^[A-Za-z0-9_-]{43}$"))) return "invalid_request: code_challenge";
  if (get("code_challenge_method") != "S256") return "invalid_request: code_challenge_method";
  if (get("state").empty()) return "invalid_request: state";
  return std::nullopt;
}

// Takes the query from the raw request target, because the scope check needs the spelling before
// decoding. Both refused and accepted requests are logged, with "ditolak" or "lokasi" telling them
// apart.
void on_authorize(State& s, const httplib::Request& req, httplib::Response& res) {
  std::string target = req.target;
  std::string query = target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);
  Pairs raw;
  Pairs p = split_pairs(query, &raw);
  std::lock_guard lock(s.mutex);
  json entry = {{"query", query}};
  if (auto why = check_authorize(s, p, raw)) {
    entry["ditolak"] = *why;
    s.authorize_log.push_back(entry);
    return refuse_page(res, *why);
  }
  // Positions in kOrder: 1 is redirect_uri, 4 is code_challenge and 6 is state.
  std::string redirect = p[1].second, challenge = p[4].second, state = p[6].second;
  std::string location;
  // A scripted denial still returns the state, but issues no code and stores no Grant.
  if (s.authorize == "tolak") {
    location = redirect + "?error=access_denied&state=" + encode(state);
  } else {
    // Google's codes carry a slash; it travels escaped.
    std::string code = "4/0A" + random_text(24);
    // Stored under the unescaped code, since on_token looks it up after decoding the form.
    s.codes[code] = Grant{challenge, redirect, false};
    location = redirect + "?state=" + encode(state) + "&code=" + encode(code) +
               "&scope=email%20profile%20openid&authuser=0&prompt=consent";
  }
  entry["lokasi"] = location;
  s.authorize_log.push_back(entry);
  res.status = 302;
  res.set_header("Location", location);
}

// Reads the scripted e-mail address and name, so the caller must hold the state's mutex. The
// subject is derived from the address: within one run the same address gives the same subject, and
// changing it by scenario changes the user.
std::string id_token(State& s, const TokenSigner& signer) {
  long long now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  json payload = {{"iss", s.issuer},     {"azp", s.client_id}, {"aud", s.client_id},
                  {"sub", "108" + std::to_string(std::hash<std::string>{}(s.email) % 1000000000000000ULL)},
                  {"email", s.email},    {"email_verified", true}, {"name", s.name},
                  {"iat", now},          {"exp", now + 3600}};
  return signer.sign_jwt(payload.dump());
}

// Checks the form first, then the code, and only then plays the scripted scenario, so a wrong
// request gets its own error whatever the script says. Each path adds its log entry before it
// answers or starts to wait, so a test can see a request that is still being delayed.
void on_token(State& s, const TokenSigner& signer, const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(s.mutex);
  json entry = json::object();
  // Appends to token_log, so it may only be called while the lock is held.
  auto refuse = [&](int status, const std::string& error, const std::string& description) {
    entry["jawaban"] = status;
    entry["ditolak"] = error + ": " + description;
    s.token_log.push_back(entry);
    send_json(res, status, {{"error", error}, {"error_description", description}});
  };
  entry["content_type"] = req.get_header_value("Content-Type");
  // A missing header is logged as null, distinct from one that was sent empty.
  entry["user_agent"] = req.has_header("User-Agent") ? json(req.get_header_value("User-Agent")) : json(nullptr);
  if (req.get_header_value("Content-Type") != "application/x-www-form-urlencoded")
    return refuse(400, "invalid_request", "Content-Type must be application/x-www-form-urlencoded");
  Pairs raw;
  Pairs p = split_pairs(req.body, &raw);
  std::vector<std::string> names;
  for (const auto& [n, v] : p) names.push_back(n);
  // Logged before the comparison, so a refused form still shows which fields it had; of the fields
  // only the names are recorded, not the values.
  entry["nama"] = names;
  // The form's own spelling: a space must travel as %20, never as "+".
  entry["plus"] = req.body.find('+') != std::string::npos;
  std::vector<std::string> want = {"client_id", "code", "code_verifier", "grant_type", "redirect_uri"};
  // The secret goes last, which makes it index 5; without a configured secret, a form that sends
  // one is refused.
  if (s.client_secret) want.push_back("client_secret");
  if (names != want) return refuse(400, "invalid_request", "form fields out of order or unexpected");
  // Safe to index without a bounds check only because the names have just matched want: 0
  // client_id, 1 code, 2 code_verifier, 3 grant_type, 4 redirect_uri.
  auto get = [&](std::size_t i) { return p[i].second; };
  if (get(0) != s.client_id) return refuse(401, "invalid_client", "The OAuth client was not found.");
  if (s.client_secret && get(5) != *s.client_secret) return refuse(401, "invalid_client", "Unauthorized");
  if (get(3) != "authorization_code") return refuse(400, "unsupported_grant_type", "Invalid grant_type");
  auto grant = s.codes.find(get(1));
  if (grant == s.codes.end() || grant->second.used) return refuse(400, "invalid_grant", "Malformed auth code.");
  // Marked before the redirect and verifier checks, so an exchange that fails either of them still
  // uses up the code.
  grant->second.used = true;
  if (get(4) != grant->second.redirect_uri) return refuse(400, "redirect_uri_mismatch", "Bad Request");
  // The S256 rule: the hash of the verifier sent now must equal the challenge stored when the code
  // was issued.
  bool pkce = base64url(sha256(get(2))) == grant->second.challenge;
  entry["pkce"] = pkce ? "cocok" : "tidak cocok";
  if (!pkce) return refuse(400, "invalid_grant", "Invalid code verifier.");

  std::string mode = s.token;
  entry["skenario"] = mode;
  // Built while the lock is held because id_token reads the state; the delayed scenarios send it
  // after unlocking.
  json ok = {{"access_token", "ya29." + random_text(24)},
             {"expires_in", 3599},
             {"scope", "openid https://www.googleapis.com/auth/userinfo.email https://www.googleapis.com/auth/userinfo.profile"},
             {"token_type", "Bearer"},
             {"id_token", id_token(s, signer)}};
  if (mode == "ok") {
    entry["jawaban"] = 200;
    s.token_log.push_back(entry);
    return send_json(res, 200, ok);
  }
  if (mode == "tolak" || mode == "galat_saja") {
    json body = {{"error", s.error}};
    if (mode == "tolak" && s.error_description) body["error_description"] = *s.error_description;
    entry["jawaban"] = 400;
    s.token_log.push_back(entry);
    return send_json(res, 400, body);
  }
  // A successful status with an empty object: the client gets neither a token nor an error.
  if (mode == "tanpa_token") {
    entry["jawaban"] = 200;
    s.token_log.push_back(entry);
    return send_json(res, 200, json::object());
  }
  // Written as literal text because a json object cannot hold the same key twice.
  if (mode == "kunci_ganda") {
    entry["jawaban"] = 200;
    s.token_log.push_back(entry);
    res.status = 200;
    res.set_content(R"({"id_token":"pertama","id_token":"kedua"})", "application/json; charset=utf-8");
    return;
  }
  if (mode == "html500") {
    entry["jawaban"] = 500;
    s.token_log.push_back(entry);
    res.status = 500;
    res.set_content("<!DOCTYPE html><html><head><title>Error 500 (Server Error)</title></head><body><p>"
                    "<b>500.</b> That's an error.</p></body></html>",
                    "text/html; charset=UTF-8");
    return;
  }
  // Copied under the lock, so a scenario posted during the wait does not alter this answer.
  int delay = s.delay_ms;
  if (mode == "kepala_lambat") {
    entry["jawaban"] = "lambat";
    s.token_log.push_back(entry);
    // Without this, the wait would block every other request that needs the state, including the
    // one that reads the log.
    lock.unlock();
    nap(std::chrono::milliseconds(delay));
    return send_json(res, 200, ok);
  }
  if (mode == "badan_macet") {
    entry["jawaban"] = "macet";
    s.token_log.push_back(entry);
    lock.unlock();
    std::string body = ok.dump();
    res.status = 200;
    // The announced length is that of the whole body, but only the first half is sent: of 900
    // bytes, 450. After the wait, returning false breaks off the response, so the client never
    // receives the rest. The body is captured by value because the provider runs after this
    // handler has returned.
    res.set_content_provider(body.size(), "application/json; charset=utf-8",
                             [body, delay](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) sink.write(body.data(), body.size() / 2);
                               nap(std::chrono::milliseconds(delay));
                               return false;
                             });
    return;
  }
  // Scenario names are not checked when they are set, so a misspelt one surfaces here, after the
  // code has been used up.
  refuse(500, "internal", "unknown scenario " + mode);
}

// Changes only the fields that are present; the others keep their values from earlier calls, so a
// test must set back what it no longer wants.
void on_scenario(State& s, const httplib::Request& req, httplib::Response& res) {
  // With exceptions switched off, malformed text yields a discarded value, which is not an object
  // and gets the 400 below.
  json body = json::parse(req.body, nullptr, false);
  if (!body.is_object()) return send_json(res, 400, {{"error", "JSON object expected"}});
  std::lock_guard lock(s.mutex);
  if (body.contains("authorize")) s.authorize = body["authorize"].get<std::string>();
  if (body.contains("token")) s.token = body["token"].get<std::string>();
  if (body.contains("error")) s.error = body["error"].get<std::string>();
  if (body.contains("error_description")) {
    // Null removes the description, whereas leaving the key out keeps the current one.
    if (body["error_description"].is_null()) s.error_description.reset();
    else s.error_description = body["error_description"].get<std::string>();
  }
  if (body.contains("delay_ms")) s.delay_ms = body["delay_ms"].get<int>();
  if (body.contains("email")) s.email = body["email"].get<std::string>();
  if (body.contains("name")) s.name = body["name"].get<std::string>();
  send_json(res, 200, {{"authorize", s.authorize}, {"token", s.token}});
}

struct Args {
  int port = 0;
  std::string dir;
  std::string client_id;
  std::optional<std::string> client_secret;
};

// Reads name and value pairs. An unknown name, or a missing directory or client id, gives nullopt,
// and main then prints the usage and exits with 2.
std::optional<Args> parse_args(int argc, char** argv) {
  Args a;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--port") a.port = std::stoi(v);
    else if (k == "--dir") a.dir = v;
    else if (k == "--client-id") a.client_id = v;
    else if (k == "--client-secret") a.client_secret = v;
    else return std::nullopt;
  }
  if (a.dir.empty() || a.client_id.empty()) return std::nullopt;
  return a;
}

// Ends with its parent: when standard input is a pipe, its end means the test that started it is gone.
void stop_when_stdin_closes() {
  struct stat st {};
  // A terminal, a regular file or /dev/null is not watched; the last two could report their end at
  // once and stop the server right after its start.
  if (isatty(0) || fstat(0, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return;
  std::thread([] {
    char buffer[256];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    // Set before stop() so that naps end within about 50 ms; the server waits for its workers when
    // it shuts down.
    g_stopping = true;
    if (g_server) g_server->stop();
  }).detach();
}

}  // namespace
}  // namespace google_standin

int main(int argc, char** argv) {
  using namespace google_standin;
  auto args = parse_args(argc, argv);
  if (!args) {
    std::fprintf(stderr, "usage: google-standin --dir DIR --client-id ID [--client-secret S] [--port N]\n");
    return 2;
  }
  // A client that hangs up during an answer would otherwise end the whole process through the
  // signal.
  std::signal(SIGPIPE, SIG_IGN);
  TlsMaterial tls = make_tls_material();
  // Written before the ready line is printed, so whoever reads that line can load the certificate
  // straight away.
  std::string ca_path = args->dir + "/ca.pem";
  {
    std::ofstream out(ca_path, std::ios::binary | std::ios::trunc);
    out << tls.ca_pem;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", ca_path.c_str());
      return 1;
    }
  }
  TokenSigner signer;
  State state;
  state.client_id = args->client_id;
  state.client_secret = args->client_secret;

  httplib::SSLServer server(tls.server_cert, tls.server_key);
  if (!server.is_valid()) {
    std::fprintf(stderr, "TLS server could not be set up\n");
    return 1;
  }
  // Slow scripted answers hold a thread each; keep room for the quick ones beside them.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // The handlers capture locals of main by reference, which holds because main stays in
  // listen_after_bind while requests are served.
  server.Get("/o/oauth2/v2/auth", [&](const httplib::Request& req, httplib::Response& res) { on_authorize(state, req, res); });
  server.Post("/token", [&](const httplib::Request& req, httplib::Response& res) { on_token(state, signer, req, res); });
  server.Post("/_uji/skenario", [&](const httplib::Request& req, httplib::Response& res) { on_scenario(state, req, res); });
  server.Get("/_uji/catatan", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(state.mutex);
    send_json(res, 200, {{"authorize", state.authorize_log}, {"token", state.token_log}});
  });
  // Catches what the handlers throw, such as a scenario field of the wrong JSON type.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    send_json(res, 500, {{"error", "internal"}});
  });

  // Port 0 lets the system choose a free one. Binding is separate from listening because the
  // issuer and the ready line need the actual port first.
  int port = args->port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", args->port) ? args->port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "cannot bind 127.0.0.1:%d\n", args->port);
    return 1;
  }
  state.issuer = "https://127.0.0.1:" + std::to_string(port);
  g_server = &server;
  stop_when_stdin_closes();
  nlohmann::json ready = {{"url", state.issuer}, {"ca", ca_path}, {"kunci", signer.public_key()}, {"penerbit", state.issuer}};
  // The flush matters when standard output is a pipe: the line would otherwise stay in the buffer
  // while the server runs.
  std::cout << ready.dump() << std::endl;
  // Blocks until stop() is called.
  server.listen_after_bind();
  return 0;
}
