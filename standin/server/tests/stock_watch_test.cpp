// The stock count keeps what sold while counting; the overview pages by 25; expiring lots include past ones in
// local days; ABC grades follow cumulative revenue; the shopping list; every write refused without its right.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// A store whose products and lots each test supplies. Its two sets of headers serve different
// routes: h names only the store, while dev adds the device id and secret that are sent when
// claiming the till and selling. A test that sells calls claim first, then sell. The staff member
// is an ADMIN whose rights are cut down by the rights helper.
struct Toko {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h, dev;

  explicit Toko(const json& products, const json& lots = json::array()) {
    auto s = api.seed({{"users", {{{"email", "o@stok.id"}, {"password", "pemilik-123"}},
                                  {{"email", "s@stok.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Stok"}, {"owner", "o@stok.id"},
                                    {"members", {{{"email", "s@stok.id"}, {"role", "ADMIN"}}}},
                                    {"suppliers", {{{"kode", "SUP1"}, {"nama", "CV Segar"}}}},
                                    {"products", products}, {"lots", lots}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
    dev = {{"x-store-id", store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
  }
  // Ties device dev-1 to the store with the secret in the dev headers, which sell sends again at
  // checkout.
  void claim() {
    auto c = api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}}, owner, dev);
    ASSERT_EQ(c.status, 200) << c.body.dump();
  }
  // A counter sale of these {kode, jumlah, harga} lines, made `days_ago` days back.
  // `discounts`: the lines carry their (zero) discount members, as the till sends them.
  void sell(const std::string& key, const json& lines, int days_ago = 0, bool discounts = true) {
    // Each line is given as {code, quantity, price}, and the code doubles as the name. {"A", 2,
    // 5000} becomes two of A at 5,000 each.
    json items = json::array();
    for (const auto& l : lines) {
      json it = {{"kode", l[0]}, {"nama", l[0]}, {"harga", l[2]}, {"jumlah", l[1]}};
      if (discounts) it.update({{"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", l[2]}});
      items.push_back(it);
    }
    // Days are steps of 24 hours back from now, and the time is written in UTC to agree with the Z
    // at its end.
    const auto t = std::chrono::system_clock::now() - std::chrono::hours(24 * days_ago);
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&tt));
    // Receipt number and transaction id both come from the key, so a test must use a new key for
    // each sale. The payment is far above any total used here, so no sale falls short.
    json p = {{"nota", "T" + key}, {"transactionId", key}, {"items", items}, {"jenisOrder", "DINE_IN"},
              {"paymentMethod", "TUNAI"}, {"paymentAmount", 100000000}, {"discountPercent", 0}, {"taxPercent", 0},
              {"discountNominal", 0}, {"taxNominal", 0}, {"createdAt", when}};
    auto r = api.post("/api/mobile/pos/checkout", p, owner, dev);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  json product(const std::string& kode) {
    return api.get("/api/mobile/products/" + kode, owner, h).body;
  }
  // Reads the stock in the product's smallest unit. The search can also return other products that
  // contain the text, so the code is compared exactly. If the product is absent the test is marked
  // as failed and -1 is returned, which none of the expected stocks equals.
  int64_t sisa(const std::string& kode) {
    auto list = api.get("/api/mobile/admin/stock?search=" + kode, owner, h).body["items"];
    for (const auto& p : list)
      if (p["kode"] == kode) return p["sisa"].get<int64_t>();
    ADD_FAILURE() << "no product " << kode;
    return -1;
  }
  // Sets the staff member's rights from nothing: every module listed goes to 0 and every action to
  // false before the given ones are laid on top. A case therefore states only what it grants, and
  // nothing carries over from an earlier call in the same test.
  void rights(const json& levels, const json& actions = json::object()) {
    json lv = json::object(), act = json::object();
    for (const char* m : {"POS", "PRODUCTS", "INVENTORY", "EXPENSES", "CUSTOMERS", "PURCHASES", "REPORTS", "SALES",
                          "TOOLS", "SETTINGS", "USER_MANAGEMENT"})
      lv[m] = 0;
    lv.update(levels);
    // The action names are read from the server instead of being listed here, so a newly added
    // action is switched off as well.
    auto meta = api.get("/api/mobile/admin/meta", staf, h).body;
    for (auto& [k, v] : meta["actions"].items()) act[k] = false;
    act.update(actions);
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", "s@stok.id"}, {"reset", true},
                                             {"levels", lv}, {"submenus", json::object()}, {"actions", act}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
};

// Wraps the counted lines. The note contains "rak", which the list search later looks for.
json count_body(const json& lines) { return {{"keterangan", "opname rak A"}, {"items", lines}}; }

}  // namespace

TEST(StockCount, ASaleWhileCountingIsKeptAndALineWithoutStartSetsTheCount) {
  // A and B start alike so that the only difference between them is whether the count states its
  // starting stock. G is kept in thousandths: 2.5 is stored as 2,500.
  Toko t({{{"kode", "A"}, {"nama", "Apel"}, {"hargajual", 5000}, {"sisa", 10}},
          {{"kode", "B"}, {"nama", "Beras"}, {"hargajual", 12000}, {"sisa", 10}},
          {{"kode", "G"}, {"nama", "Gula"}, {"hargajual", 16000}, {"sisa", "2.5"}, {"skalaQty", 1000}}});
  t.claim();
  // Recorded 10, counted 10; 2 of A sold before the count is saved.
  t.sell("S1", {{"A", 2, 5000}, {"B", 2, 12000}});
  // A sends the recorded stock from when counting began, so only the difference found is applied
  // to the present stock. B sends none and is set to the count. G is found 0.25 short, and its
  // quantities travel as text to keep the decimals.
  auto r = t.api.post("/api/mobile/stock/adjustment",
                      count_body({{{"kode", "A"}, {"sesudah", 10}, {"sebelum", 10}, {"catatan", nullptr}},
                                  {{"kode", "B"}, {"sesudah", 10}, {"catatan", nullptr}},
                                  {{"kode", "G"}, {"sesudah", "2.25"}, {"sebelum", "2.5"}, {"catatan", nullptr}}}),
                      t.owner, t.h);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const std::string nota = r.body["nota"];
  // rfind with position 0 checks only the beginning, so this reads as "starts with PS".
  EXPECT_EQ(nota.rfind("PS", 0), 0u) << nota;
  EXPECT_EQ(t.sisa("A"), 8);    // 8 + (10 − 10)
  EXPECT_EQ(t.sisa("B"), 10);   // no start given: the count itself
  EXPECT_EQ(t.sisa("G"), 2250); // 2.5 kg − 0.25 kg, at the product's scale

  auto list = t.api.get("/api/mobile/stock/adjustment?search=rak", t.owner, t.h);
  ASSERT_EQ(list.status, 200) << list.body.dump();
  ASSERT_EQ(list.body["items"].size(), 1u);
  EXPECT_EQ(list.body["items"][0]["nota"], nota);
  EXPECT_EQ(list.body["can"]["submit"], true);
  const json& lines = list.body["items"][0]["lines"];
  ASSERT_EQ(lines.size(), 3u);
  // The stored starting stock is what the product had at saving, 8 after the sale, and not the 10
  // that was sent.
  EXPECT_EQ(lines[0]["sebelum"], 8);
  EXPECT_EQ(lines[0]["selisih"], 0);
  EXPECT_EQ(lines[1]["sebelum"], 8);
  // B also stood at 8, and setting it to 10 is recorded as a gain of 2.
  EXPECT_EQ(lines[1]["selisih"], 2);
  // The difference is in the smallest unit too: 2,250 − 2,500.
  EXPECT_EQ(lines[2]["selisih"], -250);
  EXPECT_EQ(t.api.get("/api/mobile/stock/adjustment?search=tidak-ada", t.owner, t.h).body["items"].size(), 0u);
}

TEST(StockCount, ADropTakesFromTheEarliestLotsAndBadLinesAreRefused) {
  // The later lot is listed first, so taking from the earliest must follow the expiry date and not
  // the order of entry. The two lots of 5 add up to the stock of 10.
  Toko t(json::array({{{"kode", "S"}, {"nama", "Susu"}, {"hargajual", 8000}, {"hargabeli", 6000}, {"sisa", 10}}}),
         {{{"kode", "S"}, {"batch", "L-LATE"}, {"expiredInDays", 60}, {"qty", 5}},
          {{"kode", "S"}, {"batch", "L-SOON"}, {"expiredInDays", 3}, {"qty", 5}}});
  auto r = t.api.post("/api/mobile/stock/adjustment",
                      count_body({{{"kode", "S"}, {"sesudah", 3}, {"sebelum", 10}, {"catatan", nullptr}}}), t.owner, t.h);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  // The window of 90 days is needed because the surviving lot expires in 60 and would not appear
  // in the default 30.
  auto lots = t.api.get("/api/mobile/stock/expiring?days=90", t.owner, t.h).body["items"];
  ASSERT_EQ(lots.size(), 1u) << lots.dump();  // the soon lot is used up, 2 of 7 taken from the later one
  EXPECT_EQ(lots[0]["batchNo"], "L-LATE");
  EXPECT_EQ(lots[0]["qtyRemaining"], 3);

  // In order: no lines, an unknown product, a line without a count, a negative count, the same
  // product twice, and a decimal comma instead of a point.
  const json bad[] = {
      json::array(),
      {{{"kode", "X"}, {"sesudah", 1}}},
      {{{"kode", "S"}}},
      {{{"kode", "S"}, {"sesudah", -1}}},
      {{{"kode", "S"}, {"sesudah", 1}}, {{"kode", "S"}, {"sesudah", 2}}},
      {{{"kode", "S"}, {"sesudah", "1,5"}}},
  };
  for (const json& items : bad) {
    SCOPED_TRACE(items.dump());
    EXPECT_EQ(t.api.post("/api/mobile/stock/adjustment", count_body(items), t.owner, t.h).status, 400);
  }
  // Still 3 from the first count. The repeated product also had a usable first line, so a count
  // applied line by line would have left 1 here.
  EXPECT_EQ(t.sisa("S"), 3);
}

TEST(StockWatch, EachWriteIsRefusedWithoutItsRight) {
  Toko t(json::array({{{"kode", "A"}, {"nama", "Apel"}, {"sisa", 4}}}));
  const json count = count_body({{{"kode", "A"}, {"sesudah", 1}, {"catatan", nullptr}}});
  const json add = {{"intent", "tambah"}, {"nama", "Kabel"}, {"qty", 1}};
  // Levels and actions are separate because submitting a count needs both. The first case has the
  // action but too low a level, the second has the level but not the action. The shopping list is
  // tried with a level alone.
  struct Case {
    const char* path;
    json body, levels, actions;
  } cases[] = {
      {"/api/mobile/stock/adjustment", count, {{"INVENTORY", 1}}, {{"stock.adjustment:submit", true}}},
      {"/api/mobile/stock/adjustment", count, {{"INVENTORY", 2}}, json::object()},
      {"/api/mobile/shopping", add, {{"TOOLS", 1}}, json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The rights are set anew in each round, so one case's grants cannot help the next.
    t.rights(c.levels, c.actions);
    auto r = t.api.post(c.path, c.body, t.staf, t.h);
    EXPECT_EQ(r.status, 403) << r.body.dump();
    // Only the start of the message is fixed, as its end may vary with the right that is missing.
    EXPECT_EQ(r.body["message"].get<std::string>().rfind("Anda tidak punya izin ", 0), 0u) << r.body.dump();
  }
  // None of the refused counts, which would have set 1, reached the stock.
  EXPECT_EQ(t.sisa("A"), 4);
  // Level 1 is enough to read the list, and the answer tells the caller that submitting is not
  // open to them.
  t.rights({{"INVENTORY", 1}});
  auto list = t.api.get("/api/mobile/stock/adjustment", t.staf, t.h);
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body["can"]["submit"], false);
  // The same two bodies now pass, which shows that the earlier refusals were about rights and not
  // about the content.
  t.rights({{"INVENTORY", 2}, {"TOOLS", 2}}, {{"stock.adjustment:submit", true}});
  EXPECT_EQ(t.api.post("/api/mobile/stock/adjustment", count, t.staf, t.h).status, 200);
  EXPECT_EQ(t.api.post("/api/mobile/shopping", add, t.staf, t.h).status, 200);
  EXPECT_EQ(t.sisa("A"), 1);
}

TEST(StockOverview, PagesOf25WithTheTotalAndTheLowView) {
  json products = json::array();
  for (int i = 1; i <= 60; ++i) {
    // The number is padded to two digits so that codes sort as text in numeric order: P01, P02, up
    // to P60.
    char kode[8];
    std::snprintf(kode, sizeof kode, "P%02d", i);
    // The stock equals the number, which makes the total easy to predict, and only the first three
    // get a minimum.
    products.push_back({{"kode", kode}, {"nama", std::string("Barang ") + kode}, {"kategori", "Umum"}, {"sisa", i},
                        {"stokmin", i <= 3 ? 10 : 0}});
  }
  Toko t(products);
  size_t seen = 0;
  for (int page = 1; page <= 3; ++page) {
    auto r = t.api.get("/api/mobile/admin/stock?view=all&page=" + std::to_string(page), t.owner, t.h);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["totalCount"], 60);
    // 60 products make two full pages and a last one of 10.
    EXPECT_EQ(r.body["items"].size(), page < 3 ? 25u : 10u);
    seen += r.body["items"].size();
    if (page == 1) {
      EXPECT_EQ(r.body["stats"]["jumlah_produk"], 60);
      // The sum of 1 to 60 is 1,830. It covers the whole store, not the 25 rows of this page.
      EXPECT_EQ(r.body["stats"]["stok_tersedia"], 60 * 61 / 2);
      EXPECT_EQ(r.body["items"][0]["kode"], "P01");
      EXPECT_EQ(r.body["items"][0]["stokmin"], 10);
      // The sixth row is P06, seeded with a minimum of 0; that is reported as null, meaning no
      // minimum.
      EXPECT_TRUE(r.body["items"][5]["stokmin"].is_null());
    }
  }
  EXPECT_EQ(seen, 60u);
  auto low = t.api.get("/api/mobile/admin/stock?view=low", t.owner, t.h).body;
  // P01 to P03 hold 1, 2 and 3 against a minimum of 10. The others have no minimum and so are
  // never low.
  EXPECT_EQ(low["totalCount"], 3);
  // Only P60 contains "P6"; P06 has a zero in between.
  EXPECT_EQ(t.api.get("/api/mobile/admin/stock?search=P6", t.owner, t.h).body["totalCount"], 1);
  // A wildcard in the search is a letter, not a pattern.
  EXPECT_EQ(t.api.get("/api/mobile/admin/stock?search=%25", t.owner, t.h).body["totalCount"], 0);
}

TEST(StockExpiring, PastLotsInLocalDaysWithTheirRiskAndTheWindow) {
  // The lots lie around the edges: five days past, today, 8 days ahead, 40 days ahead, and one
  // that is due tomorrow but has nothing left. Only the first names a supplier and a receipt.
  Toko t({{{"kode", "Y"}, {"nama", "Yogurt"}, {"hargabeli", 4000}, {"sisa", 30}},
          {{"kode", "R"}, {"nama", "Roti"}, {"hargabeli", 1000}, {"sisa", 30}}},
         {{{"kode", "Y"}, {"batch", "Y-OLD"}, {"expiredInDays", -5}, {"qty", 2}, {"supplier", "SUP1"}, {"nota", "PB1"}},
          {{"kode", "Y"}, {"batch", "Y-NOW"}, {"expiredInDays", 0}, {"qty", 3}},
          {{"kode", "R"}, {"batch", "R-8"}, {"expiredInDays", 8}, {"qty", 4}},
          {{"kode", "R"}, {"batch", "R-40"}, {"expiredInDays", 40}, {"qty", 6}},
          {{"kode", "R"}, {"batch", "R-EMPTY"}, {"expiredInDays", 1}, {"qty", 0}}});
  auto r = t.api.get("/api/mobile/stock/expiring", t.owner, t.h);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["days"], 30);
  EXPECT_EQ(r.body["defaultDays"], 30);
  const json& items = r.body["items"];
  // The lot at 40 days is beyond the default window and the empty one has nothing at risk. The
  // past one stays, since the window has no lower end here.
  ASSERT_EQ(items.size(), 3u) << items.dump();
  EXPECT_EQ(items[0]["batchNo"], "Y-OLD");
  EXPECT_EQ(items[0]["sisaHari"], -5);
  // 2 left × the purchase price of 4,000.
  EXPECT_EQ(items[0]["nilaiRisiko"], 8000);
  // The lot was seeded with the code SUP1; the answer gives the supplier's name.
  EXPECT_EQ(items[0]["supplier"], "CV Segar");
  EXPECT_EQ(items[0]["sourceNota"], "PB1");
  EXPECT_EQ(items[1]["sisaHari"], 0);
  EXPECT_EQ(items[2]["sisaHari"], 8);
  EXPECT_EQ(r.body["summary"]["total"], 3);
  // All three count as critical, the one with 8 days left included.
  EXPECT_EQ(r.body["summary"]["kritis"], 3);
  // 2 × 4,000 + 3 × 4,000 + 4 × 1,000 = 24,000 over the lots listed.
  EXPECT_EQ(r.body["summary"]["nilaiRisiko"], 8000 + 12000 + 4000);

  auto wide = t.api.get("/api/mobile/stock/expiring?days=90", t.owner, t.h).body;
  EXPECT_EQ(wide["items"].size(), 4u);
  // The wider window adds the lot at 40 days, which is listed but not critical.
  EXPECT_EQ(wide["summary"]["kritis"], 3);
  // Without a days value the window is 30 again, so of the two Roti lots with stock only the one
  // at 8 days is found.
  EXPECT_EQ(t.api.get("/api/mobile/stock/expiring?search=roti", t.owner, t.h).body["items"].size(), 1u);
  EXPECT_EQ(t.api.get("/api/mobile/stock/expiring?days=-1", t.owner, t.h).status, 400);
}

TEST(AbcAnalysis, GradesByCumulativeRevenueAndDeadStock) {
  // M1 has stock but no sale within the window, which makes it dead stock. Z0 has neither stock
  // nor sales and is expected in no row.
  Toko t({{{"kode", "A1"}, {"nama", "Kopi"}, {"hargabeli", 10}, {"sisa", 1000}},
          {{"kode", "B1"}, {"nama", "Teh"}, {"sisa", 1000}},
          {{"kode", "C1"}, {"nama", "Susu"}, {"sisa", 1000}},
          {{"kode", "C2"}, {"nama", "Gula"}, {"sisa", 1000}},
          {{"kode", "M1"}, {"nama", "Sabun"}, {"hargabeli", 2500}, {"sisa", 4}},
          {{"kode", "Z0"}, {"nama", "Kosong"}, {"sisa", 0}}});
  t.claim();
  // Revenue 700 / 200 / 60 / 40 of 1,000: running shares 70 %, 90 %, 96 %, 100 %.
  t.sell("S1", {{"A1", 7, 100}, {"B1", 2, 100}}, 1);
  t.sell("S2", {{"C1", 6, 10}, {"C2", 4, 10}}, 30, false);  // lines without discount members count too
  // The price is huge on purpose: if this sale were counted, M1 would outweigh the others and
  // shift every share. It does lower the stock from 4 to 3.
  t.sell("S3", {{"M1", 1, 99999}}, 120);  // outside the 90-day window
  auto r = t.api.get("/api/mobile/analysis/abc", t.owner, t.h);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["windowDays"], 90);
  // Collecting the grades in a map compares them whatever the row order, and an unexpected product
  // such as Z0 would fail the comparison.
  std::map<std::string, std::string> grade;
  for (const auto& row : r.body["rows"]) grade[row["kode"]] = row["grade"];
  EXPECT_EQ(grade, (std::map<std::string, std::string>{{"A1", "A"}, {"B1", "B"}, {"C1", "C"}, {"C2", "C"}, {"M1", "MATI"}}));
  const json& s = r.body["ringkasan"];
  EXPECT_EQ(s["A"]["jumlahSku"], 1);
  EXPECT_EQ(s["A"]["omzet"], 700);
  EXPECT_EQ(s["C"]["jumlahSku"], 2);
  EXPECT_EQ(s["MATI"]["modalTerikat"], 7500);  // 3 left after the old sale × 2,500
  const json& top = r.body["rows"][0];
  EXPECT_EQ(top["kode"], "A1");
  EXPECT_DOUBLE_EQ(top["porsiOmzet"].get<double>(), 70.0);
  // The daily average is rounded to two decimals: 7 / 90 = 0.0777… becomes 0.08.
  EXPECT_DOUBLE_EQ(top["ads"].get<double>(), 0.08);  // 7 / 90
  EXPECT_EQ(top["qtyTerjual"], 7);

