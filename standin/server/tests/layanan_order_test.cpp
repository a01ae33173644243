// Service orders: writes replayed by their client id, the talent's check-in within the radius, one running job,
// charging once, and the rights managers need to assign and cancel.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Each test builds its own Order, which seeds a store that enforces a 100 m radius, two talents
// and two presets. The helpers send requests and hand back the answers; apart from the talent
// lookup they check nothing, so a test has to look at the status itself.
struct Order {
  Api api;
  std::string owner, ani, budi, store, preset;
  httplib::Headers devO, devA, devB;

  Order() {
    // The order of the users here decides the indexes by which their tokens are read below.
    auto s = api.seed({{"users", {{{"email", "o@order.id"}, {"password", "pemilik-123"}},
                                  {{"email", "ani@order.id"}, {"password", "talent-123"}, {"name", "Ani"}},
                                  {{"email", "budi@order.id"}, {"password", "talent-123"}, {"name", "Budi"}}}},
                       {"stores",
                        {{{"name", "Toko Order"},
                          {"owner", "o@order.id"},
                          {"settings", {{"lokasiMode", "ENFORCE"}, {"radiusM", 100}}},
                          {"members", {{{"email", "ani@order.id"}, {"role", "KASIR"}, {"jabatan", "Teknisi"}},
                                       {{"email", "budi@order.id"}, {"role", "KASIR"}}}},
                          {"layananPreset",
                           {{{"id", "ac"}, {"jenis", "JASA"}, {"nama", "Servis AC"}, {"hargajual", 150000}, {"perluJadwal", true}},
                            {{"id", "freon"}, {"jenis", "JASA"}, {"nama", "Isi Freon"}, {"hargajual", 50000}}}}}}}});
    owner = s["users"][0]["token"];
    ani = s["users"][1]["token"];
    budi = s["users"][2]["token"];
    store = s["stores"][0]["id"];
    // A device travels in the headers of each request, so a token has to be paired with the
    // headers of the same person.
    devO = {{"x-store-id", store}, {"x-device-id", "dev-o"}, {"x-device-secret", "rahasia-o"}};
    devA = {{"x-store-id", store}, {"x-device-id", "dev-a"}, {"x-device-secret", "rahasia-a"}};
    devB = {{"x-store-id", store}, {"x-device-id", "dev-b"}, {"x-device-secret", "rahasia-b"}};
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and does not
    // compile in a constructor.
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-o"}, {"label", "O"}}, owner, devO).status, 200);
  }
  // Orders name a talent by id, which the seed step is not asked for here, so the id is looked up
  // by name in the managers' list.
  std::string talentId(const std::string& nama) {
    auto r = api.get("/api/mobile/layanan/order/manage?only=talents", owner, devO);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    for (const auto& t : r.body["talents"])
      if (t["nama"] == nama) return t["id"];
    // An unknown name gives an empty id, which create() would pass on as an order without a
    // talent. The first test asserts against this.
    return "";
  }
  // The client id is the replay key: the same one gives the same order, so tests that want two
  // orders must pass two ids. With coords set to false the order has no position to measure a
  // check-in against.
  Answer create(const std::string& client, const std::string& talent, bool coords = true) {
    json rec = {{"produkId", "ac"}, {"namaLayanan", "Servis AC"}, {"jadwal", "2026-12-20T02:00:00.000Z"},
                {"pelanggan", "Bu Ani"}, {"alamat", "Jl. Merdeka 1"}, {"talentId", talent}};
    if (coords) {
      rec["latitude"] = -7.0212;
      rec["longitude"] = 107.8601;
    }
    return api.post("/api/mobile/layanan/order", {{"action", "create-order"}, {"clientId", client}, {"order", rec}}, owner, devO);
  }
  // The body decides what happens, through "action" or "intent". Token and device are parameters
  // so that a test can act as either talent.
  Answer act(const std::string& token, const httplib::Headers& dev, const json& body) {
    return api.post("/api/mobile/layanan/order", body, token, dev);
  }
  // The query is appended as it is, so it must bring its own "?". The status is dropped; a refused
  // request shows up as missing fields in the caller.
  json manage(const std::string& q = "") { return api.get("/api/mobile/layanan/order/manage" + q, owner, devO).body; }
};

}  // namespace

