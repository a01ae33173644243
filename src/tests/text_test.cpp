#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

using kovra::text::LoneSurrogate;
using kovra::text::utf16_to_utf8;

// The Windows environment reader keeps unpaired surrogates so that validation can refuse the value; the
// same conversion with Replace is what printer names get.
TEST(Utf16ToUtf8, LoneSurrogatesKeptOrReplaced) {
  struct Case {
    std::u16string in;
    std::string keep, replace;
  };
  const std::vector<Case> cases = {
      {u"online", "online", "online"},
      {u"\U0001F5A8", "\xF0\x9F\x96\xA8", "\xF0\x9F\x96\xA8"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xED\xA0\x80" "b", "a\xEF\xBF\xBD" "b"},
      {std::u16string(u"a") + char16_t(0xDC00), "a\xED\xB0\x80", "a\xEF\xBF\xBD"},
      {std::u16string(1, char16_t(0xDBFF)), "\xED\xAF\xBF", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16_to_utf8(c.in.data(), c.in.size(), LoneSurrogate::Keep), c.keep);
    EXPECT_EQ(utf16_to_utf8(c.in.data(), c.in.size(), LoneSurrogate::Replace), c.replace);
    EXPECT_FALSE(kovra::text::is_valid_utf8(utf16_to_utf8(c.in.data(), c.in.size(), LoneSurrogate::Keep)) &&
                 c.keep != c.replace);
  }
}
