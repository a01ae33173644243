#include "fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "util.h"

namespace qiro {

static ApiError bad(const std::string& message) { return ApiError(400, message, "VALIDATION"); }

void check_text(const std::string& value, const char* what, TextRule rule) {
  if (value.size() > rule.max)
    throw bad(std::string(what) + " terlalu panjang (maksimal " + std::to_string(rule.max) + " karakter).");
  if (!valid_utf8(value)) throw bad(std::string(what) + " bukan teks UTF-8 yang sah.");
  for (unsigned char ch : value) {
    bool ok = rule.id ? (ch >= 0x20 && ch < 0x7f)
                      : !(ch < 0x20 || ch == 0x7f) || (rule.multiline && (ch == '\n' || ch == '\r' || ch == '\t'));
    if (!ok) throw bad(std::string(what) + " berisi karakter yang tidak diizinkan.");
  }
}

std::string text_member(const json& obj, const char* key, TextRule rule, bool required, const std::string& fallback) {
  const json* v = nullptr;
  if (obj.is_object()) {
    auto it = obj.find(key);
    if (it != obj.end() && !it->is_null()) v = &*it;
  }
  if (!v) {
    if (required) throw bad(std::string(key) + " wajib diisi.");
    return fallback;
  }
  if (!v->is_string()) throw bad(std::string(key) + " harus berupa teks.");
  std::string s = rule.id ? v->get<std::string>() : trim(v->get<std::string>());
  check_text(s, key, rule);
  if (required && s.empty()) throw bad(std::string(key) + " wajib diisi.");
  return s;
}

static const json* member(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

bool bool_member(const json& obj, const char* key, bool fallback) {
  const json* v = member(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) throw bad(std::string(key) + " harus true atau false.");
  return v->get<bool>();
}

// A whole number from JSON: integers or integral floats within range; text is not a number.
static std::optional<int64_t> whole(const json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9e15 || std::floor(d) != d) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

int64_t int_member(const json& obj, const char* key, int64_t fallback, int64_t min, int64_t max) {
  const json* v = member(obj, key);
  if (!v) return fallback;
  auto n = whole(*v);
  if (!n) throw bad(std::string(key) + " harus bilangan bulat.");
  if (*n < min || *n > max)
    throw bad(std::string(key) + " di luar batas (" + std::to_string(min) + " sampai " + std::to_string(max) + ").");
  return *n;
}

int64_t money_member(const json& obj, const char* key, int64_t fallback, int64_t min, int64_t max) {
  const json* v = member(obj, key);
  if (!v) return fallback;
  std::optional<int64_t> n;
  if (v->is_number_float()) {
    // Rupiah arrive whole; a float is rounded half away from zero, within range only.
    double d = v->get<double>();
    if (std::isfinite(d) && std::fabs(d) <= 9e15) n = static_cast<int64_t>(d >= 0 ? d + 0.5 : d - 0.5);
  } else {
    n = whole(*v);
  }
  if (!n) throw bad(std::string("Nilai uang tidak valid pada ") + key + ".");
  if (*n < min || *n > max)
    throw bad(std::string(key) + " di luar batas (" + std::to_string(min) + " sampai " + std::to_string(max) + ").");
  return *n;
}

void only_members(const json& obj, std::initializer_list<const char*> known) {
  if (!obj.is_object()) return;
  for (auto& [k, v] : obj.items()) {
    bool ok = false;
    for (const char* name : known)
      if (k == name) ok = true;
    if (!ok) throw bad("Kolom tidak dikenal: " + (valid_utf8(k) ? escape_controls(k.substr(0, 60)) : std::string("?")) + ".");
  }
}

int64_t page_param(const std::string& text) {
  if (text.empty()) return 1;
  for (unsigned char ch : text)
    if (!std::isdigit(ch)) throw bad("page harus bilangan bulat positif.");
  std::string t = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  if (t.size() > 10 || (t.empty() ? 0 : std::stoll(t)) > 1'000'000'000) throw bad("page di luar batas.");
  return std::max<int64_t>(1, t.empty() ? 0 : std::stoll(t));
}

static bool digits(const std::string& s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

static bool real_date(int y, int m, int d) {
  if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool valid_date(const std::string& s) {
  int y, m, d;
  return s.size() == 10 && s[4] == '-' && s[7] == '-' && digits(s, 0, 4, y) && digits(s, 5, 2, m) &&
         digits(s, 8, 2, d) && real_date(y, m, d);
}

bool valid_timestamp(const std::string& s) {
  if (s.size() < 17 || s.size() > 40 || !valid_date(s.substr(0, 10)) || s[10] != 'T') return false;
  int hh, mm, ss = 0;
  if (!digits(s, 11, 2, hh) || s[13] != ':' || !digits(s, 14, 2, mm) || hh > 23 || mm > 59) return false;
  size_t i = 16;
  if (i < s.size() && s[i] == ':') {
    if (!digits(s, i + 1, 2, ss) || ss > 60) return false;
    i += 3;
    if (i < s.size() && s[i] == '.') {
      size_t j = i + 1;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      if (j == i + 1 || j - i - 1 > 9) return false;
      i = j;
    }
  }
  if (i == s.size()) return false;
  if (s[i] == 'Z') return i + 1 == s.size();
  int oh, om;
  return (s[i] == '+' || s[i] == '-') && s.size() == i + 6 && digits(s, i + 1, 2, oh) && s[i + 3] == ':' &&
         digits(s, i + 4, 2, om) && oh <= 23 && om <= 59;
}

int64_t checked_mul(int64_t a, int64_t b, const char* what) {
  int64_t out;
  if (__builtin_mul_overflow(a, b, &out)) throw bad(std::string(what) + " terlalu besar.");
  return out;
}

int64_t checked_add(int64_t a, int64_t b, const char* what) {
  int64_t out;
  if (__builtin_add_overflow(a, b, &out)) throw bad(std::string(what) + " terlalu besar.");
  return out;
}

}  // namespace qiro
