/*
 * Sends commands through app_invoke_handler as a page would and checks the answers. For most tests
 * fake_services registers the core command bodies over lambdas that record what reached them, and
 * invoke carries one call and returns its answer. Registration belongs to the process and not to a
 * test, so tests first register the bodies they depend on. Two tests near the end register the
 * system's own services instead and work against a temporary folder and a private CUPS server.
 */
#include "dispatcher.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <future>
#include <thread>

#include "app.h"
#include "printing.h"

#include "support/private_cups.h"

namespace kovra {
namespace {

using nlohmann::json;

// Works in both directions: the lambdas write the counts, printer, data and deadline, while a test
// sets the error texts, printers, sku and hold beforehand to choose what the services answer.
struct Recorded {
  int exits = 0;
  std::optional<std::string> open_logs_error;
  // An array is a successful list; a string is the error text of a failed listing. ErrorAnswers
  // uses both forms.
  json printers = json::array();
  std::optional<std::string> print_error;
  int prints = 0;
  std::optional<std::string> printer;
  std::vector<std::uint8_t> data;
  std::optional<json> sku;
  CommandServices::Deadline deadline;
  std::function<void()> hold;  // runs first in print_raw, on the spooler's queue
};

// Registers the core bodies over recording services and answers the recorder.
Recorded& fake_services() {
  // Static because the registered lambdas outlive this call and use the record without capturing
  // it. There is one record in the process, so a reference from an earlier call sees the reset
  // too.
  static Recorded rec;
  rec = Recorded{};
  CommandServices s;
  s.request_exit = [](const App&) { ++rec.exits; };
  s.open_logs = [](const App&) { return rec.open_logs_error; };
  s.list_printers = [](CommandServices::Deadline deadline) {
    rec.deadline = deadline;
    return rec.printers;
  };
  s.print_raw = [](const std::optional<std::string>& p, const std::vector<std::uint8_t>& d,
                   CommandServices::Deadline deadline) {
    // An empty hold is skipped, since calling an empty std::function throws. Nothing is recorded
    // until hold returns, so a held job leaves prints, printer and data untouched.
    if (rec.hold) rec.hold();
    rec.deadline = deadline;
    ++rec.prints;
    rec.printer = p;
    rec.data = d;
    return rec.print_error;
  };
  s.read_sku_json = [](const App&) { return rec.sku; };
  register_core_commands(s);
  return rec;
}

using Answer = CommandResult;

struct Outcome {
  bool handled = false;
  Answer answer;
};

// Without a responder, app_invoke_handler hands back the answer itself, for print_raw and
// list_printers too, so a test may read the record straight after this returns.
Outcome invoke(const std::string& cmd, json args = json::object(), bool bytes = false) {
  Outcome o;
  o.answer = app_invoke_handler(App(), CommandCall{cmd, std::move(args), "main", bytes});
  // Whether a body was found is worked out from the answer's text: the not-found sentence must
  // contain the name exactly as sent, spaces and line breaks included. An argument error has
  // another text and so counts as handled.
  o.handled = o.answer != Answer::error("Command " + cmd + " not found");
  return o;
}

TEST(Dispatcher, MatchesNamesExactlyAndOnlyWithABody) {
  fake_services();
  // The same argument goes to all five: print_raw needs data to get past its argument check, and
  // the others do not look at it.
  for (const char* name : {"quit_app", "open_logs", "print_raw", "list_printers", "google_tersedia"}) {
    SCOPED_TRACE(name);
    Outcome o = invoke(name, json{{"data", {1}}});
    EXPECT_TRUE(o.handled);
  }
  // The loop above ran quit_app and raised exits to 1. A fresh record starts again at 0, so the
  // check at the end shows that no near-miss such as "QUIT_APP" reached that body.
  Recorded& rec = fake_services();
  // Bodies that do not exist yet, near-misses and strangers are left to the framework's not-found answer.
  for (const char* name : {"cs_gateway_pasang", "cs_gateway_lepas",
                           "cs_gateway_keadaan", "Quit_app", "QUIT_APP", "quit_app ", " quit_app", "quit",
                           "quit_app\n", "", "plugin:event|listen"}) {
    SCOPED_TRACE(name);
    Outcome o = invoke(name);
    EXPECT_FALSE(o.handled);
  }
  EXPECT_EQ(rec.exits, 0);
}

TEST(Dispatcher, RegistersOnlyTheElevenNames) {
  // Registration fails for two separate reasons: a name outside the known set, even with a good
  // body, and a known name with an empty body. A refused name must stay not found afterwards.
  EXPECT_FALSE(register_command("quit", [](const App&, const CommandCall&) { return Answer::null(); }));
  EXPECT_FALSE(register_command("google_mulai", nullptr));
  EXPECT_EQ(invoke("quit").answer, Answer::error("Command quit not found"));
  EXPECT_TRUE(register_command("google_mulai", [](const App&, const CommandCall&) { return Answer::of("tiket"); }));
  EXPECT_EQ(invoke("google_mulai").answer, Answer::of("tiket"));
}

TEST(Dispatcher, PrintRawArguments) {
  struct Case {
    const char* what;
    json args;
    bool bytes;
    // For a refused row the printer and data columns are not compared, since no body ran to
    // receive them.
    std::optional<std::string> refusal;  // nullopt: the body runs
    std::optional<std::string> printer;
    std::vector<std::uint8_t> data;
  };
  // The printer is checked before data, and the first problem found is the answer: {"printer": 5}
  // has no data either, yet the error is about the printer. The bytes case names printer for the
  // same reason. Data elements must be integers from 0 to 255; in {1, 256} the 1 passes and 256 is
  // named. The value 1 << 63 is one above the largest signed 64-bit integer, so its text is right
  // only if it is handled as unsigned.
  const std::vector<Case> cases = {
      {"printer and data", {{"printer", "Kasir"}, {"data", {0, 27, 255}}}, false, std::nullopt, "Kasir", {0, 27, 255}},
      {"printer absent", {{"data", {1}}}, false, std::nullopt, std::nullopt, {1}},
      {"printer null", {{"printer", nullptr}, {"data", {1}}}, false, std::nullopt, std::nullopt, {1}},
      {"blank printer goes to the body as is", {{"printer", "  "}, {"data", {1}}}, false, std::nullopt, "  ", {1}},
      {"empty data goes to the body", {{"data", json::array()}}, false, std::nullopt, std::nullopt, {}},
      {"unknown keys are ignored", {{"data", {9}}, {"copies", 3}}, false, std::nullopt, std::nullopt, {9}},
      {"data missing", json::object(), false, "command print_raw missing required key data", {}, {}},
      {"no argument object", json::array(), false, "command print_raw missing required key data", {}, {}},
      {"null argument object", nullptr, false, "command print_raw missing required key data", {}, {}},
      {"data as text", {{"data", "ESC @"}}, false,
       "invalid args `data` for command `print_raw`: invalid type: string \"ESC @\", expected a sequence", {}, {}},
      {"data as object", {{"data", {{"0", 1}}}}, false,
       "invalid args `data` for command `print_raw`: invalid type: map, expected a sequence", {}, {}},
      {"byte 256", {{"data", {1, 256}}}, false,
       "invalid args `data` for command `print_raw`: invalid value: integer `256`, expected u8", {}, {}},
      {"byte -1", {{"data", {-1}}}, false,
       "invalid args `data` for command `print_raw`: invalid value: integer `-1`, expected u8", {}, {}},
      {"huge integer", {{"data", {json(std::uint64_t(1) << 63)}}}, false,
       "invalid args `data` for command `print_raw`: invalid value: integer `9223372036854775808`, expected u8", {}, {}},
      {"fraction", {{"data", {1.5}}}, false,
       "invalid args `data` for command `print_raw`: invalid type: floating point `1.5`, expected u8", {}, {}},
      {"text element", {{"data", {"1"}}}, false,
       "invalid args `data` for command `print_raw`: invalid type: string \"1\", expected u8", {}, {}},
      {"null element", {{"data", {nullptr}}}, false,
       "invalid args `data` for command `print_raw`: invalid type: null, expected u8", {}, {}},
      {"printer as number comes first", {{"printer", 5}}, false,
       "invalid args `printer` for command `print_raw`: invalid type: integer `5`, expected a string", {}, {}},
      {"printer as bool", {{"printer", true}, {"data", {1}}}, false,
       "invalid args `printer` for command `print_raw`: invalid type: boolean `true`, expected a string", {}, {}},
      {"printer as list", {{"printer", {"Kasir"}}, {"data", {1}}}, false,
       "invalid args `printer` for command `print_raw`: invalid type: sequence, expected a string", {}, {}},
      {"bytes body", json::object(), true,
       "command print_raw expected a value for key printer but the IPC call used a bytes payload", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each row keeps prints at 0 or 1, so the counts below speak of this call
    // alone.
    Recorded& rec = fake_services();
    Outcome o = invoke("print_raw", c.args, c.bytes);
    ASSERT_TRUE(o.handled);
    if (c.refusal) {
      EXPECT_EQ(o.answer, Answer::error(*c.refusal));
      // A refusal must come before the service is called; half-checked data must not reach a
      // printer.
      EXPECT_EQ(rec.prints, 0);
    } else {
      EXPECT_EQ(o.answer, Answer::null());
      ASSERT_EQ(rec.prints, 1);
      EXPECT_EQ(rec.printer, c.printer);
      EXPECT_EQ(rec.data, c.data);
    }
  }
}

TEST(Dispatcher, PrintRawAnswersTheBodysErrorText) {
  Recorded& rec = fake_services();
  // An error text from the service becomes the command's error unchanged, while nullopt becomes a
  // null answer. The empty array is not refused on the way, because judging empty data is left to
  // the body.
  rec.print_error = "Tidak ada data untuk dicetak.";
  EXPECT_EQ(invoke("print_raw", {{"data", json::array()}}).answer, Answer::error("Tidak ada data untuk dicetak."));
}

TEST(Dispatcher, CommandsWithoutArgumentsIgnoreTheBody) {
  for (bool bytes : {false, true}) {
    // These bodies read no arguments, so the shape of the argument value must not matter. A bytes
    // payload, which makes print_raw fail, is accepted here as well.
    for (const json& args : {json::object(), json{{"x", 1}}, json(nullptr), json::array()}) {
      Recorded& rec = fake_services();
      // json::array makes the outer braces a list holding one object; with bare braces the library
      // would have to guess between an array and an object.
      rec.printers = json::array({{{"name", "Kasir"}, {"is_default", true}}});
      rec.sku = json{{"googleClientId", "id"}};
      EXPECT_EQ(invoke("quit_app", args, bytes).answer, Answer::null());
      EXPECT_EQ(rec.exits, 1);
      EXPECT_EQ(invoke("open_logs", args, bytes).answer, Answer::null());
      EXPECT_EQ(invoke("list_printers", args, bytes).answer, Answer::of(rec.printers));
      EXPECT_EQ(invoke("google_tersedia", args, bytes).answer, Answer::of(true));
    }
  }
}

TEST(Dispatcher, ErrorAnswers) {
  Recorded& rec = fake_services();
  rec.open_logs_error = "Folder data tidak ditemukan.";
  rec.printers = "EnumPrinters gagal (kode 5)";
  EXPECT_EQ(invoke("open_logs").answer, Answer::error("Folder data tidak ditemukan."));
  EXPECT_EQ(invoke("list_printers").answer, Answer::error("EnumPrinters gagal (kode 5)"));
  // An empty list means that no printer is installed and is a success; it must not be confused
  // with the error string above.
  rec.printers = json::array();
  EXPECT_EQ(invoke("list_printers").answer, Answer::of(json::array()));
}

// The spooler's commands answer later, from their queue: the caller (the UI thread) is free at once, jobs
// keep the page's order, and the deadline runs from the moment of the call.
TEST(Dispatcher, SpoolerCommandsAnswerLaterInOrderWithTheirDeadline) {
  Recorded& rec = fake_services();
  std::promise<void> release;
  // A shared_future because hold is a std::function, which needs a copyable callable, and a plain
  // future cannot be copied. Both held jobs can also wait on the one signal.
  std::shared_future<void> released = release.get_future().share();
  rec.hold = [released] { released.wait(); };

  std::mutex m;
  std::vector<std::string> answers;
  std::condition_variable cv;
  // Builds a callback that files its answer under a tag: null becomes "a ok", and other values are
  // appended as JSON, which is why the expected text for c has quotes in it. The tag is captured
  // by value because the callback outlives this call. The lock is needed since answers can arrive
  // from the queue's thread.
  auto responder = [&](std::string tag) {
    return [&, tag](CommandResult r) {
      std::lock_guard lock(m);
      answers.push_back(tag + (r == Answer::null() ? " ok" : " " + r.value.dump()));
      cv.notify_all();
    };
  };
  // Taken before the first call, so it is a lower bound for the moment from which any of the
  // deadlines is counted.
  const auto before = std::chrono::steady_clock::now();
  app_invoke_handler(App(), CommandCall{"print_raw", {{"printer", "Kasir"}, {"data", {1}}}, "main"}, responder("a"));
  app_invoke_handler(App(), CommandCall{"print_raw", {{"printer", "Dapur"}, {"data", {2}}}, "main"}, responder("b"));
  // A refused call does not queue: it answers at once, ahead of the held jobs.
  app_invoke_handler(App(), CommandCall{"print_raw", json::object(), "main"}, responder("c"));
  {
    // Jobs a and b cannot have answered yet, because the promise is still unset. The check
    // therefore does not depend on timing.
    std::lock_guard lock(m);
    EXPECT_EQ(answers, (std::vector<std::string>{"c \"command print_raw missing required key data\""}));
  }
  release.set_value();
  {
    std::unique_lock lock(m);
    // The time limit turns a lost answer into a failure instead of a hang. ASSERT stops the test
    // here, so the indexes 1 and 2 below exist.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return answers.size() == 3; }));
    EXPECT_EQ(answers[1], "a ok");
    EXPECT_EQ(answers[2], "b ok");
  }
  // The record holds the last job's values, so "Dapur" shows that b printed after a. Reading it
  // without a lock works because b's answer, received under the mutex, comes after the service's
  // writes.
  EXPECT_EQ(rec.printer, "Dapur");
  EXPECT_GE(rec.deadline, before + kSpoolerDeadline);
  EXPECT_LE(rec.deadline, std::chrono::steady_clock::now() + kSpoolerDeadline);
}

TEST(Dispatcher, ADeferredBodyIsAnsweredOnce) {
  ASSERT_TRUE(register_deferred_command("google_mulai", [](const App&, CommandCall call, CommandResponder respond) {
    EXPECT_EQ(call.args, json({{"x", 1}}));
    // The join fixes the order: both answers from the thread come before "ketiga". Without it the
    // three would race and the expected winner would be uncertain.
    std::thread([respond] {
      respond(Answer::of("pertama"));
      respond(Answer::of("kedua"));
    }).join();
    respond(Answer::error("ketiga"));
  }));
  int calls = 0;
  CommandResult got;
  app_invoke_handler(App(), CommandCall{"google_mulai", {{"x", 1}}, "main"}, [&](CommandResult r) {
    ++calls;
    got = r;
  });
  // Three answers were given and one gets through: the first, "pertama". Later ones are dropped
  // silently, even when they come from another thread or carry an error.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, Answer::of("pertama"));
  // Deferred registration refuses the same two things as the plain one: an unknown name and an
  // empty body.
  EXPECT_FALSE(register_deferred_command("tidak_ada", [](const App&, CommandCall, CommandResponder) {}));
  EXPECT_FALSE(register_deferred_command("google_mulai", nullptr));
}

TEST(GoogleConfig, FromSku) {
  struct Case {
    std::optional<json> sku;
    std::optional<GoogleConfig> want;
  };
  // The client id decides: it must be text under the exact key and not blank once trimmed, so "
  // id.apps " gives "id.apps" and 12 gives nothing. The secret is optional, and a blank or
  // non-text secret is treated as absent without spoiling the configuration.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {json::array(), std::nullopt},
      {json::object(), std::nullopt},
      {json{{"googleClientId", ""}}, std::nullopt},
      {json{{"googleClientId", " \t\n"}}, std::nullopt},
      {json{{"googleClientId", 12}}, std::nullopt},
      {json{{"GoogleClientId", "id"}}, std::nullopt},
      {json{{"googleClientId", " id.apps "}}, GoogleConfig{"id.apps", std::nullopt}},
      {json{{"googleClientId", "id"}, {"googleClientSecret", "  "}}, GoogleConfig{"id", std::nullopt}},
      {json{{"googleClientId", "id"}, {"googleClientSecret", 5}}, GoogleConfig{"id", std::nullopt}},
      {json{{"googleClientId", "id"}, {"googleClientSecret", " s3 "}}, GoogleConfig{"id", "s3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sku ? c.sku->dump() : "none");
    EXPECT_EQ(google_config_from(c.sku), c.want);
    Recorded& rec = fake_services();
    rec.sku = c.sku;
    // The command answers just whether a configuration exists, so it has to agree with
    // google_config_from on the same document.
    EXPECT_EQ(invoke("google_tersedia").answer, Answer::of(c.want.has_value()));
  }
}

TEST(Dispatcher, OpenLogsWithoutALogsFolderAnswersTheSystemsText) {
  register_core_commands(system_command_services());
  // A writable array and not a string literal, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/kovra-logs-XXXXXX";
  std::filesystem::path root = mkdtemp(tmpl);
  // The QIRO folder has to exist for it to be taken as the data folder under APPDATA. With no logs
  // folder inside, the system's own "not found" text is the answer.
  std::filesystem::create_directories(root / "QIRO");
  setenv("APPDATA", root.c_str(), 1);
  Outcome o = invoke("open_logs");
  EXPECT_EQ(o.answer, Answer::error("No such file or directory (os error 2)"));
  std::filesystem::remove_all(root);
}

// From the argument object to the capture backend: the bytes arrive as the page sent them.
TEST(Dispatcher, PrintRawThroughCups) {
  register_core_commands(system_command_services());
  testing::PrivateCups cups({"--default", "Kasir", "Kasir"});
  ASSERT_TRUE(cups.started());
  json data = json::array();
  std::string want;
  // 31 is odd, so 256 steps in a row give each byte value once, and 4096 steps give each 16 times;
  // i = 9 gives 279 & 0xFF = 23. Zero bytes, line ends and bytes above 127 are thus included, and
  // a text conversion on the way would show.
  for (int i = 0; i < 4096; ++i) {
    data.push_back((i * 31) & 0xFF);
    want += static_cast<char>((i * 31) & 0xFF);
  }
  EXPECT_EQ(invoke("print_raw", {{"printer", "Kasir"}, {"data", data}}).answer, Answer::null());
  auto job = cups.wait_job("Kasir", 1);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->first, want);
  EXPECT_EQ(invoke("print_raw", {{"printer", "Kasir"}, {"data", {256}}}).answer,
            Answer::error("invalid args `data` for command `print_raw`: invalid value: integer `256`, expected u8"));
  EXPECT_EQ(invoke("print_raw", {{"printer", "Gudang"}, {"data", {1}}}).answer,
            Answer::error("Printer 'Gudang' tidak bisa dibuka."));
  Answer listed = invoke("list_printers").answer;
  EXPECT_TRUE(listed.ok);
  EXPECT_EQ(listed.value.dump(), R"([{"name":"Kasir","is_default":true}])");
  // Still one job: the call with byte 256 and the one for the unknown printer "Gudang" must leave
  // nothing in this queue.
  EXPECT_EQ(cups.jobs("Kasir").size(), 1u);
}

}  // namespace
}  // namespace kovra