TEST(LayananOrder, CreateOrderIsRecordedOncePerClientIdAndChecksTheSchedule) {
  Order t;
  std::string ani = t.talentId("Ani");
  ASSERT_FALSE(ani.empty());
  auto a = t.create("klien-1", ani);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // Comparing whole bodies covers the order id as well, so a replay that made a new order would
  // fail here.
  EXPECT_EQ(t.create("klien-1", ani).body, a.body);
  EXPECT_EQ(t.manage()["total"], 1);
  EXPECT_EQ(a.body["order"]["status"], "DITUGASKAN");
  // The "ac" preset is seeded with perluJadwal, which is why an empty talent is refused.
  EXPECT_EQ(t.create("klien-2", "").body["message"], "Talent wajib dipilih untuk order berjadwal.");
  // Posted directly because create() fills in a valid schedule. The talent is valid, which leaves
  // "besok" as the thing to refuse.
  auto bad = t.api.post("/api/mobile/layanan/order",
                        {{"action", "create-order"}, {"order", {{"produkId", "ac"}, {"jadwal", "besok"}, {"talentId", ani}}}},
                        t.owner, t.devO);
  EXPECT_EQ(bad.body["message"], "Jadwal tidak valid.");
  // Still the one order from the start: neither refused request left a record.
  EXPECT_EQ(t.manage()["total"], 1);
}

TEST(LayananOrder, CheckInNeedsThePositionWithinTheRadiusAndOneRunningJob) {
  Order t;
  std::string ani = t.talentId("Ani");
  std::string o1 = t.create("k1", ani).body["order"]["id"];
  std::string o2 = t.create("k2", ani).body["order"]["id"];
  // The coordinates are json values, not doubles, so that a test can send null for a position the
  // phone did not give.
  auto ci = [&](const std::string& id, json lat, json lng) {
    return t.act(t.ani, t.devA, {{"action", "check-in"}, {"orderId", id}, {"latitude", lat}, {"longitude", lng}});
  };
  // A position that is missing is a 400, while one that is known but too far away is a 403.
  auto none = ci(o1, nullptr, nullptr);
  EXPECT_EQ(none.status, 400);
  EXPECT_EQ(none.body["message"], "Izin lokasi diperlukan untuk order ini");
  // About 1.1 km north of the address.
  auto far = ci(o1, -7.0112, 107.8601);
  EXPECT_EQ(far.status, 403);
  EXPECT_EQ(far.body["message"], "Lokasi Anda 1112 m dari alamat order (batas 100 m).");
  // Another talent's order is not hers to start.
  EXPECT_EQ(t.act(t.budi, t.devB, {{"action", "check-in"}, {"orderId", o1}, {"latitude", -7.0212}, {"longitude", 107.8601}}).status, 403);
  // 0.0002 degree of latitude is about 22 m and 0.0001 degree of longitude about 11 m, together
  // some 25 m and well within the 100 m.
  auto near = ci(o1, -7.0214, 107.8602);
  ASSERT_EQ(near.status, 200) << near.body.dump();
  // Checking in again to the running order gives back the same session instead of opening another
  // or failing.
  EXPECT_EQ(ci(o1, -7.0214, 107.8602).body["sesi"], near.body["sesi"]);
  // The position matches exactly here, which leaves the running first order as the ground for the
  // 409.
  auto second = ci(o2, -7.0212, 107.8601);
  EXPECT_EQ(second.status, 409);
  EXPECT_EQ(second.body["message"], "Selesaikan order berjalan dulu");
  json status = t.api.get("/api/mobile/layanan/order", t.ani, t.devA).body;
  // The refused check-in must not have replaced the running order. The mode and radius below are
  // the ones seeded in the store's settings.
  EXPECT_EQ(status["active"]["orderId"], o1);
  EXPECT_EQ(status["config"]["mode"], "ENFORCE");
  EXPECT_EQ(status["config"]["defaultRadiusM"], 100);
}

