// The three update flows: the tray's check with its prompt, the install the prompt starts, and the nightly
// update. They share no lock or flag: each prepares its own updater and asks the feed itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace kovra {

class App;

struct UpdateCheckReport {
  std::string current_version;
  std::optional<std::string> new_version;
  std::optional<std::string> notes;
  std::optional<std::string> message;
};

// The gates, then one check of the feed; every failure ends up in `message`. Blocks the calling thread.
UpdateCheckReport run_update_check(const App& app);

// The tray's check: one box "Pembaruan", or the prompt "Pembaruan tersedia". Blocks its own thread only.
void check_for_updates(const App& app);
// "Versi {} tersedia (sekarang {}).\n\n{}\nAplikasi akan DITUTUP …", the notes trimmed and followed by two
// line feeds when there are any.
std::string update_prompt_text(const std::string& new_version, const std::string& current_version,
                               const std::optional<std::string>& notes);
// true starts install_update on a thread of its own.
void on_update_prompt_answer(const App& app, bool accepted);

// The install after the prompt: the steps, and a box "Pembaruan gagal" with their failure text.
void install_update(const App& app);
// Gates, a fresh check, download and verification, stop_server, install. On success the process ends
// inside; otherwise the failure text. A server stopped for an install that then failed is started again.
std::optional<std::string> install_steps(const App& app);

// --- The nightly update ---

// 00:00:00 to 00:14:59 local time.
bool in_daily_window(const platform::LocalTime& t);
// year * 10000 + month * 100 + day, in unsigned 32-bit arithmetic.
std::uint32_t daily_date_key(const platform::LocalTime& t);

// What the thread remembers between passes.
struct DailyState {
  bool ran = false;
  std::uint32_t key = 0;
};
// One pass: whether to run now. The date key is remembered before the run, so its outcome never matters.
bool daily_pass(DailyState& state, const platform::LocalTime& now);

// Where the thread reads the time and sleeps between passes.
struct DailyClock {
  virtual ~DailyClock() = default;
  virtual platform::LocalTime now() = 0;
  virtual void sleep(std::chrono::seconds duration) = 0;
};
// The system's clock, or, under the test control channel with KOVRA_TEST_CLOCK=<yyyy-mm-ddThh:mm:ss>, a
// stopped clock that the control command "clock" {advance: seconds} moves on.
std::shared_ptr<DailyClock> daily_clock();

inline constexpr std::chrono::seconds kDailyPause{300};

// Never returns: a pass now, then one after every pause.
void daily_update_thread(const App& app, std::shared_ptr<DailyClock> clock);
// One run; its report goes to standard error as "[qiro] pembaruan harian…" lines.
void daily_update(const App& app);

// Registers the tray's check, and, with an updater section, the updater's services and the nightly thread.
void register_updates(const App& app, bool updater_section);

// "yyyy-mm-ddThh:mm:ss" → a local time; nullopt for anything else.
std::optional<platform::LocalTime> parse_local_time(const std::string& text);
// The local time `seconds` later, by the calendar (no time zone: the wall clock moves on).
platform::LocalTime add_seconds(const platform::LocalTime& t, std::int64_t seconds);

}  // namespace kovra
