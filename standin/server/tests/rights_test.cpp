// Every write route refuses a member whose published rights do not reach it (403 with the reason) and
// accepts the same member once the right is granted; admin/meta shows exactly what is enforced.
#include <gtest/gtest.h>

#include <functional>

#include "api.h"

using namespace qiro::test;

namespace {

// Seeds a store with an owner and a KASIR whose till is claimed, then changes that member's rights
// through a test route and watches what the real routes answer. The main test walks a table of
// cases: set rights that must fail, send the request, set rights that suffice, send a new one. The
// other tests cover uploads, the published rights maps and the repeat of a recorded sale. rights()
// starts from the role's defaults on each call, so cases do not build on one another, while key()
// keeps counting so that requests do not collide.
struct Store {
  Api api;
  std::string owner, kasir, store;
  httplib::Headers dev;
  int serial = 0;

  Store() {
    auto s = api.seed({{"users", {{{"email", "o@hak.id"}, {"password", "pemilik-123"}},
                                  {{"email", "k@hak.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Hak"},
                          {"owner", "o@hak.id"},
                          {"members", {{{"email", "k@hak.id"}, {"role", "KASIR"}}}},
                          {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"sisa", 100}}}},
                          {"customers", {{{"kode", "P1"}, {"nama", "Bu Ani"}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    dev = {{"x-store-id", store}, {"x-device-id", "dev-k"}, {"x-device-secret", "rahasia-k"}};
    // The cashier claims the device, and the requests sent as the cashier carry these same device
    // headers. Seat 1 shows that it is the first claim in this store.
    auto claim = api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-k"}, {"label", "Kasir"}}, kasir, dev);
    EXPECT_EQ(claim.body["seatNo"], 1) << claim.body.dump();
  }
  // Back to the KASIR role's rights, then the given change.
  void rights(const json& change) {
    json body = change;
    body["storeId"] = store;
    body["email"] = "k@hak.id";
    // The reset removes what an earlier call granted or denied. Without it the grant of one case
    // could let the refused request of the next one through. An empty change therefore means the
    // plain role.
    body["reset"] = true;
    auto a = api.post("/api/_test/rights", body);
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
  // The counter is raised first, so the first key is for example "T-1", and no number is used
  // twice within a Store.
  std::string key(const std::string& prefix) { return prefix + "-" + std::to_string(++serial); }
};

// path and body are functions, not values, because they run once for the refused request and again
// for the accepted one. Each run can take a new key or prepare the data it needs. An empty deny
// means the role alone is already refused, an empty grant that the role alone is enough.
struct Case {
  const char* name;
  const char* method;
  std::function<std::string(Store&)> path;
  std::function<json(Store&)> body;
  json grant;  // rights that let the KASIR through
  json deny;   // rights that stop the KASIR (applied to the role's own)
  int ok;
};

// Builds a new sale on each call. The key serves as both transactionId and nota, so sending the
// same sale twice means keeping the returned value.
json sale(Store& s) {
  std::string k = s.key("T");
  return {{"transactionId", k}, {"nota", k}, {"items", {{{"kode", "A1"}, {"jumlah", 1}, {"harga", 5000}}}}};
}

}  // namespace

TEST(Rights, EachWriteRouteIsRefusedWithoutItsRightAndAcceptedWithIt) {
  Store s;
  // Wraps a constant path in the function form that Case expects. The pointer is captured by value
  // and points to a string literal, so it stays valid.
  auto fixed = [](const char* p) { return [p](Store&) { return std::string(p); }; };
  auto none = [](Store&) { return json(nullptr); };
  // Grants pair a menu level with an action, since neither is enough alone: cases below are
  // refused with a high level and no action, or with the action and too low a level.
  const json stock_in = {{"levels", {{"INVENTORY", 2}}}, {"actions", {{"stock.in:submit", true}}}};
  const json stock_out = {{"levels", {{"INVENTORY", 2}}}, {"actions", {{"stock.out:submit", true}}}};
  const json products = {{"levels", {{"PRODUCTS", 4}}},
                         {"actions", {{"products.list:create", true}, {"products.list:edit", true},
                                      {"products.list:delete", true}}}};
  const json customers = {{"levels", {{"CUSTOMERS", 4}}},
                          {"actions", {{"customers.list:create", true}, {"customers.list:edit", true},
                                       {"customers.list:delete", true}}}};
  const Case cases[] = {
      {"counter sale", "POST", fixed("/api/mobile/pos/checkout"), sale, json::object(),
       {{"actions", {{"pos.new:checkout", false}}}}, 200},
      {"counter sale, cashier submenu off", "POST", fixed("/api/mobile/pos/checkout"), sale, json::object(),
       {{"submenus", {{"pos.new", false}}}}, 200},
      {"counter sale batch", "POST", fixed("/api/mobile/pos/checkout/batch"),
       [](Store& s) { return json{{"transactions", {sale(s)}}}; }, json::object(),
       {{"levels", {{"POS", 0}}}}, 200},
      {"service sale", "POST", fixed("/api/mobile/layanan/checkout"),
       [](Store& s) {
         return json{{"idempotencyKey", s.key("layanan")}, {"items", {{{"nama", "Cuci"}, {"qty", 1}, {"hargajual", 9000}}}}};
       },
       json::object(), {{"submenus", {{"pos.layanan", false}}}}, 200},
      {"field sale", "POST", fixed("/api/mobile/sales/checkout"),
       [](Store& s) {
         // Puts five apples in the cashier's consigned stock, from which the field sale then sells
         // one. This runs before the refused attempt too, as the body is built for both.
         s.api.post("/api/_test/consigned-stock", {{"storeId", s.store}, {"email", "k@hak.id"}, {"items", {{{"kode", "A1"}, {"qty", 5}, {"harga", 4000}}}}});
         return json{{"idempotencyKey", s.key("sales")}, {"nota", ""}, {"items", {{{"kode", "A1"}, {"jumlah", 1}, {"harga", 5000}}}}};
       },
       {{"levels", {{"SALES", 1}}}}, json::object(), 200},
      {"stock in", "POST", fixed("/api/mobile/stock/moves"),
       [](Store& s) {
         return json{{"arah", "MASUK"}, {"idempotencyKey", s.key("tulis")}, {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 2}}}}};
       },
       stock_in, json::object(), 200},
      {"stock in without the action", "POST", fixed("/api/mobile/stock/moves"),
       [](Store& s) {
         // The deny raises INVENTORY to 5 but switches the action off, so even a level above the
         // granted 2 does not stand in for the action.
         return json{{"arah", "MASUK"}, {"idempotencyKey", s.key("tulis")}, {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 2}}}}};
       },
       stock_in, {{"levels", {{"INVENTORY", 5}}}, {"actions", {{"stock.in:submit", false}}}}, 200},
      {"stock out", "POST", fixed("/api/mobile/stock/moves"),
       [](Store& s) {
         // The deny here is the stock-in grant, with the same level: permission to bring goods in
         // does not cover taking them out.
         return json{{"arah", "KELUAR"}, {"reasonType", "RUSAK"}, {"idempotencyKey", s.key("tulis")},
                     {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 1}}}}};
       },
       stock_out, stock_in, 200},
      {"expense", "POST", fixed("/api/mobile/admin/expenses"),
       [](Store& s) {
         // Grant and deny both hold the create action and differ in the level alone, so the
         // refusal at EXPENSES 1 comes from the level.
         return json{{"nama", "Listrik"}, {"biaya", 1000}, {"tanggal", "2026-01-31"}, {"idempotencyKey", s.key("tulis")}};
       },
       {{"levels", {{"EXPENSES", 2}}}, {"actions", {{"expenses.data:create", true}}}},
       {{"levels", {{"EXPENSES", 1}}}, {"actions", {{"expenses.data:create", true}}}}, 200},
      {"product create", "POST", fixed("/api/mobile/products"),
       [](Store& s) { return json{{"kode", s.key("B")}, {"nama", "Baru"}}; }, products, json::object(), 201},
      {"product edit", "PUT", fixed("/api/mobile/products/A1"),
       [](Store&) { return json{{"nama", "Apel Merah"}}; }, products,
       {{"levels", {{"PRODUCTS", 5}}}, {"actions", {{"products.list:edit", false}}}}, 200},
      {"product delete", "DELETE", [](Store& s) {
         // The owner creates the product to delete, since the cashier may lack that right at this
         // point. Each attempt gets its own product, and the one from the refused attempt stays in
         // the store. The deny has the delete action but PRODUCTS 3, one below the grant.
         std::string k = s.key("HAPUS");
         s.api.post("/api/mobile/products", {{"kode", k}, {"nama", "Hapus"}}, s.owner, s.dev);
         return "/api/mobile/products/" + k;
       },
       none, products, {{"levels", {{"PRODUCTS", 3}}}, {"actions", {{"products.list:delete", true}}}}, 200},
      {"customer create", "POST", fixed("/api/mobile/customers"),
       [](Store& s) { return json{{"kode", s.key("PLG")}, {"nama", "Baru"}}; }, customers, json::object(), 201},
      {"customer edit", "PUT", fixed("/api/mobile/customers/P1"),
       [](Store&) { return json{{"nama", "Bu Ani Saja"}}; }, customers, json::object(), 200},
      {"customer delete", "DELETE", [](Store& s) {
         // Again a fresh record made by the owner, here to be refused because the customer list
         // submenu is off.
         std::string k = s.key("PH");
         s.api.post("/api/mobile/customers", {{"kode", k}, {"nama", "Hapus"}}, s.owner, s.dev);
         return "/api/mobile/customers/" + k;
       },
       none, customers, {{"submenus", {{"customers.list", false}}}}, 200},
      {"logo removal", "DELETE", fixed("/api/mobile/settings/logo"), none, {{"levels", {{"SETTINGS", 3}}}},
       {{"levels", {{"SETTINGS", 2}}}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal is tried first, with the case's deny on top of the role's defaults.
    s.rights(c.deny);
    // C++ does not fix whether path or body is evaluated first. That does no harm here, as no case
    // takes a key in both.
    auto refused = s.api.call(c.method, c.path(s), c.body(s), s.kasir, s.dev);
    EXPECT_EQ(refused.status, 403) << refused.body.dump();
    EXPECT_EQ(refused.body.value("code", ""), "FORBIDDEN");
    // rfind with position 0 can match at the very start alone, so this tests for a prefix; the
    // rest of the message varies.
    EXPECT_EQ(refused.body.value("message", "").rfind("Anda tidak punya izin ", 0), 0u) << refused.body.dump();
    s.rights(c.grant);
    auto accepted = s.api.call(c.method, c.path(s), c.body(s), s.kasir, s.dev);
    EXPECT_EQ(accepted.status, c.ok) << accepted.body.dump();
  }
  // Nothing refused was recorded: only the accepted sales (two counter, batch, service, field) and moves.
  EXPECT_EQ(s.api.get("/api/_test/sales").body["sales"].size(), 5u);
  auto writes = s.api.get("/api/_test/writes").body;
  // Three stock cases were accepted: two in, one out. A refused request that still wrote something
  // would raise the count.
  EXPECT_EQ(writes["stockMoves"].size(), 3u);
  EXPECT_EQ(writes["expenses"].size(), 1u);
}

