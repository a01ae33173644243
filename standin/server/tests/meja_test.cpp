// Table service on the server: one open bill per table, versions, rights, client ids that replay the first
// answer, pre-bill figures, charges that record a sale, and station tickets leased to a hub.
#include <gtest/gtest.h>

#include <thread>

#include "api.h"

using namespace qiro::test;

namespace {

// Prefix of the table-service routes; the settings, history and test-control calls spell out their
// own paths.
const std::string M = "/api/mobile/pos/meja";

// One seeded restaurant per test: tables A1 to A3 in one area, an owner, a cashier acting as
// waiter, and device headers. Helpers act as the owner unless told otherwise, so a test of the
// waiter's rights has to pass as_kasir. Most helpers report failures with EXPECT and still return
// a value, so a failed step shows up again in the lines that use it.
struct Resto {
  Api api;
  std::string owner, kasir, store;
  httplib::Headers dev_o, dev_k, dev_o2;
  std::map<std::string, std::string> meja;  // kode -> id

  // The environment must be complete before api is built, so it is assembled inside the
  // initialiser. The caller's entries are written after the default one and win over it; the lease
  // test uses this to shorten the lease to 1500 ms.
  explicit Resto(bool stations = true, const std::string& mode = "MEJA", const EnvChanges& env = {})
      : api([&] {
          EnvChanges e{{"QIRO_TEST_CONTROL", "1"}};
          for (auto& [k, v] : env) e[k] = v;
          return e;
        }()) {
    // The tests index the board by this order: meja[0] is A1, meja[1] is A2, meja[2] is A3. A
    // table inserted before these would shift those checks.
    json layout = {{"area", {{{"nama", "Dalam"}}}},
                   {"meja", {{{"kode", "A1"}, {"area", "Dalam"}}, {{"kode", "A2"}, {"area", "Dalam"}}, {{"kode", "A3"}, {"area", "Dalam"}}}}};
    // Only Minuman is mapped, to Bar. Makanan has no entry, so NASI falls to the default station
    // Dapur, and one round with NASI and KOPI makes two tickets. Without this block the store has
    // no stations at all.
    if (stations) {
      layout["stasiun"] = {{{"nama", "Dapur"}, {"bawaan", true}}, {{"nama", "Bar"}}};
      layout["peta"] = {{"Minuman", "Bar"}};
    }
    // These rates drive the pre-bill figures: 5 % service, 10 % tax, totals in steps of 100. The
    // option group g hangs on KOPI only, and its one option costs 5,000 under the product code
    // SHOT.
    json settings = {{"layananMejaMode", mode},
                     {"resto", {{"serviceChargePersen", 5}, {"pajakPersen", 10}, {"pembulatanKelipatan", 100}}},
                     {"opsi", {{"grup", {{{"id", "g"}, {"nama", "Tambahan"}, {"items", {{{"id", "shot"}, {"nama", "Extra shot"}, {"kodeBarang", "SHOT"}, {"harga", 5000}}}}}}},
                               {"tempel", {{"KOPI", {"g"}}}}}}};
    auto s = api.seed(
        {{"users", {{{"email", "o@resto.id"}, {"password", "pemilik-123"}, {"name", "Pemilik"}},
                    {{"email", "k@resto.id"}, {"password", "kasir-1234"}, {"name", "Pelayan Ani"}}}},
         {"stores",
          {{{"name", "Resto Uji"},
            {"owner", "o@resto.id"},
            {"settings", settings},
            {"members", {{{"email", "k@resto.id"}, {"role", "KASIR"}}}},
            {"meja", layout},
            {"products",
             {{{"kode", "NASI"}, {"nama", "Nasi Goreng"}, {"kategori", "Makanan"}, {"hargajual", 25000}, {"sisa", 100}},
              {{"kode", "KOPI"}, {"nama", "Kopi Susu"}, {"kategori", "Minuman"}, {"hargajual", 18000}, {"sisa", 100}},
              {{"kode", "SHOT"}, {"nama", "Extra shot"}, {"kategori", "Tambahan"}, {"hargajual", 5000}, {"sisa", 100}}}}}}}});
    // The seed answer is read by position, so the order of the users above decides which token is
    // the owner's.
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    dev_o = {{"x-store-id", store}, {"x-device-id", "dev-o"}};
    // Same owner token as dev_o, only another device id. This lets a test play two hubs or two
    // polling devices of one user.
    dev_o2 = {{"x-store-id", store}, {"x-device-id", "dev-o2"}};
    dev_k = {{"x-store-id", store}, {"x-device-id", "dev-k"}};
    // In another mode the board answers 409 and get() would fail the test, so the map of table ids
    // stays empty; such a test can't use open().
    if (mode != "MEJA") return;
    auto papan = get(M + "/papan");
    for (const auto& t : papan["papan"]["meja"]) meja[t["kode"]] = t["id"];
  }
  // The token follows as_kasir alone. Passing dev swaps the headers but not the user, so &dev_o2
  // with as_kasir false is the owner on a second device.
  Answer post(const std::string& path, const json& body, bool as_kasir = false, const httplib::Headers* dev = nullptr) const {
    return api.post(path, body, as_kasir ? kasir : owner, dev ? *dev : as_kasir ? dev_k : dev_o);
  }
  // Expects 200, so a test of a refused read must call api.get directly.
  json get(const std::string& path, bool as_kasir = false) const {
    auto a = api.get(path, as_kasir ? kasir : owner, as_kasir ? dev_k : dev_o);
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }
  // Expects 201, which a replay with the same client id answers too. An unknown table code throws
  // from at() rather than sending an empty id.
  std::string open(const std::string& kode, const std::string& cid) const {
    auto a = post(M + "/buka", {{"id", cid}, {"jenis", "DINE_IN"}, {"mejaId", meja.at(kode)}, {"label", nullptr}, {"pax", 2}});
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["pesanan"]["id"];
  }
  json bill(const std::string& id) const { return get(M + "/" + id)["bill"]; }
  // Reads the bill afresh on each call, so a request built with it carries the version of that
  // moment. Writes need this, since a version that has fallen behind is refused with
  // KONFLIK_VERSI.
  int64_t versi(const std::string& id) const { return bill(id)["pesanan"]["versi"]; }
  // The random tail keeps client ids apart when the same product and quantity are added twice;
  // with equal ids the second add could be taken for a retry of the first.
  std::string add(const std::string& id, const std::string& kode, int qty, json opsi = json::array()) const {
    auto a = post(M + "/" + id + "/item", {{"id", "l-" + kode + std::to_string(qty) + std::to_string(std::rand())}, {"kode", kode},
                                          {"satuan", nullptr}, {"qty", qty}, {"catatan", nullptr}, {"opsi", opsi}});
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["item"]["id"];
  }
  // Ids of the unsent parent lines. Option lines are left out because they follow their parent: a
  // draft coffee with an extra shot gives one id, not two.
  json drafts(const std::string& id) const {
    json ids = json::array(), b = bill(id);
    for (const auto& it : b["items"])
      if (it["status"] == "DRAFT" && it["indukItemId"].is_null()) ids.push_back(it["id"]);
    return ids;
  }
  // The list is read at the time of the call, so calling this twice with one cid may send two
  // different payloads. Tests of a true retry keep the first list and build the body themselves.
  Answer send(const std::string& id, const std::string& cid) const {
    return post(M + "/" + id + "/kirim", {{"id", cid}, {"itemIds", drafts(id)}});
  }
  // Switches single rights of the cashier on or off, as in {"pos.meja:send": false}. The ASSERT
  // leaves only this helper, so the calling test runs on after a failure.
  void grant(const json& actions) {
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", "k@resto.id"}, {"actions", actions}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
  // Loses the answer to the next POST on this exact path, once. The server still does the work,
  // and the client sees status 0.
  void drop_next(const std::string& path) {
    auto a = api.post("/api/_test/faults", {{"method", "POST"}, {"path", path}, {"mode", "drop"}, {"times", 1}});
    ASSERT_EQ(a.status, 201) << a.body.dump();
  }
};

}  // namespace

TEST(Meja, BoardAnswersUnchangedWithoutTheTablesAndTheFullBoardOtherwise) {
  Resto r;
  json p = r.get(M + "/papan")["papan"];
  EXPECT_EQ(p["berubah"], true);
  EXPECT_EQ(p["meja"].size(), 3u);
  EXPECT_EQ(p["area"][0]["nama"], "Dalam");
  // Asking with the version just read gives berubah false and an empty table list, which means
  // "keep what you have" and not "no tables".
  json same = r.get(M + "/papan?versi=" + std::to_string(p["versi"].get<int64_t>()))["papan"];
  EXPECT_EQ(same["berubah"], false);
  EXPECT_EQ(same["meja"].size(), 0u);
  std::string id = r.open("A1", "b-1");
  // The old version is sent again on purpose: opening a bill must have moved the board past it.
  json after = r.get(M + "/papan?versi=" + std::to_string(p["versi"].get<int64_t>()))["papan"];
  EXPECT_EQ(after["berubah"], true);
  EXPECT_EQ(after["meja"][0]["pesanan"]["id"], id);
  EXPECT_EQ(after["meja"][0]["pesanan"]["jumlahDraft"], 0);
  std::vector<std::string> keys;
  for (auto& [k, v] : after["meja"][0]["pesanan"].items()) keys.push_back(k);
  // Pins the shape of the board's summary of a bill. The agreement test further down rebuilds the
  // same eight fields, so a new field has to be added in both places.
  EXPECT_EQ(keys.size(), 8u);
}

TEST(Meja, OneOpenBillPerTableAndARepeatedOpenReplaysTheFirst) {
  Resto r;
  std::string a = r.open("A1", "b-1");
  EXPECT_EQ(r.open("A1", "b-1"), a);  // the same client id: the first answer again
  // A new client id from the other user is a real second attempt, not a retry, so it meets the
  // occupied table.
  auto second = r.post(M + "/buka", {{"id", "b-2"}, {"jenis", "DINE_IN"}, {"mejaId", r.meja["A1"]}, {"label", nullptr}, {"pax", 2}}, true);
  EXPECT_EQ(second.status, 409);
  EXPECT_EQ(second.body["code"], "STATUS");
  EXPECT_EQ(second.body["message"], "Meja sudah terisi.");
  // Two devices at once on a free table: one bill.
  std::vector<int> statuses(6);
  // The vector of statuses has its full size before the threads start and each thread writes only
  // its own element, so no lock is needed.
  std::vector<std::thread> ts;
  for (int i = 0; i < 6; ++i)
    ts.emplace_back([&, i] {
      // Each attempt has its own client id, so none can pass as a replay of another. Odd numbers
      // go as the waiter, even ones as the owner.
      statuses[i] = r.post(M + "/buka", {{"id", "race-" + std::to_string(i)}, {"jenis", "DINE_IN"}, {"mejaId", r.meja["A2"]},
                                         {"label", nullptr}, {"pax", 2}},
                           i % 2 == 1)
                        .status;
    });
  // The statuses may be read only after all threads have ended.
  for (auto& t : ts) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
  // With one 201 this accounts for all six, so a loser must get the conflict answer and not a
  // server error or no answer.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 5);
  // Moving onto an occupied table is refused alike.
  std::string b = r.open("A3", "b-3");
  // The version is current, so the refusal can only come from A1 being taken.
  auto mv = r.post(M + "/" + b + "/pindah", {{"versi", r.versi(b)}, {"mejaId", r.meja["A1"]}});
  EXPECT_EQ(mv.status, 409);
  EXPECT_EQ(mv.body["message"], "Meja sudah terisi.");
}

TEST(Meja, RefusalsOfStaleVersionsClosedBillsAndUnknownLines) {
  Resto r;
  std::string id = r.open("A1", "b-1");
  std::string line = r.add(id, "NASI", 1);
  // Read once for the whole table of cases. This works because a refused request leaves the
  // version as it was; a case that succeeded would make the later ones stale.
  int64_t v = r.versi(id);
  struct Case {
    const char* name;
    std::string path;
    json body;
    int status;
    const char* code;
  };
  // Apart from the first, the cases on the real bill carry its current version, so the code they
  // get back is the one under test and not KONFLIK_VERSI. Voiding is for sent lines; a draft is
  // refused with STATUS. Charging a draft is refused as well, even with enough money.
  const Case cases[] = {
      {"stale version", M + "/" + id + "/item/" + line + "/ubah", {{"versi", v - 1}, {"qty", 2}}, 409, "KONFLIK_VERSI"},
      {"unknown line", M + "/" + id + "/item/nope/ubah", {{"versi", v}, {"qty", 2}}, 404, "TIDAK_DITEMUKAN"},
      {"unknown bill", M + "/nope/pax", {{"versi", 1}, {"pax", 2}}, 404, "TIDAK_DITEMUKAN"},
      {"void a draft", M + "/" + id + "/item/" + line + "/void", {{"versi", v}, {"alasan", "x"}}, 409, "STATUS"},
      {"charge with drafts", M + "/" + id + "/tagih",
       {{"versi", v}, {"id", "t-1"}, {"itemIds", {line}}, {"paymentMethod", "TUNAI"}, {"paymentAmount", 100000}}, 409, "STATUS"},
  };
  for (const auto& k : cases) {
    auto a = r.post(k.path, k.body);
    EXPECT_EQ(a.status, k.status) << k.name << " " << a.body.dump();
    EXPECT_EQ(a.body["code"], k.code) << k.name;
  }
  // Sending ends the draft state, and with it the right to change the quantity. The version is
  // read again below, so the answer is STATUS and not a version conflict.
  ASSERT_EQ(r.send(id, "k-1").status, 200);
  auto ubah = r.post(M + "/" + id + "/item/" + line + "/ubah", {{"versi", r.versi(id)}, {"qty", 3}});
  EXPECT_EQ(ubah.status, 409);
  EXPECT_EQ(ubah.body["code"], "STATUS");
  ASSERT_EQ(r.post(M + "/" + id + "/batal", {{"versi", r.versi(id)}, {"alasan", "Tamu pergi"}}).status, 200);
  // Adding a line carries no version, so the closed bill itself has to stop it.
  auto late = r.post(M + "/" + id + "/item", {{"id", "l-late"}, {"kode", "NASI"}, {"qty", 1}});
  EXPECT_EQ(late.status, 409);
  EXPECT_EQ(late.body["code"], "STATUS");
  // The table is free again.
  EXPECT_TRUE(r.get(M + "/papan")["papan"]["meja"][0]["pesanan"].is_null());
}

TEST(Meja, EveryRouteNeedsTableModeOn) {
  Resto r(true, "COUNTER");
  // Calls api directly because get() insists on 200.
  auto a = r.api.get(M + "/papan", r.owner, r.dev_o);
  EXPECT_EQ(a.status, 409);
  EXPECT_EQ(a.body["code"], "LAYANAN_MEJA_NONAKTIF");
  // A take-away needs no table, yet the mode is checked for it too.
  auto b = r.post(M + "/buka", {{"id", "b"}, {"jenis", "TAKEAWAY"}});
  EXPECT_EQ(b.body["code"], "LAYANAN_MEJA_NONAKTIF");
}

TEST(Meja, TheServerHoldsEveryRightOfTheWaiter) {
  Resto r;
  std::string id = r.open("A1", "b-1");
  std::string line = r.add(id, "NASI", 2);
  ASSERT_EQ(r.send(id, "k-1").status, 200);
  // A KASIR may not void a sent line, take over or cancel a bill with rounds.
  struct Case {
    const char* name;
    std::string path;
    json body;
    const char* message;
  };
  // One version serves all three refusals, since none of them may change the bill.
  int64_t v = r.versi(id);
  const Case refused[] = {
      {"void", M + "/" + id + "/item/" + line + "/void", {{"versi", v}, {"alasan", "Salah input"}},
       "Anda tidak punya izin membatalkan item yang sudah dikirim."},
      {"take over", M + "/" + id + "/ambil-alih", {{"versi", v}}, "Anda tidak punya izin mengambil alih bill."},
      {"cancel with rounds", M + "/" + id + "/batal", {{"versi", v}, {"alasan", "Tamu pergi"}},
       "Anda tidak punya izin membatalkan bill yang sudah dikirim ke dapur."},
  };
  for (const auto& k : refused) {
    auto a = r.post(k.path, k.body, true);
    EXPECT_EQ(a.status, 403) << k.name;
    EXPECT_EQ(a.body["code"], "IZIN") << k.name;
    EXPECT_EQ(a.body["message"], k.message) << k.name;
  }
  // Each allowed right taken away is refused in turn.
  std::string b = r.open("A2", "b-2");
  // The calls are wrapped in functions so that they run inside the loop, after the right is
  // withdrawn, and read the bill's version then. Some bodies are thin, such as a send with no
  // lines; the expected answer is still 403, so the right has to be decided before the content.
  const std::pair<const char*, std::function<Answer()>> removed[] = {
      {"pos.meja:open", [&] { return r.post(M + "/buka", {{"id", "b-9"}, {"jenis", "TAKEAWAY"}}, true); }},
      {"pos.meja:add_item", [&] { return r.post(M + "/" + b + "/item", {{"id", "l-9"}, {"kode", "NASI"}, {"qty", 1}}, true); }},
      {"pos.meja:send", [&] { return r.post(M + "/" + b + "/kirim", {{"id", "k-9"}, {"itemIds", json::array()}}, true); }},
      {"pos.meja:move", [&] { return r.post(M + "/" + b + "/pindah", {{"versi", r.versi(b)}, {"mejaId", r.meja["A3"]}}, true); }},
      {"pos.meja:print_bill", [&] { return r.post(M + "/" + b + "/pre-bill", {{"versi", r.versi(b)}}, true); }},
      {"pos.new:checkout", [&] {
         return r.post(M + "/" + id + "/tagih", {{"versi", r.versi(id)}, {"id", "t-9"}, {"itemIds", {line}},
                                                 {"paymentMethod", "TUNAI"}, {"paymentAmount", 100000}}, true);
       }},
  };
  for (const auto& [right, call] : removed) {
    // Only one right is missing at a time and it is given back after the call. Otherwise a later
    // case could be refused because of an earlier one.
    r.grant({{right, false}});
    auto a = call();
    EXPECT_EQ(a.status, 403) << right << " " << a.body.dump();
    EXPECT_EQ(a.body["code"], "IZIN") << right;
    r.grant({{right, true}});
  }
  // Cancelling a bill without rounds needs only the right to open one.
  EXPECT_EQ(r.post(M + "/" + b + "/batal", {{"versi", r.versi(b)}, {"alasan", "Salah buka meja"}}, true).status, 200);
}

TEST(Meja, ASendRetriedAfterALostAnswerSendsOneRound) {
  Resto r;
  std::string id = r.open("A1", "b-1");
  r.add(id, "NASI", 1);
  // Kept as it is now, because the retry must send exactly the same lines under k-1.
  json first = r.drafts(id);
  r.drop_next(M + "/" + id + "/kirim");
  auto lost = r.post(M + "/" + id + "/kirim", {{"id", "k-1"}, {"itemIds", first}});
  // Status 0 means no answer arrived; the round was recorded all the same, as the repeat below
  // shows.
  EXPECT_EQ(lost.status, 0);
  r.add(id, "KOPI", 1);  // a draft added meanwhile
  auto again = r.post(M + "/" + id + "/kirim", {{"id", "k-1"}, {"itemIds", first}});
  ASSERT_EQ(again.status, 200) << again.body.dump();
  // The replay names the lines of the first send. The coffee added in between must not slip into
  // it.
  EXPECT_EQ(again.body["itemIds"], first);
  // The later draft under the kept id is another payload for it; under the next id it goes.
  auto reused = r.post(M + "/" + id + "/kirim", {{"id", "k-1"}, {"itemIds", r.drafts(id)}});
  EXPECT_EQ(reused.body["code"], "IDEMPOTENCY_KEY_REUSED");
  EXPECT_EQ(r.post(M + "/" + id + "/kirim", {{"id", "k-2"}, {"itemIds", r.drafts(id)}}).status, 200);
  json rounds = r.bill(id)["ronde"];
  // Three requests under k-1 made one round, and k-2 made the second. Neither the replay nor the
  // refused reuse used up a round number.
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_EQ(rounds[0]["nomor"], 1);
  EXPECT_EQ(rounds[1]["nomor"], 2);
}

TEST(Meja, PreBillFiguresServiceThenTaxThenRounding) {
  Resto r;
  std::string id = r.open("A1", "b-1");
  r.add(id, "NASI", 1);                                      // 25,000
  r.add(id, "KOPI", 1, {{{"id", "shot"}, {"qty", 1}}});      // 18,000 + 5,000
  // Drafts count in these figures and are flagged by adaDraft, so the bill can be previewed before
  // anything is sent.
  json f = r.get(M + "/" + id + "/pre-bill")["tagihan"];
  EXPECT_EQ(f["subtotal"], 48000);
  EXPECT_EQ(f["biaya"], 2400);        // 5 %
  EXPECT_EQ(f["pajak"], 5040);        // 10 % of 50,400
  EXPECT_EQ(f["pembulatan"], -40);    // 55,440 -> 55,400
  EXPECT_EQ(f["total"], 55400);
  EXPECT_EQ(f["adaDraft"], true);
  // The option is a line of its own: rice, coffee, extra shot.
  EXPECT_EQ(f["baris"].size(), 3u);
  // The option line follows its parent.
  json items = r.bill(id)["items"];
  std::string kopi = items[1]["id"];
  EXPECT_EQ(items[2]["indukItemId"], kopi);
  // Only the coffee's id is asked for, and its option comes along: 18,000 + 5,000 = 23,000, with
  // two ids in the answer.
  json part = r.get(M + "/" + id + "/pre-bill?itemIds=" + kopi)["tagihan"];
  EXPECT_EQ(part["subtotal"], 23000);
  EXPECT_EQ(part["sebagian"], true);
  EXPECT_EQ(part["itemIds"].size(), 2u);
  // A quantity change carries the option line along.
  ASSERT_EQ(r.post(M + "/" + id + "/item/" + kopi + "/ubah", {{"versi", r.versi(id)}, {"qty", 2}}).status, 200);
  // One shot per cup, so two cups make two shots.
  EXPECT_EQ(r.bill(id)["items"][2]["qty"], 2);
}

TEST(Meja, ChargeInPartsThenWholeWritesSalesAndFreesTheTable) {
  Resto r;
  std::string id = r.open("A1", "b-1");
  std::string nasi = r.add(id, "NASI", 3);
  ASSERT_EQ(r.send(id, "k-1").status, 200);
  // Splitting moves quantity to a new line: 3 portions become 2 on the old line and 1 on the new
  // one, which can then be charged alone.
  auto pecah = r.post(M + "/" + id + "/item/" + nasi + "/pecah", {{"versi", r.versi(id)}, {"qty", 1}});
  ASSERT_EQ(pecah.status, 200) << pecah.body.dump();
  std::string one = pecah.body["itemBaru"]["id"];
  EXPECT_EQ(pecah.body["itemBaru"]["qty"], 1);
  EXPECT_EQ(r.bill(id)["items"][0]["qty"], 2);
  json part = r.get(M + "/" + id + "/pre-bill?itemIds=" + one)["tagihan"];
  // Cash one unit short of the total, to show that the lower bound is exact.
  json body = {{"versi", r.versi(id)}, {"id", "t-1"}, {"itemIds", {one}}, {"paymentMethod", "TUNAI"},
               {"paymentAmount", part["total"].get<int64_t>() - 1}, {"sesiId", nullptr}, {"createdAt", "2026-12-19T10:00:00.000Z"}};
  auto kurang = r.post(M + "/" + id + "/tagih", body);
  EXPECT_EQ(kurang.status, 400);
  body["paymentAmount"] = 50000;
  // A fresh client id for a changed payment. A charge is tied to its id, so only an identical
  // charge should come again under the same one.
  body["id"] = "t-2";
  // The answer is lost after the charge was recorded; the retry carries the newer version and replays it.
  r.drop_next(M + "/" + id + "/tagih");
  EXPECT_EQ(r.post(M + "/" + id + "/tagih", body).status, 0);
  // The lost charge moved the bill's version. Apart from versi the body is unchanged, so the
  // version must not count when the server compares a retry with the first request.
  body["versi"] = r.versi(id);
  auto again = r.post(M + "/" + id + "/tagih", body);
  ASSERT_EQ(again.status, 200) << again.body.dump();
  json h = again.body["hasil"];
  EXPECT_EQ(h["total"], part["total"]);
  // The change is worked out from the 50,000 of the charge whose answer was lost, so this also
  // shows that the replay returns the recorded result.
  EXPECT_EQ(h["kembalian"], 50000 - part["total"].get<int64_t>());
  // Two portions are still unpaid, so the bill stays open after this charge.
  EXPECT_EQ(h["lunas"], false);
  EXPECT_EQ(h["nota"].get<std::string>().substr(0, 1), "M");
  EXPECT_EQ(h["nota"].get<std::string>().size(), 10u);
  // Non-cash must be the exact total.
  json rest = r.get(M + "/" + id + "/pre-bill")["tagihan"];
  // 100 too much is refused here, whereas the cash payment above was over the total and got
  // change.
  json b2 = {{"versi", r.versi(id)}, {"id", "t-3"}, {"itemIds", rest["itemIds"]}, {"paymentMethod", "QRIS"},
             {"paymentAmount", rest["total"].get<int64_t>() + 100}};
  EXPECT_EQ(r.post(M + "/" + id + "/tagih", b2).status, 400);
  // Again a new id, since the amount differs from the refused attempt.
  b2["id"] = "t-4";
  b2["paymentAmount"] = rest["total"];
  auto full = r.post(M + "/" + id + "/tagih", b2);
  ASSERT_EQ(full.status, 200) << full.body.dump();
  EXPECT_EQ(full.body["hasil"]["lunas"], true);
  EXPECT_EQ(r.bill(id)["pesanan"]["status"], "LUNAS");
  EXPECT_TRUE(r.get(M + "/papan")["papan"]["meja"][0]["pesanan"].is_null());
  json history = r.get("/api/mobile/pos/history")["items"];
  ASSERT_EQ(history.size(), 2u);  // once each, the retried one too
  json detail = r.get("/api/mobile/pos/history/" + h["nota"].get<std::string>());
  // The seeded settings give only the percentage of the service charge, so this name is the
  // server's own.
  EXPECT_EQ(detail["biayaNama"], "Service");
  EXPECT_EQ(detail["total"], part["total"]);
}

TEST(Meja, StationTicketsAreLeasedToAHubAndPrintOnce) {
  // The lease is shortened to 1.5 seconds so the test can outlast it; each sleep below is 1.7
  // seconds and has to stay longer than the lease.
  Resto r(true, "MEJA", {{"QIRO_MEJA_SEWA_MS", "1500"}});
  std::string id = r.open("A1", "b-1");
  r.add(id, "NASI", 1);
  r.add(id, "KOPI", 2);
  auto sent = r.send(id, "k-1");
  ASSERT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body["antreCetak"], true);
  json st = r.get(M + "/cetak/stasiun")["stasiun"];
  ASSERT_EQ(st.size(), 2u);
  // Looks the station up by name, so the test does not depend on the order of the list.
  std::string dapur = st[0]["nama"] == "Dapur" ? st[0]["id"] : st[1]["id"];
  // Claims as the owner from the given device. A list limits the claim to those stations; null
  // means all of them.
  auto claim = [&](const httplib::Headers& dev, json ids) {
    auto a = r.post(M + "/cetak/klaim", {{"stasiunIds", ids}, {"batas", 10}}, false, &dev);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["tiket"];
  };
  json mine = claim(r.dev_o, json::array({dapur}));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["stasiunNama"], "Dapur");
  // One line only: the coffee of the same round is on Bar's ticket.
  EXPECT_EQ(mine[0]["items"].size(), 1u);
  EXPECT_EQ(mine[0]["ulang"], false);
  EXPECT_EQ(claim(r.dev_o2, json::array({dapur})).size(), 0u);  // leased to the first hub
  EXPECT_EQ(claim(r.dev_o, json::array({dapur})).size(), 1u);   // its own next claim gets it at once
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));
  // The second hub was refused this ticket while the lease ran, so getting it now shows that an
  // expired lease frees a ticket.
  json other = claim(r.dev_o2, nullptr);  // all stations: Dapur after the lease and Bar
  ASSERT_EQ(other.size(), 2u);
  // ulang warns that a ticket may already be on paper. Dapur's was handed out before and never
  // marked, so it is true there; Bar's is handed out for the first time.
  for (const auto& t : other) EXPECT_EQ(t["ulang"], t["stasiunNama"] == "Dapur") << t.dump();
  auto mark = r.post(M + "/cetak/tandai", {{"ids", {other[0]["id"], other[1]["id"]}}}, false, &r.dev_o2);
  EXPECT_EQ(mark.body["ditandai"], 2);
  // Waits out the second hub's lease as well. Without this the empty claim below could mean "still
  // leased" instead of "printed".
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));
  EXPECT_EQ(claim(r.dev_o, nullptr).size(), 0u);
  // Both tickets of the round are marked by now, and the round itself carries a print time.
  EXPECT_TRUE(r.bill(id)["ronde"][0]["dicetakPada"].is_string());
  // A void queues one ticket at the line's station; a manual print marks the round's tickets printed.
  std::string kopi = r.bill(id)["items"][1]["id"];
  auto v = r.post(M + "/" + id + "/item/" + kopi + "/void", {{"versi", r.versi(id)}, {"alasan", "Tamu membatalkan"}});
  EXPECT_EQ(v.body["antreCetak"], true);
  json round = r.bill(id)["ronde"][1];
  EXPECT_EQ(round["jenis"], "VOID");
  // One voided line makes one ticket, so one is marked.
  EXPECT_EQ(r.post(M + "/" + id + "/ronde/" + round["id"].get<std::string>() + "/cetak-manual", json::object()).body["ditandai"], 1);
  // No hub ever claimed the void ticket, so no lease hides it; the manual print alone keeps it
  // from the hubs.
  EXPECT_EQ(claim(r.dev_o, nullptr).size(), 0u);
}

