// What synchronisation relies on: catalogue pulls with a cursor, seats, and writes that count exactly once.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <thread>

#include "api.h"

using namespace qiro::test;

namespace {

// A store with an owner, two products and a customer; the owner's device holds seat 1.
struct Shop {
  Api api;
  std::string token, store;
  httplib::Headers dev;  // store + device headers of the owner's device
  // The settings are passed into the seeded store, so a test can set policies or the seat limit
  // before the first request. Failures are reported with EXPECT because fatal assertions cannot be
  // used in a constructor.
  Shop(const json& settings = json::object()) {
    // The products cover both kinds of quantity: Apel is counted in whole units, Gula has skalaQty
    // 1000 and its stock given as text, 25.5. Apel also carries a second price for the GROSIR
    // type.
    auto s = api.seed({{"users", {{{"email", "o@toko.id"}, {"password", "pemilik-123"}},
                                  {{"email", "k@toko.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Sinkron"},
                          {"owner", "o@toko.id"},
                          {"settings", settings},
                          {"members", {{{"email", "k@toko.id"}, {"role", "KASIR"}}}},
                          {"products",
                           {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"hargabeli", 3000}, {"sisa", 10},
                             {"kategori", "Buah"}, {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 4500}}}}},
                            {{"kode", "G1"}, {"nama", "Gula"}, {"hargajual", 16000}, {"hargabeli", 14000},
                             {"sisa", "25.5"}, {"skalaQty", 1000}, {"kategori", "Sembako"}}}},
                          {"customers", {{{"kode", "P1"}, {"nama", "Bu Ani"}}}}}}}});
    token = s["users"][0]["token"];
    store = s["stores"][0]["id"];
    // device() copies the store id into the headers, so this has to come after store is set;
    // earlier it would send an empty id.
    dev = device("dev-1", "rahasia-1");
    // Field sales come out of the seller's consigned stock, not the shelf.
    EXPECT_EQ(api.post("/api/_test/consigned-stock", {{"storeId", store}, {"email", "o@toko.id"}, {"items", {{{"kode", "A1"}, {"qty", 3}, {"harga", 4000}}}}}).status, 200);
    // The first claim in a new store gets seat 1. Tests that add a device count on this and expect
    // seat 2 for it.
    auto claim = api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}, {"label", "Kasir 1"}, {"platform", "android"}},
                          token, dev);
    EXPECT_EQ(claim.status, 200) << claim.body.dump();
    EXPECT_EQ(claim.body["seatNo"], 1);
  }
  // Only builds headers; it claims nothing. A test can therefore also use it for a device the
  // server has not met, or with a wrong secret.
  httplib::Headers device(const std::string& id, const std::string& secret) const {
    return {{"x-store-id", store}, {"x-device-id", id}, {"x-device-secret", secret}};
  }
  // A valid cash sale of Apel: 2 at 5000 makes 10000, which is the amount paid. The key identifies
  // the sale for resends, while nota is the number printed for people; the tests vary them
  // separately. The quantity is JSON so that it can be a number or text.
  json sale(const std::string& key, const std::string& nota, json qty = 2) const {
    return {{"nota", nota},
            {"transactionId", key},
            {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"hargabeli", 3000}, {"jumlah", qty},
                        {"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", 5000}}}},
            {"paymentMethod", "TUNAI"},
            {"paymentAmount", 10000},
            {"discountPercent", 0},
            {"taxPercent", 0},
            {"discountNominal", 0},
            {"taxNominal", 0},
            {"note", ""},
            {"pelangganKode", nullptr},
            {"diskonSumber", nullptr},
            {"createdAt", "2026-12-17T10:00:00.000Z"},
            {"sesiId", nullptr}};
  }
  // Without a cursor this asks for the full catalogue, with one for what changed since. A cursor
  // is opaque text and is encoded, because a reserved character such as & would otherwise break
  // the query.
  json sync(const std::string& cursor = "") const {
    std::string q = cursor.empty() ? "?qtyDesimal=1" : "?syncVersion=2&since=" + httplib::detail::encode_query_param(cursor) + "&qtyDesimal=1";
    auto a = api.get("/api/mobile/pos/sync" + q, token, dev);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body;
  }
  // Looks the product up in a new full pull, so it shows the present state as a device would get
  // it. An unknown or deleted code gives JSON null.
  json product(const std::string& kode) const {
    // Kept in a named variable on purpose: looping directly over a member of the returned
    // temporary would leave the loop with a dangling reference.
    json all = sync();
    for (const auto& p : all["products"])
      if (p["kode"] == kode) return p;
    return nullptr;
  }
  // Read through test control, so that the count of recorded sales does not depend on the answers
  // under test.
  json sales() const { return api.get("/api/_test/sales").body["sales"]; }
};

}  // namespace

