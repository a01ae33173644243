/*
 * Runs the two ways to an update: the tray's check, which asks the user first, and the nightly
 * pass, which asks nobody and writes to the console. Both begin with `run_update_check` and end in
 * `install_steps`, which prepares and checks afresh instead of reusing the earlier result. The
 * nightly loop takes its time from a `DailyClock`, so a test can move time by hand. The calendar
 * helpers at the end serve that test clock, and `register_updates` connects everything to the app.
 */
#include "updates.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app.h"
#include "editions.h"
#include "kovra_config/app_config.hpp"
#include "messages.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "server.h"
#include "tray.h"
#include "updater.h"
#include "updates_hooks.h"

namespace kovra {

// --- The tray's check ---

UpdateCheckReport run_update_check(const App& app) {
  // The report has three outcomes: `message` set for a refusal or an error, `new_version` set for
  // an update, or neither when the running version is the latest. Callers tell them apart by these
  // fields, so the two must not be set together.
  UpdateCheckReport report;
  report.current_version = app.context().package.version.text;
  auto prepared = prepare_updater(app);
  if (auto* refusal = std::get_if<std::string>(&prepared)) {
    report.message = *refusal;
    return report;
  }
  auto outcome = std::get<Updater>(prepared).check();
  if (auto* err = std::get_if<UpdaterError>(&outcome)) {
    report.message = "Gagal memeriksa pembaruan: " + err->text;
  } else if (auto* update = std::get_if<UpdateRecord>(&outcome)) {
    report.new_version = update->version;
    report.notes = update->notes;
  }
  return report;
}

std::string update_prompt_text(const std::string& new_version, const std::string& current_version,
                               const std::optional<std::string>& notes) {
  // Notes that are missing, empty or only whitespace are treated alike and add no block, so the
  // prompt has no stray paragraph for them.
  std::string trimmed = trim_unicode_whitespace(notes.value_or(""));
  std::string block = trimmed.empty() ? std::string() : trimmed + "\n\n";
  return "Versi " + new_version + " tersedia (sekarang " + current_version + ").\n\n" + block +
         "\nAplikasi akan DITUTUP untuk memasang pembaruan. Pastikan tidak ada transaksi yang sedang berjalan.";
}

void check_for_updates(const App& app) {
  UpdateCheckReport report = run_update_check(app);
  if (report.message) {
    show_message(app, "Pembaruan", *report.message);
    return;
  }
  if (!report.new_version) {
    show_message(app, "Pembaruan", "Aplikasi sudah versi terbaru (" + report.current_version + ").");
    return;
  }
  platform::PromptOptions prompt;
  prompt.title = "Pembaruan tersedia";
  prompt.text = update_prompt_text(*report.new_version, report.current_version, report.notes);
  prompt.ok_label = "Pasang sekarang";
  prompt.cancel_label = "Nanti";
  // Handed over and not waited for: the prompt belongs to no window and outlives this task.
  app.run_on_ui([app, prompt]() {
    platform::show_prompt(prompt, [app](bool accepted) { on_update_prompt_answer(app, accepted); });
  });
}

void on_update_prompt_answer(const App& app, bool accepted) {
  if (!accepted) return;
  // A thread of its own, since the download alone may take up to thirty minutes and the caller of
  // this answer must not wait for it.
  std::thread([app]() { install_update(app); }).detach();
}

// --- The install ---

std::optional<std::string> install_steps(const App& app) {
  // Everything is fetched again because the prompt may have stood open for hours; the version
  // installed is the one offered now, not necessarily the one shown in the prompt.
  auto prepared = prepare_updater(app);
  if (auto* refusal = std::get_if<std::string>(&prepared)) return *refusal;
  const Updater& updater = std::get<Updater>(prepared);
  auto checked = updater.check();
  if (auto* err = std::get_if<UpdaterError>(&checked)) return "Gagal memeriksa pembaruan: " + err->text;
  if (std::holds_alternative<NoUpdate>(checked)) return std::string("Tidak ada pembaruan yang tersedia.");
  const UpdateRecord& update = std::get<UpdateRecord>(checked);
  auto downloaded = updater.download(update);
  if (auto* err = std::get_if<UpdaterError>(&downloaded)) return "Gagal mengunduh pembaruan: " + err->text;
  // Up to here nothing changed on the machine and the local server still runs.
  const bool stopped = stop_server(app);
  // The server has to be down before this call, because a successful install ends the process and
  // leaves no later moment to stop it.
  auto failed = updater.install(update, std::get<std::string>(downloaded));
  if (!failed) return std::nullopt;
  // The installer did not start: without its server the till would be dead until someone restarts the
  // program, so the server comes back the way it came at start.
  if (stopped) restart_server(app);
  return "Gagal memasang pembaruan: " + failed->text;
}

void install_update(const App& app) {
  // A message appears only on failure; after a successful start of the installer the process is
  // gone.
  if (auto failure = install_steps(app)) show_message(app, "Pembaruan gagal", *failure);
}

// --- The nightly update ---

bool in_daily_window(const platform::LocalTime& t) { return t.hour == 0 && t.minute <= 14; }

// Puts the date into one number by decimal places: 2025-06-01 becomes 2025 * 10000 + 6 * 100 + 1 =
// 20250601. Different dates give different keys, as month and day stay below 100.
std::uint32_t daily_date_key(const platform::LocalTime& t) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(t.year)) * 10000u +
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(t.month)) * 100u +
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(t.day));
}

