/*
 * Performs one blocking HTTPS exchange with libcurl and sorts its ending into an outcome. Setup
 * problems return ClientFailed before anything is sent. During curl_easy_perform the header and
 * body callbacks fill one Transfer on the caller's stack; afterwards its flags, together with
 * libcurl's result code, separate an oversized body, a reply that broke off, no reply at all and a
 * complete answer.
 */
#include "platform/https.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace kovra::platform {
namespace {

struct Transfer {
  std::string body;
  long head_status = 0;     // status of the last status line seen
  bool head_done = false;   // a final (non-1xx) head arrived whole
  CURL* curl = nullptr;
  // Zero means no limit.
  std::uint64_t max_body = 0;
  bool too_large = false;
  const std::function<void(std::uint64_t, std::optional<std::uint64_t>)>* progress = nullptr;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The check comes before the append, so the body never exceeds the limit: with a limit of 10 and
  // 8 bytes held, 2 more fit and 3 are refused.
  if (t->max_body && t->body.size() + n > t->max_body) {
    // Returning short makes libcurl stop the transfer; nothing past the limit is kept.
    t->too_large = true;
    return 0;
  }
  t->body.append(data, n);
  // The second test skips an empty std::function, which would throw when called.
  if (t->progress && *t->progress) {
    // Stays -1 when the reply announces no length, and progress then gets an empty total.
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> total;
    if (length >= 0) total = static_cast<std::uint64_t>(length);
    (*t->progress)(t->body.size(), total);
  }
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Interim replies bring a status line of their own, so a later one overwrites the earlier. In
  // "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11 give 200.
  if (line.rfind("HTTP/", 0) == 0) {
    auto space = line.find(' ');
    long code = 0;
    if (space != std::string_view::npos && line.size() >= space + 4) {
      for (std::size_t i = space + 1; i < space + 4; ++i) {
        // The full size is returned even here, because any other count makes libcurl abort the
        // transfer.
        if (line[i] < '0' || line[i] > '9') return size * count;
        code = code * 10 + (line[i] - '0');
      }
    }
    t->head_status = code;
  } else if (line == "\r\n" || line == "\n") {
    // A blank line ends a head; after a 1xx status the real one is still to come.
    if (t->head_status >= 200) t->head_done = true;
  }
  return size * count;
}

std::string describe(CURLcode code, const char* detail) {
  std::string text = curl_easy_strerror(code);
  if (detail && *detail) text += std::string(": ") + detail;
  return text;
}

HttpsReply client_failed(std::string text) {
  HttpsReply r;
  r.outcome = HttpsReply::Outcome::ClientFailed;
  r.error = std::move(text);
  return r;
}

}  // namespace

HttpsReply https_request(const HttpsRequest& request) {
  static std::once_flag global;
  static CURLcode global_rc = CURLE_OK;
  // The result is kept, so after a failed initialisation later calls fail the same way.
  std::call_once(global, [] { global_rc = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_rc != CURLE_OK) return client_failed(curl_easy_strerror(global_rc));

  if (request.ca_file) {
    // Checked here so that a missing CA file reads as a client that cannot be prepared, not as no answer.
    std::FILE* f = std::fopen(request.ca_file->c_str(), "rb");
    if (!f) return client_failed("CA file " + *request.ca_file + " cannot be read");
    std::fclose(f);
  }

  CURL* curl = curl_easy_init();
  if (!curl) return client_failed("curl_easy_init failed");
  std::unique_ptr<CURL, void (*)(CURL*)> guard(curl, curl_easy_cleanup);
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // libcurl keeps a pointer to the list instead of copying it, so it must outlive the transfer.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> header_guard(headers, curl_slist_free_all);

  Transfer t;
  t.curl = curl;
  t.max_body = request.max_body_bytes;
  t.progress = &request.on_progress;
  char detail[CURL_ERROR_SIZE] = {0};
  CURLcode rc = CURLE_OK;
  // The first failure sticks and the remaining options are skipped, so one check after the last
  // option covers them all.
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_ERRORBUFFER, detail);
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  if (request.method != "GET") {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set(CURLOPT_POSTFIELDS, request.body.data());
    // A PUT, for example, is set up as a POST with its body and only the verb is replaced.
    if (request.method != "POST") set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (headers) set(CURLOPT_HTTPHEADER, headers);
  // Refuses a reply whose announced length is already over the limit; on_body counts the bytes of
  // one that announces none.
  if (request.max_body_bytes) set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
  if (request.stall_timeout) {
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout->count()));
  }
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, &t);
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, &t);
  if (request.ca_file) {
    set(CURLOPT_CAINFO, request.ca_file->c_str());
    // Only that CA: the compiled-in certificate folder would otherwise be trusted beside it.
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (rc != CURLE_OK) return client_failed(describe(rc, detail));

  rc = curl_easy_perform(curl);
  HttpsReply reply;
  // Tested before the general failure, since the short return from on_body surfaces as a write
  // error and would read as BodyFailed.
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    reply.outcome = HttpsReply::Outcome::BodyTooLarge;
    reply.error = "more than " + std::to_string(request.max_body_bytes) + " bytes";
    return reply;
  }
  if (rc != CURLE_OK) {
    reply.outcome = t.head_done ? HttpsReply::Outcome::BodyFailed : HttpsReply::Outcome::NoReply;
    reply.error = describe(rc, detail);
    return reply;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // An HTTP error such as 404 or 500 also counts as answered; judging the status is left to the
  // caller.
  reply.outcome = HttpsReply::Outcome::Answered;
  reply.status = status;
  reply.body = std::move(t.body);
  return reply;
}

}  // namespace kovra::platform