TEST(Catalog, FullThenDeltaWithTombstones) {
  Shop s;
  json full = s.sync();
  EXPECT_EQ(full["mode"], "full");
  ASSERT_EQ(full["products"].size(), 2u);
  json gula = full["products"][1];
  EXPECT_EQ(gula["kode"], "G1");
  // The scaled product sends its stock as text and the whole-unit product as a number, so a reader
  // of the pull has to accept both.
  EXPECT_EQ(gula["sisa"], "25.5");
  EXPECT_EQ(gula["skalaQty"], 1000);
  EXPECT_EQ(full["products"][0]["sisa"], 10);
  EXPECT_EQ(full["categories"], json::array({"Buah", "Sembako"}));
  EXPECT_EQ(full["prices"], json::array({{{"kode_barang", "A1"}, {"kode_tipe", "GROSIR"}, {"harga", 4500}}}));
  EXPECT_EQ(full["customers"].size(), 1u);
  EXPECT_EQ(full["store"]["nama"], "Toko Sinkron");
  EXPECT_FALSE(full.contains("kebijakan"));  // no policy set: the pages keep theirs
  EXPECT_TRUE(full["serverTime"].is_string());
  // This one cursor is used for both deltas below, so the second still covers everything that
  // happened after the full pull.
  std::string cursor = full["cursor"];

  // Nothing changed: an empty delta.
  json quiet = s.sync(cursor);
  EXPECT_EQ(quiet["mode"], "delta");
  EXPECT_TRUE(quiet["products"].empty());

  // One change of each sort: an edit, a deletion and a new customer. In the delta they must turn
  // up in different places.
  ASSERT_EQ(s.api.call("PUT", "/api/mobile/products/A1", {{"hargajual", 5500}}, s.token, s.dev).status, 200);
  ASSERT_EQ(s.api.call("DELETE", "/api/mobile/products/G1", nullptr, s.token, s.dev).status, 200);
  ASSERT_EQ(s.api.post("/api/mobile/customers", {{"nama", "Pak Budi"}}, s.token, s.dev).status, 201);
  json delta = s.sync(cursor);
  EXPECT_EQ(delta["mode"], "delta");
  // Two products were touched but just the edited one is listed; the deleted one appears as a code
  // among the tombstones.
  ASSERT_EQ(delta["products"].size(), 1u);
  EXPECT_EQ(delta["products"][0]["hargajual"], 5500);
  EXPECT_EQ(delta["products"][0]["sisa"], 10);  // an update without stock keeps the stock
  EXPECT_EQ(delta["tombstones"]["products"], json::array({"G1"}));
  ASSERT_EQ(delta["customers"].size(), 1u);
  EXPECT_EQ(delta["customers"][0]["nama"], "Pak Budi");
  // The cursor has to move on after changes, or the next pull would deliver the same ones again.
  EXPECT_NE(delta["cursor"], cursor);

  // A cursor that is not this store's (or is garbage) gets the full catalogue.
  for (auto* bad : {"r1.00000000", "sampah", "r.x"}) EXPECT_EQ(s.sync(bad)["mode"], "full") << bad;
  EXPECT_EQ(s.sync()["products"].size(), 1u);  // the deleted product is gone from full answers
}

TEST(Catalog, StoreRecordPolicyAndLogo) {
  Shop s(json{{"alamat", "Jl. Merdeka 1"}, {"pajakppn", 11}, {"layananMeja", "COUNTER"},
          {"kebijakan", {{"hargaBawahModal", "IZINKAN"}, {"stokMinus", "TOLAK"}}},
          {"qris", {{"url", "https://contoh.id/qris.png"}, {"label", "QRIS Toko"}}}});
  json full = s.sync();
  EXPECT_EQ(full["store"]["alamat"], "Jl. Merdeka 1");
  EXPECT_EQ(full["store"]["pajakppn"], 11);
  // The setting is stored as layananMeja but goes out under the name layananMejaMode.
  EXPECT_EQ(full["store"]["layananMejaMode"], "COUNTER");
  EXPECT_EQ(full["store"]["avatarUrl"], nullptr);
  EXPECT_EQ(full["kebijakan"]["hargaBawahModal"], "IZINKAN");
  EXPECT_EQ(full["qris"]["label"], "QRIS Toko");

  // Changed at run time: a null policy goes out as null, a removed QRIS as null.
  ASSERT_EQ(s.api.post("/api/_test/store-settings", {{"storeId", s.store}, {"set", {{"kebijakan", nullptr}}}, {"unset", {"qris"}}})
                .status,
            200);
  // The changes touched only settings, and a pull from the earlier cursor still has to carry them.
  json changed = s.sync(full["cursor"]);
  // Reading a missing key of a mutable JSON object also yields null, so presence is checked first.
  // Otherwise a policy left out and a policy sent as null would look the same.
  ASSERT_TRUE(changed.contains("kebijakan"));
  EXPECT_EQ(changed["kebijakan"], nullptr);
  EXPECT_EQ(changed["qris"], nullptr);

  httplib::Client cli("127.0.0.1", s.api.q.port);
  httplib::Headers h = s.dev;
  // The device headers name the store and the device but carry no session, so the token is added
  // by hand for this separate client.
  h.emplace("Authorization", "Bearer " + s.token);
  // The length is given because the data holds NUL bytes: a string built from the literal alone
  // would end after 8 of the 16 bytes.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  httplib::MultipartFormDataItems form = {{"image", png, "logo.png", "image/png"}};
  auto up = cli.Post("/api/mobile/settings/logo", h, form);
  // The result is empty when no answer arrived at all, and it must not be dereferenced then.
  ASSERT_TRUE(up);
  ASSERT_EQ(up->status, 200) << up->body;
  std::string url = s.sync()["store"]["avatarUrl"];
  ASSERT_FALSE(url.empty());
  auto img = cli.Get(url);  // no session needed for the logo
  ASSERT_TRUE(img);
  EXPECT_EQ(img->status, 200);
  EXPECT_EQ(img->body, png);
  EXPECT_EQ(img->get_header_value("Content-Type"), "image/png");

  // File name and declared type both claim a PNG while the content is text. The 415 shows that the
  // content decides.
  httplib::MultipartFormDataItems fake = {{"image", "<script>alert(1)</script>", "x.png", "image/png"}};
  auto refused = cli.Post("/api/mobile/products/upload", h, fake);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 415);
  // A source path that climbs out of the upload folder with .. is answered like a missing image.
  EXPECT_EQ(cli.Get("/resources/image?src=/uploads/../qiro.db")->status, 404);
}