TEST(Meja, WithoutStationsTheWaiterPrints) {
  Resto r(false);
  std::string id = r.open("A1", "b-1");
  r.add(id, "NASI", 1);
  auto sent = r.send(id, "k-1");
  // With no station to queue for, false tells the sending device that the printing is left to it.
  EXPECT_EQ(sent.body["antreCetak"], false) << sent.body.dump() << r.bill(id).dump();
  EXPECT_EQ(r.get(M + "/cetak/stasiun")["stasiun"].size(), 0u);
}

TEST(Meja, MergeMovesLinesAndRoundsAndClosesTheSource) {
  Resto r;
  std::string a = r.open("A1", "b-1"), b = r.open("A2", "b-2");
  r.add(a, "NASI", 1);
  ASSERT_EQ(r.send(a, "k-1").status, 200);
  r.add(b, "KOPI", 1);
  ASSERT_EQ(r.send(b, "k-2").status, 200);
  // A merge changes two bills and so checks two versions. The source's is right here and only the
  // target's is one behind.
  auto stale = r.post(M + "/" + a + "/gabung", {{"versi", r.versi(a)}, {"tujuanId", b}, {"tujuanVersi", r.versi(b) - 1}});
  EXPECT_EQ(stale.body["code"], "KONFLIK_VERSI");
  auto g = r.post(M + "/" + a + "/gabung", {{"versi", r.versi(a)}, {"tujuanId", b}, {"tujuanVersi", r.versi(b)}});
  ASSERT_EQ(g.status, 200) << g.body.dump();
  json bill = r.bill(b);
  EXPECT_EQ(bill["items"].size(), 2u);
  EXPECT_EQ(bill["ronde"].size(), 2u);
  // Each bill had its own round 1. The one that moves in is numbered again as 2, so numbers stay
  // unique within the target.
  EXPECT_EQ(bill["ronde"][1]["nomor"], 2);
  EXPECT_EQ(r.bill(a)["pesanan"]["status"], "DIGABUNG");
  EXPECT_TRUE(r.get(M + "/papan")["papan"]["meja"][0]["pesanan"].is_null());
}

