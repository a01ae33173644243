/*
 * Splits the current time into local calendar fields, or returns a default LocalTime when the
 * conversion fails.
 */
#include "platform/clock.h"

#include <ctime>

namespace kovra::platform {

LocalTime local_time() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return {};
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace kovra::platform
