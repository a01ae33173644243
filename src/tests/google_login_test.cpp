// Google sign-in in the shell: the values of one sign-in, the authorization URL, `google_mulai` over
// stand-in services, the ticket table, the token form and the strict reading of the token endpoint's reply.
#include "google_login.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "app.h"
#include "google_callback.h"
#include "platform/digest.h"
#include "support/loopback_client.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using testing::port_accepts;
using testing::RawClient;
using Outcome = platform::HttpsReply::Outcome;

// The star also accepts an empty string, so the tests that use this check the length separately.
const std::regex kBase64UrlOnly("^[A-Za-z0-9_-]*$");

TEST(GoogleLogin, PercentEncode) {
  // Encoding works byte by byte: the two bytes of é become two escapes. A space becomes %20, not a
  // plus. The last input is built with an explicit length, because a zero byte would otherwise end
  // the string early.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a b", "a%20b"},       {"\xC3\xA9", "%C3%A9"}, {"/", "%2F"},         {"+", "%2B"},
      {"-._~", "-._~"},       {"AZaz09", "AZaz09"},   {"=&?#%", "%3D%26%3F%23%25"},
      {std::string("\0\x7f", 2), "%00%7F"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(percent_encode(in), want) << in;
}

TEST(GoogleLogin, Base64UrlWithoutPadding) {
  // One byte gives 2 characters, two give 3 and three give 4, with no equals signs to fill up. FB
  // FF splits into the six-bit values 62, 63 and 60, which are "-", "_" and "8", so both
  // characters special to the URL alphabet are covered.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},         {"f", "Zg"},         {"fo", "Zm8"},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "-_8"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(base64url(in), want) << in;
}

TEST(GoogleLogin, ChallengeIsTheDigestOfTheVerifierText) {
  // RFC 7636, appendix B.
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  // The digest is taken over the verifier's characters as they stand, not over bytes decoded from
  // them. Its 32 bytes become 43 characters.
  EXPECT_EQ(base64url(platform::sha256(verifier)), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(GoogleLogin, AuthorizationUrlParametersInOrder) {
  // The redirect address is escaped in full, colons and slashes included, so it remains one
  // parameter. The challenge and state use only characters that pass through unchanged.
  EXPECT_EQ(build_auth_url("id klien.apps", "http://127.0.0.1:5123/google/callback", "CH_al-lenge", "st-at_e"),
            "https://accounts.google.com/o/oauth2/v2/auth?client_id=id%20klien.apps"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5123%2Fgoogle%2Fcallback&response_type=code"
            "&scope=openid%20email%20profile&code_challenge=CH_al-lenge&code_challenge_method=S256&state=st-at_e");
  // The optional fifth argument replaces the address before the question mark and leaves the
  // parameters as they are.
  EXPECT_EQ(build_auth_url("c", "r", "x", "s", "https://127.0.0.1:9/o/oauth2/v2/auth").rfind(
                "https://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&", 0),
            0u);
}

TEST(GoogleLogin, BrowserError) {
  // No launch error means no message; the caller can use the result directly to decide whether to
  // stop.
  EXPECT_EQ(browser_error(std::nullopt), std::nullopt);
  EXPECT_EQ(browser_error("Operation not supported"), "Tidak bisa membuka browser: Operation not supported");
}

// --- google_mulai over stand-in services ---

struct Started {
  // The services write into this record, and the tests read it after google_mulai returns. The
  // last two fields work the other way: a test sets them beforehand to choose what the services
  // answer.
  std::string url;
  std::vector<GoogleLoginInputs> logins;
  // Left unset, it means that the browser opened.
  std::optional<std::string> launch_error;
  std::optional<GoogleConfig> config = GoogleConfig{"klien.apps", std::nullopt};
};

// The callbacks hold the record by reference, so it must outlive the services. They read it when
// called, so a test may still change config or launch_error after building them.
GoogleServices services_for(Started& rec) {
  GoogleServices s;
  s.read_config = [&rec](const App&) { return rec.config; };
  // The address is stored even when the launch is set to fail, which lets a test find the port
  // that should have been closed.
  s.open_url = [&rec](const std::string& url) {
    rec.url = url;
    return rec.launch_error;
  };
  s.endpoints = [] { return GoogleEndpoints{}; };
  // No task runs here. Moving the inputs into the record also keeps the listening socket open for
  // as long as the record lives.
  s.start_login = [&rec](GoogleLoginInputs in) { rec.logins.push_back(std::move(in)); };
  return s;
}

// The value comes back still escaped, and a missing key gives an empty string. The key becomes
// part of the pattern, so it must not contain characters special to regular expressions.
std::string query_value(const std::string& url, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(url, m, std::regex("[?&]" + key + "=([^&]*)"))) return {};
  return m[1];
}

std::uint16_t port_in(const std::string& url) {
  std::smatch m;
  // The port is found inside the escaped redirect address, between %3A and %2F. Zero means not
  // found, which cannot be mistaken for a port someone listens on.
  if (!std::regex_search(url, m, std::regex("127\\.0\\.0\\.1%3A([0-9]+)%2F"))) return 0;
  return static_cast<std::uint16_t>(std::stoi(m[1]));
}

TEST(GoogleMulai, StartsASignInAndAnswersItsTicket) {
  Started rec;
  CommandResult r = google_mulai(App(), services_for(rec));
  ASSERT_TRUE(r.ok) << r.value.dump();
  std::string ticket = r.value.get<std::string>();
  // Sixteen characters are what 12 bytes come to in this encoding; likewise 32 characters
  // correspond to 24 bytes and 43 to 32.
  EXPECT_EQ(ticket.size(), 16u);
  EXPECT_TRUE(std::regex_match(ticket, kBase64UrlOnly));

  // The browser got the authorization URL with the listener's port.
  std::uint16_t port = port_in(rec.url);
  ASSERT_NE(port, 0);
  std::string redirect = "http://127.0.0.1:" + std::to_string(port) + "/google/callback";
  // The challenge and state are read back from the address itself, so this proves only its form
  // and order. Their values are checked further down against the inputs given to the task.
  EXPECT_EQ(rec.url, build_auth_url("klien.apps", redirect, query_value(rec.url, "code_challenge"),
                                    query_value(rec.url, "state")));
  ASSERT_EQ(rec.logins.size(), 1u);
  const GoogleLoginInputs& in = rec.logins[0];
  EXPECT_EQ(in.ticket, ticket);
  EXPECT_EQ(in.redirect_uri, redirect);
  EXPECT_EQ(in.config, (GoogleConfig{"klien.apps", std::nullopt}));
  EXPECT_EQ(in.expected_state, query_value(rec.url, "state"));
  EXPECT_EQ(in.expected_state.size(), 32u);
  EXPECT_EQ(in.code_verifier.size(), 43u);
  EXPECT_TRUE(std::regex_match(in.expected_state, kBase64UrlOnly));
  EXPECT_TRUE(std::regex_match(in.code_verifier, kBase64UrlOnly));
  // Only the digest travels through the browser; the verifier goes to the task, which needs it for
  // the token request. The two must belong together.
  EXPECT_EQ(query_value(rec.url, "code_challenge"), base64url(platform::sha256(in.code_verifier)));
  EXPECT_EQ(query_value(rec.url, "code_challenge").size(), 43u);
  // The listener handed to the task is open on that port, and the ticket waits.
  EXPECT_TRUE(in.listener.valid());
  EXPECT_TRUE(port_accepts(port));
  // Asking twice shows that a waiting ticket survives being read, which polling depends on.
  EXPECT_EQ(google_hasil(ticket).dump(), R"({"status":"menunggu"})");
  EXPECT_EQ(google_hasil(ticket).dump(), R"({"status":"menunggu"})");
}

TEST(GoogleMulai, TwoCallsAreTwoSignIns) {
  Started rec;
  CommandResult a = google_mulai(App(), services_for(rec));
  // The second call overwrites the recorded address, so the first one is saved.
  std::string first_url = rec.url;
  CommandResult b = google_mulai(App(), services_for(rec));
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_NE(a.value, b.value);
  ASSERT_EQ(rec.logins.size(), 2u);
  EXPECT_NE(rec.logins[0].expected_state, rec.logins[1].expected_state);
  EXPECT_NE(rec.logins[0].code_verifier, rec.logins[1].code_verifier);
  // Both listeners are still open in the record, so the system cannot have given them the same
  // port.
  EXPECT_NE(port_in(first_url), port_in(rec.url));
}

TEST(GoogleMulai, NotConfigured) {
  Started rec;
  rec.config = std::nullopt;
  // Without a configuration the call stops before a browser opens or a task starts, as the two
  // checks after it confirm.
  EXPECT_EQ(google_mulai(App(), services_for(rec)),
            CommandResult::error("Login Google belum dikonfigurasi pada instalasi ini."));
  EXPECT_EQ(rec.url, "");
  EXPECT_TRUE(rec.logins.empty());
}

TEST(GoogleMulai, ABrowserThatCannotBeOpenedClosesThePortAndRecordsNothing) {
  Started rec;
  rec.launch_error = "Operation not supported";
  EXPECT_EQ(google_mulai(App(), services_for(rec)),
            CommandResult::error("Tidak bisa membuka browser: Operation not supported"));
  // The port comes from the address the failed launch was given. It must refuse connections now,
  // since no task exists that would answer on it.
  std::uint16_t port = port_in(rec.url);
  ASSERT_NE(port, 0);
  EXPECT_FALSE(port_accepts(port));
  EXPECT_TRUE(rec.logins.empty());
}

// --- the ticket table and google_hasil ---

TEST(GoogleHasil, FinalStatusesAreHandedOutOnce) {
  // The table is reached through free functions and shared by the tests in this process, so each
  // test uses ticket names of its own.
  set_login_status("t-wait", LoginStatus::waiting());
  set_login_status("t-ok", LoginStatus::waiting());
  // A second call for the same ticket replaces the waiting status. The quotation mark in the token
  // shows that the answer is escaped as JSON.
  set_login_status("t-ok", LoginStatus::success("eyJ.token\"x"));
  set_login_status("t-fail", LoginStatus::failure("Dibatalkan: access_denied"));
  // An empty token is still a success at this level; the status is not judged by its text.
  set_login_status("t-empty", LoginStatus::success(""));

  EXPECT_EQ(google_hasil("t-wait").dump(), R"({"status":"menunggu"})");
  EXPECT_EQ(google_hasil("t-wait").dump(), R"({"status":"menunggu"})");
  EXPECT_EQ(google_hasil("t-ok").dump(), R"({"status":"sukses","id_token":"eyJ.token\"x"})");
  // Reading a final status removes it, so the second poll gets the same answer as a ticket that
  // never existed.
  EXPECT_EQ(google_hasil("t-ok").dump(), R"({"status":"tidak_dikenal"})");
  EXPECT_EQ(google_hasil("t-fail").dump(), R"({"status":"gagal","pesan":"Dibatalkan: access_denied"})");
  EXPECT_EQ(google_hasil("t-fail").dump(), R"({"status":"tidak_dikenal"})");
  EXPECT_EQ(google_hasil("t-empty").dump(), R"({"status":"sukses","id_token":""})");
  EXPECT_EQ(google_hasil("").dump(), R"({"status":"tidak_dikenal"})");
  // Ticket names are case-sensitive: "t-wait" is still in the table at this point.
  EXPECT_EQ(google_hasil("T-WAIT").dump(), R"({"status":"tidak_dikenal"})");
}

TEST(GoogleHasil, TwoPollsRacingForOneResultGetItOnce) {
  // Looking up and removing a final status has to be one step under the table's protection.
  // Otherwise both threads could see the token before either removed it, and repeating the race
  // makes that more likely to show.
  for (int round = 0; round < 50; ++round) {
    std::string ticket = "race-" + std::to_string(round);
    set_login_status(ticket, LoginStatus::success("tok"));
    std::string a, b;
    std::thread ta([&] { a = google_hasil(ticket)["status"]; });
    std::thread tb([&] { b = google_hasil(ticket)["status"]; });
    ta.join();
    tb.join();
    // The comparisons count as 0 or 1, so a sum of 1 means exactly one thread got the token. The
    // next line requires the other to get the unknown answer, not an empty or waiting one.
    EXPECT_EQ((a == "sukses") + (b == "sukses"), 1) << a << " " << b;
    EXPECT_EQ((a == "tidak_dikenal") + (b == "tidak_dikenal"), 1);
  }
}

TEST(GoogleHasil, CommandArguments) {
  Started rec;
  register_google_commands(services_for(rec));
  set_login_status("cmd-tiket", LoginStatus::failure("pesan"));
  // This goes through the command dispatcher with JSON arguments, as opposed to the direct calls
  // above, so it covers reading the arguments too.
  auto call = [](nlohmann::json args) {
    return app_invoke_handler(App(), CommandCall{"google_hasil", std::move(args), "main"});
  };
  EXPECT_EQ(call({{"tiket", "cmd-tiket"}}).value.dump(), R"({"status":"gagal","pesan":"pesan"})");
  // A missing argument is an error result with a text, not an answer with the unknown status.
  CommandResult missing = call(nlohmann::json::object());
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.value.get<std::string>().find("command google_hasil missing required key tiket"), std::string::npos);
  // The number is refused, not turned into the ticket "5".
  EXPECT_EQ(call({{"tiket", 5}}),
            CommandResult::error("invalid args `tiket` for command `google_hasil`: invalid type: integer `5`, expected a string"));
}