TEST(Meja, TheBoardKeptForAVersionFollowsEveryChangeAndATableAddedInSettings) {
  Resto r;
  // Compares the whole answer as text, so two reads of an unchanged board must agree in every
  // field.
  auto raw = [&](const std::string& q) { return r.api.get(M + "/papan" + q, r.owner, r.dev_o).body.dump(); };
  json p = r.get(M + "/papan")["papan"];
  EXPECT_EQ(raw(""), raw(""));
  std::string id = r.open("A2", "b-k");
  r.add(id, "NASI", 2);
  json a = r.get(M + "/papan")["papan"];
  EXPECT_GT(a["versi"].get<int64_t>(), p["versi"].get<int64_t>());
  // Counts lines, not portions: two plates of rice on one line are one draft. The subtotal does
  // take the quantity, 2 x 25,000.
  EXPECT_EQ(a["meja"][1]["pesanan"]["jumlahDraft"], 1);
  EXPECT_EQ(a["meja"][1]["pesanan"]["subtotal"], 50000);
  // A change answered to another device first: this one still reads it.
  auto pax = r.post(M + "/" + id + "/pax", {{"versi", r.versi(id)}, {"pax", 5}, {"label", nullptr}}, false, &r.dev_o2);
  ASSERT_EQ(pax.status, 200) << pax.body.dump();
  // The device that made the change reads first, then the other one. A board marked as delivered
  // for all after the first read would fail the second check.
  EXPECT_EQ(r.api.get(M + "/papan", r.owner, r.dev_o2).body["papan"]["meja"][1]["pesanan"]["pax"], 5);
  EXPECT_EQ(r.get(M + "/papan")["papan"]["meja"][1]["pesanan"]["pax"], 5);

  // Tables added in the settings move the board's version: a device holding the old one reads them.
  json held = r.get(M + "/papan")["papan"];
  // Adds the tables T 1 and T 2 in one request. No bill is touched, so only the settings change
  // can move the version.
  auto add = r.api.post("/api/mobile/settings/layanan-meja", {{"intent", "tambah-massal"}, {"awalan", "T"}, {"dari", 1}, {"sampai", 2}}, r.owner, r.dev_o);
  ASSERT_EQ(add.status, 200) << add.body.dump();
  json after = r.get(M + "/papan?versi=" + std::to_string(held["versi"].get<int64_t>()))["papan"];
  EXPECT_EQ(after["berubah"], true);
  ASSERT_EQ(after["meja"].size(), 5u);
  // New tables come after the seeded ones, and the code is the prefix, a space and the number.
  EXPECT_EQ(after["meja"][4]["kode"], "T 2");
  EXPECT_EQ(after["meja"][1]["pesanan"]["id"], id);
}

