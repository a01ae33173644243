// UTF-8 and UTF-16 text primitives shared by the plain core and every platform backend. Header-only and
// free of any toolkit, so the Windows backend can use it without the rest of the shell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kovra::text {

constexpr char32_t kReplacement = 0xFFFD;

inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One decoded sequence. An invalid one reads as U+FFFD and spans its longest prefix that could still have
// begun a valid sequence (at least one byte): the unit a lossy decoder replaces with a single U+FFFD.
struct Decoded {
  char32_t value;
  std::size_t length;
  bool valid;
};

// Decodes the sequence starting at s[i] (i < s.size()). Valid means shortest form, no surrogate, at most
// U+10FFFF.
inline Decoded decode_utf8(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return {c, 1, true};
  std::size_t len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
  else return {kReplacement, 1, false};
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return {kReplacement, k, false};
    const unsigned char n = b(i + k);
    // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (k == 1) {
      if (c == 0xE0) lo = 0xA0;
      else if (c == 0xED) hi = 0x9F;
      else if (c == 0xF0) lo = 0x90;
      else if (c == 0xF4) hi = 0x8F;
    }
    if (n < lo || n > hi) return {kReplacement, k, false};
    cp = (cp << 6) | (n & 0x3F);
  }
  return {cp, len, true};
}

inline bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    Decoded d = decode_utf8(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// Bytes as UTF-8 text, each invalid unit (see Decoded) replaced by one U+FFFD.
inline std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    Decoded d = decode_utf8(bytes, i);
    if (d.valid) out.append(bytes.substr(i, d.length));
    else append_utf8(out, kReplacement);
    i += d.length;
  }
  return out;
}

// The white space of Unicode's White_Space property.
inline bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

enum class LoneSurrogate {
  Replace,  // becomes U+FFFD
  Keep,     // keeps its own three-byte form, which is not valid UTF-8
};

// UTF-16 (char16_t, or wchar_t where it is 16 bits wide) to UTF-8.
template <class Unit>
std::string utf16_to_utf8(const Unit* p, std::size_t n, LoneSurrogate lone) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t u = static_cast<char16_t>(p[i]);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      const char32_t low = static_cast<char16_t>(p[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
    append_utf8(out, surrogate && lone == LoneSurrogate::Replace ? kReplacement : u);
  }
  return out;
}

}  // namespace kovra::text