// --- the token exchange ---

TEST(GoogleToken, FormInItsOrder) {
  // The code is escaped, because a plus sent as it is would be read as a space in a form: "4/0A
  // b+c" becomes 4%2F0A%20b%2Bc.
  EXPECT_EQ(token_form(GoogleConfig{"id.apps", std::nullopt}, "4/0A b+c", "ver_ifier", "http://127.0.0.1:9/google/callback"),
            "client_id=id.apps&code=4%2F0A%20b%2Bc&code_verifier=ver_ifier&grant_type=authorization_code"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fgoogle%2Fcallback");
  // The secret comes last and only when one is configured; in the case above the parameter is left
  // out entirely, not sent empty.
  EXPECT_EQ(token_form(GoogleConfig{"id", "s e/c=r+t"}, "c", "v", "r"),
            "client_id=id&code=c&code_verifier=v&grant_type=authorization_code&redirect_uri=r"
            "&client_secret=s%20e%2Fc%3Dr%2Bt");
}

TEST(GoogleToken, ReplyOutcomes) {
  struct Case {
    const char* what;
    Outcome outcome;
    long status;
    std::string body;
    LoginStatus want;
  };
  // This text is the last resort, used when the reply holds neither a usable token nor an error of
  // its own.
  const std::string rejected = "Google menolak permintaan token.";
  const std::vector<Case> cases = {
      {"token", Outcome::Answered, 200, R"({"access_token":"a","id_token":"eyJ\u0041.b"})", LoginStatus::success("eyJA.b")},
      {"token beside an error", Outcome::Answered, 200, R"({"id_token":"t","error":"x"})", LoginStatus::success("t")},
      {"empty token", Outcome::Answered, 201, R"({"id_token":""})", LoginStatus::success("")},
      {"empty object", Outcome::Answered, 200, "{}", LoginStatus::failure(rejected)},
      {"null token", Outcome::Answered, 200, R"({"id_token":null})", LoginStatus::failure(rejected)},
      {"token with a refusal status", Outcome::Answered, 400, R"({"id_token":"t"})", LoginStatus::failure(rejected)},
      {"error and description", Outcome::Answered, 400, R"({"error":"invalid_grant","error_description":"Bad Request"})",
       LoginStatus::failure("Bad Request")},
      {"error alone", Outcome::Answered, 401, R"({"error":"invalid_client"})", LoginStatus::failure("invalid_client")},
      {"3xx", Outcome::Answered, 302, R"({"id_token":"t","error":"moved"})", LoginStatus::failure("moved")},
      {"surrounding white space", Outcome::Answered, 200, " \n{\"id_token\":\"t\"}\r\n ", LoginStatus::success("t")},
      {"nested duplicates are ignored", Outcome::Answered, 200, R"({"x":{"a":1,"a":2},"id_token":"t"})",
       LoginStatus::success("t")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::HttpsReply reply;
    reply.outcome = c.outcome;
    reply.status = c.status;
    reply.body = c.body;
    EXPECT_EQ(token_outcome(reply), c.want);
  }
}

TEST(GoogleToken, UnreadableReplies) {
  // Reading is stricter than a plain JSON parse: a member repeated at the top level spoils the
  // reply even if its name is unknown, and nothing but white space may follow the object. Repeats
  // inside a nested value are accepted, as the test above shows.
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"HTML error page", "<html><body>Server Error</body></html>"},
      {"empty body", ""},
      {"error is a number", R"({"error":5})"},
      {"token is an object", R"({"id_token":{"t":1}})"},
      {"a member twice", R"({"id_token":"a","id_token":"b"})"},
      {"an unknown member twice", R"({"x":1,"x":2,"id_token":"t"})"},
      {"text after the object", R"({"id_token":"t"} x)"},
      {"two objects", R"({"id_token":"t"}{})"},
      {"an array", R"(["t"])"},
      {"a string", R"("t")"},
      {"ill-formed UTF-8", "{\"id_token\":\"\xFF\"}"},
  };
  for (const auto& [what, body] : bodies) {
    SCOPED_TRACE(what);
    platform::HttpsReply reply;
    reply.outcome = Outcome::Answered;
    // With status 200, the failure can come only from the body.
    reply.status = 200;
    reply.body = body;
    LoginStatus s = token_outcome(reply);
    EXPECT_EQ(s.kind, LoginStatus::Kind::Failure);
    EXPECT_EQ(s.text.rfind("Jawaban Google tidak terbaca: ", 0), 0u) << s.text;
    // Some detail must follow the fixed prefix, but its wording is left open here.
    EXPECT_GT(s.text.size(), std::string("Jawaban Google tidak terbaca: ").size());
  }
  // The reader returns either the parsed reply or an error text; std::get throws if it holds the
  // former, which would fail the test.
  EXPECT_EQ(std::get<std::string>(read_jawaban_token(R"({"error":"a","error":"b"})")), "duplicate field `error`");
}