TEST(Rights, UploadsAreRefusedWithTheMessageInBothFields) {
  Store s;
  // The uploads are multipart forms, while api.call sends JSON bodies, so this test uses its own
  // client on the same server and adds the bearer token itself.
  httplib::Client cli("127.0.0.1", s.api.q.port);
  httplib::Headers h = s.dev;
  h.emplace("Authorization", "Bearer " + s.kasir);
  // The length is given explicitly: eight bytes of PNG signature and four characters of filler,
  // which the product upload accepts as an image.
  const std::string png("\x89PNG\r\n\x1a\n0000", 12);
  httplib::MultipartFormDataItems form{{"image", png, "foto.png", "image/png"}};
  s.rights(json::object());
  auto refused = cli.Post("/api/mobile/products/upload", h, form);
  // The result is empty when the connection fails, so it must be checked before it is
  // dereferenced.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  json body = json::parse(refused->body);
  EXPECT_EQ(body["error"], body["message"]);
  EXPECT_EQ(cli.Post("/api/mobile/settings/logo", h, form)->status, 403);
  s.rights({{"levels", {{"PRODUCTS", 2}}}, {"actions", {{"products.list:edit", true}}}});
  EXPECT_EQ(cli.Post("/api/mobile/products/upload", h, form)->status, 200);
}

