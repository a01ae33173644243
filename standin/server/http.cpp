/*
 * Parses request pieces held in strings and runs the steps that surround a handler. A backend
 * calls admit with the request head, decode_body with the received bytes, then run_handler; all
 * three work on one Exchange, and a refusal replaces the response in it. admit lets the handler's
 * begin set max_body before a body is accepted, and decode_body applies the same cap when it
 * inflates. The parsers report bad input as an empty optional, which admit and decode_body turn
 * into a 4xx answer.
 */
#include "http.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace qiro {

using Clock = std::chrono::steady_clock;

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  // tolower is undefined for negative values, so the bytes are taken as unsigned char. Names that
  // differ only in case are equivalent here, so "content-type" finds "Content-Type".
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

bool Request::has_header(const std::string& key) const { return headers.find(key) != headers.end(); }

std::string Request::get_header_value(const std::string& key) const {
  auto it = headers.find(key);
  return it == headers.end() ? "" : it->second;
}

bool Request::has_param(const std::string& key) const { return params.find(key) != params.end(); }

std::string Request::get_param_value(const std::string& key) const {
  auto it = params.find(key);
  return it == params.end() ? "" : it->second;
}

bool Request::has_file(const std::string& key) const { return files.find(key) != files.end(); }

MultipartFile Request::get_file_value(const std::string& key) const {
  auto it = files.find(key);
  return it == files.end() ? MultipartFile{} : it->second;
}

void Response::set_content(std::string content, const std::string& content_type) {
  body = std::move(content);
  set_header("Content-Type", content_type);
}

void Response::set_header(const std::string& key, const std::string& value) {
  // Two names are equal when neither sorts before the other. The first match is overwritten in
  // place, so setting a header again, as set_content does with Content-Type, does not send it
  // twice.
  for (auto& h : headers)
    if (CaseLess{}(h.first, key) == false && CaseLess{}(key, h.first) == false) {
      h.second = value;
      return;
    }
  headers.emplace_back(key, value);
}

void write_error(Response& res, int status, const std::string& message, const std::string& code,
                 const std::string& error) {
  // Empty optional members are left out rather than written as "". dump() throws on text that is
  // not valid UTF-8, so callers must pass valid strings.
  nlohmann::json e = {{"message", message}};
  if (!error.empty()) e["error"] = error;
  if (!code.empty()) e["code"] = code;
  res.status = status;
  res.set_content(e.dump(), "application/json; charset=utf-8");
}

// ---- parsing pieces ----

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(const std::string& s, bool plus) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // An escape needs two more characters: in "%4" both i + 2 and the size are 2, so it is
      // refused, while "%2F" passes and gives 2 * 16 + 15 = 47, a slash.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (plus && c == '+') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::multimap<std::string, std::string>> parse_query(const std::string& query) {
  std::multimap<std::string, std::string> out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      // Split at the first "=" and before decoding, so "a=b=c" keeps "b=c" as its value and an
      // encoded %26 or %3D stays within its part.
      size_t eq = part.find('=');
      auto key = percent_decode(part.substr(0, eq), true);
      auto value = percent_decode(eq == std::string::npos ? "" : part.substr(eq + 1), true);
      if (!key || !value) return std::nullopt;
      out.emplace(std::move(*key), std::move(*value));
    }
    start = end + 1;
  }
  return out;
}

bool valid_utf8(const std::string& s) { return kovra::text::is_valid_utf8(s); }

const Capture& Captures::operator[](size_t i) const {
  static const Capture none;
  return i < parts.size() ? parts[i] : none;
}

// Counts brackets in one pass without parsing or recursing. [{"a":[1]}] gives 3, and a closer
// without an opener leaves the depth at 0.
int json_depth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

// Inflates in 16 KiB steps and checks the total before each append, so out never holds more than
// max_out bytes however far the input expands. Once inflateInit2 has succeeded, each way out must
// call inflateEnd, or zlib's state leaks.
std::optional<std::string> inflate_body(const std::string& data, size_t max_out, bool& too_large) {
  too_large = false;
  z_stream zs{};
  // 15 + 32: a zlib or gzip header, detected.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
  std::string out;
  char buf[16384];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      return std::nullopt;
    }
    size_t got = sizeof buf - zs.avail_out;
    if (out.size() + got > max_out) {
      too_large = true;
      inflateEnd(&zs);
      return std::nullopt;
    }
    out.append(buf, got);
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) {  // truncated stream
      inflateEnd(&zs);
      return std::nullopt;
    }
  }
  inflateEnd(&zs);
  return out;
}