TEST(GoogleToken, ClientFailuresKeepTheirStage) {
  // No body was received in these outcomes, so the message is built from the client's own error
  // text. The fixed part tells the user at which stage it stopped.
  auto outcome = [](Outcome o) {
    platform::HttpsReply r;
    r.outcome = o;
    r.error = "uraian";
    return token_outcome(r);
  };
  EXPECT_EQ(outcome(Outcome::ClientFailed), LoginStatus::failure("Klien HTTPS tidak bisa disiapkan: uraian"));
  EXPECT_EQ(outcome(Outcome::NoReply),
            LoginStatus::failure("Tidak bisa menghubungi Google. Periksa koneksi internet. (uraian)"));
  EXPECT_EQ(outcome(Outcome::BodyFailed), LoginStatus::failure("Jawaban Google tidak terbaca: uraian"));
}

// A local TCP port that takes connections and never says anything.
class SilentServer {
 public:
  SilentServer() {
    // Nothing here accepts connections. The system completes them in the backlog, so a client
    // connects successfully and then waits for a TLS answer that does not come. The port stays
    // open until the object is destroyed.
    if (auto err = platform::listen_loopback(socket_, 16)) ADD_FAILURE() << *err;
    platform::local_port(socket_, port);
  }
  std::uint16_t port = 0;

