/*
 * Signs a user in with Google through the browser, using an authorization code, PKCE and a
 * redirect to a loopback port. google_mulai prepares the secrets and the listening socket, opens
 * the browser and returns a ticket without waiting for the user. Detached threads then wait for
 * the redirect, trade the code for an ID token and record the outcome under that ticket, where
 * google_hasil picks it up. The mutex-guarded login table joins the two sides, so the waiting
 * entry must be in it before the login threads start.
 */
#include "google_login.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app.h"
#include "google_callback.h"
#include "platform/digest.h"
#include "platform/opener.h"
#include "platform/random.h"
#include "platform/test_hooks.h"

namespace kovra {
namespace {

using nlohmann::ordered_json;

// Sign-ins by ticket. Login threads write entries while commands read them, so each access holds
// the mutex.
struct LoginTable {
  std::mutex mutex;
  std::map<std::string, LoginStatus> entries;
};

LoginTable& login_table() {
  static LoginTable table;
  return table;
}

// Replaced and copied as a whole under the mutex, so a sign-in cannot get one endpoint from an old
// set and one from a new. Empty means the defaults of GoogleEndpoints apply.
struct EndpointOverride {
  std::mutex mutex;
  std::optional<GoogleEndpoints> endpoints;
};

EndpointOverride& endpoint_override() {
  static EndpointOverride o;
  return o;
}

// Shared by both kinds of task: a sign-in takes one number for itself and a second for its
// callback worker, so the first uses "task 1" and "task 2".
std::atomic<unsigned long long> g_next_task{1};

std::string task_name() { return "task " + std::to_string(g_next_task.fetch_add(1)); }

// How an abnormal end of a task reads: the task, and what it panicked with or that it never ran.
std::string abnormal_end(const std::string& name, std::exception_ptr error) {
  // Rethrowing is how the type behind an exception_ptr is reached. future_error derives from
  // std::exception, so its handler has to come first.
  try {
    std::rethrow_exception(error);
  } catch (const std::future_error& e) {
    // A packaged_task destroyed before it ran breaks its promise, which is what happens when the
    // thread meant to run it could not be created.
    if (e.code() == std::future_errc::broken_promise) return name + " was cancelled";
    return name + " panicked with message \"" + e.what() + "\"";
  } catch (const std::exception& e) {
    return name + " panicked with message \"" + e.what() + "\"";
  } catch (...) {
    return name + " panicked";
  }
}

// Indexed by a 6-bit value. The last two characters stand where plain base64 has "+" and "/", so
// the output needs no escaping in a URL.
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Explicit ranges keep the answer independent of the locale and leave every byte from 0x80 up to
// be escaped.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string without_library_prefix(std::string what) {
  // "[json.exception.parse_error.101] parse error at …": the bracketed tag says nothing to a reader.
  if (!what.empty() && what[0] == '[') {
    auto close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  return what;
}

// Words a value of the wrong type for an error text: 12 becomes "integer `12`", while a string or
// null falls through to the library's type name.
std::string describe_json(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return v.type_name();
  }
}

// `count` random bytes as base64url; nothing when the system's generator cannot be read, since a weaker
// source would make guessable secrets.
std::optional<std::string> random_base64url(std::size_t count) {
  std::vector<std::uint8_t> bytes(count, 0);
  if (!platform::random_bytes(bytes.data(), bytes.size())) return std::nullopt;
  return base64url(bytes);
}

}  // namespace

GoogleEndpoints google_endpoints() {
  EndpointOverride& o = endpoint_override();
  std::lock_guard lock(o.mutex);
  return o.endpoints.value_or(GoogleEndpoints{});
}

// Creates or overwrites the entry, so the last write wins. watch_google_login calls this on a bare
// thread, where an escaping exception would terminate the process.
void set_login_status(const std::string& ticket, LoginStatus status) {
  LoginTable& t = login_table();
  try {
    std::lock_guard lock(t.mutex);
    t.entries.insert_or_assign(ticket, std::move(status));
  } catch (const std::exception&) {
    // Out of memory while recording: the entry stays as it was; nothing else is affected.
  }
}

// A final state is handed out once: it is copied and erased under one lock, so asking again gives
// "tidak_dikenal", just like a ticket that was never issued. A waiting entry stays for the next
// call.
ordered_json google_hasil(const std::string& ticket) {
  std::optional<LoginStatus> found;
  {
    LoginTable& t = login_table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(ticket);
    if (it != t.entries.end()) {
      found = it->second;
      if (found->kind != LoginStatus::Kind::Waiting) t.entries.erase(it);
    }
  }
  ordered_json out = ordered_json::object();
  if (!found) {
    out["status"] = "tidak_dikenal";
  } else if (found->kind == LoginStatus::Kind::Waiting) {
    out["status"] = "menunggu";
  } else if (found->kind == LoginStatus::Kind::Success) {
    out["status"] = "sukses";
    out["id_token"] = found->text;
  } else {
    out["status"] = "gagal";
    out["pesan"] = found->text;
  }
  return out;
}

