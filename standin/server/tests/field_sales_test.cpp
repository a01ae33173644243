// A salesman's field sales: checkout against his consigned stock with its refusals, his own reads, returns and
// road expenses, and the 403 of a member whose rights do not reach field sales.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {
// One store with an owner, two salesmen who each carry their own goods, and a cashier without
// field sales rights. The helpers act for the first salesman unless told otherwise.
struct Lapangan {
  Api api;
  std::string owner, sales, sales2, kasir, store;
  httplib::Headers dev, dev2;
  Lapangan() {
    auto s = api.seed({{"users", {{{"email", "o@lap.id"}, {"password", "pemilik-123"}},
                                  {{"email", "s@lap.id"}, {"password", "sales-1234"}, {"name", "Budi"}},
                                  {{"email", "t@lap.id"}, {"password", "sales-5678"}},
                                  {{"email", "k@lap.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Lapangan"},
                          {"owner", "o@lap.id"},
                          {"members", {{{"email", "s@lap.id"}, {"role", "SALES"}},
                                       {{"email", "t@lap.id"}, {"role", "SALES"}},
                                       {{"email", "k@lap.id"}, {"role", "KASIR"}}}},
                          {"products",
                           {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 6000}, {"sisa", 100}, {"kategori", "Buah"}},
                            {{"kode", "B1"}, {"nama", "Beras"}, {"hargajual", 15000}, {"sisa", 100}, {"kategori", "Sembako"}},
                            {{"kode", "C1"}, {"nama", "Cabai"}, {"hargajual", 3000}, {"sisa", 100}}}}}}}});
    // Tokens are read by position and must follow the order of the users in the seed.
    owner = s["users"][0]["token"];
    sales = s["users"][1]["token"];
    sales2 = s["users"][2]["token"];
    kasir = s["users"][3]["token"];
    store = s["stores"][0]["id"];
    dev = {{"x-store-id", store}, {"x-device-id", "hp-1"}, {"x-device-secret", "rahasia-1"}};
    dev2 = {{"x-store-id", store}, {"x-device-id", "hp-2"}, {"x-device-secret", "rahasia-2"}};
    // The harga given here is the deposit price, what the salesman owes the store per unit, and
    // not the selling price in the seed. C1 gets 0, which counts as having no deposit price, so he
    // carries it but cannot sell it.
    load("s@lap.id", {{{"kode", "A1"}, {"qty", 3}, {"harga", 4000}}, {{"kode", "B1"}, {"qty", 10}, {"harga", 12000}},
                      {{"kode", "C1"}, {"qty", 5}, {"harga", 0}}});
    load("t@lap.id", {{{"kode", "A1"}, {"qty", 2}, {"harga", 4000}}});
  }
  // Sets the quantity of each product named instead of adding to it, and leaves his other products
  // alone; the last test relies on both to empty a bag step by step.
  void load(const std::string& email, const json& items) const {
    auto a = api.post("/api/_test/consigned-stock", {{"storeId", store}, {"email", email}, {"items", items}});
    // A fatal assertion only leaves this function, so the test that called it still runs on after
    // a failed load.
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
  // Here harga is the price asked from the customer, which the server compares with the deposit
  // price.
  static json line(const char* kode, const char* nama, int64_t harga, double jumlah) {
    return {{"kode", kode}, {"nama", nama}, {"harga", harga}, {"jumlah", jumlah}};
  }
  // The empty nota leaves the numbering to the server. The key identifies the sale: sending it
  // again must give the first answer and not a second sale.
  json sale(const std::string& key, const json& items, const std::string& metode = "TUNAI") const {
    return {{"idempotencyKey", key}, {"nota", ""}, {"items", items}, {"metode", metode}, {"pelanggan", "Warung Sri"}};
  }
  // An empty token stands for the first salesman. The device headers stay those of the first phone
  // whichever token is used.
  Answer checkout(const json& body, const std::string& token = "") const {
    return api.post("/api/mobile/sales/checkout", body, token.empty() ? sales : token, dev);
  }
  // Turns the rows into an object from kode to quantity, so tests can compare a whole bag without
  // depending on row order.
  json stock(const std::string& token = "") const {
    json out = json::object();
    // The rows are copied into a local first: looping directly over a member of the temporary
    // answer would leave the loop reading destroyed data.
    const json rows = api.get("/api/mobile/sales/stock", token.empty() ? sales : token, dev).body["stocks"];
    for (const auto& r : rows)
      out[r["kode"].get<std::string>()] = r["jumlah"];
    return out;
  }
  // Reads the recorded sales through the test route and not the salesman's own list, so a refused
  // checkout can be checked independently of the routes under test.
  json sales_rows() const { return api.get("/api/_test/sales?kind=SALES").body["sales"]; }
};
}  // namespace