 private:
  platform::Socket socket_;
};

TEST(GoogleToken, HttpsStagesAgainstALocalPort) {
  SilentServer silent;
  platform::HttpsRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(silent.port) + "/token";
  request.body = "x=1";
  // The server stays silent, so this limit is what ends the first request.
  request.total_timeout = 700ms;
  platform::HttpsReply r = platform::https_request(request);
  EXPECT_EQ(r.outcome, Outcome::NoReply) << r.error;
  EXPECT_FALSE(r.error.empty());

  // A certificate file that cannot be read fails while the client is being set up, which is
  // reported differently from a server that does not answer.
  request.ca_file = "/nonexistent/ca.pem";
  EXPECT_EQ(platform::https_request(request).outcome, Outcome::ClientFailed);

  // The bad file has to go, or the next request would fail in setup again and say nothing about
  // the plain http address.
  request.ca_file.reset();
  request.url = "http://127.0.0.1:" + std::to_string(silent.port) + "/token";
  EXPECT_EQ(platform::https_request(request).outcome, Outcome::NoReply);  // plain http is never spoken
}

// --- the sign-in task and its supervisor ---

LoginStatus wait_final(const std::string& ticket) {
  // Up to 500 polls 20 ms apart give the task about ten seconds. An unknown ticket is polled again
  // like a waiting one, so a test need not record the waiting status first.
  for (int i = 0; i < 500; ++i) {
    ordered_json h = google_hasil(ticket);
    // This read takes the final status out of the table, so a second wait for the same ticket
    // would run to the end.
    if (h["status"] == "sukses") return LoginStatus::success(h["id_token"]);
    if (h["status"] == "gagal") return LoginStatus::failure(h["pesan"]);
    std::this_thread::sleep_for(20ms);
  }
  // Running out of time returns the waiting status, which equals none of the final ones and so
  // fails the caller's comparison.
  return LoginStatus::waiting();
}