// Answers true once per date, at the first call between 00:00:00 and 00:14:59. The date is marked
// before the update runs, so a failed update isn't tried again until the next night. The state
// lives in memory only: a program restarted at 00:10 may run a second pass that night.
bool daily_pass(DailyState& state, const platform::LocalTime& now) {
  if (!in_daily_window(now)) return false;
  std::uint32_t key = daily_date_key(now);
  if (state.ran && state.key == key) return false;
  state.ran = true;
  state.key = key;
  return true;
}

void daily_update(const App& app) {
  UpdateCheckReport report = run_update_check(app);
  // No new version covers both an error and being up to date; the message, if there is one, tells
  // which. Nobody is expected at the screen at midnight, so no dialog is opened.
  if (!report.new_version) {
    platform::console_error_line("[qiro] pembaruan harian: " +
                                 report.message.value_or("sudah versi terbaru (" + report.current_version + ")"));
    return;
  }
  platform::console_error_line("[qiro] pembaruan harian: memasang " + *report.new_version);
  // The feed is read a second time in here. If it no longer offers an update by then, that text is
  // logged as a failure too.
  if (auto failure = install_steps(app)) platform::console_error_line("[qiro] pembaruan harian gagal: " + *failure);
}

namespace {

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string format_local_time(const platform::LocalTime& t) {
  return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + "T" + two(t.hour) + ":" + two(t.minute) +
         ":" + two(t.second);
}

class SystemClock : public DailyClock {
 public:
  platform::LocalTime now() override { return platform::local_time(); }
  void sleep(std::chrono::seconds duration) override { std::this_thread::sleep_for(duration); }
};

// A clock that stands still until a test moves it on; sleepers wake when it has moved far enough.
class TestClock : public DailyClock, public std::enable_shared_from_this<TestClock> {
 public:
  explicit TestClock(platform::LocalTime start) : now_(start) {}

