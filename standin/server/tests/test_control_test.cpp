// The test-control surface: faults, the request log, seeding, reset, and its absence without the setting.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "api.h"
#include "util.h"

using namespace qiro::test;

// An Api built with an empty EnvChanges runs without the test-control setting, while the
// default-constructed one further down has it switched on, so the test compares two servers that
// differ in that respect.
TEST(TestControl, AbsentWithoutTheSetting) {
  Api api(EnvChanges{});
  for (auto* p : {"/api/_test/requests", "/api/_test/faults"}) EXPECT_EQ(api.get(p).status, 404) << p;
  EXPECT_EQ(api.post("/api/_test/seed", {{"users", json::array()}}).status, 404);
  EXPECT_EQ(api.post("/api/_test/reset", nullptr).status, 404);
  EXPECT_EQ(api.post("/api/_test/consigned-stock", {{"storeId", "x"}, {"email", "x"}}).status, 404);
  EXPECT_EQ(api.get("/api/_test/commissions?storeId=x").status, 404);
  EXPECT_EQ(api.post("/api/_test/faults", {{"path", "/api/health"}, {"mode", "status"}}).status, 404);
  // An ordinary route still answers 200, so the 404s above come from absent routes and not from a
  // server that failed to start. It also shows that the fault posted for this very path took no
  // effect.
  EXPECT_EQ(api.get("/api/health").status, 200);
  // Connections are kept alive normally; only under test control is every one closed after its answer.
  Api controlled;
  for (int port : {api.q.port, controlled.q.port}) {
    // The raw client asks for keep-alive itself. Without that httplib would send "Connection:
    // close", and the header in the answer would no longer show the server's own choice.
    httplib::Client cli("127.0.0.1", port);
    cli.set_keep_alive(true);
    auto res = cli.Get("/api/health");
    ASSERT_TRUE(res);
    // One comparison covers both directions: for the plain server both sides must be false, for
    // the controlled one both must be true.
    EXPECT_EQ(res->get_header_value("Connection") == "close", port == controlled.q.port);
  }
}

TEST(TestControl, RequestLogRecordsEverythingIncludingUnservedRoutes) {
  Api api;
  api.call("POST", "/api/mobile/belum-ada?x=1&y=dua", {{"a", 1}}, "tok-123", {{"x-store-id", "S1"}});
  api.get("/api/health?probe=1");
  auto log = api.get("/api/_test/requests");
  ASSERT_EQ(log.status, 200);
  // Three calls have been made by now, yet two are logged: reading the log does not add an entry
  // to it.
  ASSERT_EQ(log.body["requests"].size(), 2u);
  const json& r = log.body["requests"][0];
  EXPECT_EQ(r["method"], "POST");
  EXPECT_EQ(r["path"], "/api/mobile/belum-ada");
  // Query values are kept as strings, so x=1 is logged as "1" and would not equal the number 1.
  EXPECT_EQ(r["query"], (json{{"x", "1"}, {"y", "dua"}}));
  // Credentials are not kept: a token as a short fingerprint, which tells tests which one was sent.
  EXPECT_EQ(r["headers"]["authorization"], "Bearer [disaring:" + qiro::sha256_hex("tok-123").substr(0, 12) + "]");
  EXPECT_EQ(r["headers"]["x-store-id"], "S1");
  EXPECT_EQ(r["body"], (json{{"a", 1}}));
  EXPECT_EQ(r["status"], 404);
  auto filtered = api.get("/api/_test/requests?path=/api/health&method=GET");
  // The path filter compares without the query string: the logged call was /api/health?probe=1 and
  // is still found under /api/health.
  ASSERT_EQ(filtered.body["requests"].size(), 1u);
  int64_t seq = filtered.body["requests"][0]["seq"];
  api.get("/api/health");
  // "since" is exclusive. The entry numbered seq is the probe call itself, so one later call gives
  // a size of 1; an inclusive bound would give 2.
  EXPECT_EQ(api.get("/api/_test/requests?since=" + std::to_string(seq)).body["requests"].size(), 1u);
  api.call("DELETE", "/api/_test/requests");
  // The log is empty even though a DELETE and this GET have just run, so neither of them was
  // recorded.
  EXPECT_TRUE(api.get("/api/_test/requests").body["requests"].empty());
}

