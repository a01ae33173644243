/*
 * Checks the printing calls at two levels. The first tests pass a scripted fake spooler and
 * compare the answer texts, the printer chosen, the job title and the deadline each spooler call
 * received. The CupsPrinting tests go through libcups to a private scheduler, to one that stalls,
 * or to a proxy that hangs up, and read back the captured jobs. Which scheduler libcups talks to
 * is process-wide state: tests that change it set CUPS_SERVER and then call cupsSetServer(nullptr)
 * before printing or listing.
 */
#include "printing.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>

#include "support/closing_proxy.h"
#include "support/private_cups.h"

namespace kovra {
namespace {

// One fixed instant, so the tests can compare it for equality with what the fake recorded. The
// fake never waits, so the hour itself is not spent.
const platform::Deadline kLater = std::chrono::steady_clock::now() + std::chrono::hours(1);

using platform::JobOutcome;
using platform::JobStep;

// A spooler that answers what the test scripts and records what it was asked.
struct FakeSpooler : platform::Spooler {
  platform::SpoolerListing listing;
  std::string def;
  JobOutcome outcome;  // written == SIZE_MAX: everything
  int default_lookups = 0;
  std::vector<std::string> printed_on;
  std::string document;

  std::vector<platform::Deadline> deadlines;  // every call's, in order