// Unpadded base64url: 32 bytes give 43 characters, 24 give 32 and 12 give 16. The reserve below is
// that length, 4/3 of the size rounded up.
std::string base64url(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve((size * 4 + 2) / 3);
  std::size_t i = 0;
  // Three bytes form one 24-bit number, cut into four 6-bit indices from the top: 4D 61 6E gives
  // 19, 22, 5, 46, which is "TWFu".
  for (; i + 3 <= size; i += 3) {
    std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kBase64Url[(v >> 18) & 63];
    out += kBase64Url[(v >> 12) & 63];
    out += kBase64Url[(v >> 6) & 63];
    out += kBase64Url[v & 63];
  }
  // A leftover byte gives two characters and two leftover bytes give three, the missing low bits
  // being zero: 4D alone gives 19, 16, which is "TQ". No "=" follows.
  if (size - i == 1) {
    std::uint32_t v = std::uint32_t(data[i]) << 16;
    out += kBase64Url[(v >> 18) & 63];
    out += kBase64Url[(v >> 12) & 63];
  } else if (size - i == 2) {
    std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
    out += kBase64Url[(v >> 18) & 63];
    out += kBase64Url[(v >> 12) & 63];
    out += kBase64Url[(v >> 6) & 63];
  }
  return out;
}

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". A space becomes "%20", not "+", in both the
// URL and the form body.
std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and c >> 4
  // would index outside kHex.
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The endpoint must not carry a query of its own, since "?" is appended here. S256 tells the
// server to hash the verifier sent with the token request and compare it with this challenge.
std::string build_auth_url(const std::string& client_id, const std::string& redirect_uri,
                           const std::string& code_challenge, const std::string& state, const std::string& endpoint) {
  return endpoint + "?client_id=" + percent_encode(client_id) + "&redirect_uri=" + percent_encode(redirect_uri) +
         "&response_type=code&scope=" + percent_encode("openid email profile") +
         "&code_challenge=" + percent_encode(code_challenge) + "&code_challenge_method=S256&state=" +
         percent_encode(state);
}

std::optional<std::string> browser_error(const std::optional<std::string>& launch_error) {
  if (!launch_error) return std::nullopt;
  return "Tidak bisa membuka browser: " + *launch_error;
}

// The redirect URI must be the same string that went into the authorization URL, because the
// server compares the two. The pairs are views into the arguments and do not outlive this call.
std::string token_form(const GoogleConfig& config, const std::string& code, const std::string& code_verifier,
                       const std::string& redirect_uri) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs = {
      {"client_id", config.client_id},       {"code", code},
      {"code_verifier", code_verifier},      {"grant_type", "authorization_code"},
      {"redirect_uri", redirect_uri},
  };
  if (config.client_secret) pairs.emplace_back("client_secret", *config.client_secret);
  std::string body;
  for (const auto& [name, value] : pairs) {
    if (!body.empty()) body += '&';
    body += percent_encode(name);
    body += '=';
    body += percent_encode(value);
  }
  return body;
}

// Returns the members or the reason they cannot be read. The parser would quietly keep the last of
// two equal keys, so repeats are caught through its callback, where keys of the outermost object
// arrive at depth 1.
std::variant<JawabanToken, std::string> read_jawaban_token(std::string_view body) {
  std::set<std::string> seen;
  std::optional<std::string> duplicate;
  // Only the reply's own members are checked for repeats; what nests inside them is ignored anyway.
  auto watch_keys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      if (!seen.insert(parsed.get<std::string>()).second && !duplicate) duplicate = parsed.get<std::string>();
    }
    // Returning false would make the parser drop the member.
    return true;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(body.begin(), body.end(), watch_keys);
  } catch (const nlohmann::json::exception& e) {
    return without_library_prefix(e.what());
  }
  // Tested after the parse, so a syntax error is reported ahead of a repeat. The check covers
  // members that are otherwise ignored, too.
  if (duplicate) return "duplicate field `" + *duplicate + "`";
  if (!doc.is_object()) return "invalid type: " + describe_json(doc) + ", expected struct JawabanToken";
  JawabanToken out;
  for (auto [key, target] : {std::pair{"id_token", &out.id_token}, std::pair{"error", &out.error},
                             std::pair{"error_description", &out.error_description}}) {
    auto it = doc.find(key);
    // Absent and null both leave the optional empty; an empty string counts as present.
    if (it == doc.end() || it->is_null()) continue;
    if (!it->is_string()) return "invalid type: " + describe_json(*it) + ", expected a string for `" + key + "`";
    *target = it->get<std::string>();
  }
  return out;
}