TEST(Checkout, ResendReturnsTheFirstAnswerAndRecordsOnce) {
  Shop s;
  auto first = s.api.post("/api/mobile/pos/checkout", s.sale("T261200001-1", "T261200001"), s.token, s.dev);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["nota"], "T261200001");
  // Same key and same content as the first send. The whole body has to match, so a device that
  // lost the first answer ends up with the same number.
  auto again = s.api.post("/api/mobile/pos/checkout", s.sale("T261200001-1", "T261200001"), s.token, s.dev);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(s.sales().size(), 1u);
  // 10 less 2 sold is 8. A resend that counted again would leave 6 and show 4 as sold.
  EXPECT_EQ(s.product("A1")["sisa"], 8);
  EXPECT_EQ(s.product("A1")["terjual"], 2);

  // Another sale that reuses the number gets a number of its own from the server.
  auto clash = s.api.post("/api/mobile/pos/checkout", s.sale("T261200001-2", "T261200001"), s.token, s.dev);
  ASSERT_EQ(clash.status, 200);
  EXPECT_NE(clash.body["nota"], "T261200001");
  EXPECT_EQ(s.sales().size(), 2u);
}

TEST(Checkout, DroppedAnswerThenResendCountsOnce) {
  Shop s;
  // Set for a single request: the next checkout loses its answer and the one after that works
  // normally.
  s.api.post("/api/_test/faults", {{"path", "/api/mobile/pos/checkout"}, {"mode", "drop"}, {"times", 1}});
  auto lost = s.api.post("/api/mobile/pos/checkout", s.sale("k-drop", "T261200005"), s.token, s.dev);
  // Status 0 stands for no HTTP answer at all, which leaves the device not knowing whether the
  // sale was recorded.
  EXPECT_EQ(lost.status, 0);
  auto resend = s.api.post("/api/mobile/pos/checkout", s.sale("k-drop", "T261200005"), s.token, s.dev);
  ASSERT_EQ(resend.status, 200);
  EXPECT_EQ(resend.body["nota"], "T261200005");
  EXPECT_EQ(s.sales().size(), 1u);
}

TEST(Checkout, ConcurrentDuplicatesRecordOnce) {
  Shop s;
  std::vector<std::thread> threads;
  // Sized before the threads start, so each writes its own element and the vector never moves. The
  // checks wait until after the joins and run on the main thread.
  std::vector<int> statuses(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      statuses[i] = s.api.post("/api/mobile/pos/checkout", s.sale("k-race", "T261200009"), s.token, s.dev).status;
    });
  for (auto& t : threads) t.join();
  // The losers of the race must get the ordinary success as well, not a conflict: to a device each
  // of the 16 is the same sale being confirmed.
  for (int st : statuses) EXPECT_EQ(st, 200);
  EXPECT_EQ(s.sales().size(), 1u);
  // One sale of 2 leaves 8, however many of the 16 requests were in progress together.
  EXPECT_EQ(s.product("A1")["sisa"], 8);
}

TEST(Checkout, SeatRefusals) {
  Shop s;
  struct Case {
    const char* name;
    httplib::Headers headers;
    const char* code;
  };
  // A request without device headers and one from an unknown device share a code. A known device
  // with a wrong secret gets its own, so the two situations can be told apart.
  const Case cases[] = {
      {"no device", {{"x-store-id", s.store}}, "DEVICE_NOT_CLAIMED"},
      {"unclaimed device", s.device("dev-baru", "x"), "DEVICE_NOT_CLAIMED"},
      {"wrong secret", s.device("dev-1", "bukan-rahasianya"), "DEVICE_SECRET_MISMATCH"},
  };
  for (const auto& c : cases) {
    // Each case has its own key, so none can be answered from an earlier sale, and afterwards none
    // may have been recorded.
    auto a = s.api.post("/api/mobile/pos/checkout", s.sale(std::string("k-") + c.name, "T261200002"), s.token, c.headers);
    EXPECT_EQ(a.status, 409) << c.name;
    EXPECT_EQ(a.body["code"], c.code) << c.name;
  }
  EXPECT_TRUE(s.sales().empty());

  // A recorded sale is still answered after the seat is gone; a new one waits for a seat.
  ASSERT_EQ(s.api.post("/api/mobile/pos/checkout", s.sale("k-ok", "T261200003"), s.token, s.dev).status, 200);
  ASSERT_EQ(s.api.post("/api/mobile/pos/device/release", json::object(), s.token, s.dev).body["released"], true);
  // The key is looked up before the seat is checked. In the other order a device could not learn
  // that a sale it sent before losing its seat had been recorded.
  EXPECT_EQ(s.api.post("/api/mobile/pos/checkout", s.sale("k-ok", "T261200003"), s.token, s.dev).status, 200);
  auto lost = s.api.post("/api/mobile/pos/checkout", s.sale("k-new", "T261200004"), s.token, s.dev);
  EXPECT_EQ(lost.status, 409);
  // The code differs from that of a device that never claimed: this one held a seat and lost it.
  EXPECT_EQ(lost.body["code"], "CLAIM_LOST");
  // A heartbeat without a seat is answered with null and does not give the seat back; only the
  // claim on the next line does.
  EXPECT_EQ(s.api.post("/api/mobile/pos/device/heartbeat", {{"pendingCount", 1}}, s.token, s.dev).body["seatNo"], nullptr);
  ASSERT_EQ(s.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}}, s.token, s.dev).body["seatNo"], 1);
  EXPECT_EQ(s.api.post("/api/mobile/pos/checkout", s.sale("k-new", "T261200004"), s.token, s.dev).status, 200);
  EXPECT_EQ(s.sales().size(), 2u);
}