TEST(LayananOrder, ExtraItemAndChargeAreReplayedAndChargedOnce) {
  Order t;
  std::string ani = t.talentId("Ani");
  // Created without coordinates, so that the check-in below can go without a position even though
  // the store's mode is ENFORCE.
  std::string id = t.create("k1", ani, false).body["order"]["id"];
  ASSERT_EQ(t.act(t.ani, t.devA, {{"action", "check-in"}, {"orderId", id}}).status, 200);
  // The item carries a product and a quantity but no price; the 50000 expected below is the price
  // of the seeded preset.
  json item = {{"intent", "add-item"}, {"clientId", "item-1"}, {"orderId", id}, {"item", {{"produkId", "freon"}, {"qty", 2}}}};
  auto i1 = t.act(t.ani, t.devA, item);
  ASSERT_EQ(i1.status, 200) << i1.body.dump();
  // The identical body, client id included, must give the identical answer. The total further down
  // confirms that the item was added once.
  EXPECT_EQ(t.act(t.ani, t.devA, item).body, i1.body);
  ASSERT_EQ(i1.body["order"]["items"].size(), 1u);
  EXPECT_EQ(i1.body["order"]["items"][0]["harga"], 50000);
  ASSERT_EQ(t.act(t.ani, t.devA, {{"action", "check-out"}, {"orderId", id}}).status, 200);
  json preview = t.api.get("/api/mobile/layanan/order?only=bayar&orderId=" + id, t.ani, t.devA).body;
  // 150000 for the service plus 2 × 50000 for the extra item is 250000. Had the replay added the
  // item again, this would be 350000.
  EXPECT_EQ(preview["total"], 250000);
  EXPECT_EQ(preview["bisaDitagihDariHp"], true);
  // The order's own service takes the first row, so the extra item is at index 1.
  EXPECT_EQ(preview["baris"][1]["sumber"], "TAMBAHAN");
  json pay = {{"intent", "selesaikan-tagih"}, {"clientId", "tagih-1"}, {"orderId", id}, {"metode", "TUNAI"}, {"sesiId", nullptr}};
  auto p1 = t.act(t.ani, t.devA, pay);
  ASSERT_EQ(p1.status, 200) << p1.body.dump();
  // A retry after a lost answer is told it was paid, not refused.
  EXPECT_EQ(t.act(t.ani, t.devA, pay).body, p1.body);
  // A new client id makes this a new request rather than a retry, so it meets the order's paid
  // state and gets a 409.
  pay["clientId"] = "tagih-2";
  auto again = t.act(t.ani, t.devA, pay);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["message"], "Order ini sudah ditagih");
  // The recorded sales are read back as well, because the answers alone would not show a second
  // sale.
  json sales = t.api.get("/api/_test/sales?kind=LAYANAN").body["sales"];
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0]["total"], 250000);
}

TEST(LayananOrder, ManagingNeedsItsRightsAndAServiceSaleMakesAndChargesOrders) {
  Order t;
  std::string ani = t.talentId("Ani");
  std::string id = t.create("k1", ani).body["order"]["id"];
  // A KASIR reaches neither the list (POS 3 but no assign/cancel actions for writes) nor the writes.
  EXPECT_EQ(t.api.post("/api/mobile/layanan/order/manage", {{"action", "assign"}, {"orderId", id}, {"talentId", ani}}, t.ani, t.devA).status, 403);
  EXPECT_EQ(t.api.post("/api/mobile/layanan/order/manage", {{"action", "cancel"}, {"orderId", id}}, t.ani, t.devA).status, 403);
  // The list does answer her, with canWrite false; the owner's answer below has it true.
  EXPECT_EQ(t.api.get("/api/mobile/layanan/order/manage", t.ani, t.devA).body["canWrite"], false);
  EXPECT_EQ(t.manage()["canWrite"], true);

  // Prepaid: a line with a schedule record creates the order, charged by the sale; a line charging an order
  // that was cancelled warns.
  ASSERT_EQ(t.api.post("/api/mobile/layanan/order/manage", {{"action", "cancel"}, {"orderId", id}}, t.owner, t.devO).status, 200);
  json sale = {{"idempotencyKey", "layanan-1"},
               {"metode", "TUNAI"},
               {"items",
                {{{"jenis", "JASA"}, {"produkId", "ac"}, {"nama", "Servis AC"}, {"qty", 1}, {"hargajual", 150000},
                  {"order", {{"jadwal", "2026-12-21T02:00:00.000Z"}, {"talentId", ani}}}},
                 {{"jenis", "JASA"}, {"produkId", "ac"}, {"nama", "Servis AC"}, {"qty", 1}, {"hargajual", 150000},
                  {"order", {{"jadwal", "2026-12-20T02:00:00.000Z"}, {"existingOrderId", id}}}}}}};
  auto a = t.api.post("/api/mobile/layanan/checkout", sale, t.owner, t.devO);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // A cancelled order does not fail the sale: the checkout answers 200 and reports the problem as
  // a warning beside it.
  ASSERT_EQ(a.body["orderWarnings"].size(), 1u);
  EXPECT_EQ(a.body["orderWarnings"][0], "Order ORD00001 sudah dibatalkan");
  json aktif = t.manage();
  // The cancelled order is not counted in the default list. What remains is the order the first
  // line created, and it is already marked as charged because the sale paid for it.
  ASSERT_EQ(aktif["total"], 1);
  EXPECT_EQ(aktif["orders"][0]["sudahDitagih"], true);
}