// The body is parsed before the status is looked at, so an HTML error page with status 502 is
// reported as unreadable, not as a refusal.
LoginStatus token_outcome(const platform::HttpsReply& reply) {
  using Outcome = platform::HttpsReply::Outcome;
  switch (reply.outcome) {
    case Outcome::ClientFailed: return LoginStatus::failure("Klien HTTPS tidak bisa disiapkan: " + reply.error);
    case Outcome::NoReply:
      return LoginStatus::failure("Tidak bisa menghubungi Google. Periksa koneksi internet. (" + reply.error + ")");
    case Outcome::BodyFailed:
    case Outcome::BodyTooLarge: return LoginStatus::failure("Jawaban Google tidak terbaca: " + reply.error);
    case Outcome::Answered: break;
  }
  auto parsed = read_jawaban_token(reply.body);
  if (auto* reason = std::get_if<std::string>(&parsed)) return LoginStatus::failure("Jawaban Google tidak terbaca: " + *reason);
  const JawabanToken& j = std::get<JawabanToken>(parsed);
  // Both conditions are needed. A 200 without id_token falls through to the error texts, where the
  // description is preferred to the short error code.
  if (reply.status >= 200 && reply.status <= 299 && j.id_token) return LoginStatus::success(*j.id_token);
  if (j.error_description) return LoginStatus::failure(*j.error_description);
  if (j.error) return LoginStatus::failure(*j.error);
  return LoginStatus::failure("Google menolak permintaan token.");
}

// Occupies its thread for the whole sign-in. Each path that returns normally has recorded one
// final status; an exception from the exchange is left to watch_google_login.
void run_google_login(GoogleLoginInputs in) {
  // 1. The wait for the browser, on a worker of its own that owns the listening socket from here on.
  std::string worker = task_name();
  std::packaged_task<CallbackResult()> wait(
      [listener = std::move(in.listener), state = in.expected_state]() mutable {
        return await_google_callback(std::move(listener), std::move(state));
      });
  std::future<CallbackResult> waited = wait.get_future();
  try {
    std::thread(std::move(wait)).detach();
  } catch (const std::system_error&) {
    // The worker never started; its future reports it as cancelled below.
  }
  CallbackResult callback;
  try {
    // Blocks until the worker is done, and rethrows here whatever ended it abnormally.
    callback = waited.get();
  } catch (...) {
    set_login_status(in.ticket, LoginStatus::failure(abnormal_end(worker, std::current_exception())));
    return;
  }
  if (!callback.code) {
    set_login_status(in.ticket, LoginStatus::failure(callback.failure));
    return;
  }

  // 2-6. The exchange.
  platform::HttpsRequest request;
  request.method = "POST";
  request.url = in.endpoints.token;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = token_form(in.config, *callback.code, in.code_verifier, in.redirect_uri);
  request.total_timeout = kGoogleTokenTimeout;
  request.ca_file = in.endpoints.ca_file;
  platform::HttpsReply reply = platform::https_request(request);
  set_login_status(in.ticket, token_outcome(reply));
}

// Runs on a detached thread, hence the parameters by value. A normal end needs nothing more, since
// run_google_login has then recorded the outcome itself.
void watch_google_login(std::string ticket, std::future<void> task, std::string name) {
  try {
    task.get();
  } catch (...) {
    set_login_status(ticket, LoginStatus::failure("Galat internal saat login Google: " +
                                                  abnormal_end(name, std::current_exception())));
  }
}

void start_google_login(GoogleLoginInputs inputs) {
  // Copied before the inputs are moved into the task, because the supervisor needs the ticket as
  // well.
  std::string ticket = inputs.ticket;
  std::string name = task_name();
  std::packaged_task<void()> task([in = std::move(inputs)]() mutable { run_google_login(std::move(in)); });
  std::future<void> done = task.get_future();
  try {
    std::thread(std::move(task)).detach();
  } catch (const std::system_error&) {
    // Not started: the supervisor finds it cancelled and records that.
  }
  try {
    // If this constructor throws, the future is destroyed without waiting: one from a
    // packaged_task does not block in its destructor, unlike one from std::async.
    std::thread(watch_google_login, ticket, std::move(done), name).detach();
  } catch (const std::system_error&) {
    // No thread for the supervisor: the task still records its own outcome when it ends normally.
  }
}