TEST(Seats, LimitStaleSeatsAndTakeover) {
  // With two seats and the owner's device on the first, dev-2 fills the store and dev-3 finds no
  // room.
  Shop s(json{{"maxKursi", 2}});
  auto d2 = s.device("dev-2", "r2"), d3 = s.device("dev-3", "r3");
  EXPECT_EQ(s.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-2"}}, s.token, d2).body["seatNo"], 2);
  auto full = s.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-3"}}, s.token, d3);
  EXPECT_EQ(full.status, 200);
  // A full store is not an error for the claimer: the status is 200 and the missing seat number
  // tells it.
  EXPECT_EQ(full.body["seatNo"], nullptr);
  EXPECT_EQ(s.api.post("/api/mobile/pos/device/heartbeat", {{"pendingCount", 0}}, s.token, d2).body["seatNo"], 2);

  // An abandoned seat goes to the next claimer, and its old device learns it lost the claim.
  s.api.post("/api/_test/age-seat", {{"deviceId", "dev-2"}});
  // Nothing has been released; seat 2 is free for dev-3 only because the line before made the
  // claim of dev-2 look old.
  EXPECT_EQ(s.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-3"}}, s.token, d3).body["seatNo"], 2);
  auto lost = s.api.post("/api/mobile/pos/checkout", s.sale("k2", "K2261200001"), s.token, d2);
  EXPECT_EQ(lost.body["code"], "CLAIM_LOST");

  // dev-2 has no seat by now and asks for that of dev-1, which is still in use. Without force this
  // is a conflict; with force the seat number passes over and dev-1 loses its claim.
  auto busy = s.api.post("/api/mobile/pos/device/takeover", {{"targetDeviceId", "dev-1"}, {"force", false}}, s.token, d2);
  EXPECT_EQ(busy.status, 409);
  auto taken = s.api.post("/api/mobile/pos/device/takeover", {{"targetDeviceId", "dev-1"}, {"force", true}}, s.token, d2);
  ASSERT_EQ(taken.status, 200);
  EXPECT_EQ(taken.body["seatNo"], 1);
  EXPECT_EQ(s.api.post("/api/mobile/pos/checkout", s.sale("k1", "T261200001"), s.token, s.dev).body["code"], "CLAIM_LOST");
  auto devices = s.api.get("/api/mobile/pos/device", s.token, s.dev);
  // Three devices are listed for two seats, because a device that lost its seat stays known. The
  // request itself comes from dev-1, which has no seat any more.
  EXPECT_EQ(devices.body["devices"].size(), 3u);
}

TEST(Seats, AMemberWhoseRightsDoNotReachTheCounterIsGivenNoneAndTakesNoCashiersSeat) {
  Api api;
  // These two overrides turn the roles round: a cashier without the counter and a salesman with
  // it. The result must therefore follow the level and not the role's name.
  json kasir_without_pos = {{"levels", {{"POS", 0}, {"CUSTOMERS", 1}}}};
  json sales_with_pos = {{"levels", {{"SALES", 3}, {"POS", 1}}}};
  auto seeded = api.seed({{"users", {{{"email", "o@lapangan.id"}, {"password", "pemilik-123"}},
                                     {{"email", "s@lapangan.id"}, {"password", "sales-1234"}},
                                     {{"email", "k@lapangan.id"}, {"password", "kasir-1234"}},
                                     {{"email", "p@lapangan.id"}, {"password", "sales-5678"}}}},
                          {"stores",
                           {{{"name", "Toko Lapangan"},
                             {"owner", "o@lapangan.id"},
                             {"settings", {{"maxKursi", 2}}},
                             {"members", {{{"email", "s@lapangan.id"}, {"role", "SALES"}},
                                          {{"email", "k@lapangan.id"}, {"role", "KASIR"}, {"rights", kasir_without_pos}},
                                          {{"email", "p@lapangan.id"}, {"role", "SALES"}, {"rights", sales_with_pos}}}},
                             {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"sisa", 10}}}}}}}});
  std::string store = seeded["stores"][0]["id"];
  // The secret is derived from the id, so repeated calls for one device give matching headers
  // without being remembered.
  auto device = [&](const std::string& id) {
    return httplib::Headers{{"x-store-id", store}, {"x-device-id", id}, {"x-device-secret", "rahasia-" + id}};
  };
  // The index is the position in the seeded user list, and the user field of the cases below
  // relies on it: 0 owner, 1 salesman, 2 cashier, 3 salesman with the counter.
  auto token = [&](int i) { return seeded["users"][i]["token"].get<std::string>(); };
  struct Case {
    const char* who;
    int user;
    json seat;
  } cases[] = {
      {"a salesman", 1, nullptr},
      {"a cashier whose counter level was taken away", 2, nullptr},
      {"a salesman granted the counter", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    std::string id = "hp-" + std::to_string(c.user);
    // Asked on every synchronisation of the frame: an answer, never a refusal, and the same each time.
    for (int i = 0; i < 2; ++i) {
      auto claim = api.post("/api/mobile/pos/device/claim", {{"deviceId", id}, {"label", "HP"}}, token(c.user), device(id));
      EXPECT_EQ(claim.status, 200) << claim.body.dump();
      // The second round must give the same answer as the first: a repeated claim neither takes
      // another seat nor loses the one held.
      EXPECT_EQ(claim.body["seatNo"], c.seat) << claim.body.dump();
      // A null seat comes with a message, so the device can say why it has none.
      if (c.seat.is_null()) EXPECT_FALSE(claim.body.value("message", "").empty());
      EXPECT_EQ(api.post("/api/mobile/pos/device/heartbeat", {{"pendingCount", 0}}, token(c.user), device(id)).body["seatNo"], c.seat);
    }
    // Taking a seat over is something the member asks for: that stays refused.
    if (c.seat.is_null())
      EXPECT_EQ(api.post("/api/mobile/pos/device/takeover", {{"targetDeviceId", "kasir-1"}}, token(c.user), device(id)).status, 403);
  }
  // Of the store's two seats one is still there for the cashier, and no phone without counter rights holds one.
  EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "kasir-1"}}, token(0), device("kasir-1")).body["seatNo"], 2);
  // The two are hp-3, the salesman granted the counter, and the owner's kasir-1. The phones of the
  // other two members asked twice each and hold nothing.
  auto seats = api.get("/api/_test/seats").body["seats"];
  EXPECT_EQ(seats.size(), 2u) << seats.dump();
  // The salesman's field sales need no seat; a counter sale still does, and his rights do not reach it anyway.
  ASSERT_EQ(api.post("/api/_test/consigned-stock", {{"storeId", store}, {"email", "s@lapangan.id"}, {"items", {{{"kode", "A1"}, {"qty", 2}, {"harga", 4000}}}}}).status, 200);
  // The field sale leaves its nota empty, and its key is called idempotencyKey where the counter
  // sale uses transactionId.
  json field = {{"idempotencyKey", "sales-1"}, {"nota", ""},
                {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"jumlah", 1}}}},
                {"metode", "TUNAI"}, {"pelanggan", "Pelanggan Umum"}};
  EXPECT_EQ(api.post("/api/mobile/sales/checkout", field, token(1), device("hp-1")).status, 200);
  json counter = {{"transactionId", "T261200009-1"}, {"nota", "T261200009"},
                  {"items", {{{"kode", "A1"}, {"jumlah", 1}, {"harga", 5000}}}}};
  // The device has no seat either, but the answer is 403 and not the 409 of a missing seat: rights
  // are judged first.
  EXPECT_EQ(api.post("/api/mobile/pos/checkout", counter, token(1), device("hp-1")).status, 403);
}