TEST(FieldSales, CheckoutRefusesWhatHisConsignedStockAndDepositPricesDoNotAllow) {
  Lapangan t;
  struct Case {
    const char* name;
    json items;
    // Fields laid over the basic cash sale, so a case states only what differs, such as a part
    // payment with its due date.
    json extra;
    // 422 for a price or payment that breaks a rule, 409 when the goods he carries do not suffice.
    int status;
    std::string message;
  } cases[] = {
      {"below the deposit price", json::array({Lapangan::line("B1", "Beras Super", 11999, 1)}), json::object(), 422,
       "Harga jual \"Beras Super\" di bawah harga setor"},
      {"no deposit price", json::array({Lapangan::line("C1", "Cabai", 3000, 1)}), json::object(), 422,
       "Barang ini belum punya harga SALES — hubungi admin toko."},
      {"not consigned to him", json::array({Lapangan::line("X9", "Lain", 3000, 1)}), json::object(), 422,
       "Barang ini belum punya harga SALES — hubungi admin toko."},
      {"more than he carries", json::array({Lapangan::line("A1", "Apel", 5000, 4)}), json::object(), 409,
       "Stok titipan \"Apel\" tidak mencukupi (sisa 3)."},
      {"two lines of one product beyond his stock", json::array({Lapangan::line("A1", "Apel", 5000, 2), Lapangan::line("A1", "Apel", 5000, 2)}),
       json::object(), 409, "Stok titipan \"Apel\" tidak mencukupi (sisa 3)."},
      {"first payment above the total", json::array({Lapangan::line("A1", "Apel", 5000, 1)}),
       {{"metode", "SEBAGIAN"}, {"bayarAwal", 5001}, {"metodeBayarAwal", "TUNAI"}, {"jatuhTempo", "2099-01-31"}}, 422,
       "Bayar awal melebihi total"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own key, or a later one could be answered as a resend of an earlier one.
    json body = t.sale("sales-bad-" + std::to_string(i++), c.items);
    body.update(c.extra);
    auto a = t.checkout(body);
    EXPECT_EQ(a.status, c.status) << a.body.dump();
    // The price refusal names the product as the phone sent it, "Beras Super", though the store
    // calls it Beras. Two lines of 2 Apel are added up before the check: 4 against 3 carried.
    EXPECT_EQ(a.body["message"], c.message);
  }
  EXPECT_TRUE(t.sales_rows().empty());
  // Compared as a whole, so a partial deduction by any refused sale would show.
  EXPECT_EQ(t.stock(), (json{{"A1", 3}, {"B1", 10}, {"C1", 5}}));

  // At the deposit price exactly and above it: sold, his stock lowered, the commission is what lies above it.
  auto ok = t.checkout(t.sale("sales-1", json::array({Lapangan::line("A1", "Apel", 5500, 2), Lapangan::line("B1", "Beras", 12000, 1)})));
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(t.stock(), (json{{"A1", 1}, {"B1", 9}, {"C1", 5}}));
  auto kom = t.api.get("/api/_test/commissions?storeId=" + t.store).body["commissions"];
  ASSERT_EQ(kom.size(), 1u);
  EXPECT_EQ(kom[0]["jenis"], "LAPANGAN");
  // Two Apel at 5500 over a deposit price of 4000 give 2 x 1500 = 3000; the Beras sold at exactly
  // 12000 adds nothing.
  EXPECT_EQ(kom[0]["nominal"], 3000);
  EXPECT_EQ(kom[0]["nota"], ok.body["nota"]);
  // A resend of the same sale is the first answer: no second deduction or commission.
  EXPECT_EQ(t.checkout(t.sale("sales-1", json::array({Lapangan::line("A1", "Apel", 5500, 2), Lapangan::line("B1", "Beras", 12000, 1)}))).body, ok.body);
  EXPECT_EQ(t.stock()["A1"], 1);
  EXPECT_EQ(t.api.get("/api/_test/commissions?storeId=" + t.store).body["commissions"].size(), 1u);
  // The shelf did not move: the consigned goods left it when he was loaded.
  const json shelf = t.api.get("/api/mobile/pos/sync?syncVersion=2", t.owner, t.dev).body["products"];
  // Without this an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(shelf.empty());
  for (const auto& p : shelf)
    if (p["kode"] == "A1") EXPECT_EQ(p["sisa"], 100);
  // Another salesman's stock is his own.
  EXPECT_EQ(t.stock(t.sales2)["A1"], 2);
}

TEST(FieldSales, EveryRouteNeedsFieldSalesRightsAndShowsOnlyHisOwnRows) {
  Lapangan t;
  // A credit sale without a due date is accepted. Its number is needed for the routes that open a
  // single note.
  auto mine = t.checkout(t.sale("sales-1", json::array({Lapangan::line("A1", "Apel", 5000, 1)}), "TEMPO"));
  ASSERT_EQ(mine.status, 200) << mine.body.dump();
  std::string nota = mine.body["nota"];
  const std::string paths[] = {"/dashboard", "/stock", "/catalog", "/transactions", "/transactions/" + nota,
                               "/transactions/" + nota + "/print", "/transactions/" + nota + "/return", "/expenses",
                               "/reports/summary"};
  // Both tokens ask for the same path, so the cashier's 403 comes from his rights and not from a
  // wrong address or a missing note.
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    auto refused = t.api.get("/api/mobile/sales" + p, t.kasir, t.dev);
    EXPECT_EQ(refused.status, 403) << refused.body.dump();
    EXPECT_EQ(refused.body["code"], "FORBIDDEN");
    EXPECT_EQ(t.api.get("/api/mobile/sales" + p, t.sales, t.dev).status, 200);
  }
  // The bodies are filled in properly, so that rights are the reason for the refusal and not a
  // validation error.
  for (const auto& [path, body] : {std::pair<std::string, json>{"/checkout", t.sale("k-1", json::array({Lapangan::line("A1", "Apel", 5000, 1)}))},
                                   {"/expenses", {{"tanggal", "2026-12-01"}, {"kategori", "Bensin"}, {"jumlah", 10000}}},
                                   {"/transactions/" + nota + "/return", {{"intent", "return-item"}, {"kode", "A1"}, {"qty", 1}}}}) {
    SCOPED_TRACE(path);
    auto r = t.api.post("/api/mobile/sales" + path, body, t.kasir, t.dev);
    EXPECT_EQ(r.status, 403) << r.body.dump();
    // rfind with position 0 tests only the beginning of the text; the rest may differ from route
    // to route.
    EXPECT_EQ(r.body["message"].get<std::string>().rfind("Anda tidak punya izin ", 0), 0u);
  }
  // The other salesman neither lists nor opens this sale.
  EXPECT_TRUE(t.api.get("/api/mobile/sales/transactions", t.sales2, t.dev2).body["sales"].empty());
  // 404 and not 403: to the other salesman the note looks as if it did not exist.
  for (const auto& p : {"/transactions/" + nota, "/transactions/" + nota + "/print", "/transactions/" + nota + "/return"})
    EXPECT_EQ(t.api.get("/api/mobile/sales" + p, t.sales2, t.dev2).status, 404) << p;
  EXPECT_EQ(t.api.get("/api/mobile/sales/reports/../admin", t.sales, t.dev).status, 404);
  auto unknown = t.api.get("/api/mobile/sales/reports/laba", t.sales, t.dev);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["message"], "Jenis laporan tidak dikenal.");
}

