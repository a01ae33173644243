// The sign-in's loopback listener, driven over real sockets: result pages byte for byte, what keeps it
// waiting, what ends it, value decoding, and its deadline on a clock the test moves.
#include "google_callback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/loopback_client.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using testing::port_accepts;
using testing::RawClient;

// Time stands still unless the test moves it; sleeping only yields.
class ManualClock final : public CallbackClock {
 public:
  // The listener's thread reads this while the test thread moves the offset, so what changes is
  // atomic and the base is fixed at construction. With no call to advance, two readings are equal
  // however much real time passes between them.
  std::chrono::steady_clock::time_point now() override { return base_ + std::chrono::milliseconds(offset_ms_.load()); }
  // The requested duration is ignored and the manual time does not move. The short real pause
  // keeps a waiting loop from spinning and lets it notice a call to advance within about 2 ms.
  void sleep(std::chrono::milliseconds) override { std::this_thread::sleep_for(2ms); }
  // Longer units convert on the way in, so advance(300s) adds 300000 to the offset.
  void advance(std::chrono::milliseconds d) { offset_ms_ += d.count(); }

 private:
  const std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now();
  std::atomic<long long> offset_ms_{0};
};

// Letters, digits, hyphen, underscore and dot need no percent-encoding, so the tests can paste
// this into a query unescaped and compare it as it stands.
constexpr const char* kState = "S7aQ-state_value.32";

// One listener with `await_google_callback` running on it.
class Listening {
 public:
  // The clock is kept by reference and used from another thread, so it must outlive this object.
  // The tests declare their ManualClock before the Listening for that reason: locals are destroyed
  // in reverse order, and the destructor here waits for the thread first.
  explicit Listening(CallbackClock& clock = steady_callback_clock(), std::string state = kState) : state_(state) {
    // The socket listens before the thread starts. A client that connects right after construction
    // therefore waits in the backlog, even if await_google_callback has not begun to run.
    platform::Socket s;
    if (auto err = platform::listen_loopback(s, 128)) ADD_FAILURE() << *err;
    // The port has to be read here, because the next statement moves the socket away.
    if (auto err = platform::local_port(s, port)) ADD_FAILURE() << *err;
    // std::launch::async forces a real thread; a deferred task would not run until someone asked
    // for its result. The lambda is mutable so that it can move the socket on, and it holds its
    // own copy of the state.
    result_ = std::async(std::launch::async, [s = std::move(s), state, &clock]() mutable {
      return await_google_callback(std::move(s), state, clock);
    });
  }
  ~Listening() {
    // The future is invalid once result() has taken the value, and then there is nothing left to
    // end or wait for.
    if (!result_.valid()) return;
    // A test that left it waiting ends it through the browser's cancel.
    if (!finished()) RawClient(port).exchange("GET /google/callback?error=x&state=" + state_ + " HTTP/1.1\r\n\r\n");
    // This keeps the thread from outliving the clock and the state the test handed over.
    result_.wait();
  }
  // A wait of zero only looks at the future; the result stays there for result() to collect.
  bool finished() { return result_.wait_for(0ms) == std::future_status::ready; }
  // The wait is in real time even when the listener runs on a ManualClock. Used with EXPECT_FALSE
  // it shows that the listener was still waiting at the end of that span.
  bool finishes_within(std::chrono::milliseconds d) { return result_.wait_for(d) == std::future_status::ready; }
  // Call this once per object: get() moves the result out and leaves the future invalid, which is
  // also how the destructor knows that the listener has ended.
  CallbackResult result() {
    EXPECT_TRUE(finishes_within(10s)) << "the listener did not end";
    return result_.get();
  }
  // Each request travels on a new connection, so several sends in one test also show that the
  // listener goes back to accepting.
  std::string send(std::string_view request) { return RawClient(port).exchange(request); }

  std::uint16_t port = 0;

 private:
  std::string state_;
  std::future<CallbackResult> result_;
};

// The target goes in unchanged. Callers must escape it themselves, which lets them send malformed
// escapes on purpose.
std::string get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// The search starts with a line break, so the name matches only at the start of a header line, and
// it is case-sensitive. A missing header gives an empty string.
std::string header_value(const std::string& reply, const std::string& name) {
  auto at = reply.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  // The 4 covers the line break before the name and the colon and space after it: for
  // "Connection", 10 characters, the value starts 14 past the match.
  at += name.size() + 4;
  return reply.substr(at, reply.find("\r\n", at) - at);
}