TEST(Checkout, BatchAnswersPerRowAndRepeatsSafely) {
  Shop s;
  json bad = s.sale("b-bad", "T261200012");
  bad["items"][0]["jumlah"] = "1.5";  // Apel has scale 1
  // Two good rows, a bad one and a repeat of the first. The results are read by position, so they
  // must keep this order and have one element per row.
  json batch = {{"transactions", {s.sale("b-1", "T261200010"), s.sale("b-2", "T261200011"), bad, s.sale("b-1", "T261200010")}}};
  auto a = s.api.post("/api/mobile/pos/checkout/batch", batch, s.token, s.dev);
  // The batch succeeds although a row fails; whoever sends it has to look at ok in each result.
  ASSERT_EQ(a.status, 200) << a.body.dump();
  const json& r = a.body["results"];
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], (json{{"idempotencyKey", "b-1"}, {"ok", true}, {"nota", "T261200010"}, {"error", nullptr}}));
  EXPECT_EQ(r[1]["ok"], true);
  EXPECT_EQ(r[2]["ok"], false);
  EXPECT_TRUE(r[2]["error"].is_string());
  EXPECT_EQ(r[3]["nota"], "T261200010");  // the duplicate inside the batch is the same sale
  // Four rows but two sales: the bad row is left out without undoing its neighbours, and the
  // repeat adds nothing.
  EXPECT_EQ(s.sales().size(), 2u);

  auto again = s.api.post("/api/mobile/pos/checkout/batch", batch, s.token, s.dev);
  // After a complete resend the good rows report what they did the first time, and the count stays
  // at 2.
  EXPECT_EQ(again.body["results"][0], r[0]);
  EXPECT_EQ(again.body["results"][1], r[1]);
  EXPECT_EQ(s.sales().size(), 2u);

  json big = {{"transactions", json::array()}};
  // 26 distinct sales, one more than a batch may hold. Keys and numbers are unique so that the
  // size is the sole reason for the refusal.
  for (int i = 0; i < 26; ++i) big["transactions"].push_back(s.sale("x" + std::to_string(i), "T2612" + std::to_string(10000 + i)));
  auto refused = s.api.post("/api/mobile/pos/checkout/batch", big, s.token, s.dev);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body["code"], "BATCH_TOO_LARGE");
  // Dropping index 25 leaves 25 rows, which is accepted.
  big["transactions"].erase(25);
  EXPECT_EQ(s.api.post("/api/mobile/pos/checkout/batch", big, s.token, s.dev).status, 200);
  // 2 from before and 25 from this batch. Had the oversized batch been recorded in part, its rows
  // would have been repeats here, so the refusal is checked by its status and code above.
  EXPECT_EQ(s.sales().size(), 27u);

  auto unseated = s.api.post("/api/mobile/pos/checkout/batch", {{"transactions", {s.sale("n-1", "T261209999")}}}, s.token,
                             s.device("dev-x", "y"));
  // A missing seat concerns the sender, not a single row, so the whole batch is refused instead of
  // giving an error per row.
  EXPECT_EQ(unseated.status, 409);
  EXPECT_EQ(unseated.body["code"], "DEVICE_NOT_CLAIMED");
}