GoogleServices system_google_services() {
  GoogleServices s;
  s.read_config = [](const App& app) { return read_google_config(app); };
  s.open_url = [](const std::string& url) { return platform::open_url(url); };
  // Looked up per sign-in, so an override set after the commands were registered still takes
  // effect.
  s.endpoints = [] { return google_endpoints(); };
  s.start_login = [](GoogleLoginInputs in) { start_google_login(std::move(in)); };
  return s;
}

// The socket comes first because its port is part of the redirect URI. From then on each failure
// path closes it, until start_login takes ownership.
CommandResult google_mulai(const App& app, const GoogleServices& s) {
  std::optional<GoogleConfig> config = s.read_config(app);
  if (!config) return CommandResult::error("Login Google belum dikonfigurasi pada instalasi ini.");

  platform::Socket listener;
  if (auto err = platform::listen_loopback(listener, 128)) return CommandResult::error("Tidak bisa membuka port loopback: " + *err);
  std::uint16_t port = 0;
  if (auto err = platform::local_port(listener, port)) {
    listener.close();
    return CommandResult::error(*err);
  }
  std::string redirect_uri = "http://127.0.0.1:" + std::to_string(port) + "/google/callback";

  // 32 bytes give a 43-character verifier, the shortest PKCE allows. The state comes back in the
  // redirect, where decide_callback compares it; the ticket stays between the app and its caller.
  std::optional<std::string> verifier = random_base64url(32);
  std::optional<std::string> state = random_base64url(24);
  std::optional<std::string> ticket_text = random_base64url(12);
  if (!verifier || !state || !ticket_text) {
    listener.close();
    return CommandResult::error(std::make_error_code(std::errc::io_error).message());
  }
  // PKCE hashes the verifier's text, not the 32 random bytes behind it.
  std::string challenge = base64url(platform::sha256(*verifier));
  std::string ticket = *ticket_text;

  GoogleEndpoints endpoints = s.endpoints();
  std::string url = build_auth_url(config->client_id, redirect_uri, challenge, *state, endpoints.authorize);
  // The socket is already listening, so a redirect that arrives before the worker runs waits in
  // the backlog.
  if (auto err = browser_error(s.open_url(url))) {
    listener.close();
    return CommandResult::error(*err);
  }

  // Must precede start_login: written afterwards, it could overwrite a quick final result and
  // leave the ticket waiting for good.
  set_login_status(ticket, LoginStatus::waiting());
  // The ticket is copied because it is still returned below. The endpoints go along so that the
  // token request uses the same set as the authorization URL.
  s.start_login(GoogleLoginInputs{std::move(*state), ticket, std::move(*config), std::move(*verifier),
                                  std::move(redirect_uri), std::move(listener), std::move(endpoints)});
  return CommandResult::of(ticket);
}

// The command's lambda holds its own copy of the services, so the caller's record need not outlive
// this call.
void register_google_commands(const GoogleServices& services) {
  register_command("google_mulai", [services](const App& app, const CommandCall&) { return google_mulai(app, services); });
  register_command("google_hasil", [](const App&, const CommandCall& call) {
    std::string ticket;
    if (auto refusal = arg_text(call, "tiket", ticket)) return CommandResult::error(*refusal);
    return CommandResult::of(google_hasil(ticket));
  });

  if (!platform::test_hooks_enabled()) return;
  // Tests point sign-ins at the Google stand-in: both endpoints over https, checked against its own CA.
  platform::add_control_command("google", [](const nlohmann::json& req, platform::ControlReply reply) {
    auto https_member = [&](const char* key) -> std::optional<std::string> {
      // The contains test has to come first: indexing a const json object with a missing key is
      // undefined.
      if (!req.contains(key) || !req[key].is_string()) return std::nullopt;
      std::string v = req[key].get<std::string>();
      if (v.rfind("https://", 0) != 0) return std::nullopt;
      return v;
    };
    auto authorize = https_member("authorize");
    auto token = https_member("token");
    if (!authorize || !token || !req.contains("ca") || !req["ca"].is_string())
      return reply(false, "google: authorize and token (https) and ca are required");
    EndpointOverride& o = endpoint_override();
    std::lock_guard lock(o.mutex);
    // Applies to sign-ins started from now on; one already running keeps the copy it was given.
    o.endpoints = GoogleEndpoints{*authorize, *token, req["ca"].get<std::string>()};
    reply(true, nullptr);
  });
}

}  // namespace kovra
