// The local wall-clock time, as the calendar on the till shows it.
#pragma once

namespace kovra::platform {

struct LocalTime {
  int year = 0, month = 0, day = 0;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
};

// localtime_r on Linux, GetLocalTime on Windows; all zero when the system cannot say.
LocalTime local_time();

}  // namespace kovra::platform