TEST(FieldSales, ReadsAnswerFromHisSalesStockAndExpenses) {
  Lapangan t;
  auto cat = t.api.get("/api/mobile/sales/catalog", t.sales, t.dev).body;
  ASSERT_EQ(cat["products"].size(), 3u);
  // The price offered is his deposit price of 4000, not the store's selling price of 6000, and the
  // stock is the 3 he carries, not the 100 on the shelf.
  EXPECT_EQ(cat["products"][0], (json{{"kode", "A1"}, {"nama", "Apel"}, {"kategori", "Buah"}, {"setorPrice", 4000}, {"price", 4000},
                                      {"stock", 3}, {"satuan", "pcs"}, {"avatar", nullptr}, {"sellable", true}}));
  // C1 is listed because he carries it, but without a deposit price it cannot be sold.
  EXPECT_EQ(cat["products"][2]["sellable"], false);
  // C1 has no category, and no blank entry appears for it.
  EXPECT_EQ(cat["categories"], (json{"Buah", "Sembako"}));
  std::string proposed = cat["nextNota"];
  ASSERT_EQ(proposed.size(), 10u);
  EXPECT_EQ(proposed[0], 'S');

  json tempo = t.sale("sales-1", json::array({Lapangan::line("A1", "Apel", 5000, 2)}), "TEMPO");
  // The phone may use the number proposed by the catalogue, and the server keeps it as long as it
  // is free.
  tempo["nota"] = proposed;
  tempo["jatuhTempo"] = "2099-01-31";
  auto a = t.checkout(tempo);
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body["nota"], proposed);
  json partly = t.sale("sales-2", json::array({Lapangan::line("B1", "Beras", 15000, 1)}), "SEBAGIAN");
  partly["nota"] = proposed;  // proposed twice (offline): the server numbers the second
  // The first payment equals the total of 15000, which is still allowed; only more than the total
  // is refused. The note therefore counts as paid in the list below.
  partly.update({{"bayarAwal", 15000}, {"metodeBayarAwal", "TUNAI"}, {"jatuhTempo", "2099-01-31"}});
  auto b = t.checkout(partly);
  ASSERT_EQ(b.status, 200);
  EXPECT_NE(b.body["nota"], proposed);
  ASSERT_EQ(t.api.post("/api/mobile/sales/expenses", {{"tanggal", "2026-12-01"}, {"kategori", "Bensin"}, {"jumlah", 4000}}, t.sales, t.dev).status, 200);

  auto dash = t.api.get("/api/mobile/sales/dashboard", t.sales, t.dev).body;
  // stockCount counts products still carried (A1, B1, C1), not units. The sales are 10000 + 15000.
  // Cash on hand is the 15000 paid in cash less the 4000 expense; the credit sale brings in none.
  EXPECT_EQ(dash, (json{{"stockCount", 3}, {"todaySalesCount", 2}, {"todaySalesTotal", 25000}, {"cashOnHand", 15000 - 4000}}));

  auto list = t.api.get("/api/mobile/sales/transactions?page=1", t.sales, t.dev).body;
  ASSERT_EQ(list["sales"].size(), 2u);
  EXPECT_EQ(list["hasMore"], false);
  // Newest first, so the second sale leads.
  EXPECT_EQ(list["sales"][0]["nota"], b.body["nota"]);
  EXPECT_EQ(list["sales"][0]["status"], "LUNAS");
  EXPECT_EQ(list["sales"][1]["status"], "BELUM LUNAS");

  auto detail = t.api.get("/api/mobile/sales/transactions/" + proposed, t.sales, t.dev).body;
  EXPECT_EQ(detail["sale"]["total"], 10000);
  EXPECT_EQ(detail["sale"]["sudahbayar"], 0);
  // (5000 - 4000) x 2, recorded although the customer has paid nothing yet.
  EXPECT_EQ(detail["sale"]["sales_komisi"], 2000);
  EXPECT_EQ(detail["sale"]["pelangganNama"], "Warung Sri");
  EXPECT_EQ(detail["items"], (json{{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 2}, {"harga", 5000}}}));
  auto print = t.api.get("/api/mobile/sales/transactions/" + proposed + "/print", t.sales, t.dev).body;
  EXPECT_EQ(print["transaction"]["salesman"], "Budi");
  EXPECT_EQ(print["transaction"]["duedate"], "2099-01-31");
  EXPECT_EQ(print["transaction"]["sudahbayar"], 0);
  EXPECT_EQ(print["store"]["nama"], "Toko Lapangan");

  auto summary = t.api.get("/api/mobile/sales/reports/summary", t.sales, t.dev).body;
  EXPECT_EQ(summary["totalTransaksi"], 2);
  EXPECT_EQ(summary["omzet"], 25000);
  // 2000 from the Apel and 15000 - 12000 = 3000 from the Beras.
  EXPECT_EQ(summary["komisi"], 2000 + 3000);
  // What he must hand over is turnover less commission, 20000, the same as the deposit prices of
  // the goods sold: 2 x 4000 + 12000.
  EXPECT_EQ(summary["wajibSetor"], 25000 - 5000);
  // Only the credit note is still owed; the part payment covered the other one in full.
  EXPECT_EQ(summary["totalPiutang"], 10000);
  auto net = t.api.get("/api/mobile/sales/reports/net-profit", t.sales, t.dev).body;
  // For the salesman net profit is commission less road expenses, here 1000.
  EXPECT_EQ(net["labaBersih"], 5000 - 4000);
  auto assets = t.api.get("/api/mobile/sales/reports/stock-assets", t.sales, t.dev).body;
  // What is left in his bag is valued at deposit prices. The 5 Cabai have none and add nothing.
  EXPECT_EQ(assets["nilaiStok"], 1 * 4000 + 9 * 12000);
  // A period before the sales holds none of them.
  EXPECT_EQ(t.api.get("/api/mobile/sales/reports/summary?startDate=2000-01-01&endDate=2000-01-31", t.sales, t.dev).body["omzet"], 0);
  // A date in another order is refused and does not quietly fall back to a default period.
  EXPECT_EQ(t.api.get("/api/mobile/sales/reports/summary?startDate=31-01-2000", t.sales, t.dev).status, 400);
}