// The port goes out through a reference, because the socket leaves with the returned inputs and
// the test still has to know where to connect.
GoogleLoginInputs inputs_for(const std::string& ticket, std::uint16_t& port, const std::string& token_url) {
  GoogleLoginInputs in;
  // The tests put this same word into the callback's query; any other would only produce the
  // mismatch page.
  in.expected_state = "negara";
  in.ticket = ticket;
  in.config = GoogleConfig{"id", "rahasia"};
  in.code_verifier = "v";
  if (auto err = platform::listen_loopback(in.listener, 128)) ADD_FAILURE() << *err;
  platform::local_port(in.listener, port);
  in.redirect_uri = "http://127.0.0.1:" + std::to_string(port) + "/google/callback";
  // The token address is replaced by a local one, so the exchange does not go out to Google.
  in.endpoints.token = token_url;
  return in;
}

TEST(GoogleTask, ACancelInTheBrowserNeverReachesTheTokenEndpoint) {
  SilentServer token;  // a request to it would hang the task for the whole limit
  std::uint16_t port = 0;
  set_login_status("task-cancel", LoginStatus::waiting());
  start_google_login(inputs_for("task-cancel", port, "https://127.0.0.1:" + std::to_string(token.port) + "/token"));
  RawClient(port).exchange("GET /google/callback?error=access_denied&state=negara HTTP/1.1\r\n\r\n");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(wait_final("task-cancel"), LoginStatus::failure("Dibatalkan: access_denied"));
  // A token request to the silent server would still be pending after three seconds, so a quick
  // end shows that cancelling skipped the exchange.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(GoogleTask, AnUnreachableTokenEndpoint) {
  // A port that was just closed refuses connections.
  std::uint16_t closed = 0;
  { SilentServer gone; closed = gone.port; }
  std::uint16_t port = 0;
  start_google_login(inputs_for("task-refused", port, "https://127.0.0.1:" + std::to_string(closed) + "/token"));
  // The browser gets the success page although the sign-in fails afterwards: the page confirms
  // only that the code arrived, and the exchange comes later.
  EXPECT_EQ(RawClient(port).exchange("GET /google/callback?code=c&state=negara HTTP/1.1\r\n\r\n"), success_page());
  LoginStatus s = wait_final("task-refused");
  EXPECT_EQ(s.kind, LoginStatus::Kind::Failure);
  EXPECT_EQ(s.text.rfind("Tidak bisa menghubungi Google. Periksa koneksi internet. (", 0), 0u) << s.text;
}

