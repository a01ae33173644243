#include <gtest/gtest.h>

#include "util.h"

using namespace qiro;

// The console lines carry Windows paths to the shell verbatim (the backup's "[backup] Selesai: <path>"),
// yet no outside value may start a line of its own; the log keeps its backslashes doubled, so its escapes
// cannot be forged.
TEST(ConsoleLine, KeepsBackslashesAndEscapesLineBreaks) {
  struct Case {
    std::string in, console, log;
  };
  const Case cases[] = {
      {"[backup] Selesai: C:\\users\\Andr\xC3\xA9\\AppData\\Roaming\\QIRO\\backups\\qiro-1.db",
       "[backup] Selesai: C:\\users\\Andr\xC3\xA9\\AppData\\Roaming\\QIRO\\backups\\qiro-1.db",
       "[backup] Selesai: C:\\\\users\\\\Andr\xC3\xA9\\\\AppData\\\\Roaming\\\\QIRO\\\\backups\\\\qiro-1.db"},
      {"a\nb\r\tc", "a\\nb\\r\\tc", "a\\nb\\r\\tc"},
      {std::string("x\x01y\x7f", 4), "x\\x01y\\x7f", "x\\x01y\\x7f"},
      {"\\n literal", "\\n literal", "\\\\n literal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console_line(c.in), c.console) << c.in;
    EXPECT_EQ(escape_controls(c.in), c.log) << c.in;
  }
}