TEST(FieldSales, ReturnsStopAtWhatWasSoldAndTheFinalSumIsTheServersOwn) {
  Lapangan t;
  auto a = t.checkout(t.sale("sales-1", json::array({Lapangan::line("A1", "Apel", 5000, 2), Lapangan::line("B1", "Beras", 13000, 1)})));
  ASSERT_EQ(a.status, 200);
  const std::string path = "/api/mobile/sales/transactions/" + a.body["nota"].get<std::string>() + "/return";
  auto ret = [&](const json& b) { return t.api.post(path, b, t.sales, t.dev); };

  // The sum of 0 would agree with what was returned so far, yet a return without any goods cannot
  // be closed.
  EXPECT_EQ(ret({{"intent", "finalize"}, {"totalReturned", 0}}).body["message"], "Belum ada barang yang diretur");
  struct Case {
    json qty;
    int status;
    // Null marks the case that succeeds and so has no message to compare.
    const char* message;
  } cases[] = {{0, 422, "Jumlah retur harus lebih dari 0"}, {-1, 422, "Jumlah retur harus lebih dari 0"},
               {3, 422, "Maksimal 2 bisa diretur"}, {1, 200, nullptr}, {2, 422, "Maksimal 1 bisa diretur"}};
  // The cases share one note and depend on their order: 3 is refused while 2 were sold, then 1 is
  // returned, after which only 1 is left and a request for 2 is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty.dump());
    auto r = ret({{"intent", "return-item"}, {"kode", "A1"}, {"qty", c.qty}});
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    if (c.message) EXPECT_EQ(r.body["message"], c.message);
  }
  // A product that is not on the note gives 404, unlike a bad quantity of one that is.
  EXPECT_EQ(ret({{"intent", "return-item"}, {"kode", "Z9"}, {"qty", 1}}).status, 404);
  auto data = t.api.get(path, t.sales, t.dev).body;
  EXPECT_EQ(data["totalReturned"], 5000);
  EXPECT_EQ(data["items"][0]["returnedQty"], 1);
  // Only true once all units of the line are back; here 1 of 2 is.
  EXPECT_EQ(data["items"][0]["isReturned"], false);
  // The header comes into being with the final step, so until then the return is still open.
  EXPECT_TRUE(data["returHeader"].is_null());
  // The returned unit is back in his bag.
  EXPECT_EQ(t.stock()["A1"], 3 - 2 + 1);

  // The sum sent is only compared with the server's own 5000. A mismatch means the phone shows old
  // data, so it is refused instead of corrected.
  auto stale = ret({{"intent", "finalize"}, {"totalReturned", 10000}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["message"], "Total retur berubah — muat ulang data retur.");
  auto fin = ret({{"intent", "finalize"}, {"totalReturned", 5000}});
  ASSERT_EQ(fin.status, 200) << fin.body.dump();
  EXPECT_EQ(fin.body["returHeader"]["dana"], 5000);
  // Once closed, the note takes neither a repeated closing nor another unit, although one Apel has
  // not been returned.
  for (const json& again : {json{{"intent", "finalize"}, {"totalReturned", 5000}}, json{{"intent", "return-item"}, {"kode", "A1"}, {"qty", 1}}}) {
    auto r = ret(again);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body["message"], "Nota ini sudah diretur.");
  }
  // The whole note is shown as returned, even though one Apel and the Beras stay sold.
  EXPECT_EQ(t.api.get("/api/mobile/sales/transactions?page=1", t.sales, t.dev).body["sales"][0]["status"], "RETUR");
}