// The board is put together from kept pieces, only the orders written read again: after every kind of write,
// what a polling device reads must be what the bills themselves say, table by table.
TEST(Meja, TheBoardAfterEveryKindOfWriteAgreesWithTheBills) {
  Resto r;
  // Each bill the test opens is added here and stays in the list after it closes; check() decides
  // by status which ones the board should show.
  std::vector<std::string> orders;
  // The version the polling device last saw. check() moves it forward, so each step is read as a
  // change from the step before.
  int64_t held = r.get(M + "/papan")["papan"]["versi"];
  // Builds the expected board from the single bills and compares it with the polled one. It must
  // run after each writing step and not twice in a row, because it demands that the version has
  // moved. Its ASSERTs leave only the lambda, so later steps still run.
  auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    auto a = r.api.get(M + "/papan?versi=" + std::to_string(held), r.owner, r.dev_o2);
    ASSERT_EQ(a.status, 200);
    json p = a.body["papan"];
    ASSERT_EQ(p["berubah"], true) << "every step writes";
    held = p["versi"];
    std::map<std::string, json> on_table;
    std::vector<std::pair<std::string, json>> loose;
    for (const auto& id : orders) {
      json b = r.bill(id), o = b["pesanan"];
      // Bills that are paid, merged or cancelled must be gone from the board, so nothing is
      // expected for them.
      if (o["status"] != "BUKA" && o["status"] != "DITAGIH") continue;
      int drafts = 0;
      // Counts option lines too, unlike drafts(): an unsent coffee with an extra shot is 2 here.
      for (const auto& it : b["items"]) drafts += it["status"] == "DRAFT";
      // The subtotal goes through its text into an integer, so 50000 and 50000.0 compare as the
      // same amount.
      json s = {{"id", o["id"]}, {"kode", o["kode"]}, {"label", o["label"]}, {"status", o["status"]}, {"jumlahDraft", drafts},
                {"pax", o["pax"]}, {"dibukaPada", o["dibukaPada"]}, {"subtotal", std::stoll(o["subtotal"].dump())}};
      // Bills at a table are looked up by table code. Those without one are keyed by opening time
      // followed by id, so two opened at the same moment still have a fixed order.
      if (o["mejaKode"].is_string()) on_table[o["mejaKode"]] = s;
      else loose.emplace_back(o["dibukaPada"].get<std::string>() + o["id"].get<std::string>(), s);
    }
    std::sort(loose.begin(), loose.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& t : p["meja"]) {
      auto e = on_table.find(t["kode"]);
      // A table with no open bill must show null, so a bill left behind after a move or a merge
      // fails here.
      json want = e == on_table.end() ? json(nullptr) : e->second;
      json got = t["pesanan"];
      if (got.is_object()) got["subtotal"] = std::stoll(got["subtotal"].dump());
      EXPECT_EQ(got, want) << t["kode"];
    }
    json want_loose = json::array();
    for (const auto& [k, s] : loose) want_loose.push_back(s);
    json got_loose = p["tanpaMeja"];
    for (auto& s : got_loose) s["subtotal"] = std::stoll(s["subtotal"].dump());
    // Arrays compare in order, so this checks the order of the bills without a table as well as
    // their content.
    EXPECT_EQ(got_loose, want_loose);
    // Every device reads the same text for the version.
    EXPECT_EQ(r.api.get(M + "/papan", r.owner, r.dev_o).body, a.body);
  };
  // Opening answers 201 and the other writes 200, hence a range and not one value.
  auto ok = [](const Answer& a) { EXPECT_LT(a.status, 300) << a.body.dump(); };

  std::string a1 = r.open("A1", "inc-1");
  orders.push_back(a1);
  check("open at a table");
  std::string nasi = r.add(a1, "NASI", 2);
  check("a draft line");
  ok(r.send(a1, "inc-k1"));
  check("a round sent");
  // Posted directly because open() always names a table. This bill has to appear under tanpaMeja.
  auto tw = r.post(M + "/buka", {{"id", "inc-2"}, {"jenis", "TAKEAWAY"}, {"mejaId", nullptr}, {"label", "Bu Sari"}, {"pax", nullptr}});
  ok(tw);
  std::string bawa = tw.body["pesanan"]["id"];
  orders.push_back(bawa);
  check("a take-away order");
  // Makes two draft lines worth 23,000 on a bill without a table, which later travel with the
  // merge.
  r.add(bawa, "KOPI", 1, {{{"id", "shot"}, {"qty", 1}}});
  check("a line with an option on the take-away");
  ok(r.post(M + "/" + a1 + "/pax", {{"versi", r.versi(a1)}, {"pax", 4}, {"label", "Rombongan"}}));
  check("guests and name");
  ok(r.post(M + "/" + a1 + "/pindah", {{"versi", r.versi(a1)}, {"mejaId", r.meja["A3"]}}));
  check("moved to another table");
  // A1 was freed by the move just above. The new bill must stand there while the first one shows
  // at A3.
  std::string a1b = r.open("A1", "inc-3");
  orders.push_back(a1b);
  check("the freed table opened again");
  ok(r.post(M + "/" + a1 + "/item/" + nasi + "/void", {{"versi", r.versi(a1)}, {"alasan", "Salah input"}}));
  check("a sent line voided");
  // The source leaves tanpaMeja and its two drafts are added to the bill at A3, so one write
  // changes two places on the board.
  ok(r.post(M + "/" + bawa + "/gabung", {{"versi", r.versi(bawa)}, {"tujuanId", a1}, {"tujuanVersi", r.versi(a1)}}));
  check("the take-away merged into the moved bill");
  // check() insists on a new version, so printing a pre-bill counts as a change even though no
  // line is touched.
  ok(r.post(M + "/" + a1b + "/pre-bill", {{"versi", r.versi(a1b)}}));
  check("pre-bill printed");
  ok(r.post(M + "/" + a1b + "/batal", {{"versi", r.versi(a1b)}, {"alasan", "Tamu pergi"}}));
  check("cancelled");
  // Only the coffee's id is sent. The charge that follows would be refused if its option line were
  // still a draft, so the option must go with it.
  ok(r.send(a1, "inc-k2"));
  check("the merged drafts sent");
  json rest = r.get(M + "/" + a1 + "/pre-bill")["tagihan"];
  ok(r.post(M + "/" + a1 + "/tagih", {{"versi", r.versi(a1)}, {"id", "inc-t"}, {"itemIds", rest["itemIds"]}, {"paymentMethod", "TUNAI"},
                                       {"paymentAmount", rest["total"]}, {"sesiId", nullptr}, {"createdAt", "2026-12-19T10:00:00.000Z"}}));
  check("charged in full");
  ok(r.api.post("/api/mobile/settings/layanan-meja", {{"intent", "tambah-massal"}, {"awalan", "T"}, {"dari", 1}, {"sampai", 1}}, r.owner, r.dev_o));
  // The map of ids was filled when the fixture was built, so the new table's id has to be fetched
  // before open() can use it.
  auto p = r.get(M + "/papan")["papan"];
  ASSERT_EQ(p["meja"].size(), 4u);
  r.meja["T 1"] = p["meja"][3]["id"];
  std::string t1 = r.open("T 1", "inc-4");
  orders.push_back(t1);
  check("a table added in the settings, then opened");
}

