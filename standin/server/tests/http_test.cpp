// The HTTP layer's bounds, driven with raw bytes: slow clients, oversized and odd requests, connection caps.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "api.h"
#include "http.h"

using namespace qiro::test;
using Clock = std::chrono::steady_clock;

namespace {

// Returns a blocking socket connected over loopback, which the caller must close, or -1 when
// connecting fails, with the descriptor already closed.
int open_socket(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// Whether the server has closed this connection (a read sees the end, or a reset).
bool closed_by_server(int s) {
  // The 50 ms receive timeout separates the cases: EAGAIN or EWOULDBLOCK means the connection is
  // open and silent. A byte that does arrive is consumed and also counts as open, so a connection
  // closed behind an unread answer is not reported as closed yet.
  timeval tv{0, 50000};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char c;
  ssize_t n = recv(s, &c, 1, 0);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Compresses in one call: `deflateBound` sizes the buffer for the worst case, so a single
// `deflate` with Z_FINISH completes, and `total_out` then trims the excess. Adding 16 to the
// window bits makes zlib write a gzip header and trailer instead of its own.
std::string gzip(const std::string& data) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Splits the data into chunks of at most 65536 bytes, each led by its size in hexadecimal ("10000"
// for a full one), and ends with the zero chunk. Two MiB become 32 full chunks; empty data gives
// the terminator alone.
std::string chunked(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 65536) {
    std::string part = data.substr(i, 65536);
    char len[32];
    std::snprintf(len, sizeof len, "%zx\r\n", part.size());
    out += len + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Each line in `headers` must bring its own CRLF, because only the blank line that ends the head
// is added here.
std::string post(const std::string& path, const std::string& headers, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// The length is taken from the `body` given here, not from what is later sent, so a caller can
// declare one size and send another.
std::string with_length(const std::string& type, const std::string& body) {
  return "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
}

// Times a whole exchange on a connection of its own. A wrong status is recorded with EXPECT, so
// the caller still gets a duration and carries on.
double health_seconds(int port) {
  auto t = Clock::now();
  int status = raw_status(raw_exchange(port, "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5000));
  EXPECT_EQ(status, 200);
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// One answer read off a connection that stays open: its status (0 when the connection ended first).
int read_answer(int s, int timeout_ms = 5000) {
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 µs. The limit
  // holds for each `recv`, not for the whole answer.
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buf[4096];
  size_t head_end;
  while ((head_end = got.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    got.append(buf, static_cast<size_t>(n));
  }
  // The value starts 16 characters on, after the header's name, colon and blank, and `stoul` stops
  // at the CR. Without the header the length counts as 0 and the head alone completes the answer.
  size_t at = got.find("Content-Length: ");
  size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
  // The body is read to its end so that no rest of it is left on the connection, where the next
  // call would take it for the start of its answer.
  while (got.size() < head_end + 4 + length) {
    ssize_t n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    got.append(buf, static_cast<size_t>(n));
  }
  return raw_status(got);
}

// An array rather than a pointer, so that `sizeof` gives the length; senders subtract 1 for the
// terminating NUL.
const char kHealthKeptAlive[] = "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n";

}  // namespace

TEST(Http, SlowClientsNeitherStarveOthersNorOutliveTheHeaderDeadline) {
  Api api;
  // The clock starts before the second server is up and before any socket connects, so the 1.5 s
  // that the later wait adds to the ten seconds must also cover that setup.
  auto start = Clock::now();
  // Beside them, a connection kept alive after an answer (on a server without test control, which would close
  // it) and one opened but not used yet, as browsers keep them: a request begun on either after the header
  // deadline is answered, not cut off.
  Api plain(EnvChanges{});
  int kept = open_socket(plain.q.port), fresh = open_socket(api.q.port);
  ASSERT_GE(kept, 0);
  ASSERT_GE(fresh, 0);
  ::send(kept, kHealthKeptAlive, sizeof kHealthKeptAlive - 1, MSG_NOSIGNAL);
  EXPECT_EQ(read_answer(kept), 200);
  std::vector<int> slow;
  // Each of these stops inside a header value, after exactly 36 bytes, and never sends the blank
  // line that would complete the request.
  for (int i = 0; i < 100; ++i) {
    int s = open_socket(api.q.port);
    ASSERT_GE(s, 0);
    ::send(s, "GET /api/health HTTP/1.1\r\nX-Lambat: ", 36, MSG_NOSIGNAL);
    slow.push_back(s);
  }
  for (int round = 0; round < 5; ++round) {
    for (int s : slow) ::send(s, "a", 1, MSG_NOSIGNAL);  // a byte now and then keeps each one busy
    EXPECT_LT(health_seconds(api.q.port), 1.0) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Ten seconds after connecting, none of them is still held open.
  std::this_thread::sleep_until(start + std::chrono::milliseconds(11500));
  // Every socket still open costs the full 50 ms of the probe, and one that holds an unread answer
  // counts as open too.
  int open = 0;
  for (int s : slow) {
    if (!closed_by_server(s)) ++open;
    close(s);
  }
  EXPECT_EQ(open, 0);
  EXPECT_LT(health_seconds(api.q.port), 1.0);
  for (int s : {kept, fresh}) {
    ::send(s, kHealthKeptAlive, sizeof kHealthKeptAlive - 1, MSG_NOSIGNAL);
    EXPECT_EQ(read_answer(s), 200) << (s == kept ? "kept alive" : "not used yet");
    close(s);
  }
}

TEST(Http, OversizedAndMalformedRequestsAreRefusedAndTheServerStaysUp) {
  Api api;
  const std::string sign_in = "/api/auth/sign-in/email";
  const std::string two_mb(2 << 20, 'x');
  // A run of one character deflates about 1000 to 1, so 64 MiB shrink to some 65 KB. The declared
  // length is then small, and only counting the inflated bytes can lead to the 413.
  const std::string bomb = gzip("{\"email\":\"" + std::string(64 << 20, '0') + "\"}");
  std::string many_headers;
  for (int i = 0; i < 500; ++i) many_headers += "X-H" + std::to_string(i) + ": a\r\n";
  // 200,000 bytes in all, a tenth of the 2 MiB body: the expected 400 is about depth, where a size
  // refusal would be 413.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  // The case with a declared length sends no body at all, so its 413 has to come from the headers
  // alone.
  const Case cases[] = {
      {"chunked body over the cap", post(sign_in, "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n",
                                         chunked(two_mb)), 413},
      {"declared length over the cap", post(sign_in, with_length("application/json", two_mb), ""), 413},
      {"gzip inflating beyond the cap", post(sign_in, "Content-Encoding: gzip\r\n" + with_length("application/json", bomb), bomb), 413},
      {"broken gzip", post(sign_in, "Content-Encoding: gzip\r\n" + with_length("application/json", "xyz"), "xyz"), 400},
      {"unknown encoding", post(sign_in, "Content-Encoding: br\r\n" + with_length("application/json", "{}"), "{}"), 415},
      {"nested 100,000 deep as plain text", post(sign_in, with_length("text/plain", deep), deep), 400},
      {"nested 100,000 deep in a member", post(sign_in, with_length("application/json", "{\"a\":" + deep + "}"),
                                               "{\"a\":" + deep + "}"), 400},
      {"500 headers", "GET /api/health HTTP/1.1\r\nHost: x\r\n" + many_headers + "Connection: close\r\n\r\n", 431},
      {"path of 60,000 bytes", "GET /kasir/" + std::string(60000, 'a') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 414},
      {"NUL in the path", "GET /api/health%00 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
      {"invalid UTF-8 in the path", "GET /api/mobile/products/%FF%FE HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
      {"broken escape in the query", "GET /api/health?x=%zz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
      {"body on a GET route", "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 5\r\n\r\nhallo", 413},
  };
  // One server takes all the cases in turn. The health check after each shows that the request
  // just refused neither brought it down nor slowed it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = raw_exchange(api.q.port, c.request);
    EXPECT_EQ(raw_status(answer), c.status) << answer.substr(0, 300);
    EXPECT_NE(answer.find("\"message\""), std::string::npos) << answer.substr(0, 300);
    EXPECT_LT(health_seconds(api.q.port), 1.0);
  }
  // The same bounds let ordinary compressed and chunked bodies through.
  std::string login = json{{"email", "tidak@ada.id"}, {"password", "salah-salah"}}.dump();
  // The expected 401 lies past the body checks: a body refused for its size, encoding or syntax
  // would give 413, 415 or 400 as in the cases above.
  std::string zipped = gzip(login);
  EXPECT_EQ(raw_status(raw_exchange(api.q.port, post(sign_in, "Content-Encoding: gzip\r\n" +
                                                                   with_length("application/json", zipped), zipped))), 401);
  EXPECT_EQ(raw_status(raw_exchange(api.q.port, post(sign_in, "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n",
                                                     chunked(login)))), 401);
}

TEST(Http, SignedInRoutesRefuseBeforeTheBodyIsRead) {
  Api api;
  int s = open_socket(api.q.port);
  ASSERT_GE(s, 0);
  // Headers announcing a large body that never comes: the answer cannot wait for it.
  std::string head = "POST /api/mobile/pos/checkout HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                     "Content-Length: 900000\r\n\r\n";
  ::send(s, head.data(), head.size(), MSG_NOSIGNAL);
  // Bounds the wait: a server that held out for the 900,000 bytes would fail the ASSERT below
  // after 3 s instead of hanging the test.
  timeval tv{3, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[512];
  ssize_t n = recv(s, buf, sizeof buf, 0);
  // Closed before the ASSERT, which returns from the test when it fails.
  close(s);
  ASSERT_GT(n, 0);
  EXPECT_EQ(raw_status(std::string(buf, static_cast<size_t>(n))), 401);
}

TEST(Http, OneClientCannotHoldEveryConnection) {
  Api api;
  std::vector<int> held;
  // All of these come from the loopback address, so they count as one client.
  for (int i = 0; i < 256; ++i) held.push_back(open_socket(api.q.port));
  // The kernel completes a connect before the server accepts it; the pause lets the server take up
  // and count all 256 first. For the same reason the extra connect below still succeeds.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Beyond the per-client cap a connection is closed at once.
  int extra = open_socket(api.q.port);
  ASSERT_GE(extra, 0);
  ::send(extra, "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n", 37, MSG_NOSIGNAL);
  // The second probe gives the server another 50 ms to close.
  EXPECT_TRUE(closed_by_server(extra) || closed_by_server(extra));
  close(extra);
  for (int s : held) close(s);
  // The server needs a moment to notice the closed sockets. The health check comes from the same
  // address and would otherwise still meet the cap.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(health_seconds(api.q.port), 1.0);
}

TEST(Http, ControlCharactersInARequestNeverForgeALogLine) {
  Api api;
  raw_exchange(api.q.port, "GET /api/x%0A2099-01-01T00:00:00.000Z%20boot:%20palsu HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // The log is read once the server has stopped, when no more lines can follow.
  api.q.stop();
  std::ifstream in(api.q.data_dir() / "logs" / "qiro.log");
  std::stringstream text;
  text << in.rdbuf();
  // The first check alone would also pass on a missing or empty log. The second needs the path to
  // be there, with its newline written as a backslash and an n.
  EXPECT_EQ(text.str().find("\n2099-01-01"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("/api/x\\n2099-01-01"), std::string::npos) << text.str();
}

// The watchdog's rule, shared by both servers: a phase with a deadline is overdue from that deadline on.
TEST(Http, EachPhaseIsOverdueFromItsOwnDeadline) {
  // Four different values, so that a phase measured against another's deadline shows: the body at
  // 150 ms is past the header deadline but not its own.
  qiro::HttpLimits l;
  l.idle_deadline_ms = 50;
  l.header_deadline_ms = 100;
  l.body_deadline_ms = 200;
  l.send_deadline_ms = 300;
  using qiro::Phase;
  using std::chrono::milliseconds;
  // Handling and streaming have no deadline, so even an hour (3,600,000 ms) is not overdue.
  const std::vector<std::tuple<Phase, int, bool>> cases = {
      {Phase::kIdle, 49, false},      {Phase::kIdle, 50, true},
      {Phase::kHeaders, 99, false},   {Phase::kHeaders, 100, true},  {Phase::kBody, 150, false},
      {Phase::kBody, 200, true},      {Phase::kSending, 299, false}, {Phase::kSending, 300, true},
      {Phase::kHandling, 3'600'000, false}, {Phase::kStreaming, 3'600'000, false},
  };
  for (const auto& [phase, ms, overdue] : cases)
    EXPECT_EQ(qiro::phase_overdue(l, phase, milliseconds(ms)), overdue) << static_cast<int>(phase) << " after " << ms << " ms";
}