TEST(FieldSales, RoadExpensesAreHisOwnWithTheirRefusals) {
  Lapangan t;
  auto post = [&](const json& b, const std::string& tok) { return t.api.post("/api/mobile/sales/expenses", b, tok, t.dev); };
  struct Case {
    json body;
    const char* message;
  } cases[] = {{{{"tanggal", "2026-12-01"}, {"kategori", "Makan"}, {"jumlah", 0}}, "Jumlah harus lebih dari 0"},
               {{{"tanggal", "01-12-2026"}, {"kategori", "Makan"}, {"jumlah", 5000}}, "Tanggal tidak valid (yyyy-mm-dd)"},
               {{{"tanggal", "2026-12-01"}, {"kategori", " "}, {"jumlah", 5000}}, "Kategori wajib diisi"}};
  for (const auto& c : cases) {
    auto r = post(c.body, t.sales);
    EXPECT_EQ(r.status, 422) << c.body.dump();
    EXPECT_EQ(r.body["message"], c.message);
  }
  // One row more than a page of 20 holds, so the second page has exactly one.
  for (int i = 1; i <= 21; ++i)
    ASSERT_EQ(post({{"tanggal", "2026-12-01"}, {"kategori", "Parkir"}, {"jumlah", 1000 * i}, {"keterangan", "-"}}, t.sales).status, 200);
  // Lies inside the period queried below, so if it leaked into his list the second page would hold
  // 2 rows instead of 1.
  auto other = post({{"tanggal", "2026-12-02"}, {"kategori", "Bensin"}, {"jumlah", 7000}}, t.sales2);
  ASSERT_EQ(other.status, 200);
  auto p1 = t.api.get("/api/mobile/sales/expenses?startDate=2026-12-01&endDate=2026-12-31&page=1", t.sales, t.dev).body;
  EXPECT_EQ(p1["expenses"].size(), 20u);
  EXPECT_EQ(p1["hasMore"], true);
  auto p2 = t.api.get("/api/mobile/sales/expenses?startDate=2026-12-01&endDate=2026-12-31&page=2", t.sales, t.dev).body;
  ASSERT_EQ(p2["expenses"].size(), 1u);
  EXPECT_EQ(p2["hasMore"], false);
  // His own rows only: the other salesman's expense can be neither seen nor deleted by him.
  EXPECT_EQ(t.api.call("DELETE", "/api/mobile/sales/expenses/" + other.body["id"].get<std::string>(), nullptr, t.sales, t.dev).status, 404);
  EXPECT_EQ(t.api.call("DELETE", "/api/mobile/sales/expenses/" + p2["expenses"][0]["id"].get<std::string>(), nullptr, t.sales, t.dev).status, 200);
  // 20 rows remain after the deletion and fit on the first page.
  EXPECT_EQ(t.api.get("/api/mobile/sales/expenses?page=2", t.sales, t.dev).body["expenses"].size(), 0u);
}