TEST(Checkout, IdempotencyIsScopedPerStoreAndDevice) {
  Shop s;
  auto k = s.api.post("/api/auth/sign-in/email", {{"email", "k@toko.id"}, {"password", "kasir-1234"}}).body["token"];
  // The second device works in the same store with a seat of its own; its numbers start with K2
  // where those of seat 1 start with T.
  auto d2 = s.device("dev-2", "r2");
  ASSERT_EQ(s.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-2"}}, k, d2).body["seatNo"], 2);
  ASSERT_EQ(s.api.post("/api/mobile/pos/checkout", s.sale("same-key", "T261200001"), s.token, s.dev).status, 200);
  ASSERT_EQ(s.api.post("/api/mobile/pos/checkout", s.sale("same-key", "K2261200001"), k, d2).status, 200);
  // One key from two devices is two sales. If keys were compared across the store, the second
  // device would get the other's answer and its sale would be lost.
  EXPECT_EQ(s.sales().size(), 2u);
}


TEST(Checkout, InvalidPayloadsAreRefused) {
  Shop s;
  struct Case {
    const char* name;
    // Each case changes a valid sale in one place, so the refusal can be put down to that change.
    std::function<void(json&)> spoil;
  };
  const Case cases[] = {
      {"no key", [](json& p) { p.erase("transactionId"); }},
      {"no nota", [](json& p) { p["nota"] = ""; }},
      {"no items", [](json& p) { p["items"] = json::array(); }},
      {"zero qty", [](json& p) { p["items"][0]["jumlah"] = 0; }},
      {"text qty", [](json& p) { p["items"][0]["jumlah"] = "dua"; }},
      {"negative price", [](json& p) { p["items"][0]["harga"] = -5; }},
  };
  int i = 0;
  for (const auto& c : cases) {
    // The counter gives each case a new key, so that an answer kept for one case cannot stand in
    // for the next.
    json p = s.sale("bad-" + std::to_string(i++), "T261200001");
    c.spoil(p);
    auto a = s.api.post("/api/mobile/pos/checkout", p, s.token, s.dev);
    EXPECT_EQ(a.status, 400) << c.name << " " << a.body.dump();
    EXPECT_TRUE(a.body["message"].is_string()) << c.name;
  }
  EXPECT_TRUE(s.sales().empty());
  // A refused sale must not have moved stock on its way to the refusal: Apel still has its seeded
  // 10.
  EXPECT_EQ(s.product("A1")["sisa"], 10);
}

TEST(Checkout, DecimalQuantitiesMoveStockExactly) {
  Shop s;
  json p = s.sale("g-1", "T261200001");
  // The item is replaced as a whole, and the quantity is sent as text to keep it an exact decimal.
  p["items"][0] = {{"kode", "G1"}, {"nama", "Gula"}, {"harga", 16000}, {"hargabeli", 14000}, {"jumlah", "0.25"}};
  auto a = s.api.post("/api/mobile/pos/checkout", p, s.token, s.dev);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // 25.5 less 0.25 is exactly 25.25, and the total is 16000 times 0.25, which is 4000. Both are
  // compared without a tolerance.
  EXPECT_EQ(s.product("G1")["sisa"], "25.25");
  EXPECT_EQ(s.sales()[0]["total"], 4000);
}

TEST(Checkout, LastNotaFollowsTheSeatPrefixAndDeletedSalesBecomeTombstones) {
  Shop s;
  // Four digits of year and month and the closing NUL fit well within the buffer.
  char ym[8];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // The numbers are built from the local clock, unlike the fixed ones in other tests. When the
  // clock gives 2612, nota7 is T261200007.
  localtime_r(&t, &tm);
  std::strftime(ym, sizeof ym, "%y%m", &tm);
  std::string nota7 = std::string("T") + ym + "00007", nota3 = std::string("T") + ym + "00003";
  EXPECT_EQ(s.sync()["lastNota"], nullptr);
  // The higher number is recorded first. The last number must therefore be the highest one, not
  // that of the most recent sale.
  s.api.post("/api/mobile/pos/checkout", s.sale("n7", nota7), s.token, s.dev);
  s.api.post("/api/mobile/pos/checkout", s.sale("n3", nota3), s.token, s.dev);
  json full = s.sync();
  EXPECT_EQ(full["lastNota"], nota7);
  std::string cursor = full["cursor"];
  // Deleting the lower number leaves the highest alone. The delta then reports it twice: as a
  // plain number, and as an object that also has the time of deletion.
  ASSERT_EQ(s.api.post("/api/_test/delete-sale", {{"nota", nota3}}).status, 200);
  json delta = s.sync(cursor);
  EXPECT_EQ(delta["tombstones"]["sales"], json::array({nota3}));
  ASSERT_EQ(delta["tombstones"]["salesDihapus"].size(), 1u);
  EXPECT_EQ(delta["tombstones"]["salesDihapus"][0]["nota"], nota3);
  EXPECT_TRUE(delta["tombstones"]["salesDihapus"][0]["deletedAt"].is_string());
}

TEST(Writes, ServiceFieldSaleStockAndExpenseAreIdempotent) {
  Shop s;
  json service = {{"idempotencyKey", "layanan-1"},
                  {"items", {{{"jenis", "UMUM"}, {"produkId", "J1"}, {"nama", "Potong rambut"}, {"qty", 1},
                              {"modal", 0}, {"hargajual", 30000}, {"nominalPokok", 0}, {"fee", 0}, {"feeMode", nullptr}}}},
                  {"metode", "TUNAI"},
                  {"diskonPersen", 0},
                  {"diskonNominal", 0}};
  auto l1 = s.api.post("/api/mobile/layanan/checkout", service, s.token, s.dev);
  ASSERT_EQ(l1.status, 200) << l1.body.dump();
  EXPECT_GT(l1.body["transaksi"][0]["no"].get<int>(), 0);
  // The body includes the transaction number assigned on the first send, so equality shows that no
  // second number was given out.
  EXPECT_EQ(s.api.post("/api/mobile/layanan/checkout", service, s.token, s.dev).body, l1.body);

  json field = {{"idempotencyKey", "sales-1"}, {"nota", ""},
                {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"jumlah", 1}}}},
                {"metode", "TUNAI"}, {"pelanggan", "Pelanggan Umum"}};
  auto f1 = s.api.post("/api/mobile/sales/checkout", field, s.token, s.dev);
  ASSERT_EQ(f1.status, 200) << f1.body.dump();
  // The field sale was sent with an empty nota, so the number in the answer comes from the server.
  EXPECT_FALSE(f1.body["nota"].get<std::string>().empty());
  EXPECT_EQ(s.api.post("/api/mobile/sales/checkout", field, s.token, s.dev).body, f1.body);
  // One service and one field sale: both kinds land in the same list, and neither resend added to
  // it.
  EXPECT_EQ(s.sales().size(), 2u);

  // An incoming move adds 5 to the shelf. It is sent twice, and the stock check further down would
  // show 18 instead of 13 if the resend had counted.
  json in = {{"arah", "MASUK"}, {"idempotencyKey", "tulis-1"}, {"supplier", nullptr},
             {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 5}, {"batchNo", nullptr}, {"expired", nullptr}}}}};
  auto m1 = s.api.post("/api/mobile/stock/moves", in, s.token, s.dev);
  ASSERT_EQ(m1.status, 200) << m1.body.dump();
  EXPECT_EQ(s.api.post("/api/mobile/stock/moves", in, s.token, s.dev).body, m1.body);
  // An outgoing move has to state a reason, which the incoming one does not carry.
  json out = {{"arah", "KELUAR"}, {"idempotencyKey", "tulis-2"}, {"reasonType", "RUSAK"}, {"description", ""},
              {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 2}}}}};
  ASSERT_EQ(s.api.post("/api/mobile/stock/moves", out, s.token, s.dev).status, 200);
  // The field sale took its unit from the salesman's consigned stock: the shelf moved by the stock moves alone.
  EXPECT_EQ(s.product("A1")["sisa"], 10 + 5 - 2);

  json unknown = in;
  // A new key is needed here: with the old one the request would count as a resend of the accepted
  // move and the unknown product might go unnoticed.
  unknown["idempotencyKey"] = "tulis-3";
  unknown["cart"][0]["kode"] = "TIDAK-ADA";
  EXPECT_EQ(s.api.post("/api/mobile/stock/moves", unknown, s.token, s.dev).status, 400);
  json badreason = out;
  badreason["idempotencyKey"] = "tulis-4";
  // A reason outside the accepted set is refused; apart from this and the key the move equals the
  // one that passed.
  badreason["reasonType"] = "HILANG";
  EXPECT_EQ(s.api.post("/api/mobile/stock/moves", badreason, s.token, s.dev).status, 400);

  json expense = {{"nama", "Listrik"}, {"tipe", "Utilitas"}, {"biaya", 150000}, {"tanggal", "2026-12-17"},
                  {"idempotencyKey", "tulis-5"}};
  auto e1 = s.api.post("/api/mobile/admin/expenses", expense, s.token, s.dev);
  ASSERT_EQ(e1.status, 200) << e1.body.dump();
  // The resend must return the same kode, and the count at the end confirms that one expense was
  // written.
  EXPECT_EQ(s.api.post("/api/mobile/admin/expenses", expense, s.token, s.dev).body["kode"], e1.body["kode"]);
  expense["biaya"] = 0;
  // Changed together with the amount, so that the zero is judged as a new expense and not answered
  // from the recorded one.
  expense["idempotencyKey"] = "tulis-6";
  EXPECT_EQ(s.api.post("/api/mobile/admin/expenses", expense, s.token, s.dev).status, 400);
  auto writes = s.api.get("/api/_test/writes").body;
  // Two accepted moves. The resend and the two refused requests left no trace.
  EXPECT_EQ(writes["stockMoves"].size(), 2u);
  EXPECT_EQ(writes["expenses"].size(), 1u);
}