TEST(Meja, OnlyActiveStationsTakeTicketsAndShowOnTheHub) {
  Resto r;
  const httplib::Headers h{{"x-store-id", r.store}};
  // Read once and kept. Later saves reuse the id, order and default flag from this copy; its
  // active flags go out of date but are not used.
  json st = r.api.get("/api/mobile/settings/layanan-meja", r.owner, h).body["dapur"]["stasiun"];
  ASSERT_EQ(st.size(), 2u) << st.dump();
  auto station = [&](const std::string& nama) {
    for (const auto& s : st)
      if (s["nama"] == nama) return s;
    return json();
  };
  // Saving a station sends the whole record, so the other fields are repeated unchanged and only
  // aktif differs.
  auto set_active = [&](const std::string& nama, bool on) {
    json s = station(nama);
    auto a = r.api.post("/api/mobile/settings/layanan-meja",
                        {{"intent", "simpan-stasiun"}, {"id", s["id"]}, {"nama", nama}, {"urutan", s["urutan"]}, {"aktif", on}, {"bawaan", s["bawaan"]}},
                        r.owner, h);
    ASSERT_EQ(a.status, 200) << a.body.dump();
  };
  auto hub = [&] {
    std::vector<std::string> names;
    // Held in a named value because, before C++23, looping directly over get(...)["stasiun"] would
    // refer into a temporary that is already gone.
    const json list = r.get(M + "/cetak/stasiun")["stasiun"];
    for (const auto& s : list) names.push_back(s["nama"]);
    return names;
  };
  // Each round's tickets: station name -> its lines, claimed by a hub that serves every station.
  auto round = [&](const std::string& table, const std::string& cid) {
    // The bill stays open afterwards, so each call needs a table of its own. The round's id also
    // makes the bill's id, as k-1 gives b-k-1.
    std::string id = r.open(table, "b-" + cid);
    r.add(id, "NASI", 1);
    r.add(id, "KOPI", 1);
    auto sent = r.send(id, cid);
    EXPECT_EQ(sent.status, 200) << sent.body.dump();
    std::map<std::string, std::vector<std::string>> out;
    const json claimed = r.post(M + "/cetak/klaim", {{"stasiunIds", nullptr}, {"batas", 10}}).body["tiket"];
    json printed = json::array();
    for (const auto& t : claimed) {
      for (const auto& l : t["items"]) out[t["stasiunNama"]].push_back(l["nama"]);
      printed.push_back(t["id"]);
    }
    // Printed, so the next round's claim sees only its own tickets.
    if (!printed.empty()) EXPECT_EQ(r.post(M + "/cetak/tandai", {{"ids", printed}}).status, 200);
    return std::make_pair(sent.body["antreCetak"].get<bool>(), out);
  };
  using Tiket = std::map<std::string, std::vector<std::string>>;

  // Bar (the drinks' station) off: its category goes to the default station, and the hub no longer lists it.
  set_active("Bar", false);
  EXPECT_EQ(hub(), std::vector<std::string>({"Dapur"}));
  // NASI and KOPI now share one ticket under Dapur instead of making two. The comparison covers
  // the order of the lines as well.
  auto [queued, tickets] = round("A1", "k-1");
  EXPECT_TRUE(queued);
  EXPECT_EQ(tickets, (Tiket{{"Dapur", {"Nasi Goreng", "Kopi Susu"}}}));

  // The default station off, Bar on again: the unmapped food goes to the station left.
  set_active("Bar", true);
  set_active("Dapur", false);
  // Dapur is still the default but inactive, so being the default is not enough to receive
  // tickets.
  auto [queued2, tickets2] = round("A2", "k-2");
  EXPECT_TRUE(queued2);
  EXPECT_EQ(tickets2, (Tiket{{"Bar", {"Nasi Goreng", "Kopi Susu"}}}));

  // Every station off: nothing is queued, the waiter's device prints.
  set_active("Bar", false);
  EXPECT_TRUE(hub().empty());
  auto [queued3, tickets3] = round("A3", "k-3");
  EXPECT_FALSE(queued3);
  // No ticket may be stored either; one left waiting would come out at a hub once a station is
  // switched on again.
  EXPECT_TRUE(tickets3.empty());

  // A round queued while both stations were on; Dapur's hub prints its ticket, then Bar is switched off before
  // Bar's hub printed: Bar's ticket keeps its drink and moves to the station drinks go to now, so Dapur's hub
  // prints it (before, the drink reached no printer and a hub serving every station printed an empty ticket).
  set_active("Bar", true);
  set_active("Dapur", true);
  // The three tables still hold the bills of the earlier rounds, so this one is opened without a
  // table.
  auto tw = r.post(M + "/buka", {{"id", "b-k-4"}, {"jenis", "TAKEAWAY"}, {"mejaId", nullptr}, {"label", "Pak Adi"}, {"pax", nullptr}});
  ASSERT_EQ(tw.status, 201) << tw.body.dump();
  std::string id = tw.body["pesanan"]["id"];
  r.add(id, "NASI", 1);
  r.add(id, "KOPI", 1);
  auto sent4 = r.send(id, "k-4");
  ASSERT_EQ(sent4.status, 200);
  EXPECT_TRUE(sent4.body["antreCetak"].get<bool>()) << sent4.body.dump();
  // Claims for Dapur alone and marks what it got as printed. Each call therefore returns only
  // tickets that are new to this hub.
  auto dapur_hub = [&] {
    const json claimed = r.post(M + "/cetak/klaim", {{"stasiunIds", {station("Dapur")["id"]}}, {"batas", 10}}).body["tiket"];
    Tiket got;
    json printed = json::array();
    for (const auto& t : claimed) {
      for (const auto& l : t["items"]) got[t["stasiunNama"]].push_back(l["nama"]);
      printed.push_back(t["id"]);
    }
    if (!printed.empty()) EXPECT_EQ(r.post(M + "/cetak/tandai", {{"ids", printed}}).status, 200);
    return got;
  };
  // Bar's ticket is waiting at this point but does not show, because this hub serves Dapur only.
  EXPECT_EQ(dapur_hub(), (Tiket{{"Dapur", {"Nasi Goreng"}}}));
  set_active("Bar", false);
  EXPECT_EQ(dapur_hub(), (Tiket{{"Dapur", {"Kopi Susu"}}}));
  // Both tickets of the round are marked by now, so neither the rice nor the moved coffee is
  // printed a second time.
  EXPECT_EQ(dapur_hub(), Tiket{});
}