TEST(Rights, PublishedMapsFollowTheChangesAndCanMapsAgree) {
  Store s;
  // Fetches the map anew on each call, so a later call shows the rights as they are then.
  auto meta = [&] { return s.api.get("/api/mobile/admin/meta", s.kasir, s.dev).body; };
  EXPECT_EQ(meta()["levels"]["EXPENSES"], 0);
  // Without an inventory level the stock-in list is not the cashier's to read at all.
  EXPECT_EQ(s.api.get("/api/mobile/stock/moves?arah=masuk", s.kasir, s.dev).status, 403);
  // The cashier may read the product list without being allowed to create, and the answer says so
  // in its can map.
  EXPECT_EQ(s.api.get("/api/mobile/products?page=1", s.kasir, s.dev).body["can"]["create"], false);

  s.rights({{"levels", {{"EXPENSES", 2}, {"INVENTORY", 2}, {"PRODUCTS", 2}}},
            {"submenus", {{"pos.meja", false}}},
            {"actions", {{"stock.in:submit", true}, {"products.list:create", true}}}});
  json m = meta();
  EXPECT_EQ(m["levels"]["EXPENSES"], 2);
  // The change did not name POS, so its level still comes from the role.
  EXPECT_EQ(m["levels"]["POS"], 3);  // the role's own levels stay
  EXPECT_EQ(m["submenus"]["pos.meja"], false);
  EXPECT_EQ(m["actions"]["stock.in:submit"], true);
  EXPECT_EQ(s.api.get("/api/mobile/stock/moves?arah=masuk", s.kasir, s.dev).body["can"]["submit"], true);
  // Only stock.in:submit was granted, so the outgoing list can be read at the same inventory level
  // but not submitted to.
  EXPECT_EQ(s.api.get("/api/mobile/stock/moves?arah=keluar", s.kasir, s.dev).body["can"]["submit"], false);
  auto can = s.api.get("/api/mobile/products?page=1", s.kasir, s.dev).body["can"];
  // The whole object is compared, so an extra key would fail as well as a wrong value.
  EXPECT_EQ(can, json({{"create", true}, {"edit", false}, {"delete", false}}));

  // Rights that are not rights are refused.
  for (const json& bad : {json{{"levels", {{"POS", 6}}}}, json{{"levels", {{"pos", 1}}}},
                          json{{"actions", {{"stock.in:submit", "ya"}}}}, json{{"submenus", json::array()}}}) {
    // The four bad inputs are a level of 6 where 5 is accepted elsewhere, a menu name in lower
    // case, text in place of a boolean, and an array in place of an object.
    json body = bad;
    body["storeId"] = s.store;
    body["email"] = "k@hak.id";
    EXPECT_EQ(s.api.post("/api/_test/rights", body).status, 400) << bad.dump();
  }
}

TEST(Rights, ARecordedSaleIsStillAnsweredAfterItsRightIsWithdrawn) {
  Store s;
  // Kept in a variable so that the same transactionId can be sent again.
  json first = sale(s);
  auto a = s.api.post("/api/mobile/pos/checkout", first, s.kasir, s.dev);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  s.rights({{"actions", {{"pos.new:checkout", false}}}});
  // The repeat gets the first answer word for word although the right is gone, so a recorded
  // transaction must be looked up before the right is enforced. Swapping the two would answer 403
  // for a sale that did go through.
  EXPECT_EQ(s.api.post("/api/mobile/pos/checkout", first, s.kasir, s.dev).body, a.body);
  // A new transactionId is a new sale, and the withdrawn right stops it.
  EXPECT_EQ(s.api.post("/api/mobile/pos/checkout", sale(s), s.kasir, s.dev).status, 403);
  // One sale remains: the repeat did not record a second and the refused one left nothing.
  EXPECT_EQ(s.api.get("/api/_test/sales").body["sales"].size(), 1u);
}