// The body starts 4 characters after the first blank line begins; a reply without a blank line
// yields an empty body.
std::string body_of(const std::string& reply) {
  auto at = reply.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

TEST(GoogleCallback, ResultPagesAndOutcomes) {
  // The title and length describe the page the browser sees, while code and failure describe what
  // the caller gets. The two differ on purpose: failure carries the error text, but the page is
  // the same 487 bytes whatever the error was.
  struct Case {
    const char* what;
    std::string target;
    const char* title;
    std::size_t length;
    std::optional<std::string> code;
    std::string failure;
  };
  // The leading ampersand lets this follow another pair; the cases that begin with the state drop
  // it with substr(1).
  const std::string st = std::string("&state=") + kState;
  // An error parameter wins over a code beside it, even when its value is empty. An empty or
  // absent code with the right state also cancels, but with the fixed text, since there is no
  // error to quote. In the first row, 4%2F0Ab reaches the caller decoded as 4/0Ab.
  const std::vector<Case> cases = {
      {"code and state", "/google/callback?code=4%2F0Ab" + st, "Login berhasil", 508, "4/0Ab", ""},
      {"Google's error", "/google/callback?error=access_denied" + st, "Login dibatalkan", 487, std::nullopt,
       "Dibatalkan: access_denied"},
      {"error beside a valid code", "/google/callback?code=c" + st + "&error=x%20y", "Login dibatalkan", 487,
       std::nullopt, "Dibatalkan: x y"},
      {"empty error", "/google/callback?error=" + st, "Login dibatalkan", 487, std::nullopt, "Dibatalkan: "},
      {"empty code", "/google/callback?code=" + st, "Login dibatalkan", 487, std::nullopt,
       "Dibatalkan: Login dibatalkan."},
      {"state without code", "/google/callback?" + st.substr(1), "Login dibatalkan", 487, std::nullopt,
       "Dibatalkan: Login dibatalkan."},
      {"the state alone", "/google/callback?" + st.substr(1) + "&lain=1", "Login dibatalkan", 487, std::nullopt,
       "Dibatalkan: Login dibatalkan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These outcomes all end the call, so each case needs a listener of its own.
    Listening l;
    std::string reply = l.send(get(c.target));
    CallbackResult r = l.result();
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.failure, c.failure);
    // rfind with position 0 can match only at the very start, so this is a prefix test that also
    // pins the order of the first two lines.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n", 0), 0u) << reply;
    EXPECT_EQ(header_value(reply, "Content-Length"), std::to_string(c.length));
    EXPECT_EQ(header_value(reply, "Connection"), "close");
    EXPECT_EQ(body_of(reply).size(), c.length);
    EXPECT_NE(body_of(reply).find(std::string("<title>") + c.title + "</title>"), std::string::npos);
    EXPECT_EQ(reply, c.code ? success_page() : cancelled_page());
    // Whatever ended the call closed the port.
    EXPECT_FALSE(port_accepts(l.port));
  }
}

// The text is spelled out here instead of being taken from the code under test, so a change to the
// page has to be made in both places. Content-Length depends on these sizes as well.
TEST(GoogleCallback, PagesAreFixedTexts) {
  EXPECT_EQ(body_of(success_page()),
            "<!doctype html><html lang=\"id\"><meta charset=\"utf-8\"><title>Login berhasil</title><body style=\""
            "font-family:system-ui;background:#f8fafc;display:grid;place-items:center;height:100vh;margin:0\"><div "
            "style=\"max-width:420px;padding:32px;background:#fff;border-radius:16px;box-shadow:0 8px 32px "
            "rgba(0,0,0,.08);text-align:center\"><h1 style=\"color:#059669;font-size:20px;margin:0 0 8px\">Login "
            "berhasil</h1><p style=\"color:#334155;margin:0\">Anda bisa menutup tab ini dan kembali ke Kovra "
            "PoS.</p></div></body></html>");
  EXPECT_EQ(body_of(success_page()).size(), 508u);
  EXPECT_EQ(body_of(mismatch_page()).size(), 504u);
  EXPECT_EQ(body_of(cancelled_page()).size(), 487u);
  EXPECT_NE(mismatch_page().find("color:#b91c1c"), std::string::npos);
  // This counts the complete reply, headers included, unlike the three body sizes above.
  EXPECT_EQ(kNotFoundReply.size(), 64u);
}

TEST(GoogleCallback, WrongStateKeepsWaitingThenTheRightOneSucceeds) {
  // One listener serves the whole test: a mismatch answers that browser tab and leaves the sign-in
  // open for the right redirect.
  Listening l;
  EXPECT_EQ(l.send(get("/google/callback?code=a&state=lain")), mismatch_page());
  EXPECT_EQ(l.send(get("/google/callback?code=a&state=")), mismatch_page());
  // A prefix of the expected state is another state.
  EXPECT_EQ(l.send(get(std::string("/google/callback?code=a&state=") + std::string(kState).substr(0, 5))),
            mismatch_page());
  // The pause gives a listener that wrongly ended on a mismatch time to show it before the valid
  // request goes out.
  EXPECT_FALSE(l.finishes_within(150ms));
  EXPECT_EQ(l.send(get(std::string("/google/callback?code=benar&state=") + kState)), success_page());
  EXPECT_EQ(l.result().code, "benar");
}

TEST(GoogleCallback, NotFoundKeepsWaiting) {
  Listening l;
  // The query is valid in itself, so a refusal of a request that carries it must come from the
  // method or the path.
  const std::string ok = std::string("?code=c&state=") + kState;
  // Method and path are compared exactly: other letter case, a trailing slash or an escaped
  // question mark makes a different request. With %3F the query stays part of the path, because
  // the target is split before anything is decoded.
  for (const std::string& request : {
           "get /google/callback" + ok + " HTTP/1.1\r\n\r\n",
           "Get /google/callback" + ok + " HTTP/1.1\r\n\r\n",
           "POST /google/callback" + ok + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
           get("/favicon.ico"),
           get("/"),
           get("/google/callback"),
           get("/google/callback/" + ok),
           get("/GOOGLE/callback" + ok),
           get("/google/callback%3F" + ok.substr(1)),
           std::string("GET\r\n\r\n"),
           std::string("\r\n\r\n"),
       }) {
    SCOPED_TRACE(request);
    std::string reply = l.send(request);
    EXPECT_EQ(reply, kNotFoundReply);
    EXPECT_EQ(reply.size(), 64u);
  }
  // A connection that closes without sending anything.
  { RawClient silent(l.port); }
  EXPECT_FALSE(l.finishes_within(150ms));
  // The same listener still serves a proper callback after eleven refused requests and one empty
  // connection.
  EXPECT_EQ(l.send(get("/google/callback" + ok)), success_page());
  EXPECT_EQ(l.result().code, "c");
}

TEST(GoogleCallback, RequestLineForms) {
  struct Case {
    const char* what;
    std::string request;
  };
  const std::string target = std::string("/google/callback?code=k0de&state=") + kState;
  // The request line is split at runs of white space, and neither the version nor a carriage
  // return is required. The code has no escapes, so only the splitting is tested.
  const std::vector<Case> cases = {
      {"CR LF", "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"LF alone", "GET " + target + " HTTP/1.1\nHost: x\n\n"},
      {"a tab between method and target", "GET\t" + target + " HTTP/1.1\r\n\r\n"},
      {"several spaces and leading white space", "  GET    " + target + "   HTTP/1.1\r\n\r\n"},
      {"no version", "GET " + target + "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listening l;
    EXPECT_EQ(l.send(c.request), success_page());
    EXPECT_EQ(l.result().code, "k0de");
  }
}

TEST(GoogleCallback, ValuesAreDecodedAndTheLastPairWins) {
  struct Case {
    const char* what;
    std::string query;
    std::optional<std::string> code;
    std::string failure;
  };
  const std::string st = std::string("&state=") + kState;
  // The query is split into pairs first and only values are decoded, so an escaped key does not
  // match. In "%+1" the percent sign lacks two hex digits and stays, then the plus becomes a
  // space, giving "% 1". Bytes that are not valid UTF-8 become U+FFFD, the bytes EF BF BD. Each
  // row ends with the right state, without which the listener would keep waiting.
  const std::vector<Case> cases = {
      {"plus and escapes", "code=a%2Fb+c%3D" + st, "a/b c=", ""},
      {"malformed escapes stay", "code=%zz%4" + st, "%zz%4", ""},
      {"percent, plus, digit", "code=%+1" + st, "% 1", ""},
      {"escapes spelling UTF-8", "code=%C3%a9" + st, "\xC3\xA9", ""},
      {"a lone escaped byte", "code=x%FF" + st, "x\xEF\xBF\xBD", ""},
      {"percent before a multi-byte character", "code=%\xC3\xA9" + st, "%\xC3\xA9", ""},
      {"the last of two codes", "code=pertama&code=kedua" + st, "kedua", ""},
      {"the last of two states is compared", "state=salah&code=c" + st, "c", ""},
      {"an escaped key is another key", "c%6Fde=x" + st, std::nullopt, "Dibatalkan: Login dibatalkan."},
      {"an escaped state key is another key", "error=x&st%61te=" + std::string(kState) + st, std::nullopt, "Dibatalkan: x"},
      {"empty pieces match nothing", "&&code=c&" + st + "&", "c", ""},
      {"a key without = has an empty value", "code" + st, std::nullopt, "Dibatalkan: Login dibatalkan."},
      {"the error value is decoded", "error=akses+ditolak%21" + st, std::nullopt, "Dibatalkan: akses ditolak!"},
      {"a second ? belongs to the query", "code=a?b" + st, "a?b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listening l;
    // The page is ignored here; the decoded value shows only in the result.
    l.send(get("/google/callback?" + c.query));
    CallbackResult r = l.result();
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.failure, c.failure);
  }
}

TEST(GoogleCallback, DecodeQueryValue) {
  // In "%%41" the first percent sign is followed by "%4", which is not two hex digits, so it stays
  // and decoding resumes one character later with %41, giving "%A". The cut-off sequence E2 82
  // turns into one replacement character, not two.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"+", " "},
      {"%41%42", "AB"},
      {"%2f%2F", "//"},
      {"%", "%"},
      {"%4", "%4"},
      {"%%41", "%A"},
      {"%G1", "%G1"},
      {"100%", "100%"},
      {"%C3", "\xEF\xBF\xBD"},
      {"%E2%82", "\xEF\xBF\xBD"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& [raw, want] : cases) EXPECT_EQ(decode_query_value(raw), want) << raw;
}

TEST(GoogleCallback, ARequestLongerThanTheLimitIsParsedFromItsStart) {
  Listening l;
  // The state stands past the first 4,096 bytes: the request does not speak for this sign-in.
  std::string target = "/google/callback?code=c&pad=" + std::string(5000, 'x') + "&state=" + kState;
  EXPECT_EQ(l.send(get(target)), mismatch_page());
  EXPECT_FALSE(l.finishes_within(200ms));
  // With state and code in front, the cut falls inside the padding and costs nothing that matters.
  std::string cut = std::string("/google/callback?state=") + kState + "&code=c&pad=" + std::string(5000, 'x');
  EXPECT_EQ(l.send(get(cut)), success_page());
  EXPECT_EQ(l.result().code, "c");
}

// The mended faults: the request line may arrive in pieces, and an idle connection holds up nothing.
TEST(GoogleCallback, ARequestLineInPiecesIsReadWhole) {
  // This runs on the real clock. The two pauses add up to half a second, well inside the five
  // seconds a connection is given.
  Listening l;
  RawClient c(l.port);
  // The break falls inside the code's value. Parsed at this point, the request would have code
  // "po" and no state, and the answer would be the mismatch page.
  c.send("GET /google/callback?code=po");
  std::this_thread::sleep_for(250ms);
  c.send(std::string("tong&state=") + kState);
  std::this_thread::sleep_for(250ms);
  c.send(" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(c.read_all(), success_page());
  EXPECT_EQ(l.result().code, "potong");
}

TEST(GoogleCallback, AnIdleConnectionDoesNotHoldUpTheCallback) {
  // The clock is not advanced in this test, so the five-second limit cannot release the two stuck
  // connections. A listener that served one connection at a time would hang on the first.
  ManualClock clock;
  Listening l(clock);
  RawClient idle(l.port);
  RawClient half(l.port);
  half.send("GET /google/callback?code=x");
  // The pause gives the listener time to pick up both connections before the real callback
  // arrives.
  std::this_thread::sleep_for(150ms);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(l.send(get(std::string("/google/callback?code=nyata&state=") + kState)), success_page());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(l.result().code, "nyata");
  // The call ended: the connections it had not answered are closed.
  EXPECT_EQ(idle.read_all(), "");
}

TEST(GoogleCallback, AConnectionThatSendsNothingGetsNotFoundAfterFiveSeconds) {
  ManualClock clock;
  Listening l(clock);
  RawClient idle(l.port);
  // The listener needs real time to take the connection before the manual clock jumps, as its five
  // seconds run from about then.
  std::this_thread::sleep_for(100ms);
  clock.advance(4999ms);
  std::this_thread::sleep_for(100ms);
  clock.advance(1ms);
  EXPECT_EQ(idle.read_all(), kNotFoundReply);
  // A request line cut short and then left idle is parsed as far as it came.
  RawClient cut(l.port);
  // The state is complete, but "cod" is not the code parameter. The fragment therefore counts as
  // this sign-in's answer without a code, which cancels and ends the call.
  cut.send(std::string("GET /google/callback?state=") + kState + "&cod");
  std::this_thread::sleep_for(100ms);
  // The new connection gets its own full five seconds, although the clock already stands at 5000
  // ms.
  clock.advance(5000ms);
  EXPECT_EQ(cut.read_all(), cancelled_page());
  EXPECT_EQ(l.result().failure, "Dibatalkan: Login dibatalkan.");
}

// The mended fault: an error answer ends the sign-in only with the sign-in's own state. Any local program can
// reach the port; without the state it gets the mismatch page and the wait goes on.
TEST(GoogleCallback, AnErrorWithoutTheSignInsStateDoesNotCancel) {
  Listening l;
  // The state is checked before error and code, so a missing, empty or different state leads to
  // the mismatch page whatever else the query holds.
  for (const std::string query : {"error=x", "error=access_denied&state=lain", "error=x&state=", "", "code=c",
                                  "code=c&error=x", "lain=1"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(l.send(get("/google/callback?" + query)), mismatch_page());
    EXPECT_FALSE(l.finishes_within(50ms));
  }
  EXPECT_TRUE(port_accepts(l.port));
  // The browser's real error redirect carries the state and still cancels.
  EXPECT_EQ(l.send(get(std::string("/google/callback?error=access_denied&state=") + kState)), cancelled_page());
  CallbackResult r = l.result();
  EXPECT_EQ(r.code, std::nullopt);
  EXPECT_EQ(r.failure, "Dibatalkan: access_denied");
}

TEST(GoogleCallback, GivesUpAfterFiveMinutes) {
  ManualClock clock;
  Listening l(clock);
  // The task must read its starting time before the jump; otherwise the five minutes would count
  // from the later reading.
  std::this_thread::sleep_for(50ms);
  clock.advance(300s);
  // Exactly 300 seconds still waits and serves.
  EXPECT_EQ(l.send(get("/google/callback?code=a&state=lain")), mismatch_page());
  EXPECT_FALSE(l.finishes_within(100ms));
  // The limit is exclusive: 300000 ms still serves a request, 300001 ms gives up.
  clock.advance(1ms);
  CallbackResult r = l.result();
  EXPECT_EQ(r.code, std::nullopt);
  EXPECT_EQ(r.failure, "Dibatalkan: tidak ada jawaban dari browser dalam 5 menit.");
  EXPECT_FALSE(port_accepts(l.port));
}

TEST(GoogleCallback, DecideCallbackTable) {
  using Action = CallbackDecision::Action;
  // The value holds the code on Success and the finished failure text on Cancelled; it is empty
  // for the other two actions.
  struct Case {
    std::string request;
    Action action;
    std::string value;
  };
  // No sockets are involved, so odd input is easy to list. A carriage return ends the state "s",
  // while "s2" is compared whole and differs. The no-break space and the em space separate words
  // like a plain space. A bare question mark makes an empty query and so a mismatch, whereas the
  // same path without it is not found.
  const std::vector<Case> cases = {
      {"GET /google/callback?code=c&state=s HTTP/1.1\r\n", Action::Success, "c"},
      {"GET /google/callback?code=c&state=s", Action::Success, "c"},
      {"GET /google/callback?code=c&state=t", Action::Mismatch, ""},
      {"GET /google/callback?code=c&state=s\rX HTTP/1.1", Action::Success, "c"},
      {"GET /google/callback?code=c&state=s2 HTTP/1.1", Action::Mismatch, ""},
      {"GET\xC2\xA0/google/callback?code=c&state=s", Action::Success, "c"},
      {"GET\xE2\x80\x83/google/callback?code=c&state=s", Action::Success, "c"},
      {"GET", Action::NotFound, ""},
      {"", Action::NotFound, ""},
      {"GET /google/callback?error=e&code=c&state=s", Action::Cancelled, "Dibatalkan: e"},
      {"GET /google/callback?error=e", Action::Mismatch, ""},
      {"GET /google/callback?error=e&state=t", Action::Mismatch, ""},
      {"GET /google/callback?error=e&state=", Action::Mismatch, ""},
      {"GET /google/callback?", Action::Mismatch, ""},
      {"GET /google/callback?code=c", Action::Mismatch, ""},
      {"GET /google/callback?code=&state=s", Action::Cancelled, "Dibatalkan: Login dibatalkan."},
  };
  for (const Case& c : cases) {
    CallbackDecision d = decide_callback(c.request, "s");
    EXPECT_EQ(d.action, c.action) << c.request;
    EXPECT_EQ(d.value, c.value) << c.request;
  }
}

}  // namespace
}  // namespace kovra
