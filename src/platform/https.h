// One HTTPS request with a total time limit (connecting, sending, waiting and reading the whole reply body).
// No redirect is followed. Which stage failed is kept apart, because callers tell the user different things
// for "no answer" and "an answer that broke off".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kovra::platform {

struct HttpsRequest {
  std::string method = "POST";
  std::string url;  // https://host[:port]/path
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds total_timeout{30000};
  // Trust only this CA file (PEM) instead of the system's roots; for test stand-ins.
  std::optional<std::string> ca_file;
  // Reading ends with BodyTooLarge once the body would pass this many bytes, or at once when the reply
  // announces more (0: no limit). Nothing past the limit is kept.
  std::uint64_t max_body_bytes = 0;
  // Called as body bytes arrive: the count so far and the announced length, when the reply has one.
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> on_progress;
  // Ends the request when no byte arrives for this long (besides the total limit).
  std::optional<std::chrono::seconds> stall_timeout;
};

struct HttpsReply {
  enum class Outcome {
    Answered,      // status and the whole body arrived
    ClientFailed,  // the client could not be prepared; nothing was sent
    NoReply,       // no reply head: connection, name resolution, TLS, or the limit ran out before it
    BodyFailed,    // the head arrived, the body did not (cut off, or the limit ran out while reading)
    BodyTooLarge,  // the body is longer than max_body_bytes
  };
  Outcome outcome = Outcome::ClientFailed;
  long status = 0;
  std::string body;
  std::string error;  // the client's description when not Answered
};

HttpsReply https_request(const HttpsRequest& request);

}  // namespace kovra::platform
