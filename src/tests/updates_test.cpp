/*
 * Tests the updater from version text and feed parsing, through the prompt and the nightly window,
 * to whole check and install flows. The flow tests build a Rig, which gives an App a fake fetch
 * and a fake installer, so they use no network and install nothing. The fakes append to one shared
 * log, and comparing it whole proves the order of the steps as well as the absence of later steps
 * after a failure. A Rig makes its own signing key and puts the public half into the configuration
 * before the App is made. The feed, package or error must be set in the fake before a flow runs.
 */
#include <gtest/gtest.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "app.h"
#include "kovra_config/app_config.hpp"
#include "server.h"
#include "support/minisign_fixture.h"
#include "update_feed.h"
#include "updater.h"
#include "updates.h"

using namespace kovra;
using kovra::testing::TestSigner;

// --- Versions and the feed ---

TEST(UpdateVersions, ComparesBySemanticVersionPrecedence) {
  // want is the sign of a compared with b. Numeric parts compare as numbers, so rc.2 comes before
  // rc.10, where a text comparison would say the opposite. A numeric identifier ranks below a
  // word, a longer pre-release above its own prefix, and the build part after "+" does not count.
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"0.15.0", "0.14.0", 1},      {"0.14.0", "0.14.0", 0},       {"0.14.1", "0.14.0", 1},
      {"1.0.0", "0.99.99", 1},      {"0.10.0", "0.9.9", 1},        {"0.14.0-rc.1", "0.14.0", -1},
      {"0.14.0-rc.2", "0.14.0-rc.10", -1}, {"0.14.0-alpha", "0.14.0-alpha.1", -1}, {"0.14.0-1", "0.14.0-alpha", -1},
      {"0.14.0+build.7", "0.14.0", 0}, {"0.15.0-beta", "0.14.0", 1},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a), b = parse_version(c.b);
    // ASSERT leaves the test here if either text fails to parse, so the dereferences below have a
    // value.
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(compare_versions(*a, *b), c.want) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, which catches a comparison that is right in one
    // direction only.
    EXPECT_EQ(compare_versions(*b, *a), -c.want) << c.b << " vs " << c.a;
  }
  // Parsing is strict: no "v", exactly three numbers, no leading zeros (also in a numeric
  // pre-release part), no empty part after "-" or "+", and no surrounding spaces.
  for (const char* bad : {"v0.15.0", "0.15", "0.15.0.1", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1..3", " 1.2.3", "1.2.3 ", ""})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(UpdateFeed, ReadsOurFormatAndRefusesAnythingElse) {
  const std::string good =
      R"({"version":"0.15.0","notes":"Baru","pub_date":"2025-06-01T00:00:00Z",)"
      R"("platforms":{"linux-x86_64":{"url":"https://feed.test/p.run","signature":"sig","size":10}}})";
  auto feed = parse_feed(good, "linux-x86_64");
  ASSERT_TRUE(std::holds_alternative<Feed>(feed));
  EXPECT_EQ(std::get<Feed>(feed).version.text, "0.15.0");
  EXPECT_EQ(std::get<Feed>(feed).notes, "Baru");
  EXPECT_EQ(std::get<Feed>(feed).package->size, 10u);
  // Another platform's feed names no package for us.
  auto other = parse_feed(good, "windows-x86_64");
  ASSERT_TRUE(std::holds_alternative<Feed>(other));
  // A missing platform entry is not a parse error: the feed is still read, with no package. The
  // install flow turns that into its own failure later.
  EXPECT_FALSE(std::get<Feed>(other).package);

  // Wraps a package entry in an otherwise valid feed, so that an error can come only from the
  // entry under test.
  auto entry = [](const std::string& body) {
    return R"({"version":"0.15.0","platforms":{"linux-x86_64":)" + body + "}}";
  };
  // The error text is compared whole. Several faults share one text: plain http, a user name in
  // the address and an empty host all count as having no https address, and sizes of 0, 1.5 and -1
  // all count as no size.
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {"[]", "berkas pembaruan bukan objek JSON"},
      {"{", "berkas pembaruan bukan JSON"},
      {R"({"platforms":{}})", "berkas pembaruan tanpa versi"},
      {R"({"version":"v0.15","platforms":{}})", "versi \"v0.15\" bukan versi semantik"},
      {R"({"version":"0.15.0","notes":7,"platforms":{}})", "\"notes\" bukan teks"},
      {R"({"version":"0.15.0"})", "berkas pembaruan tanpa \"platforms\""},
      {entry("[]"), "paket linux-x86_64 bukan objek"},
      {entry(R"({"url":"http://feed.test/p","signature":"s","size":1})"), "paket linux-x86_64 tanpa alamat https"},
      {entry(R"({"url":"https://user@feed.test/p","signature":"s","size":1})"), "paket linux-x86_64 tanpa alamat https"},
      {entry(R"({"url":"https:///p","signature":"s","size":1})"), "paket linux-x86_64 tanpa alamat https"},
      {entry(R"({"url":"https://feed.test/p","size":1})"), "paket linux-x86_64 tanpa tanda tangan"},
      {entry(R"({"url":"https://feed.test/p","signature":"s","size":0})"), "paket linux-x86_64 tanpa ukuran"},
      {entry(R"({"url":"https://feed.test/p","signature":"s","size":1.5})"), "paket linux-x86_64 tanpa ukuran"},
      {entry(R"({"url":"https://feed.test/p","signature":"s","size":-1})"), "paket linux-x86_64 tanpa ukuran"},
  };
  for (const auto& c : cases) {
    auto r = parse_feed(c.json, "linux-x86_64");
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.json;
    EXPECT_EQ(std::get<std::string>(r), c.error) << c.json;
  }
}

// --- The prompt ---

TEST(UpdatePrompt, TextWithAndWithoutNotes) {
  const std::string warning =
      "Aplikasi akan DITUTUP untuk memasang pembaruan. Pastikan tidak ada transaksi yang sedang berjalan.";
  // Without notes, three line breaks stand between the first sentence and the warning. With notes,
  // the text comes after two line breaks and is followed by three.
  const std::string bare = "Versi 0.15.0 tersedia (sekarang 0.14.0).\n\n\n" + warning;
  EXPECT_EQ(update_prompt_text("0.15.0", "0.14.0", std::nullopt), bare);
  // Notes made up of white space alone, including white space outside ASCII, must give the same
  // prompt as no notes.
  for (const char* empty : {"", "   ", "\n\n", " \t\r\n", "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8"})
    EXPECT_EQ(update_prompt_text("0.15.0", "0.14.0", std::string(empty)), bare) << empty;
  // Notes are trimmed at both ends, while the line break inside them stays.
  EXPECT_EQ(update_prompt_text("0.15.0", "0.14.0", std::string("\xC2\xA0 Struk lebih cepat.\nPrinter baru.\n\n ")),
            "Versi 0.15.0 tersedia (sekarang 0.14.0).\n\nStruk lebih cepat.\nPrinter baru.\n\n\n" + warning);
}

// --- The nightly window ---

namespace {
platform::LocalTime at(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s}; }
}  // namespace

TEST(DailyUpdate, WindowAndDateKey) {
  // The window includes its start and excludes its end: 00:14:59 is inside and 00:15:00 is not.
  // 01:05:00 shows that the hour counts too, not just a minute below 15.
  struct Case {
    platform::LocalTime t;
    bool inside;
  } cases[] = {
      {at(2025, 3, 1, 0, 0, 0), true},    {at(2025, 3, 1, 0, 7, 0), true},   {at(2025, 3, 1, 0, 14, 59), true},
      {at(2025, 3, 1, 0, 15, 0), false},  {at(2025, 3, 1, 23, 59, 59), false}, {at(2025, 3, 1, 1, 5, 0), false},
      {at(2025, 3, 1, 12, 0, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_daily_window(c.t), c.inside) << c.t.hour << ":" << c.t.minute << ":" << c.t.second;
    // A new state for each case means no earlier run can block this one, so daily_pass has to
    // agree with the window alone.
    DailyState fresh;
    EXPECT_EQ(daily_pass(fresh, c.t), c.inside);
  }
  // The key is the date's digits read as one number: 2025 * 10000 + 3 * 100 + 1 = 20250301.
  EXPECT_EQ(daily_date_key(at(2025, 3, 1, 0, 0, 0)), 20250301u);
  EXPECT_EQ(daily_date_key(at(1999, 12, 31, 0, 0, 0)), 19991231u);
}

TEST(DailyUpdate, OneRunPerDateWhateverItsOutcome) {
  DailyState s;
  // Passes 300 s apart through one night: 00:01 runs; 00:06 and 00:11 do not (a failed run is not
  // retried); 00:16 is outside.
  platform::LocalTime t = at(2025, 3, 1, 0, 1, 0);
  std::vector<bool> runs;
  // The pass uses t before the loop header moves it on, so the four passes fall at 00:01, 00:06,
  // 00:11 and 00:16.
  for (int i = 0; i < 4; ++i, t = add_seconds(t, 300)) runs.push_back(daily_pass(s, t));
  EXPECT_EQ(runs, (std::vector<bool>{true, false, false, false}));
  // The next night runs again; so does a clock set back to the day before, inside the window.
  EXPECT_TRUE(daily_pass(s, at(2025, 3, 2, 0, 0, 30)));
  // The state has just run for 2 March, and 1 March runs again. The date is therefore tested for
  // being different from the last run, not for being later.
  EXPECT_TRUE(daily_pass(s, at(2025, 3, 1, 0, 3, 0)));
  EXPECT_FALSE(daily_pass(s, at(2025, 3, 1, 0, 8, 0)));
}

TEST(DailyUpdate, CalendarArithmeticAndTestClockText) {
  // One second before midnight on 28 February leads to the 29th in 2024, a leap year, but to 1
  // March in 2023.
  EXPECT_EQ(daily_date_key(add_seconds(at(2024, 2, 28, 23, 59, 59), 1)), 20240229u);
  EXPECT_EQ(daily_date_key(add_seconds(at(2023, 2, 28, 23, 59, 59), 1)), 20230301u);
  EXPECT_EQ(daily_date_key(add_seconds(at(2024, 12, 31, 23, 55, 0), 300)), 20250101u);
  auto back = add_seconds(at(2025, 1, 1, 0, 2, 0), -300);
  EXPECT_EQ(daily_date_key(back), 20241231u);
  // Going back 300 s from 00:02:00 crosses midnight and the year's end to 23:57:00. Adding the
  // fields up as seconds checks hour, minute and second in one comparison.
  EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.second, 23 * 3600 + 57 * 60);
  auto t = parse_local_time("2025-03-01T00:07:00");
  ASSERT_TRUE(t);
  EXPECT_TRUE(in_daily_window(*t));
  // The fields are checked against the calendar and the clock, so 30 February, month 13 and hour
  // 24 are refused, as is a space in place of the "T".
  for (const char* bad : {"2025-02-30T00:00:00", "2025-13-01T00:00:00", "2025-03-01 00:07:00", "2025-03-01T24:00:00", "x"})
    EXPECT_FALSE(parse_local_time(bad)) << bad;
}

// --- The flows, over fake network and installer ---

namespace {

// The state shared by a test and the fakes inside its App. A test fills in the feed, package and
// errors first, runs the flow, then reads the log. An error left unset means that step succeeds.
struct Fake {
  std::mutex mutex;
  std::vector<std::string> log;  // "GET <url>", "shutdown", "install <version> <mode> <bytes>"
  std::string feed;
  std::string package;
  std::optional<std::string> feed_error;
  std::optional<std::string> install_error;

  // The lock lets calls from different threads append without damaging the log.
  void note(std::string s) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(s));
  }
};

class RecordingChild : public platform::Child {
 public:
  explicit RecordingChild(std::shared_ptr<Fake> fake) : fake_(std::move(fake)) {}
  int pid() const override { return 1; }
  // Bytes other than the exact shutdown line are logged as "stdin", so an unexpected write makes
  // the log comparison fail.
  bool write_stdin(const std::string& bytes) override {
    fake_->note(bytes == "shutdown\n" ? "shutdown" : "stdin");
    return false;  // as if it had ended: stop_server kills without waiting
  }
  bool kill() override { return true; }

 private:
  std::shared_ptr<Fake> fake_;
};

// An App wired to the fakes. By default the updater is active and there is no server; a test asks
// for the server when it needs to see where stopping it falls in the order of steps.
struct Rig {
  std::shared_ptr<Fake> fake = std::make_shared<Fake>();
  TestSigner signer;
  App app;

  explicit Rig(bool updater_aktif = true, bool with_server = false) {
    auto context = std::make_shared<config::AppContext>(config::build_app_context());
    // The configuration holds base64 of the whole key file, comment line included, not just of the
    // key. The file already contains base64, so the key is encoded twice.
    context->config.plugins.updater->pubkey = kovra::testing::b64(signer.public_key_file());
    app = App(context);
    app.manage(std::make_shared<UpdaterAktif>(UpdaterAktif{updater_aktif}));
    auto services = std::make_shared<UpdaterServices>();
    // The lambdas share ownership of the fake instead of capturing this, so the services stay
    // usable when another App is given them.
    auto fake_ref = fake;
    services->platform_key = "linux-x86_64";
    // The request is logged before its outcome is decided, so a failed download still shows up as
    // a GET.
    services->fetch = [fake_ref](const FetchRequest& r) {
      fake_ref->note("GET " + r.url);
      FetchReply reply;
      if (r.url.find("latest.json") != std::string::npos) {
        if (fake_ref->feed_error) reply.error = *fake_ref->feed_error;
        else reply.body = fake_ref->feed;
        return reply;
      }
      // Stands in for the size limit of a real fetch. A package of 4096 bytes announced as 1000
      // ends here with an error and no body. The feed's reply returns earlier and is not measured.
      if (fake_ref->package.size() > r.max_bytes) {
        reply.error = "jawaban melebihi " + std::to_string(r.max_bytes) + " bita";
        return reply;
      }
      // Progress is reported once, with the full size as both the received and the total count.
      if (r.progress) r.progress(fake_ref->package.size(), fake_ref->package.size());
      reply.body = fake_ref->package;
      return reply;
    };
    services->launch_installer = [fake_ref](const std::string& package, const InstallPlan& plan) -> std::optional<std::string> {
      // Logs the package's size rather than its bytes, after the version and mode, as in "install
      // 0.15.0 passive 4096". The note comes before the result, so an installer that cannot start
      // is logged as well.
      fake_ref->note("install " + plan.version + " " + plan.install_mode + " " + std::to_string(package.size()));
      return fake_ref->install_error;
    };
    app.manage(services);
    // Registers a child marked as started, so that the install flow finds a server to stop and its
    // shutdown line lands in the same log.
    if (with_server) {
      auto child = std::make_shared<SidecarChild>();
      child->child = std::make_shared<RecordingChild>(fake);
      child->started = true;
      app.manage(child);
    }
  }

  // A signature as the release script makes it: the trusted comment names the package's version.
  std::string signed_as(const std::string& version, const std::string& package) const {
    return signer.signature_file(package, true, signed_package_comment(version, "linux-x86_64"));
  }

  // A feed offering `version` with this package, signed as `signature` says.
  void offer(const std::string& version, const std::string& package, std::optional<std::string> signature = std::nullopt,
             std::optional<std::uint64_t> size = std::nullopt, const char* notes = "Catatan") {
    fake->package = package;
    // The defaults make a correct offer: a signature naming this version and the package's real
    // size. Passing a signature or a size spoils just that point and leaves the rest valid.
    nlohmann::json feed = {{"version", version},
                           {"notes", notes},
                           {"platforms",
                            {{"linux-x86_64",
                              {{"url", "https://feed.test/kovra.run"},
                               {"signature", signature.value_or(signed_as(version, package))},
                               {"size", size.value_or(package.size())}}}}}};
    fake->feed = feed.dump();
  }
};

// The Rig changes just the public key in the built configuration, so this has to equal the address
// the updater takes from there.
const std::string kFeedUrl = "https://cloud.kovrapos.id/unduh/desktop/latest.json";

}  // namespace

TEST(UpdateFlows, ReportOfTheCheck) {
  {
    Rig rig;
    // The report keeps the spaces around the notes; trimming belongs to the prompt text.
    rig.offer("0.15.0", "pkg", std::nullopt, std::nullopt, "  Perbaikan  ");
    auto r = run_update_check(rig.app);
    EXPECT_EQ(r.current_version, "0.14.0");
    EXPECT_EQ(r.new_version, "0.15.0");
    EXPECT_EQ(r.notes, "  Perbaikan  ");
    EXPECT_FALSE(r.message);
    // The log holds one request, which proves that a check does not download the package.
    EXPECT_EQ(rig.fake->log, std::vector<std::string>{"GET " + kFeedUrl});
  }
  {
    Rig rig;
    rig.offer("0.14.0", "pkg");
    auto r = run_update_check(rig.app);
    // An equal version is not an error: there is no message, and the feed's notes are left out
    // because there is nothing to offer.
    EXPECT_FALSE(r.new_version || r.notes || r.message);
  }
  {
    Rig rig;
    rig.fake->feed_error = "server pembaruan tidak dapat dihubungi (Couldn't connect to server)";
    EXPECT_EQ(run_update_check(rig.app).message,
              "Gagal memeriksa pembaruan: server pembaruan tidak dapat dihubungi (Couldn't connect to server)");
  }
  {
    Rig rig(/*updater_aktif=*/false);
    auto r = run_update_check(rig.app);
    EXPECT_EQ(r.message, kUpdaterInactiveText);
    EXPECT_EQ(r.current_version, "0.14.0");
    EXPECT_TRUE(rig.fake->log.empty()) << "no request without an active updater";
  }
}

TEST(UpdateFlows, BrokenCompiledInKeyRefusesToBuild) {
  Rig rig;
  auto context = std::make_shared<config::AppContext>(config::build_app_context());
  context->config.plugins.updater->pubkey = "bm90IGEga2V5";
  App app(context);
  app.manage(std::make_shared<UpdaterAktif>(UpdaterAktif{true}));
  // The second App gets the Rig's services and an active flag, so the key is the one thing that
  // can make it refuse.
  app.manage(rig.app.state<UpdaterServices>());
  EXPECT_EQ(run_update_check(app).message,
            "Pembaruan otomatis tidak aktif pada build ini (kunci publik harus terdiri dari dua baris).");
}

TEST(UpdateFlows, InstallStepsInTheirOrderWithEveryFailure) {
  const std::string pkg(4096, '\x7f');
  TestSigner stranger;
  // setup is a function because a signature needs the key of the Rig made for that case. log shows
  // how far the flow came: empty means it stopped before the package was requested, as with an
  // announced size of 268435457 bytes, one over the limit. Wrong content or a wrong signed version
  // shows up only after the download.
  struct Case {
    const char* name;
    std::function<void(Rig&)> setup;
    std::optional<std::string> failure;  // prefix
    std::vector<std::string> log;        // after the feed request
  } cases[] = {
      {"good package", [&](Rig& r) { r.offer("0.15.0", pkg); }, std::nullopt,
       {"GET https://feed.test/kovra.run", "install 0.15.0 passive 4096"}},
      {"nothing newer", [&](Rig& r) { r.offer("0.14.0", pkg); }, "Tidak ada pembaruan yang tersedia.", {}},
      {"older", [&](Rig& r) { r.offer("0.13.9", pkg); }, "Tidak ada pembaruan yang tersedia.", {}},
      {"feed unreachable", [&](Rig& r) { r.fake->feed_error = "server pembaruan tidak dapat dihubungi (x)"; },
       "Gagal memeriksa pembaruan: server pembaruan tidak dapat dihubungi (x)", {}},
      {"no package for this platform", [&](Rig& r) { r.fake->feed = R"({"version":"0.15.0","platforms":{}})"; },
       "Gagal memeriksa pembaruan: tidak ada paket untuk linux-x86_64", {}},
      {"signed by another key", [&](Rig& r) { r.offer("0.15.0", pkg, stranger.signature_file(pkg)); },
       "Gagal mengunduh pembaruan: tanda tangan dibuat dengan kunci lain", {"GET https://feed.test/kovra.run"}},
      {"package changed after signing", [&](Rig& r) {
         // This signature names no version, yet the case expects the mismatch error. The package's
         // bytes are therefore checked before the trusted comment is read.
         r.offer("0.15.0", pkg, r.signer.signature_file(pkg));
         // Changing one byte after the offer keeps the size at 4096, so the size check passes and
         // the signature has to catch it.
         r.fake->package[100] = 'X';
       },
       "Gagal mengunduh pembaruan: tanda tangan paket tidak cocok", {"GET https://feed.test/kovra.run"}},
      {"larger than announced", [&](Rig& r) { r.offer("0.15.0", pkg, std::nullopt, 1000); },
       "Gagal mengunduh pembaruan: jawaban melebihi 1000 bita", {"GET https://feed.test/kovra.run"}},
      {"smaller than announced", [&](Rig& r) { r.offer("0.15.0", pkg, std::nullopt, 5000); },
       "Gagal mengunduh pembaruan: ukuran paket tidak sesuai (diterima 4096 bita, diumumkan 5000 bita)",
       {"GET https://feed.test/kovra.run"}},
      {"announced over the limit", [&](Rig& r) { r.offer("0.15.0", pkg, std::nullopt, kMaxPackageBytes + 1); },
       "Gagal mengunduh pembaruan: paket terlalu besar (268435457 bita, batas 268435456 bita)", {}},
      // The feed is not signed: only the version the signature names may be installed, and only a newer one.
      {"feed names a newer version than the signed one", [&](Rig& r) { r.offer("9.9.9", pkg, r.signed_as("0.0.1", pkg)); },
       "Gagal mengunduh pembaruan: paket bertanda tangan untuk versi 0.0.1, bukan 9.9.9", {"GET https://feed.test/kovra.run"}},
      {"signed version differs only in its build part", [&](Rig& r) { r.offer("0.15.0", pkg, r.signed_as("0.15.0+b", pkg)); },
       "Gagal mengunduh pembaruan: paket bertanda tangan untuk versi 0.15.0+b, bukan 0.15.0", {"GET https://feed.test/kovra.run"}},
      {"signature without a version", [&](Rig& r) { r.offer("0.15.0", pkg, r.signer.signature_file(pkg)); },
       "Gagal mengunduh pembaruan: tanda tangan paket tidak menyebut versinya", {"GET https://feed.test/kovra.run"}},
      {"comment of another form", [&](Rig& r) {
         r.offer("0.15.0", pkg, r.signer.signature_file(pkg, true, "kovra-pos 0.15.0"));
       },
       "Gagal mengunduh pembaruan: tanda tangan paket tidak menyebut versinya", {"GET https://feed.test/kovra.run"}},
      {"installer cannot start", [&](Rig& r) {
         r.offer("0.15.0", pkg);
         r.fake->install_error = "tidak dapat menjalankan pemasang: Exec format error";
       },
       "Gagal memasang pembaruan: tidak dapat menjalankan pemasang: Exec format error",
       {"GET https://feed.test/kovra.run", "install 0.15.0 passive 4096"}},
  };
  for (const auto& c : cases) {
    Rig rig;
    c.setup(rig);
    auto failure = install_steps(rig.app);
    if (c.failure) {
      ASSERT_TRUE(failure) << c.name;
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(failure->rfind(*c.failure, 0), 0u) << c.name << ": " << *failure;
    } else {
      // The streamed text is evaluated only when the expectation fails, and then failure has a
      // value, so the dereference is valid.
      EXPECT_FALSE(failure) << c.name << ": " << *failure;
    }
    // Each case begins with the feed request, even those that fail on it, so it is added here and
    // not repeated in the table.
    std::vector<std::string> want{"GET " + kFeedUrl};
    want.insert(want.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(rig.fake->log, want) << c.name;
  }
}

TEST(UpdateFlows, ServerStopsOnlyAfterAVerifiedDownload) {
  const std::string pkg = "installer";
  {
    Rig rig(true, /*with_server=*/true);
    rig.offer("0.15.0", pkg);
    EXPECT_FALSE(install_steps(rig.app));
    // The shutdown must come after the download and before the installer: earlier, a failed
    // download would cost the running server; later, the installer would start while it still
    // runs.
    EXPECT_EQ(rig.fake->log, (std::vector<std::string>{"GET " + kFeedUrl, "GET https://feed.test/kovra.run", "shutdown",
                                                       "install 0.15.0 passive 9"}));
  }
  {
    Rig rig(true, /*with_server=*/true);
    // The signature is valid but made over other bytes, so the flow fails at verification, after
    // the download and before the shutdown.
    rig.offer("0.15.0", pkg, rig.signer.signature_file("another installer"));
    EXPECT_TRUE(install_steps(rig.app));
    EXPECT_EQ(rig.fake->log, (std::vector<std::string>{"GET " + kFeedUrl, "GET https://feed.test/kovra.run"}));
    std::lock_guard lock(rig.app.state<SidecarChild>()->mutex);
    EXPECT_TRUE(rig.app.state<SidecarChild>()->child) << "the server is untouched";
  }
}

TEST(UpdateFlows, DownloadRefusesASignedVersionThatIsNotNewerThanTheRunningOne) {
  Rig rig;
  const std::string pkg(2000, 'o');
  auto prepared = prepare_updater(rig.app);
  ASSERT_TRUE(std::holds_alternative<Updater>(prepared));
  // This refers to the value inside prepared, which must therefore outlive it.
  const Updater& updater = std::get<Updater>(prepared);
  for (const char* version : {"0.14.0", "0.13.2", "0.14.0-rc.1"}) {
    rig.fake->package = pkg;
    // The record is built by hand because a check does not offer versions that are not newer. The
    // signature is valid and names the same version as the record, so only the comparison with the
    // running version can refuse it. 0.14.0-rc.1 counts as older than 0.14.0.
    UpdateRecord update{version, "0.14.0", std::nullopt, std::nullopt,
                        FeedPackage{"https://feed.test/kovra.run", rig.signed_as(version, pkg), pkg.size()}};
    auto bytes = updater.download(update);
    ASSERT_TRUE(std::holds_alternative<UpdaterError>(bytes)) << version;
    EXPECT_EQ(std::get<UpdaterError>(bytes).text,
              std::string("versi paket ") + version + " tidak lebih baru dari versi berjalan 0.14.0");
  }
}

TEST(UpdateFlows, SignedPackageComment) {
  EXPECT_EQ(signed_package_comment("0.15.0", "linux-x86_64"), "kovra-pos 0.15.0 linux-x86_64");
  // The version's text comes back whole, with its pre-release and build parts, which lets the
  // install flow tell 0.15.0+b from 0.15.0.
  EXPECT_EQ(signed_package_version("kovra-pos 0.15.0-rc.1+7 linux-x86_64")->text, "0.15.0-rc.1+7");
  // The form is exact: the fixed name, a valid version and the platform, with single spaces
  // between them and nothing after. A doubled space or an extra word is enough to refuse it.
  for (const char* bad : {"", "kovra-pos 0.15.0", "kovra-pos 0.15 linux-x86_64", "kovra 0.15.0 linux-x86_64",
                          "kovra-pos  0.15.0 linux-x86_64", "timestamp:1\tfile:kovra-pos-0.15.0-linux-x86_64.run",
                          "kovra-pos 0.15.0 linux-x86_64 lagi"})
    EXPECT_FALSE(signed_package_version(bad)) << bad;
}

TEST(UpdateFlows, DownloadReportsProgressAndHandsBackTheVerifiedBytes) {
  Rig rig;
  const std::string pkg(3000, 'k');
  rig.offer("0.15.0", pkg);
  auto prepared = prepare_updater(rig.app);
  ASSERT_TRUE(std::holds_alternative<Updater>(prepared));
  const Updater& updater = std::get<Updater>(prepared);
  auto checked = updater.check();
  ASSERT_TRUE(std::holds_alternative<UpdateRecord>(checked));
  const auto& update = std::get<UpdateRecord>(checked);
  EXPECT_EQ(update.version, "0.15.0");
  EXPECT_EQ(update.current_version, "0.14.0");
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> seen;
  // The callback is passed on to the fetch, and the fake calls it once, hence the single pair of
  // 3000 and 3000 expected below.
  auto bytes = updater.download(update, [&](std::uint64_t got, std::optional<std::uint64_t> total) { seen.emplace_back(got, total); });
  ASSERT_TRUE(std::holds_alternative<std::string>(bytes));
  EXPECT_EQ(std::get<std::string>(bytes), pkg);
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>>{{3000, 3000}}));
}