  platform::LocalTime now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep(std::chrono::seconds duration) override {
    std::unique_lock lock(mutex_);
    // Sleeping is measured on `elapsed_`, which only `advance` changes, and not on the calendar
    // time. With 100 seconds elapsed, a sleep of 60 waits for 160: advancing by 50 leaves it
    // asleep, 10 more wake it.
    const std::int64_t until = elapsed_ + duration.count();
    ++sleepers_;
    changed_.notify_all();
    // The condition is tested again after each wake-up, so a notification that comes too early, or
    // one sent by another sleeper, does no harm.
    changed_.wait(lock, [&] { return elapsed_ >= until; });
    --sleepers_;
  }
  void advance(std::int64_t seconds) {
    // Both values move under one lock, so a woken sleeper that then reads `now` sees the time that
    // woke it. One large step wakes the nightly loop once, not once for each pause it spans; a
    // test that jumps over the window misses it.
    std::lock_guard lock(mutex_);
    elapsed_ += seconds;
    now_ = add_seconds(now_, seconds);
    changed_.notify_all();
  }
  nlohmann::json describe() {
    std::lock_guard lock(mutex_);
    // The number of sleepers lets a test wait until the loop has finished its pass and is asleep
    // before it moves the clock on.
    return {{"now", format_local_time(now_)}, {"sleeping", sleepers_}};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  platform::LocalTime now_;
  std::int64_t elapsed_ = 0;
  int sleepers_ = 0;
};

}  // namespace

std::shared_ptr<DailyClock> daily_clock() {
  if (platform::test_hooks_enabled()) {
    if (auto text = platform::env_var("KOVRA_TEST_CLOCK")) {
      // Without the test channel, without the variable or with a time that doesn't parse, the
      // system clock is used.
      if (auto start = parse_local_time(*text)) {
        auto clock = std::make_shared<TestClock>(*start);
        // The command's handler shares ownership of the clock, so it stays valid for as long as
        // the handler is kept.
        platform::add_control_command("clock", [clock](const nlohmann::json& req, platform::ControlReply reply) {
          // `advance` is optional: a request without a whole number there only reads the clock's
          // state.
          if (req.contains("advance") && req["advance"].is_number_integer()) clock->advance(req["advance"].get<std::int64_t>());
          reply(true, clock->describe());
        });
        return clock;
      }
    }
  }
  return std::make_shared<SystemClock>();
}

void daily_update_thread(const App& app, std::shared_ptr<DailyClock> clock) {
  DailyState state;
  for (;;) {
    // Read once per round, so the decision and its journal entry speak of the same moment.
    platform::LocalTime now = clock->now();
    bool run = daily_pass(state, now);
    // Written before the update, because a successful install ends the process and an entry after
    // it would be lost.
    platform::journal("daily-pass", {{"time", format_local_time(now)}, {"run", run}});
    if (run) daily_update(app);
    // The pause has to be shorter than the fifteen-minute window, or a round could step over it
    // and miss the night.
    clock->sleep(kDailyPause);
  }
}

// --- Calendar helpers ---

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that the leap day is the last day of its year and the month
  // formula needs no special case. For 2024-03-01 the era is 5, yoe 24, doy 0 and doe 24 * 365 + 6
  // = 8766, which gives 5 * 146097 + 8766 - 719468 = 19783.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Rounds down for negative days too, which keeps `doe` within 0 to 146096. Going back from
  // 19783: z is 739251, era 5, doe 8766, yoe 8760 / 365 = 24, doy 0 and mp 0, so 2024-03-01.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they get one added.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}
}  // namespace

platform::LocalTime add_seconds(const platform::LocalTime& t, std::int64_t seconds) {
  std::int64_t total = days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
                       t.hour * 3600 + t.minute * 60 + t.second + seconds;
  // Division in C++ rounds toward zero, so negative totals are rounded down by hand. A total of -1
  // gives day -1 and a rest of 86399, which is 23:59:59 on 1969-12-31.
  std::int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  std::int64_t rest = total - days * 86400;
  platform::LocalTime out;
  civil_from_days(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

std::optional<platform::LocalTime> parse_local_time(const std::string& text) {
  // yyyy-mm-ddThh:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto num = [&](size_t at, size_t len, int& out) {
    out = 0;
    for (size_t i = at; i < at + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  platform::LocalTime t;
  if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) || !num(14, 2, t.minute) ||
      !num(17, 2, t.second))
    return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  // A day the month does not have.
  platform::LocalTime check = add_seconds(t, 0);
  // Adding zero seconds normalizes the date: 2025-02-30 comes back as March 2, and 2 differs from
  // 30. A day past its month's end always comes back as another number, so comparing the day is
  // enough.
  if (check.day != t.day) return std::nullopt;
  return t;
}

// --- Registration ---

void register_updates(const App& app, bool updater_section) {
  // Registered even without an updater section, so the tray item still answers with the refusal
  // text instead of doing nothing.
  app.manage(std::make_shared<TrayUpdateCheck>(TrayUpdateCheck{[](const App& a) { check_for_updates(a); }}));
  if (!updater_section) return;
  app.manage(system_updater_services());
  // The clock is made when the hook is called, not at registration. The nightly loop never
  // returns, so the hook needs a thread it can keep.
  app.manage(std::make_shared<UpdateHooks>(
      UpdateHooks{[](const App& a) { daily_update_thread(a, daily_clock()); }}));
}

}  // namespace kovra