TEST(Products, ListSearchAndRights) {
  Shop s;
  auto all = s.api.get("/api/mobile/products?page=1", s.token, s.dev);
  ASSERT_EQ(all.status, 200);
  EXPECT_EQ(all.body["products"].size(), 2u);
  EXPECT_EQ(all.body["totalPages"], 1);
  EXPECT_EQ(all.body["can"]["create"], true);
  // Part of the name in lower case is enough to find Gula.
  EXPECT_EQ(s.api.get("/api/mobile/products?search=gul&page=1", s.token, s.dev).body["products"].size(), 1u);
  // %25 arrives as a single percent sign. In an SQL LIKE pattern it would match both products, so
  // zero hits show that it is taken literally.
  EXPECT_EQ(s.api.get("/api/mobile/products?search=%25&page=1", s.token, s.dev).body["products"].size(), 0u);
  EXPECT_EQ(s.api.get("/api/mobile/products?kategori=Buah&page=1", s.token, s.dev).body["products"].size(), 1u);
  // Sent without a kode, so the server has to choose one; the next lines use it to fetch the
  // product again.
  auto created = s.api.post("/api/mobile/products", {{"nama", "Jeruk"}, {"hargajual", 7000}}, s.token, s.dev);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(s.api.get("/api/mobile/products/" + created.body["kode"].get<std::string>(), s.token, s.dev).body["product"]["nama"], "Jeruk");
  EXPECT_EQ(s.api.post("/api/mobile/products", {{"kode", "A1"}, {"nama", "Dua"}}, s.token, s.dev).status, 409);
  auto k = s.api.post("/api/auth/sign-in/email", {{"email", "k@toko.id"}, {"password", "kasir-1234"}}).body["token"];
  // The cashier sends valid data with the owner's device headers, so the refusal comes from the
  // cashier's own rights.
  auto kasir = s.api.post("/api/mobile/products", {{"nama", "Liar"}}, k, s.dev);
  EXPECT_EQ(kasir.status, 403);
  // This reserved code asks for the data of an empty customer form: no customer, but a proposed
  // code for the next one. Searching from position 0 tests that the proposal starts with PLG.
  auto baru = s.api.get("/api/mobile/customers/__baru__", s.token, s.dev).body;
  EXPECT_EQ(baru["customer"], nullptr);
  EXPECT_EQ(baru["nextKode"].get<std::string>().rfind("PLG", 0), 0u);
  // The proposed code is sent back as it was given, and the inactive status sets this customer
  // apart from the seeded one in the filter below.
  ASSERT_EQ(s.api.post("/api/mobile/customers",
                       {{"kode", baru["nextKode"]}, {"nama", "Pak Joko"}, {"nohp", "0812"}, {"status", "Non-Aktif"},
                        {"kodeTipeHarga", "UMUM"}},
                       s.token, s.dev).status,
            201);
  auto aktif = s.api.get("/api/mobile/customers?status=Aktif&page=1", s.token, s.dev).body;
  ASSERT_EQ(aktif["customers"].size(), 1u);  // Bu Ani only
  auto joko = s.api.get("/api/mobile/customers/" + baru["nextKode"].get<std::string>(), s.token, s.dev).body["customer"];
  EXPECT_EQ(joko["status"], "Non-Aktif");
  EXPECT_EQ(joko["kodeTipeHarga"], "UMUM");
  // The search text is the new customer's phone number and does not occur in a name, so the search
  // has to cover that field.
  EXPECT_EQ(s.api.get("/api/mobile/customers?search=0812&page=1", s.token, s.dev).body["customers"].size(), 1u);
}