// The value of a parameter in a header value such as `multipart/form-data; boundary="x"`.
static std::string header_param(const std::string& value, const std::string& name) {
  size_t pos = 0;
  while ((pos = value.find(';', pos)) != std::string::npos) {
    ++pos;
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    size_t eq = value.find('=', pos);
    if (eq == std::string::npos) return "";
    std::string key = value.substr(pos, eq - pos);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t vstart = eq + 1;
    std::string v;
    // A quoted value may hold a ";": name="a;b" gives a;b, and pos moves past the closing quote
    // before the next search.
    if (vstart < value.size() && value[vstart] == '"') {
      size_t close = value.find('"', vstart + 1);
      if (close == std::string::npos) return "";
      v = value.substr(vstart + 1, close - vstart - 1);
      pos = close + 1;
    } else {
      size_t end = value.find(';', vstart);
      v = value.substr(vstart, end == std::string::npos ? std::string::npos : end - vstart);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
      pos = vstart;
    }
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                   [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
      return v;
  }
  return "";
}

std::optional<std::multimap<std::string, MultipartFile>> parse_multipart(const std::string& body,
                                                                         const std::string& content_type,
                                                                         size_t max_parts) {
  std::string boundary = header_param(content_type, "boundary");
  if (boundary.empty() || boundary.size() > 200) return std::nullopt;
  // The body carries the boundary with two dashes in front, so boundary=x is searched as --x.
  // Later delimiters include the CRLF before them, which therefore does not end up in the part's
  // content.
  const std::string dash = "--" + boundary;
  const std::string delim = "\r\n" + dash;
  std::multimap<std::string, MultipartFile> out;
  size_t pos = body.find(dash);
  if (pos == std::string::npos) return std::nullopt;
  pos += dash.size();
  for (;;) {
    // Here pos is just past a delimiter. compare clips at the end of the body, so a body cut off
    // at this point matches neither case and is refused.
    if (body.compare(pos, 2, "--") == 0) return out;  // closing delimiter
    if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
    pos += 2;
    size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) return std::nullopt;
    MultipartFile part;
    size_t line = pos;
    while (line < head_end) {
      size_t eol = body.find("\r\n", line);
      if (eol == std::string::npos || eol > head_end) eol = head_end;
      std::string h = body.substr(line, eol - line);
      size_t colon = h.find(':');
      if (colon != std::string::npos) {
        std::string name = h.substr(0, colon), value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        std::string lname;
        for (unsigned char ch : name) lname += static_cast<char>(std::tolower(ch));
        if (lname == "content-disposition") {
          part.name = header_param(value, "name");
          part.filename = header_param(value, "filename");
        } else if (lname == "content-type") {
          part.content_type = value;
        }
      }
      line = eol + 2;
    }
    size_t data = head_end + 4;
    size_t next = body.find(delim, data);
    if (next == std::string::npos) return std::nullopt;
    part.content = body.substr(data, next - data);
    // A part without a name refuses the whole body, and so does one part too many: with max_parts
    // 64, the 65th.
    if (part.name.empty() || out.size() >= max_parts) return std::nullopt;
    // Copied, not moved, so the stored part keeps its name beside the map key.
    std::string key = part.name;
    out.emplace(std::move(key), std::move(part));
    pos = next + delim.size();
  }
}

// ---- the checks every backend runs around the handler ----

void refuse(Exchange& ex, int status, const std::string& message, const std::string& code) {
  // Starting from a fresh Response discards headers, a stream or a drop flag that the handler had
  // already set.
  ex.res = Response{};
  write_error(ex.res, status, message, code);
}

bool phase_overdue(const HttpLimits& limits, Phase phase, std::chrono::steady_clock::duration spent) {
  // A phase without a deadline maps to -1, which the test below never reports as overdue.
  // Otherwise reaching the limit is enough: with 10000 ms, exactly 10 s is overdue.
  const int limit_ms = phase == Phase::kIdle      ? limits.idle_deadline_ms
                       : phase == Phase::kHeaders ? limits.header_deadline_ms
                       : phase == Phase::kBody    ? limits.body_deadline_ms
                       : phase == Phase::kSending ? limits.send_deadline_ms
                                                  : -1;
  return limit_ms >= 0 && spent >= std::chrono::milliseconds(limit_ms);
}