TEST(TestControl, RequestLogKeepsNoCredentials) {
  Api api;
  std::string token = api.sign_up("rahasia@contoh.id", "sandi-lama-1");
  // Signing up leaves its own entries in the log. Clearing them here makes the sign-in entry 0 and
  // the password change entry 1, which the size check and the index below depend on.
  api.call("DELETE", "/api/_test/requests");
  api.post("/api/auth/sign-in/email", {{"email", "rahasia@contoh.id"}, {"password", "sandi-lama-1"}});
  api.post("/api/mobile/me/profile",
           {{"intent", "change_password"}, {"currentPassword", "sandi-lama-1"}, {"newPassword", "sandi-baru-2"}}, token,
           {{"x-device-secret", "rahasia-perangkat"}, {"x-terminal-token", "token-kios"}});
  auto log = api.get("/api/_test/requests").body;
  ASSERT_EQ(log["requests"].size(), 2u);
  // The whole log is searched as text, so a secret is found wherever it turns up, including in a
  // field that the test does not name.
  std::string text = log.dump();
  for (const std::string& secret : {std::string("sandi-lama-1"), std::string("sandi-baru-2"), token,
                                    std::string("rahasia-perangkat"), std::string("token-kios")})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  const json& change = log["requests"][1];
  // Passwords in a body become a fixed mark with no fingerprint, unlike the secret header below,
  // which keeps the first 12 hex digits of its SHA-256. Harmless fields such as the intent stay
  // readable.
  EXPECT_EQ(change["body"]["currentPassword"], "[disaring]");
  EXPECT_EQ(change["body"]["intent"], "change_password");
  EXPECT_EQ(change["headers"]["x-device-secret"], "[disaring:" + qiro::sha256_hex("rahasia-perangkat").substr(0, 12) + "]");
  // The change succeeded, so the handler worked with the real passwords and the masking touches
  // just what is logged.
  EXPECT_EQ(change["status"], 200);
}

// A status fault answers in place of the handler with the given status, code, message and
// Retry-After. With "times" at 1 it is used up by the first matching request, so the identical
// second request reaches the real handler.
TEST(TestControl, StatusFaultWithRetryAfterAndLimitedTimes) {
  Api api;
  auto f = api.post("/api/_test/faults", {{"path", "/api/auth/sign-up/email"},
                                          {"mode", "status"},
                                          {"status", 429},
                                          {"code", "RATE_LIMITED"},
                                          {"message", "Terlalu banyak permintaan"},
                                          {"retryAfter", 7},
                                          {"times", 1}});
  ASSERT_EQ(f.status, 201);
  auto body = json{{"name", "A"}, {"email", "f@contoh.id"}, {"password", "12345678"}};
  auto first = api.post("/api/auth/sign-up/email", body);
  EXPECT_EQ(first.status, 429);
  EXPECT_EQ(first.body["code"], "RATE_LIMITED");
  EXPECT_EQ(first.body["message"], "Terlalu banyak permintaan");
  EXPECT_EQ(httplib::detail::get_header_value(first.headers, "Retry-After", 0, ""), std::string("7"));
  // The faulted request did no work: the e-mail is still free.
  EXPECT_EQ(api.post("/api/auth/sign-up/email", body).status, 200);
}

// A drop fault lets the handler finish and then withholds the answer, which is the case where a
// client cannot tell whether its request took effect.
TEST(TestControl, DropAfterCommitLeavesTheWorkDoneButNoAnswer) {
  Api api;
  api.post("/api/_test/faults", {{"path", "/api/auth/sign-up/email"}, {"mode", "drop"}, {"times", 1}});
  auto body = json{{"name", "A"}, {"email", "drop@contoh.id"}, {"password", "12345678"}};
  // Answer reports status 0 when no response arrived, so 0 here is the client's view and not
  // something the server sent.
  auto dropped = api.post("/api/auth/sign-up/email", body);
  EXPECT_EQ(dropped.status, 0);  // no answer
  // The account was created all the same.
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "drop@contoh.id"}, {"password", "12345678"}}).status, 200);
  auto log = api.get("/api/_test/requests?path=/api/auth/sign-up/email").body["requests"];
  ASSERT_EQ(log.size(), 1u);
  // The log keeps the 200 that the handler produced, although the client saw 0. This is what tells
  // a drop apart from a cut, which logs 0.
  EXPECT_EQ(log[0]["status"], 200);
}