TEST(LayananOrder, ACartRecordsOneSalePerChargedOrderAndNeverChargesAnOrderTwice) {
  Order t;
  std::string ani = t.talentId("Ani");
  std::string a = t.create("k1", ani).body["order"]["id"], b = t.create("k2", ani).body["order"]["id"];
  // The existingOrderId makes the line charge an order that is there already instead of creating
  // one. The schedule is sent along, as for a new order.
  auto tagih = [](const std::string& id, int64_t harga) {
    return json{{"jenis", "JASA"}, {"produkId", "ac"}, {"nama", "Servis AC"}, {"qty", 1}, {"hargajual", harga},
                {"order", {{"jadwal", "2026-12-20T02:00:00.000Z"}, {"existingOrderId", id}}}};
  };
  // A line without an order record is a direct line, sold on its own and tied to no order.
  json freon = {{"jenis", "JASA"}, {"produkId", "freon"}, {"nama", "Isi Freon"}, {"qty", 1}, {"hargajual", 50000}};
  json extra = freon;
  extra["tagihOrderId"] = a;  // an extra item of order a, charged with it
  json cart = {{"idempotencyKey", "layanan-1"}, {"metode", "TUNAI"}, {"diskonPersen", 10},
               {"items", {tagih(a, 150000), freon, extra, tagih(b, 150000)}}};
  auto first = t.api.post("/api/mobile/layanan/checkout", cart, t.owner, t.devO);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["orderWarnings"], json::array());
  // Four lines give three sales, since order a and its extra item are recorded together.
  ASSERT_EQ(first.body["transaksi"].size(), 3u);
  EXPECT_EQ(first.body["transaksi"][0]["nota"], "LY000001");
  // A retry after a lost answer gets the same answer and records nothing more.
  EXPECT_EQ(t.api.post("/api/mobile/layanan/checkout", cart, t.owner, t.devO).body, first.body);

  json sales = t.api.get("/api/_test/sales?kind=LAYANAN").body["sales"];
  ASSERT_EQ(sales.size(), 3u);
  // Direct lines first under the cart's key, then each order's own sale; the 10 % (40.000) is shared by sales.
  struct Want { std::string key; int64_t total; size_t lines; };
  // The lines add up to 400000. The direct line pays 50000 − 5000 = 45000, order a with its extra
  // 200000 − 20000 = 180000, and order b 150000 − 15000 = 135000. An order's sale is keyed by the
  // order's id and not by the cart, so a different cart charging that order still meets the same
  // key.
  const Want want[] = {{"layanan-1", 45000, 1}, {"order-" + a, 180000, 2}, {"order-" + b, 135000, 1}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sales[i]["idempotencyKey"], want[i].key);
    EXPECT_EQ(sales[i]["total"], want[i].total);
    EXPECT_EQ(sales[i]["payload"]["items"].size(), want[i].lines);
  }
  for (const auto& o : t.manage()["orders"]) EXPECT_EQ(o["sudahDitagih"], true) << o.dump();

  // Another cart charging order a again: no second sale for it, only its direct line, and the warning.
  cart["idempotencyKey"] = "layanan-2";
  cart["diskonPersen"] = 0;
  cart["items"] = json::array({freon, tagih(a, 150000)});
  auto again = t.api.post("/api/mobile/layanan/checkout", cart, t.owner, t.devO);
  ASSERT_EQ(again.status, 200) << again.body.dump();
  EXPECT_EQ(again.body["orderWarnings"], json::array({"Order ORD00001 sudah ditagih"}));
  ASSERT_EQ(again.body["transaksi"].size(), 1u);
  // Only an order that was charged already: nothing is recorded at all.
  cart["idempotencyKey"] = "layanan-3";
  // json::array keeps the single line a list; a braced single value could be taken for the line
  // itself.
  cart["items"] = json::array({tagih(b, 150000)});
  auto only = t.api.post("/api/mobile/layanan/checkout", cart, t.owner, t.devO);
  EXPECT_EQ(only.body["transaksi"], json::array());
  EXPECT_EQ(only.body["orderWarnings"], json::array({"Order ORD00002 sudah ditagih"}));
  sales = t.api.get("/api/_test/sales?kind=LAYANAN").body["sales"];
  // Three sales from the first cart and one from the second; the third added none. The last one is
  // the direct line at its full 50000, as the discount was set to 0.
  ASSERT_EQ(sales.size(), 4u);
  EXPECT_EQ(sales[3]["total"], 50000);
}