  auto mati = t.api.get("/api/mobile/analysis/abc?grade=MATI", t.owner, t.h).body;
  ASSERT_EQ(mati["rows"].size(), 1u);
  EXPECT_EQ(mati["ringkasan"]["A"]["jumlahSku"], 1);  // the summary stays whole
  EXPECT_EQ(t.api.get("/api/mobile/analysis/abc?search=teh", t.owner, t.h).body["rows"].size(), 1u);
}

TEST(ShoppingList, AddChangeBuyReopenAndRemove) {
  Toko t(json::array());
  // The spaces around the name are to be trimmed, while the comma inside it must survive.
  auto add = t.api.post("/api/mobile/shopping", {{"intent", "tambah"}, {"nama", "  Kabel NYA 1,5mm "}, {"qty", 3}}, t.owner, t.h);
  ASSERT_EQ(add.status, 200) << add.body.dump();
  const json id = add.body["id"];
  // Quantity 0 is refused both when adding and when changing; the other two are an empty name and
  // an intent that does not exist. The id is real, so the last two cases are not refused for a
  // missing item.
  const json refused[] = {
      {{"intent", "tambah"}, {"nama", "Lem"}, {"qty", 0}},
      {{"intent", "tambah"}, {"nama", ""}, {"qty", 1}},
      {{"intent", "qty"}, {"id", id}, {"qty", 0}},
      {{"intent", "terbang"}, {"id", id}},
  };
  for (const json& b : refused) {
    SCOPED_TRACE(b.dump());
    EXPECT_EQ(t.api.post("/api/mobile/shopping", b, t.owner, t.h).status, 400);
  }
  EXPECT_EQ(t.api.post("/api/mobile/shopping", {{"intent", "hapus"}, {"id", 999}}, t.owner, t.h).status, 404);
  // The quantity replaces the old one: 3 becomes 1, not 4.
  EXPECT_EQ(t.api.post("/api/mobile/shopping", {{"intent", "qty"}, {"id", id}, {"qty", 1}}, t.owner, t.h).status, 200);
  auto open = t.api.get("/api/mobile/shopping", t.owner, t.h).body["items"];
  // One item also shows that the refused additions stored nothing.
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]["nama"], "Kabel NYA 1,5mm");
  EXPECT_EQ(open[0]["qty"], 1);
  EXPECT_EQ(open[0]["source"], "MANUAL");
  EXPECT_EQ(open[0]["status"], "TERBUKA");

  EXPECT_EQ(t.api.post("/api/mobile/shopping", {{"intent", "dibeli"}, {"id", id}}, t.owner, t.h).status, 200);
  // A bought item leaves the default list but is kept; the query with termasukDibeli brings it
  // back with its new status.
  EXPECT_EQ(t.api.get("/api/mobile/shopping", t.owner, t.h).body["items"].size(), 0u);
  auto all = t.api.get("/api/mobile/shopping?termasukDibeli=1", t.owner, t.h).body["items"];
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["status"], "DIBELI");
  EXPECT_EQ(t.api.post("/api/mobile/shopping", {{"intent", "buka-lagi"}, {"id", id}}, t.owner, t.h).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/shopping", t.owner, t.h).body["items"].size(), 1u);
  EXPECT_EQ(t.api.post("/api/mobile/shopping", {{"intent", "hapus"}, {"id", id}}, t.owner, t.h).status, 200);
  // Even the list that includes bought items is empty, so removing takes the item out, unlike
  // buying.
  EXPECT_EQ(t.api.get("/api/mobile/shopping?termasukDibeli=1", t.owner, t.h).body["items"].size(), 0u);
}
