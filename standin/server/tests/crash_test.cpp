// Exactly once across crashes: bursts of checkouts from several tills, the server killed (SIGKILL) in the middle,
// restarted on the same data, and every sale resent until answered. Nothing acknowledged is lost, nothing is
// recorded twice, a resend gets the first number, and the stock agrees with what was recorded.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "api.h"

using namespace qiro::test;

namespace {

constexpr int kTills = 4;
constexpr int kRounds = 4;
constexpr int kSalesPerTill = 30;  // per round

json sale(const std::string& key, int qty) {
  return {{"transactionId", key},
          {"nota", key.substr(0, 12)},
          {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", qty}, {"harga", 1000}}}},
          {"paymentMethod", "TUNAI"},
          {"createdAt", "2026-12-17T10:00:00.000Z"}};
}

int qty_of(const std::string& key) { return 1 + static_cast<int>(std::hash<std::string>{}(key) % 3); }

}  // namespace

TEST(Crash, KilledMidBurstLosesNothingAndDoublesNothing) {
  Api api;
  auto seeded = api.seed({{"users", {{{"email", "o@crash.id"}, {"password", "pemilik-123"}}}},
                          {"stores", {{{"name", "Toko Crash"},
                                       {"owner", "o@crash.id"},
                                       {"settings", {{"maxKursi", kTills}}},
                                       {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 1000},
                                                      {"sisa", 1000000}}}}}}}});
  const std::string token = seeded["users"][0]["token"], store = seeded["stores"][0]["id"];
  auto till = [&](int t) {
    std::string id = "till-" + std::to_string(t);
    return httplib::Headers{{"x-store-id", store}, {"x-device-id", id}, {"x-device-secret", "rahasia-" + id}};
  };
  for (int t = 0; t < kTills; ++t)
    ASSERT_FALSE(api.post("/api/mobile/pos/device/claim", {{"deviceId", "till-" + std::to_string(t)}}, token, till(t))
                     .body["seatNo"].is_null());

  std::mutex mu;
  std::map<std::string, std::string> first_nota;  // key → nota of its first acknowledged answer
  std::vector<std::pair<int, std::string>> all;    // (till, key)
  std::mt19937 rng(20261217);
  int answered_in_round = 0, kill_at = 0;  // under mu
  std::atomic<bool> killed{false};
  pid_t server_pid = 0;

  // One send; answers the nota, or "" without an answer. Checks a repeated answer against the first.
  auto send = [&](int t, const std::vector<std::string>& keys, bool batch) {
    std::vector<std::string> notas(keys.size());
    if (batch) {
      json txs = json::array();
      for (const auto& k : keys) txs.push_back(sale(k, qty_of(k)));
      auto a = api.call("POST", "/api/mobile/pos/checkout/batch", {{"transactions", txs}}, token, till(t), 5);
      if (a.status != 200) return notas;
      for (size_t i = 0; i < keys.size(); ++i)
        if (a.body["results"][i]["ok"] == true) notas[i] = a.body["results"][i]["nota"];
    } else {
      auto a = api.call("POST", "/api/mobile/pos/checkout", sale(keys[0], qty_of(keys[0])), token, till(t), 5);
      if (a.status == 200) notas[0] = a.body["nota"];
    }
    std::lock_guard<std::mutex> lk(mu);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (notas[i].empty()) continue;
      auto [it, fresh] = first_nota.emplace(keys[i], notas[i]);
      EXPECT_EQ(it->second, notas[i]) << keys[i] << " answered with another number";
      ++answered_in_round;
    }
    // The kill comes from the till that brings the round to its mark, while the other tills' requests are
    // under way: a timer in the test thread let a fast or a busy machine finish whole bursts before it fired.
    if (kill_at > 0 && answered_in_round >= kill_at && !killed.exchange(true)) ::kill(server_pid, SIGKILL);
    return notas;
  };

  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> go{true};
    {
      std::lock_guard<std::mutex> lk(mu);
      answered_in_round = 0;
      // Somewhere between a tenth and three quarters of the round's sales answered.
      kill_at = kTills * kSalesPerTill / 10 + static_cast<int>(rng() % (kTills * kSalesPerTill * 13 / 20));
      killed = false;
      server_pid = api.q.proc->pid();
    }
    std::vector<std::thread> tills;
    for (int t = 0; t < kTills; ++t) {
      std::vector<std::string> keys;
      for (int i = 0; i < kSalesPerTill; ++i) {
        keys.push_back("T" + std::to_string(round) + std::to_string(t) + "-" + std::to_string(100000 + i));
        all.emplace_back(t, keys.back());
      }
      tills.emplace_back([&, t, keys] {
        for (size_t i = 0; i < keys.size() && go.load();) {
          // Alternately one sale and a batch of up to five.
          size_t n = (i / 3) % 2 ? std::min<size_t>(5, keys.size() - i) : 1;
          send(t, std::vector<std::string>(keys.begin() + static_cast<long>(i), keys.begin() + static_cast<long>(i + n)),
               n > 1);
          i += n;
        }
      });
    }
    // Killed by the till reaching the round's mark (see send); the tills then see no answers until the
    // restart and stop once told.
    for (int waited = 0; !killed.load() && waited < 30000; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!killed.exchange(true)) {
      ADD_FAILURE() << "round " << round << " never reached " << kill_at << " answers";
      ::kill(server_pid, SIGKILL);
    }
    api.q.proc->wait_exit(5000);
    go = false;
    for (auto& th : tills) th.join();
    api.q.start({{"QIRO_TEST_CONTROL", "1"}});
    ASSERT_GT(api.q.port, 0);
  }

  // The kills did cut the bursts short: some sales were answered, others never were.
  size_t answered_before = first_nota.size();
  EXPECT_GT(answered_before, 0u);
  EXPECT_LT(answered_before, all.size());

  // Every till resends everything it ever sent, until each sale has an answer.
  for (int attempt = 0; attempt < 3; ++attempt)
    for (const auto& [t, key] : all) send(t, {key}, false);
  auto recorded = api.get("/api/_test/sales?kind=POS").body["sales"];
  std::map<std::string, int> times;
  int64_t sold = 0;
  for (const auto& r : recorded) {
    ++times[r["idempotencyKey"].get<std::string>()];
    sold += qty_of(r["idempotencyKey"]);
    auto it = first_nota.find(r["idempotencyKey"]);
    if (it != first_nota.end()) EXPECT_EQ(r["nota"], it->second) << r["idempotencyKey"];
  }
  int lost = 0, doubled = 0;
  for (const auto& [t, key] : all) {
    if (times[key] == 0) ++lost;
    if (times[key] > 1) ++doubled;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  EXPECT_EQ(recorded.size(), all.size());
  EXPECT_EQ(first_nota.size(), all.size());
  // The stock moved once per recorded sale.
  auto pull = api.get("/api/mobile/pos/sync?qtyDesimal=1", token, {{"x-store-id", store}}).body;
  ASSERT_EQ(pull["products"].size(), 1u);
  EXPECT_EQ(pull["products"][0]["sisa"].get<int64_t>(), 1000000 - sold);
  EXPECT_EQ(pull["products"][0]["terjual"].get<int64_t>(), sold);
}
