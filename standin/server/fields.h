#pragma once
// Typed reads of request members: a member of the wrong type, out of its bounds or not a date answers 400 with
// a message naming it, never a 500 from deep inside a handler. Missing and null members take the fallback.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "app.h"

namespace qiro {

// Money is whole rupiah; a quantity is at most this many units of a product (before its scale).
inline constexpr int64_t kMaxMoney = 1'000'000'000'000;  // Rp 1 triliun
inline constexpr int64_t kMaxUnits = 1'000'000'000;
// Recorded stock may not leave ±(this many units × scale).
inline constexpr int64_t kMaxStockUnits = 1'000'000'000'000;

struct TextRule {
  size_t max = 200;        // in bytes
  bool multiline = false;  // line breaks and tabs allowed (addresses, notes)
  bool id = false;         // printable ASCII only (device ids, idempotency keys, sale numbers)
};

// A text member (trimmed unless it is an id); control characters refused. `required` refuses it missing or blank.
std::string text_member(const json& obj, const char* key, TextRule rule = {}, bool required = false,
                        const std::string& fallback = "");
// Checks a text that came from elsewhere (a header, a path); `what` names it in the message.
void check_text(const std::string& value, const char* what, TextRule rule);
bool bool_member(const json& obj, const char* key, bool fallback);
// A whole number in [min, max] (an integral float counts; text does not).
int64_t int_member(const json& obj, const char* key, int64_t fallback, int64_t min, int64_t max);
// Whole rupiah in [min, max] (0..kMaxMoney unless said otherwise).
int64_t money_member(const json& obj, const char* key, int64_t fallback = 0, int64_t min = 0,
                     int64_t max = kMaxMoney);
// Refuses members other than `known` (400 "Kolom tidak dikenal: <key>.").
void only_members(const json& obj, std::initializer_list<const char*> known);

// A list's page number from the query: 1 when absent or 0; above 1,000,000,000 or anything but digits 400
// (so page × page size never overflows).
int64_t page_param(const std::string& text);

// A calendar date "yyyy-MM-dd" (years 1900-2100).
bool valid_date(const std::string& s);
// An ISO 8601 time "yyyy-MM-ddTHH:mm[:ss[.fff]](Z|±HH:mm)" with a real date and time.
bool valid_timestamp(const std::string& s);

// a × b and a + b, refused (400 with `what`) when they leave int64 or the given bound.
int64_t checked_mul(int64_t a, int64_t b, const char* what);
int64_t checked_add(int64_t a, int64_t b, const char* what);

}  // namespace qiro
