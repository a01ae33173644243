#include "google_callback.h"

#include <array>
#include <thread>
#include <vector>

#include "platform/text.h"

namespace kovra {
namespace {

using Clock = std::chrono::steady_clock;

class SteadyClock final : public CallbackClock {
 public:
  Clock::time_point now() override { return Clock::now(); }
  void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

// Enough for a browser's spare connections and a few strays; more wait in the backlog until one is done.
constexpr std::size_t kMaxOpenConnections = 16;
// What is read and thrown away after the request line, so that closing does not reset the connection
// under the reply (unread bytes make the system answer a close with a reset).
constexpr std::size_t kDrainLimit = 64 * 1024;

struct Connection {
  platform::Socket socket;
  std::string bytes;  // the request as read, at most kCallbackRequestLimit bytes
  Clock::time_point accepted;
};

bool has_line_end(const std::string& bytes) { return bytes.find('\n') != std::string::npos; }

// Reads what has arrived. True when the request is complete enough to be answered: its request line
// ended, the limit is reached, or the peer stopped sending.
bool read_available(Connection& c) {
  std::array<char, 4096> buffer;
  std::size_t drained = 0;
  for (;;) {
    bool complete = has_line_end(c.bytes) || c.bytes.size() >= kCallbackRequestLimit;
    std::size_t got = 0;
    platform::ReceiveResult r = platform::receive_some(c.socket, buffer.data(), buffer.size(), got);
    if (r == platform::ReceiveResult::NothingYet) return complete;
    if (r == platform::ReceiveResult::Closed) return true;
    if (r == platform::ReceiveResult::Failed) {
      // A failed read counts as nothing read.
      c.bytes.clear();
      return true;
    }
    std::size_t room = kCallbackRequestLimit - std::min(kCallbackRequestLimit, c.bytes.size());
    c.bytes.append(buffer.data(), std::min(room, got));
    if (complete) {
      drained += got;
      if (drained >= kDrainLimit) return true;
    }
  }
}

// The words of the request line, split at runs of Unicode white space.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0, start = std::string_view::npos;
  while (i < line.size()) {
    text::Decoded d = text::decode_utf8(line, i);
    bool space = d.valid && text::is_white_space(d.value);
    if (space && start != std::string_view::npos) {
      out.push_back(line.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += d.length;
  }
  if (start != std::string_view::npos) out.push_back(line.substr(start));
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string page_reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

CallbackClock& steady_callback_clock() {
  static SteadyClock clock;
  return clock;
}

std::string decode_query_value(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    char c = raw[i];
    if (c == '+') {
      out += ' ';
      ++i;
    } else if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
      i += 3;
    } else {
      out += c;
      ++i;
    }
  }
  return text::utf8_lossy(out);
}

CallbackDecision decide_callback(std::string_view request, std::string_view expected_state) {
  using Action = CallbackDecision::Action;
  std::string text = text::utf8_lossy(request.substr(0, kCallbackRequestLimit));
  std::string_view line = text;
  if (auto lf = line.find('\n'); lf != std::string_view::npos) {
    line = line.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  std::vector<std::string_view> w = words(line);
  if (w.size() < 2 || w[0] != "GET") return {Action::NotFound, {}};
  std::string_view target = w[1];
  std::size_t question = target.find('?');
  if (question == std::string_view::npos || target.substr(0, question) != kCallbackPath) return {Action::NotFound, {}};

  std::optional<std::string> code, state, error;
  std::string_view query = target.substr(question + 1);
  for (;;) {
    std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    std::size_t eq = piece.find('=');
    std::string_view key = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    // Keys are matched as written: an escaped or "+"-spelled key is some other key.
    if (key == "code") code = decode_query_value(value);
    else if (key == "state") state = decode_query_value(value);
    else if (key == "error") error = decode_query_value(value);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }

  // Only a request that carries this sign-in's own state speaks for the browser: Google's error redirect
  // carries it too. Anything else (another local program, a stale tab) may not end the wait.
  if (!state || *state != expected_state) return {Action::Mismatch, {}};
  if (error) return {Action::Cancelled, "Dibatalkan: " + *error};
  if (!code || code->empty()) return {Action::Cancelled, "Dibatalkan: Login dibatalkan."};
  return {Action::Success, *code};
}

std::string callback_page(std::string_view title, std::string_view message, bool success) {
  std::string body;
  body += "<!doctype html><html lang=\"id\"><meta charset=\"utf-8\"><title>";
  body += title;
  body += "</title><body style=\"font-family:system-ui;background:#f8fafc;display:grid;place-items:center;"
          "height:100vh;margin:0\"><div style=\"max-width:420px;padding:32px;background:#fff;border-radius:16px;"
          "box-shadow:0 8px 32px rgba(0,0,0,.08);text-align:center\"><h1 style=\"color:";
  body += success ? "#059669" : "#b91c1c";
  body += ";font-size:20px;margin:0 0 8px\">";
  body += title;
  body += "</h1><p style=\"color:#334155;margin:0\">";
  body += message;
  body += "</p></div></body></html>";
  return page_reply(body);
}

std::string success_page() {
  return callback_page("Login berhasil", "Anda bisa menutup tab ini dan kembali ke Kovra PoS.", true);
}
std::string mismatch_page() { return callback_page("Permintaan tidak dikenal", "Ulangi login dari aplikasi.", false); }
std::string cancelled_page() { return callback_page("Login dibatalkan", "Anda bisa menutup tab ini.", false); }

void send_and_close(platform::Socket connection, std::string_view reply) {
  // Blocking again, with a bound: a peer that stops reading cannot hold the wait.
  (void)platform::set_nonblocking(connection, false);
  platform::set_send_timeout(connection, static_cast<int>(kCallbackReceiveTimeout.count()));
  platform::send_all(connection, reply);
  connection.close();
}

CallbackResult await_google_callback(platform::Socket listener, std::string expected_state, CallbackClock& clock) {
  if (auto err = platform::set_nonblocking(listener, true)) {
    listener.close();
    return {std::nullopt, *err};
  }
  const Clock::time_point start = clock.now();
  std::vector<Connection> open;
  // Connections still open when the call ends are closed with it, unanswered.
  auto finish = [&](CallbackResult r) {
    listener.close();
    open.clear();
    return r;
  };

  for (;;) {
    if (clock.now() - start > kCallbackDeadline) return finish({std::nullopt, std::string(kCallbackTimeoutText)});
    bool busy = false;

    while (open.size() < kMaxOpenConnections) {
      platform::Socket socket;
      std::string error;
      platform::AcceptResult a = platform::accept_pending(listener, socket, error);
      if (a == platform::AcceptResult::NothingPending) break;
      if (a == platform::AcceptResult::Failed) return finish({std::nullopt, "Listener loopback gagal: " + error});
      // Its peer address is not examined: only this machine can reach 127.0.0.1.
      if (platform::set_nonblocking(socket, true)) {
        // Reads would block the whole wait; a receive limit keeps each to the connection's own time-out.
        platform::set_receive_timeout(socket, static_cast<int>(kCallbackReceiveTimeout.count()));
      }
      open.push_back(Connection{std::move(socket), {}, clock.now()});
      busy = true;
    }

    for (std::size_t i = 0; i < open.size();) {
      bool ready = read_available(open[i]);
      if (!ready && clock.now() - open[i].accepted < kCallbackReceiveTimeout) {
        ++i;
        continue;
      }
      busy = true;
      Connection c = std::move(open[i]);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      CallbackDecision d = decide_callback(c.bytes, expected_state);
      switch (d.action) {
        case CallbackDecision::Action::NotFound:
          send_and_close(std::move(c.socket), kNotFoundReply);
          break;
        case CallbackDecision::Action::Mismatch:
          send_and_close(std::move(c.socket), mismatch_page());
          break;
        case CallbackDecision::Action::Cancelled:
          send_and_close(std::move(c.socket), cancelled_page());
          return finish({std::nullopt, std::move(d.value)});
        case CallbackDecision::Action::Success:
          send_and_close(std::move(c.socket), success_page());
          return finish({std::move(d.value), {}});
      }
    }

    if (!busy) clock.sleep(kCallbackPoll);
  }
}

}  // namespace kovra
