// The small HTTP responder behind the sign-in's redirect address http://127.0.0.1:<port>/google/callback: it
// waits for the browser's redirect, answers it with a short result page and hands back the authorization code
// or a failure text. Every failure that reports a cancellation begins with "Dibatalkan: ".
//
// Several connections are served side by side: a browser opens spare connections ahead of its real request,
// and any local program can connect, so neither an idle connection nor a request line that arrives in pieces
// may hold up or cut short the real callback. Each connection is read until its request line is complete
// (at most 4,096 bytes, at most 5 s) and answered once.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/loopback.h"

namespace kovra {

inline constexpr std::chrono::seconds kCallbackDeadline{300};
inline constexpr std::chrono::milliseconds kCallbackPoll{100};
inline constexpr std::chrono::milliseconds kCallbackReceiveTimeout{5000};
inline constexpr std::size_t kCallbackRequestLimit = 4096;

inline constexpr std::string_view kCallbackPath = "/google/callback";
inline constexpr std::string_view kCallbackTimeoutText = "Dibatalkan: tidak ada jawaban dari browser dalam 5 menit.";
inline constexpr std::string_view kNotFoundReply =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The monotonic clock of the wait and its sleep, replaceable so tests can move time.
class CallbackClock {
 public:
  virtual ~CallbackClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleep(std::chrono::milliseconds duration) = 0;
};
CallbackClock& steady_callback_clock();

struct CallbackResult {
  std::optional<std::string> code;  // the authorization code, never empty
  std::string failure;              // the failure text when there is no code
};

// Waits on the listening socket (bound to 127.0.0.1 and listening) for the redirect that carries
// `expected_state`. Closes the listening socket before it returns, whatever the outcome.
CallbackResult await_google_callback(platform::Socket listener, std::string expected_state,
                                     CallbackClock& clock = steady_callback_clock());

// How one request is answered.
struct CallbackDecision {
  enum class Action { NotFound, Cancelled, Mismatch, Success } action;
  std::string value;  // the code for Success, the failure text for Cancelled
};
// `request` is what was read of one request (at most the first 4,096 bytes count).
CallbackDecision decide_callback(std::string_view request, std::string_view expected_state);

// "+" is a space, "%XX" a byte, a malformed escape stays as it is; the bytes are then read as UTF-8 with
// each ill-formed sequence replaced by U+FFFD.
std::string decode_query_value(std::string_view raw);

// The whole HTTP reply, head and body, of a result page.
std::string callback_page(std::string_view title, std::string_view message, bool success);
std::string success_page();
std::string mismatch_page();
std::string cancelled_page();

// Writes the reply and closes the connection; failures are ignored.
void send_and_close(platform::Socket connection, std::string_view reply);

}  // namespace kovra