TEST(GoogleTask, TheSupervisorRecordsAnAbnormalEnd) {
  // A promise holding an exception looks to the supervisor like a task that threw. The exception's
  // text is quoted in the message, and the quotation marks are escaped in the JSON.
  std::promise<void> panicked;
  panicked.set_exception(std::make_exception_ptr(std::runtime_error("boom")));
  watch_google_login("sup-panic", panicked.get_future(), "task 41");
  // No waiting status was recorded for this ticket, so the supervisor itself creates the entry. It
  // is also there as soon as the call returns.
  EXPECT_EQ(google_hasil("sup-panic").dump(),
            R"({"status":"gagal","pesan":"Galat internal saat login Google: task 41 panicked with message \"boom\""})");

  std::future<void> cancelled;
  {
    // Destroying a packaged task that has not run leaves its future with a broken promise. The
    // supervisor reports this as cancelled, not as a panic.
    std::packaged_task<void()> never([] {});
    cancelled = never.get_future();
  }
  watch_google_login("sup-cancel", std::move(cancelled), "task 42");
  EXPECT_EQ(google_hasil("sup-cancel")["pesan"], "Galat internal saat login Google: task 42 was cancelled");

  std::promise<void> fine;
  fine.set_value();
  // The task records its own result before ending normally, and the supervisor must then leave
  // that entry alone.
  set_login_status("sup-fine", LoginStatus::success("t"));
  watch_google_login("sup-fine", fine.get_future(), "task 43");
  EXPECT_EQ(google_hasil("sup-fine").dump(), R"({"status":"sukses","id_token":"t"})");
}

}  // namespace
}  // namespace kovra