TEST(TestControl, CutIsAnOutageNoAnswerAndNoWorkWhileTestControlStaysReachable) {
  Api api;
  ASSERT_EQ(api.post("/api/_test/faults", {{"path", "/api/*"}, {"mode", "cut"}}).status, 201);
  auto body = json{{"name", "A"}, {"email", "putus@contoh.id"}, {"password", "12345678"}};
  EXPECT_EQ(api.post("/api/auth/sign-up/email", body).status, 0);  // no answer
  EXPECT_EQ(api.get("/api/health").status, 0);
  // The test-control surface answers through the outage.
  auto log = api.get("/api/_test/requests?path=/api/auth/sign-up/email");
  ASSERT_EQ(log.status, 200);
  ASSERT_EQ(log.body["requests"].size(), 1u);
  // Status 0 in the log means the request arrived but was never handled, as opposed to null for
  // one still waiting.
  EXPECT_EQ(log.body["requests"][0]["status"], 0);
  // The fault was set without "times", so it hit both requests above and stays active until it is
  // deleted.
  api.call("DELETE", "/api/_test/faults");
  // Nothing was done: the e-mail is still free.
  EXPECT_EQ(api.post("/api/auth/sign-up/email", body).status, 200);
}

TEST(TestControl, DelayBeyondTheClientsTimeOutAndPrefixMatch) {
  Api api;
  // The trailing * makes the path a prefix, and "method" narrows the fault to GET. The delay of
  // 2500 ms is longer than the client below is willing to wait.
  api.post("/api/_test/faults", {{"path", "/api/mobile/*"}, {"method", "GET"}, {"mode", "delay"}, {"delayMs", 2500}});
  std::string token = api.sign_up("lambat@contoh.id");
  // The call blocks until its time-out, so it runs in its own thread while this one polls the log.
  // The final argument of 1 makes the client give up before the delay has passed.
  std::thread waiting([&] { EXPECT_EQ(api.call("GET", "/api/mobile/me/profile", nullptr, token, {}, 1).status, 0); });
  // The waiting request is in the log before it is answered.
  json seen;
  // The request may not have reached the server yet, hence the polling. A hundred rounds of 20 ms
  // add up to about 2 seconds of sleep, less than the 2500 ms delay, so the entry can be caught
  // while it is still pending.
  for (int i = 0; i < 100 && seen.empty(); ++i) {
    seen = api.get("/api/_test/requests?path=/api/mobile/me/profile").body["requests"];
    if (seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["status"], nullptr);
  // The lambda holds references to api and token, so the thread has to end before they go out of
  // scope, and destroying an unjoined std::thread would terminate the program.
  waiting.join();
  EXPECT_EQ(api.get("/api/health").status, 200);  // other routes are untouched
  auto faults = api.get("/api/_test/faults").body["faults"];
  // The fault is still listed after it has fired, because it has no limit on its uses.
  ASSERT_EQ(faults.size(), 1u);
  api.call("DELETE", "/api/_test/faults");
  // The same call with the same short time-out now succeeds, so the delay alone caused the earlier
  // failure.
  EXPECT_EQ(api.call("GET", "/api/mobile/me/profile", nullptr, token, {}, 1).status, 200);
}

// A fault needs a path to match and a known mode; the first body lacks the path and the second
// names a mode that does not exist.
TEST(TestControl, InvalidFaultsAreRefused) {
  Api api;
  EXPECT_EQ(api.post("/api/_test/faults", {{"mode", "status"}}).status, 400);
  EXPECT_EQ(api.post("/api/_test/faults", {{"path", "/x"}, {"mode", "meledak"}}).status, 400);
}

TEST(TestControl, ResetEmptiesTheData) {
  Api api;
  std::string token = api.sign_up("reset@contoh.id");
  ASSERT_EQ(api.post("/api/_test/reset", nullptr).status, 200);
  EXPECT_TRUE(api.get("/api/_test/requests").body["requests"].empty());
  // The token was issued before the reset, so this 401 shows that sessions go too. The sign-in
  // below checks the same for the account itself.
  EXPECT_EQ(api.get("/api/mobile/me/profile", token).status, 401);
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "reset@contoh.id"}, {"password", "rahasia-123"}}).status,
            401);
  // The same e-mail can sign up again.
  EXPECT_FALSE(api.sign_up("reset@contoh.id").empty());
}