TEST(Catalog, GeneratedCataloguesAndAtomicSeeding) {
  Api api;
  // The fault sits in the last product, behind a valid user and a valid product. Anything written
  // along the way must be undone for the address to be free afterwards.
  auto bad = api.post("/api/_test/seed",
                      {{"users", {{{"email", "x@toko.id"}, {"password", "pemilik-123"}}}},
                       {"stores", {{{"name", "Rusak"}, {"owner", "x@toko.id"},
                                    {"products", {{{"kode", "OK1"}, {"nama", "Baik"}}, {{"kode", ""}, {"nama", "Tanpa kode"}}}}}}}});
  EXPECT_EQ(bad.status, 400);
  // Nothing of the broken fixture stays: the e-mail is still free.
  EXPECT_FALSE(api.sign_up("x@toko.id").empty());

  auto s = api.seed({{"users", {{{"email", "g@toko.id"}, {"password", "pemilik-123"}}}},
                     {"stores", {{{"name", "Gudang"}, {"owner", "g@toko.id"}, {"generateProducts", 120}}}}});
  // The headers name the store but no device, so pulling the catalogue works without holding a
  // seat.
  auto a = api.get("/api/mobile/pos/sync?qtyDesimal=1", s["users"][0]["token"], {{"x-store-id", s["stores"][0]["id"]}});
  ASSERT_EQ(a.status, 200);
  // All 120 arrive in one answer; the full pull is not split into pages. Generated codes are
  // numbered from 1 with six digits.
  EXPECT_EQ(a.body["products"].size(), 120u);
  EXPECT_EQ(a.body["products"][0]["kode"], "BRG000001");
}
