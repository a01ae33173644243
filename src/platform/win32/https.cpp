// HTTPS through WinHTTP. The total limit is kept by a watchdog that closes the request handle when time runs
// out, which makes the blocked WinHTTP call return.
#include "platform/https.h"

#include <windows.h>
#include <winhttp.h>

#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <thread>

namespace kovra::platform {
namespace {

// UTF-8 to UTF-16 in two calls, the first only measuring. The length is passed explicitly, so the
// result counts no terminator. Empty input returns early because the system call rejects a length
// of 0.
std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Turns an error code into UTF-8 text with the number appended. WinHTTP's own codes have their
// messages in winhttp.dll, not in the system table, so that module is searched as well when it is
// loaded.
std::string os_error(DWORD err) {
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE module = GetModuleHandleW(L"winhttp.dll");
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  DWORD n = FormatMessageW(flags, module, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n && text) {
    while (n && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
    int len = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(len > 0 ? len : 0));
    if (len > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), len, nullptr, nullptr);
  }
  if (text) LocalFree(text);
  // Without a message the number still gets through: 12002 would read "error (os error 12002)".
  if (out.empty()) out = "error";
  return out + " (os error " + std::to_string(err) + ")";
}

// Closes its handle at the end of the scope. It must not be copied, as both copies would close the
// same handle.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

HttpsReply failed(HttpsReply::Outcome outcome, std::string text) {
  HttpsReply r;
  r.outcome = outcome;
  r.error = std::move(text);
  return r;
}

}  // namespace

HttpsReply https_request(const HttpsRequest& request) {
  using Outcome = HttpsReply::Outcome;
  // Test stand-ins only ever run on Linux; a private CA is refused rather than silently not checked.
  if (request.ca_file) return failed(Outcome::ClientFailed, "a private CA file is not supported here");

  // The cracked parts point into this string, so it has to stay alive and unchanged until host and
  // path are copied out.
  std::wstring url = widen(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into the URL and the part's real length.
  // The parts are not null-terminated, hence the copies by length below.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return failed(Outcome::ClientFailed, os_error(GetLastError()));
  if (parts.nScheme != INTERNET_SCHEME_HTTPS) return failed(Outcome::ClientFailed, "only https is allowed");
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query comes separately from the path and is joined again: "/a" and "?b=1" give "/a?b=1".
  if (parts.lpszExtraInfo) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  Handle session{WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) return failed(Outcome::ClientFailed, os_error(GetLastError()));
  int limit = static_cast<int>(request.total_timeout.count());
  // A stall limit bounds each receive; the watchdog below keeps the total.
  int receive = request.stall_timeout ? static_cast<int>(request.stall_timeout->count() * 1000) : limit;
  // The first three limits cover name lookup, connecting and sending. Each applies to its own
  // step, so together they could exceed the total.
  WinHttpSetTimeouts(session.h, limit, limit, limit, receive);
  Handle connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
  if (!connection.h) return failed(Outcome::ClientFailed, os_error(GetLastError()));
  // Held as a bare handle, not in a Handle, because the watchdog may close it first; stop_watchdog
  // decides who does.
  HINTERNET req = WinHttpOpenRequest(connection.h, widen(request.method).c_str(), path.c_str(), nullptr,
                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  if (!req) return failed(Outcome::ClientFailed, os_error(GetLastError()));
  // A redirect is returned to the caller as the reply, with its own status, and is not followed.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(req, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);

  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false, timed_out = false;
  // Sleeps until the request is finished or the total time is up. The flag is set before the
  // handle is closed, so the call that fails because of the close can be reported as a timeout.
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!cv.wait_for(lock, request.total_timeout, [&] { return finished; })) {
      timed_out = true;
      WinHttpCloseHandle(req);
    }
  });
  // Each return below passes through here once: a thread still joinable at its destruction would
  // end the process. After the join the flag can no longer change, so the request handle is closed
  // exactly once, here or by the watchdog.
  auto stop_watchdog = [&] {
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    cv.notify_all();
    watchdog.join();
    if (!timed_out) WinHttpCloseHandle(req);
  };
  // After a timeout the system's error would only describe the closed handle, so the limit is
  // named instead.
  auto error_text = [&](DWORD err) {
    if (timed_out) return "Operation timed out after " + std::to_string(limit) + " milliseconds";
    return os_error(err);
  };

  std::wstring headers;
  for (const auto& [name, value] : request.headers) headers += widen(name) + L": " + widen(value) + L"\r\n";
  // A header length of -1 lets WinHTTP measure the null-terminated string. The whole body goes out
  // with this call, so its size is also the total length.
  BOOL ok = WinHttpSendRequest(req, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                               headers.empty() ? 0 : static_cast<DWORD>(-1L),
                               request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data()),
                               static_cast<DWORD>(request.body.size()), static_cast<DWORD>(request.body.size()), 0);
  if (ok) ok = WinHttpReceiveResponse(req, nullptr);
  if (!ok) {
    // Fetched first, since later system calls may overwrite the thread's last error.
    DWORD err = GetLastError();
    std::string text = error_text(err);
    stop_watchdog();
    return failed(Outcome::NoReply, text);
  }

  HttpsReply reply;
  // Stays 0 if the status cannot be read.
  DWORD status = 0, size = sizeof status;
  WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &status,
                      &size, WINHTTP_NO_HEADER_INDEX);
  // Stays empty when the server sends no Content-Length, so the limit has to be checked again
  // while reading.
  std::optional<std::uint64_t> announced;
  wchar_t length_text[32];
  DWORD length_size = sizeof length_text;
  if (WinHttpQueryHeaders(req, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length_text, &length_size,
                          WINHTTP_NO_HEADER_INDEX))
    announced = std::wcstoull(length_text, nullptr, 10);
  auto too_large = [&] {
    stop_watchdog();
    return failed(Outcome::BodyTooLarge, "more than " + std::to_string(request.max_body_bytes) + " bytes");
  };
  // An announced length over the limit is refused before any of the body is read. A limit of 0
  // means none.
  if (request.max_body_bytes && announced && *announced > request.max_body_bytes) return too_large();
  // Reads until a call succeeds with 0 bytes, which marks the end. With a limit of 20000, a first
  // read of 16384 is kept and a second of 4000 is refused, as 20384 is too many.
  for (;;) {
    char buffer[16384];
    DWORD got = 0;
    if (!WinHttpReadData(req, buffer, sizeof buffer, &got)) {
      std::string text = error_text(GetLastError());
      stop_watchdog();
      return failed(Outcome::BodyFailed, text);
    }
    if (got == 0) break;
    // Nothing past the limit is kept.
    if (request.max_body_bytes && reply.body.size() + got > request.max_body_bytes) return too_large();
    reply.body.append(buffer, got);
    // Runs on the calling thread between reads, so time spent in it counts against the total
    // limit.
    if (request.on_progress) request.on_progress(reply.body.size(), announced);
  }
  // A timeout that fires after the last read does not spoil the reply; it only means the handle is
  // closed already.
  stop_watchdog();
  reply.outcome = Outcome::Answered;
  reply.status = static_cast<long>(status);
  return reply;
}

}  // namespace kovra::platform