TEST(TestControl, SeedingProductsWorksAfterAReset) {
  Api api;
  auto first = api.seed({{"users", {{{"email", "a@toko.id"}, {"password", "pemilik-123"}}}},
                         {"stores", {{{"name", "Satu"}, {"owner", "a@toko.id"}, {"generateProducts", 3}}}}});
  // This first sync is made for its cursor, which is compared with the one from the new store
  // after the reset.
  auto before = api.get("/api/mobile/pos/sync?qtyDesimal=1", first["users"][0]["token"],
                        {{"x-store-id", first["stores"][0]["id"]}});
  ASSERT_EQ(before.status, 200);
  ASSERT_EQ(api.post("/api/_test/reset", nullptr).status, 200);

  auto again = api.seed({{"users", {{{"email", "b@toko.id"}, {"password", "pemilik-123"}}}},
                         {"stores", {{{"name", "Dua"}, {"owner", "b@toko.id"}, {"generateProducts", 3}}}}});
  auto after = api.get("/api/mobile/pos/sync?qtyDesimal=1", again["users"][0]["token"],
                       {{"x-store-id", again["stores"][0]["id"]}});
  ASSERT_EQ(after.status, 200) << after.body.dump();
  EXPECT_EQ(after.body["products"].size(), 3u);
  // The revision keeps counting upward across the reset.
  auto rev = [](const json& body) { return std::stoll(body["cursor"].get<std::string>().substr(1)); };
  // The cursor is one leading character followed by a number, which rev cuts off and parses.
  // Strictly greater matters: a counter restarted by the reset could hand out a number that was
  // already used.
  EXPECT_GT(rev(after.body), rev(before.body));
}

TEST(Demo, SeededStoreWithAPasswordShownOnceAndNeverStored) {
  Api api(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  // The password is announced on the server's error stream at start-up, and this line is the
  // test's one source for it.
  auto line = api.q.proc->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(line);
  // The label "kata sandi: " is 12 characters long, so adding 12 to its position leaves the rest
  // of the line, the password.
  std::string password = line->substr(line->find("kata sandi: ") + 12);
  ASSERT_GE(password.size(), 12u);
  auto in = api.post("/api/auth/sign-in/email", {{"email", "demo@kovra.local"}, {"password", password}});
  ASSERT_EQ(in.status, 200) << in.body.dump();
  auto stores = api.get("/api/store", in.body["token"]);
  ASSERT_EQ(stores.body.size(), 1u);
  EXPECT_EQ(stores.body[0]["name"], "Toko Demo");
  EXPECT_EQ(stores.body[0]["role"], "OWNER");

  // The server is stopped first so that the log file is complete and no longer being written when
  // it is read.
  api.q.stop();
  std::ifstream log(api.q.data_dir() / "logs" / "qiro.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find(password), std::string::npos);

  // A second start keeps the account and does not show a password again.
  api.q.start({{"QIRO_SEED_DEMO", "1"}});
  // Seeing the demo line shows that the seeding step ran on this start too, which gives the
  // missing password line below its meaning.
  EXPECT_TRUE(api.q.proc->wait_err("[demo] ", 100));
  EXPECT_FALSE(api.q.proc->wait_err("kata sandi: ", 100));
  // The password from the first start still works, so the restart neither replaced the account nor
  // drew a new password.
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "demo@kovra.local"}, {"password", password}}).status, 200);
}

// Both servers run side by side and each seeds its own demo account, so a password built into the
// program would make the two lines equal.
TEST(Demo, TwoDataFoldersGetDifferentPasswords) {
  Api a(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  Api b(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  auto la = a.q.proc->wait_err("kata sandi: ", 100), lb = b.q.proc->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(la && lb);
  EXPECT_NE(*la, *lb);
}