  platform::SpoolerListing list(platform::Deadline d) override {
    deadlines.push_back(d);
    return listing;
  }
  std::string default_printer(platform::Deadline d) override {
    deadlines.push_back(d);
    ++default_lookups;
    return def;
  }
  // Records the call before answering, so printed_on holds the printer even when the scripted
  // outcome is a failure to open. The bytes are not kept; only their count matters here.
  JobOutcome print_raw(const std::string& printer, const std::string& doc, std::span<const std::uint8_t> data,
                       platform::Deadline d) override {
    deadlines.push_back(d);
    printed_on.push_back(printer);
    document = doc;
    JobOutcome o = outcome;
    // Lets one outcome serve data of any length: with four bytes, SIZE_MAX becomes 4 and counts as
    // complete, while a scripted 3 stays 3 and reads as a short write.
    if (o.written == SIZE_MAX) o.written = data.size();
    return o;
  }
};

// A row's answer is the error text, with nullopt for success. The used field is nullopt only where
// the spooler must not be given a job at all, which differs from a job that was tried and failed.
struct PrintCase {
  const char* what;
  std::optional<std::string> printer;
  std::vector<std::uint8_t> data;
  std::string def;
  JobOutcome outcome;
  std::optional<std::string> answer;
  std::optional<std::string> used;  // the printer the job went to, if any
};

TEST(PrintRaw, AnswersAndFallbacks) {
  // Four bytes, a number the short write's "3 dari 4 byte" depends on. They include a zero and
  // 0xff, values that text handling could cut off or alter.
  const std::vector<std::uint8_t> bytes{0x1b, 0x40, 0x00, 0xff};
  const JobOutcome all{JobStep::done, SIZE_MAX};
  // Rows with two things wrong pin the order of the checks: with neither data nor a default
  // printer, the answer is about the data. Blank names fall back to the default, but a name with
  // other characters is passed on with its spaces.
  const std::vector<PrintCase> cases = {
      {"named printer", "Kasir", bytes, "Dapur", all, std::nullopt, "Kasir"},
      {"absent name uses the default", std::nullopt, bytes, "Dapur", all, std::nullopt, "Dapur"},
      {"empty name uses the default", "", bytes, "Dapur", all, std::nullopt, "Dapur"},
      {"blank name uses the default", " \t\xC2\xA0 ", bytes, "Dapur", all, std::nullopt, "Dapur"},
      {"surrounding spaces are kept", " Kasir ", bytes, "Dapur", all, std::nullopt, " Kasir "},
      {"no data comes first", std::nullopt, {}, "", all, "Tidak ada data untuk dicetak.", std::nullopt},
      {"no data with a printer", "Kasir", {}, "Dapur", all, "Tidak ada data untuk dicetak.", std::nullopt},
      {"no default", std::nullopt, bytes, "", all,
       "Tidak ada printer default di Windows. Pilih printer lebih dulu.", std::nullopt},
      {"blank name and no default", "  ", bytes, "", all,
       "Tidak ada printer default di Windows. Pilih printer lebih dulu.", std::nullopt},
      {"cannot open", "Kasir", bytes, "", {JobStep::open, 0}, "Printer 'Kasir' tidak bisa dibuka.", "Kasir"},
      {"job refused", " Kasir", bytes, "", {JobStep::start_doc, 0}, "Spooler menolak job untuk ' Kasir'.",
       " Kasir"},
      {"page refused", std::nullopt, bytes, "Dapur", {JobStep::start_page, 0}, "Gagal mengirim data ke 'Dapur'.",
       "Dapur"},
      {"write failed", "Kasir", bytes, "", {JobStep::write, 2}, "Gagal mengirim data ke 'Kasir'.", "Kasir"},
      {"short write", "Kasir", bytes, "", {JobStep::done, 3}, "Data terkirim sebagian ke 'Kasir' (3 dari 4 byte).",
       "Kasir"},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fake for each row, since printed_on and deadlines only grow and would carry over into
    // the next row's checks.
    FakeSpooler s;
    s.def = c.def;
    s.outcome = c.outcome;
    EXPECT_EQ(print_raw(s, c.printer, c.data, kLater), c.answer);
    // The default printer's lookup and the job share the one deadline the page's call was given.
    for (platform::Deadline d : s.deadlines) EXPECT_EQ(d, kLater);
    // The ASSERT guards the indexing below it: with no recorded job, printed_on[0] would read past
    // the end.
    if (c.used) {
      ASSERT_EQ(s.printed_on.size(), 1u);
      EXPECT_EQ(s.printed_on[0], *c.used);
      EXPECT_EQ(s.document, "Kovra PoS \u2014 struk");
    } else {
      EXPECT_TRUE(s.printed_on.empty());
    }
  }
}

TEST(ListPrinters, SkipsNamelessAndMarksTheDefaultCaseSensitively) {
  FakeSpooler s;
  // Two names that differ only in case, with the default matching one of them, show that the
  // comparison is exact. The empty entry must vanish without disturbing the order of the rest.
  s.listing.names = {"kasir", "", "Kasir", "Dapur \u00e9"};
  s.def = "Kasir";
  PrinterList got = list_printers(s, kLater);
  ASSERT_FALSE(got.error);
  EXPECT_EQ(got.printers, (std::vector<PrinterEntry>{{"kasir", false}, {"Kasir", true}, {"Dapur \u00e9", false}}));
}

TEST(ListPrinters, NoDefaultMarksNone) {
  FakeSpooler s;
  s.listing.names = {"A", "B"};
  PrinterList got = list_printers(s, kLater);
  EXPECT_EQ(got.printers, (std::vector<PrinterEntry>{{"A", false}, {"B", false}}));
}

TEST(ListPrinters, EmptySpoolerDoesNotAskForTheDefault) {
  FakeSpooler s;
  // A default is scripted although nothing is listed, so only the lookup counter can tell whether
  // it was asked for.
  s.def = "Kasir";
  PrinterList got = list_printers(s, kLater);
  EXPECT_TRUE(got.printers.empty());
  EXPECT_FALSE(got.error);
  EXPECT_EQ(s.default_lookups, 0);
}

TEST(ListPrinters, UnreadableListAnswersTheErrorCode) {
  FakeSpooler s;
  s.listing.ok = false;
  s.listing.error_code = 1722;
  PrinterList got = list_printers(s, kLater);
  EXPECT_EQ(got.error, "EnumPrinters gagal (kode 1722)");
  EXPECT_TRUE(got.printers.empty());
}

// Compares the serialized text, because comparing JSON objects would not show the order of their
// keys. A readable list becomes an array, and an error becomes a bare string.
TEST(ListPrinters, AnswerKeepsNameBeforeIsDefault) {
  struct Case {
    const char* what;
    PrinterList list;
    // The error row's raw literal needs the delimiter j, since its text contains a closing
    // parenthesis followed by a quote, which would end a plain R"(...)" early.
    const char* text;
  } cases[] = {
      {"two printers", {{{"Kasir", true}, {"Dapur", false}}, {}},
       R"([{"name":"Kasir","is_default":true},{"name":"Dapur","is_default":false}])"},
      {"none", {}, "[]"},
      {"unreadable", {{}, "EnumPrinters gagal (kode 5)"}, R"j("EnumPrinters gagal (kode 5)")j"},
  };
  for (const Case& c : cases) EXPECT_EQ(printer_list_json(c.list).dump(), c.text) << c.what;
}

TEST(WideToString, ConvertsAndReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {u"", ""},
      {u"EPSON TM-T82", "EPSON TM-T82"},
      {u"Kasir \u2014 \u00e9", "Kasir \xE2\x80\x94 \xC3\xA9"},
      {u"\U0001F5A8", "\xF0\x9F\x96\xA8"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xEF\xBF\xBD" "b"},
      {std::u16string(u"a") + char16_t(0xDC00), "a\xEF\xBF\xBD"},
      {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(wide_to_string(c.in.c_str()), c.out);
  // A null pointer gives an empty string, the same as empty input.
  EXPECT_EQ(wide_to_string(nullptr), "");
}

// Empty text counts as blank, and so do multi-byte spaces such as U+2003 and U+3000. A byte that
// is not valid UTF-8 counts as content.
TEST(IsBlank, UnicodeWhiteSpaceOnly) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\r\n\xE2\x80\x83\xE3\x80\x80"));
  EXPECT_FALSE(is_blank(" x "));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // zero-width space is not white space
  EXPECT_FALSE(is_blank("\xFF"));
}

// Through CUPS: a private scheduler with raw queues that capture every job's bytes.

std::vector<std::uint8_t> all_byte_values(std::size_t size) {
  std::vector<std::uint8_t> v(size);
  // As 7 is odd, each full block of 256 bytes holds every value once. The i / 256 term shifts each
  // block by one, so byte 0 is 0 and byte 256 is 1, and a lost or swapped neighbouring block
  // shows. The pattern repeats after 65536 bytes.
  for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
  return v;
}

TEST(CupsPrinting, JobsArriveUnchanged) {
  testing::PrivateCups cups({"--default", "Kasir", "Kasir", "Dapur"});
  ASSERT_TRUE(cups.started());
  const std::vector<std::vector<std::uint8_t>> jobs = {
      {0x1b, 0x40, 'O', 'K', 0x0a, 0x00, 0x1d, 0x56, 0x00},
      all_byte_values(1 << 20),
      {0x00},
  };
  // Checks the test data itself: the flags add up to 256 only if every byte value occurs in the
  // large job.
  std::vector<std::uint8_t> seen(256, 0);
  for (auto b : jobs[1]) seen[b] = 1;
  ASSERT_EQ(std::accumulate(seen.begin(), seen.end(), 0), 256);

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    // Alternate between the default (no name) and a named queue.
    std::optional<std::string> printer = i % 2 ? std::optional<std::string>("Dapur") : std::nullopt;
    ASSERT_EQ(print_raw(printer, jobs[i]), std::nullopt);
    // The second argument is the job's place in its own queue. Jobs 0 and 2 go to Kasir as its
    // first and second (2 / 2 + 1 = 2), and job 1 is Dapur's first.
    auto job = cups.wait_job(i % 2 ? "Dapur" : "Kasir", i / 2 + 1);
    ASSERT_TRUE(job);
    // Built from iterators, so zero bytes in the job count as content and do not end the string.
    EXPECT_EQ(job->first, std::string(jobs[i].begin(), jobs[i].end()));
    EXPECT_EQ(job->second, "Kovra PoS \u2014 struk");
  }
}

TEST(CupsPrinting, ErrorTexts) {
  // No default is set, so a missing or blank name has nothing to fall back on. Tutup exists but
  // refuses jobs, which separates "Spooler menolak job" from the answer for a queue that cannot be
  // opened.
  testing::PrivateCups cups({"--reject", "Tutup", "Kasir", "Tutup"});
  ASSERT_TRUE(cups.started());
  const std::vector<std::uint8_t> bytes{'x'};
  EXPECT_EQ(print_raw(std::nullopt, bytes), "Tidak ada printer default di Windows. Pilih printer lebih dulu.");
  EXPECT_EQ(print_raw(std::string("   "), bytes), "Tidak ada printer default di Windows. Pilih printer lebih dulu.");
  EXPECT_EQ(print_raw(std::string("Kasir"), {}), "Tidak ada data untuk dicetak.");
  EXPECT_EQ(print_raw(std::string("Gudang"), bytes), "Printer 'Gudang' tidak bisa dibuka.");
  EXPECT_EQ(print_raw(std::string(" Kasir "), bytes), "Printer ' Kasir ' tidak bisa dibuka.");
  // Names that would change the request's address never reach the scheduler as one.
  EXPECT_EQ(print_raw(std::string("Kasir/../../jobs"), bytes), "Printer 'Kasir/../../jobs' tidak bisa dibuka.");
  EXPECT_EQ(print_raw(std::string("Kasir?x=1"), bytes), "Printer 'Kasir?x=1' tidak bisa dibuka.");
  EXPECT_EQ(print_raw(std::string("Tutup"), bytes), "Spooler menolak job untuk 'Tutup'.");
  EXPECT_TRUE(cups.jobs("Kasir").empty());
  EXPECT_TRUE(cups.jobs("Tutup").empty());
}

std::vector<PrinterEntry> listed() {
  PrinterList got = list_printers();
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
  // used in a function that returns one.
  EXPECT_FALSE(got.error);
  return got.printers;
}

TEST(CupsPrinting, ListMarksExactlyTheDefault) {
  testing::PrivateCups cups({"--default", "Kasir", "Kasir", "Dapur"});
  ASSERT_TRUE(cups.started());
  // The user's option sets (instances) are not printers of their own.
  std::filesystem::create_directories(cups.dir() / ".cups");
  std::ofstream(cups.dir() / ".cups" / "lpoptions") << "Dest Kasir/tebal cpi=10\nDest Dapur/tipis cpi=17\n";

  EXPECT_EQ(listed(), (std::vector<PrinterEntry>{{"Dapur", false}, {"Kasir", true}}));
  EXPECT_EQ(default_printer(), "Kasir");

  // The user's own default wins over the scheduler's, as it does for lp.
  setenv("LPDEST", "Dapur", 1);
  EXPECT_EQ(listed(), (std::vector<PrinterEntry>{{"Dapur", true}, {"Kasir", false}}));
  // CUPS names are case-insensitive; the scheduler answers the queue's own spelling.
  setenv("LPDEST", "kasir", 1);
  EXPECT_EQ(listed(), (std::vector<PrinterEntry>{{"Dapur", false}, {"Kasir", true}}));
  // A user default that names no existing queue does not fall back to the scheduler's Kasir:
  // nothing is marked, and printing without a name answers that there is no default.
  setenv("LPDEST", "Gudang", 1);
  EXPECT_EQ(listed(), (std::vector<PrinterEntry>{{"Dapur", false}, {"Kasir", false}}));
  EXPECT_EQ(print_raw(std::nullopt, std::vector<std::uint8_t>{1}),
            "Tidak ada printer default di Windows. Pilih printer lebih dulu.");
}

TEST(CupsPrinting, NoQueuesAndNoDefault) {
  testing::PrivateCups cups({});
  ASSERT_TRUE(cups.started());
  PrinterList got = list_printers();
  EXPECT_FALSE(got.error);
  EXPECT_TRUE(got.printers.empty());
  EXPECT_EQ(default_printer(), "");
}

TEST(CupsPrinting, UnreachableSchedulerIsAnError) {
  testing::PrivateCups cups({"Kasir"});
  ASSERT_TRUE(cups.started());
  setenv("CUPS_SERVER", (cups.dir() / "nobody-here.sock").c_str(), 1);
  // Makes libcups forget the server it had settled on and read CUPS_SERVER again; without it, the
  // changed variable could go unnoticed.
  cupsSetServer(nullptr);
  PrinterList got = list_printers();
  ASSERT_TRUE(got.error);
  // rfind with position 0 tests for a prefix, leaving the code's number open.
  EXPECT_EQ(got.error->rfind("EnumPrinters gagal (kode ", 0), 0u);
  EXPECT_EQ(print_raw(std::string("Kasir"), std::vector<std::uint8_t>{1}), "Printer 'Kasir' tidak bisa dibuka.");
}

// A scheduler that accepts every connection and then says nothing, or sends a reply one byte every 50 ms
// that never ends.
class StalledScheduler {
 public:
  explicit StalledScheduler(bool trickle) : trickle_(trickle) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 lets the kernel pick a free one, and getsockname reads it back for address(). If a
    // step fails, no thread is started, which is why the destructor asks joinable() first.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      std::vector<std::thread> talkers;
      for (;;) {
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        // Each connection gets its own thread, so a stalled one does not keep a client's next
        // connection from being accepted.
        talkers.emplace_back([this, c] {
          // The head stops inside a header's value, and the endless 'a' bytes only lengthen it, so
          // the client never sees the end of the headers. Since a byte keeps arriving every 50 ms,
          // a timeout on silence alone would not end the wait.
          const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nX-Langsung: ";
          for (std::size_t i = 0; !stop_; ++i) {
            if (trickle_) {
              char byte = i < head.size() ? head[i] : 'a';
              // MSG_NOSIGNAL turns a client's hang-up into a failed send; otherwise SIGPIPE would
              // end the whole test process.
              if (::send(c, &byte, 1, MSG_NOSIGNAL) != 1) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          ::close(c);
        });
      }
      // The talkers use this object's members, so they must finish before the accepting thread
      // does, and the destructor waits for that thread.
      for (auto& t : talkers) t.join();
    });
  }
  ~StalledScheduler() {
    // Set before the join, since talkers leave their loop only on this flag or a failed send. The
    // shutdown then wakes the blocked accept4 with an error, which ends the accept loop.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  bool trickle_;
  int fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while the talker threads read it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(CupsPrinting, AStalledOrTricklingSchedulerIsGivenUpOnAtTheDeadline) {
  using Clock = std::chrono::steady_clock;
  const auto budget = std::chrono::milliseconds(1500);
  // libcups's own one-second wait on a connection it opens again may come on top; nothing runs on longer.
  const auto bound = budget + std::chrono::milliseconds(2500);
  for (bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling" : "silent");
    StalledScheduler scheduler(trickle);
    setenv("CUPS_SERVER", scheduler.address().c_str(), 1);
    cupsSetServer(nullptr);

    auto started = Clock::now();
    // The deadline is an absolute time counted from the same instant as the measurement, so the
    // check covers the whole call, however many requests it makes.
    PrinterList got = list_printers(platform::system_spooler(), started + budget);
    EXPECT_LT(Clock::now() - started, bound);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->rfind("EnumPrinters gagal (kode ", 0), 0u);

    started = Clock::now();
    EXPECT_EQ(print_raw(platform::system_spooler(), std::string("Kasir"), std::vector<std::uint8_t>{1},
                        started + budget),
              "Printer 'Kasir' tidak bisa dibuka.");
    EXPECT_LT(Clock::now() - started, bound);

    // No printer named: the default printer's lookup uses up the time, and the job is not attempted.
    started = Clock::now();
    EXPECT_EQ(print_raw(platform::system_spooler(), std::nullopt, std::vector<std::uint8_t>{1}, started + budget),
              "Tidak ada printer default di Windows. Pilih printer lebih dulu.");
    EXPECT_LT(Clock::now() - started, bound);
  }
  unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

TEST(CupsPrinting, ACallWhoseDeadlineHasPassedNeverReachesTheScheduler) {
  testing::PrivateCups cups({"--default", "Kasir", "Kasir"});
  ASSERT_TRUE(cups.started());
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(print_raw(platform::system_spooler(), std::string("Kasir"), std::vector<std::uint8_t>{1}, past),
            "Printer 'Kasir' tidak bisa dibuka.");
  EXPECT_TRUE(list_printers(platform::system_spooler(), past).error);
  // Gives a job sent by mistake time to be captured; an immediate look could find the queue empty
  // too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(cups.jobs("Kasir").empty());
}

// A scheduler that hangs up on a request (a kept connection it closed as it was reused, or a fresh one): a
// read that only asks is asked again on a new connection within the same deadline ("Printer 'Dapur' tidak
// bisa dibuka." and an unreadable list before), and each job prints once.
TEST(CupsPrinting, AHungUpLookupIsAskedAgainAndEachJobPrintsOnce) {
  using Drop = testing::ClosingProxy::Drop;
  testing::PrivateCups cups({"--default", "Kasir", "Kasir", "Dapur"});
  ASSERT_TRUE(cups.started());
  const auto sock = cups.dir() / "proxy.sock";
  // Puts a new proxy between libcups and the scheduler. The caller must hold the returned pointer
  // while printing, and the inner blocks destroy one proxy before the next uses the same socket
  // path.
  auto through = [&](Drop drop) {
    auto p = std::make_unique<testing::ClosingProxy>(cups.dir() / "cups.sock", sock, drop);
    setenv("CUPS_SERVER", sock.c_str(), 1);
    cupsSetServer(nullptr);
    return p;
  };
  const std::vector<std::uint8_t> bytes{0x1b, 0x40, 'O', 'K'};
  // Counts Dapur's jobs over both rounds, as the queue keeps them: the first round waits for job
  // 1, the second for job 2.
  std::size_t printed = 0;
  for (Drop drop : {Drop::first_request, Drop::kept_reuse}) {
    SCOPED_TRACE(drop == Drop::first_request ? "first request" : "kept connection");
    {
      auto proxy = through(drop);
      PrinterList got = list_printers();
      EXPECT_FALSE(got.error) << got.error.value_or("");
      EXPECT_EQ(got.printers, (std::vector<PrinterEntry>{{"Dapur", false}, {"Kasir", true}}));
      // Without this, the test could pass although no connection was ever dropped.
      EXPECT_TRUE(proxy->dropped());
    }
    {
      auto proxy = through(drop);
      const auto answer = print_raw(std::string("Dapur"), bytes);
      EXPECT_TRUE(proxy->dropped());
      // A fresh connection's first request is the queue's lookup; on a kept one, the job's creation, which
      // libcups sends again itself only because it never reached the scheduler.
      EXPECT_EQ(answer, std::nullopt);
      auto job = cups.wait_job("Dapur", ++printed);
      ASSERT_TRUE(job);
      EXPECT_EQ(job->first, std::string(bytes.begin(), bytes.end()));
    }
  }
  // Through the scheduler itself now: a job sent in the meantime would print before this one.
  setenv("CUPS_SERVER", (cups.dir() / "cups.sock").c_str(), 1);
  cupsSetServer(nullptr);
  // A marker job: after two rounds it must be Dapur's third. Had either earlier job printed twice,
  // the third would hold those bytes instead of "Z", and the final count would exceed 3.
  ASSERT_EQ(print_raw(std::string("Dapur"), std::vector<std::uint8_t>{'Z'}), std::nullopt);
  auto last = cups.wait_job("Dapur", printed + 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->first, "Z");
  EXPECT_EQ(cups.jobs("Dapur").size(), printed + 1);
}

}  // namespace
}  // namespace kovra