TEST(FieldSales, ConsignedStockOnTheRoadIsSummedAndBlocksSwitchingFieldSalesOff) {
  Lapangan t;
  // The settings are read and written by the owner with the store header alone; no device is
  // named.
  const httplib::Headers h{{"x-store-id", t.store}};
  auto settings = [&] { return t.api.get("/api/mobile/settings/sales-lapangan", t.owner, h).body; };
  auto put = [&](bool on) { return t.api.call("PUT", "/api/mobile/settings/sales-lapangan", {{"aktif", on}}, t.owner, h); };
  const std::string refusal = "Masih ada stok titipan di 2 salesman. Tarik kembali stoknya sebelum mematikan penjualan lapangan.";

  // One unpaid (on credit) and one partly paid note count; a cash note does not.
  ASSERT_EQ(t.checkout(t.sale("n-tempo", json::array({Lapangan::line("A1", "Apel", 5000, 1)}), "TEMPO")).status, 200);
  json partly = t.sale("n-sebagian", json::array({Lapangan::line("B1", "Beras", 15000, 1)}), "SEBAGIAN");
  partly["bayarAwal"] = 5000;
  partly["metodeBayarAwal"] = "TUNAI";
  partly["jatuhTempo"] = "2099-01-31";
  ASSERT_EQ(t.checkout(partly).status, 200);
  ASSERT_EQ(t.checkout(t.sale("n-tunai", json::array({Lapangan::line("B1", "Beras", 15000, 1)}))).status, 200);

  json g = settings();
  // stokTitipan counts lines with stock and not units: three of the first salesman and one of the
  // second, still 4 after the sales because none of them reached 0.
  EXPECT_EQ(g["ringkasan"], json({{"stokTitipan", 4}, {"salesmanBerstok", 2}, {"notaBelumLunas", 2}})) << g.dump();
  // The settings page gets the refusal in advance, in the same words that the attempt to switch
  // off then returns.
  EXPECT_EQ(g["alasanTolakMati"], refusal);
  auto off = put(false);
  EXPECT_EQ(off.status, 409) << off.body.dump();
  EXPECT_EQ(off.body["message"], refusal);
  EXPECT_EQ(settings()["aktif"], true);

  // The second salesman's bag emptied, the first one's lines at 0 but one: one salesman, one line still out.
  t.load("t@lap.id", {{{"kode", "A1"}, {"qty", 0}, {"harga", 4000}}});
  // C1 is not named here and keeps its 5 units. It has no deposit price, yet it still counts as
  // stock on the road.
  t.load("s@lap.id", {{{"kode", "A1"}, {"qty", 0}, {"harga", 4000}}, {{"kode", "B1"}, {"qty", 0}, {"harga", 12000}}});
  g = settings();
  EXPECT_EQ(g["ringkasan"], json({{"stokTitipan", 1}, {"salesmanBerstok", 1}, {"notaBelumLunas", 2}})) << g.dump();
  EXPECT_EQ(g["alasanTolakMati"], "Masih ada stok titipan di 1 salesman. Tarik kembali stoknya sebelum mematikan penjualan lapangan.");

  // Nothing left on the road: unpaid notes do not hold the switch, and an off switch has nothing to refuse.
  t.load("s@lap.id", {{{"kode", "C1"}, {"qty", 0}, {"harga", 0}}});
  // Null means that switching off would be accepted now.
  EXPECT_TRUE(settings()["alasanTolakMati"].is_null());
  auto ok = put(false);
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["aktif"], false);
  EXPECT_TRUE(ok.body["alasanTolakMati"].is_null());
  // The unpaid notes are still reported after the switch is off, so the debts stay visible.
  EXPECT_EQ(ok.body["ringkasan"]["notaBelumLunas"], 2);
}
