/*
 * Provides the program's basic helpers for environment values, text, time, random ids, hashing and
 * console output. Timestamps are built in steps, from the clock's milliseconds to UTC text, while
 * local_time follows the machine's time zone. Everything that calls libsodium first passes through
 * ensure_sodium, which must stay the first step in new functions of that kind. Both console
 * writers share one lock and escape their text before printing it.
 */
#include "util.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform.h"

namespace qiro {

std::optional<std::string> env(const char* name) { return platform::env(name); }

// Accepts an optional sign and digits only, with blanks around them trimmed. "12ms" gives no
// value, though stoll alone would read 12; a lone "-" and a number too large for long long also
// give none.
std::optional<long long> env_int(const char* name) {
  auto v = env(name);
  if (!v) return std::nullopt;
  std::string t = trim(*v);
  if (t.empty()) return std::nullopt;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (size_t j = i; j < t.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(t[j]))) return std::nullopt;
  try {
    return std::stoll(t);
  } catch (...) {
    return std::nullopt;
  }
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string to_lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::filesystem::path exe_dir() { return platform::exe_path().parent_path(); }

std::string local_time(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  // strftime returns 0 when the result does not fit the 32 bytes, terminator included, and buf is
  // then not usable.
  if (std::strftime(buf, sizeof buf, format, &tm) == 0) return "";
  return buf;
}

std::string local_stamp() { return local_time("%Y%m%d-%H%M%S"); }

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// For example, 1500 gives "1970-01-01T00:00:01.500Z". Milliseconds are padded to three digits, so
// times of this form sort correctly as text.
std::string iso_from_ms(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
  return out;
}

std::string iso_now() { return iso_from_ms(now_ms()); }

static void ensure_sodium() {
  static std::once_flag once;
  // Threads arriving together wait until the one initialisation is over. Failure ends the process,
  // as no random bytes or hashes could be relied on.
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();
  });
}

std::string random_hex(size_t bytes) {
  ensure_sodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating null, hence the extra byte, which the resize removes:
  // 16 bytes need 33 and return 32 characters.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.resize(bytes * 2);
  return hex;
}

std::string uuid4() {
  ensure_sodium();
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // Sets the version digit to 4 and, in the next line, the variant bits to binary 10: 0xff becomes
  // 0x4f here and 0xbf there.
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

std::string sha256_hex(const std::string& text) {
  ensure_sodium();
  unsigned char h[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

// Doubling backslashes keeps a real line break distinct from a typed backslash and n. Bytes from
// 0x80 up pass unchanged, so UTF-8 text stays readable.
static std::string escaped(const std::string& s, bool backslashes) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char ch : s) {
    if (ch == '\\' && backslashes) {
      out += "\\\\";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch < 0x20 || ch == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::string url_encode(const std::string& s) {
  std::string out;
  char buf[4];
  // Works byte by byte: a space becomes %20 and a two-byte UTF-8 character becomes two escapes.
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      std::snprintf(buf, sizeof buf, "%%%02X", ch);
      out += buf;
    }
  }
  return out;
}

// One lock for both streams, so lines from different threads do not mix even where stdout and
// stderr end in the same place.
static std::mutex g_out_mu;

// The shell reads these streams line by line ("[boot] Siap." opens the window): a value carried in a line
// must never start a line of its own.
std::string escape_controls(const std::string& s) { return escaped(s, true); }

std::string console_line(const std::string& s) { return escaped(s, false); }

void out_line(const std::string& line) {
  std::lock_guard<std::mutex> lk(g_out_mu);
  std::fputs(console_line(line).c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void err_line(const std::string& line) {
  std::lock_guard<std::mutex> lk(g_out_mu);
  std::fputs(console_line(line).c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace qiro