Admission admit(HttpHandler& handler, const HttpLimits& limits, Exchange& ex) {
  Request& req = ex.req;
  // The fragment goes first, then the path ends at the first "?": "/a%2Fb?x=1#t" gives the raw
  // path "/a%2Fb" and the query "x=1".
  std::string target = req.target.substr(0, req.target.find('#'));
  size_t q = target.find('?');
  std::string raw_path = target.substr(0, q);
  if (raw_path.size() > limits.max_path) {
    refuse(ex, 414, "Alamat permintaan terlalu panjang.", "URI_TOO_LONG");
    return Admission::kAnswer;
  }
  auto path = percent_decode(raw_path, false);
  auto params = parse_query(q == std::string::npos ? "" : target.substr(q + 1));
  bool clean = path && params && !path->empty() && path->front() == '/' && path->find('\0') == std::string::npos &&
               valid_utf8(*path);
  if (clean)
    for (const auto& [k, v] : *params)
      if (!valid_utf8(k) || !valid_utf8(v) || k.find('\0') != std::string::npos || v.find('\0') != std::string::npos)
        clean = false;
  // Set before the refusal, so the refused exchange still carries a path; one that did not decode
  // is given raw.
  req.path = path.value_or(raw_path);
  req.raw_path = raw_path;
  if (!clean) {
    refuse(ex, 400, "Alamat permintaan tidak sah.", "BAD_REQUEST");
    return Admission::kAnswer;
  }
  req.params = std::move(*params);
  if (req.headers.size() > limits.max_headers) {
    refuse(ex, 431, "Terlalu banyak header permintaan.", "TOO_MANY_HEADERS");
    return Admission::kAnswer;
  }
  // Runs only for a request that passed the checks above, and before the length check because
  // begin sets max_body. A status above 0 or the drop flag counts as an answer.
  handler.begin(ex);
  if (ex.res.status > 0 || ex.res.drop) return Admission::kAnswer;
  std::string length = req.get_header_value("Content-Length");
  if (!length.empty()) {
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(length.c_str(), &end, 10);
    // Only a fully parsed number above the cap refuses early; a length equal to it passes. Without
    // a readable length the decision falls to the backend, which counts the bytes as they arrive.
    if (errno == 0 && end && *end == '\0' && n > ex.max_body) {
      refuse(ex, 413, "Isi permintaan terlalu besar.", "PAYLOAD_TOO_LARGE");
      return Admission::kAnswer;
    }
  }
  return Admission::kBody;
}

bool decode_body(Exchange& ex, std::string raw) {
  Request& req = ex.req;
  std::string encoding;
  for (unsigned char ch : req.get_header_value("Content-Encoding")) encoding += static_cast<char>(std::tolower(ch));
  if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
    bool too_large = false;
    // The cap applies again to the inflated size: with max_body 1000, 200 compressed bytes that
    // open to 1001 are answered 413.
    auto plain = inflate_body(raw, ex.max_body, too_large);
    if (!plain) {
      if (too_large)
        refuse(ex, 413, "Isi permintaan terlalu besar setelah dibuka.", "PAYLOAD_TOO_LARGE");
      else
        refuse(ex, 400, "Isi permintaan terkompresi rusak.", "BAD_ENCODING");
      return false;
    }
    req.body = std::move(*plain);
  } else if (encoding.empty() || encoding == "identity") {
    req.body = std::move(raw);
  } else {
    refuse(ex, 415, "Content-Encoding tidak didukung.", "UNSUPPORTED_ENCODING");
    return false;
  }
  std::string type = req.get_header_value("Content-Type");
  static const std::string multipart = "multipart/form-data";
  // Only the prefix is compared, without regard to case, since the boundary parameter follows it.
  // req.body keeps the whole body next to the split files.
  if (type.size() >= multipart.size() &&
      std::equal(multipart.begin(), multipart.end(), type.begin(),
                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    auto files = parse_multipart(req.body, type);
    if (!files) {
      refuse(ex, 400, "Isi multipart tidak sah.", "BAD_MULTIPART");
      return false;
    }
    req.files = std::move(*files);
  }
  return true;
}

void run_handler(HttpHandler& handler, Exchange& ex) {
  try {
    handler.finish(ex);
  } catch (...) {
    // Catching everything keeps exceptions out of the backend's callback. Whatever the handler had
    // put into the response before throwing is discarded.
    refuse(ex, 500, "Kesalahan server.", "INTERNAL");
  }
}

}  // namespace qiro
