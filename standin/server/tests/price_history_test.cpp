// Price history: a product edit records each changed price with its source and who changed it; the read
// narrows by field (price types count as selling prices) and by local dates, and needs its report right.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Every test builds its own Toko, so edits in one test never show up in the counts of the other.
// Product K1 starts at selling price 5000 and buying price 3000.
struct Toko {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;
  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@harga.id"}, {"password", "pemilik-123"}, {"name", "Bu Rina"}},
                                  {{"email", "s@harga.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Harga"}, {"owner", "o@harga.id"},
                                    {"members", {{{"email", "s@harga.id"}, {"role", "KASIR"}}}},
                                    {"products", {{{"kode", "K1"}, {"nama", "Kopi"}, {"hargajual", 5000}, {"hargabeli", 3000}}}}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  void edit(const json& body) {
    // A failing ASSERT returns from edit() alone, so the calling test would go on.
    auto r = api.call("PUT", "/api/mobile/products/K1", body, owner, h);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  // q is glued on after kode=K1, so it has to start with "&".
  json rows(const std::string& q = "") {
    auto r = api.get("/api/mobile/price-history?kode=K1" + q, owner, h);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body;
  }
};

}  // namespace

TEST(PriceHistory, AnEditRecordsEachChangedPriceNewestFirst) {
  Toko t;
  EXPECT_EQ(t.rows()["rows"].size(), 0u);
  t.edit({{"hargajual", 6000}});
  // Three prices change here, so with the first edit the history holds 1 + 3 = 4 rows.
  t.edit({{"hargajual", 5500}, {"hargabeli", 3200}, {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 5200}}}}});
  t.edit({{"nama", "Kopi Bubuk"}});  // no price changed: nothing recorded
  json b = t.rows();
  EXPECT_EQ(b["product"], json({{"hargabeli", 3200}, {"hargajual", 5500}}));
  const json& r = b["rows"];
  ASSERT_EQ(r.size(), 4u) << r.dump();
  // Rows come newest first, so the first row met for a field is its latest change and later ones
  // are skipped.
  std::map<std::string, std::pair<int, int>> last;
  for (const auto& x : r) {
    EXPECT_EQ(x["source"], "product_edit");
    EXPECT_EQ(x["changedBy"], "Bu Rina");
    if (!last.count(x["field"])) last[x["field"]] = {x["oldValue"].get<int>(), x["newValue"].get<int>()};
  }
  EXPECT_EQ(last["hargajual"], std::make_pair(6000, 5500));
  EXPECT_EQ(last["hargabeli"], std::make_pair(3000, 3200));
  // GROSIR had no price yet. Its old value is the 6000 that was the selling price before this
  // request, not the 5500 set beside it.
  EXPECT_EQ(last["hargajual:GROSIR"], std::make_pair(6000, 5200));
  // The oldest change closes the list: 5000 to 6000 from the first edit.
  EXPECT_EQ(r.back()["field"], "hargajual");
  EXPECT_EQ(r.back()["oldValue"], 5000);

  EXPECT_EQ(t.rows("&field=hargabeli")["rows"].size(), 1u);
  EXPECT_EQ(t.rows("&field=hargajual")["rows"].size(), 3u);  // price types are selling prices
}

TEST(PriceHistory, LocalDatesBoundTheReadAndBadAsksAreRefused) {
  Toko t;
  t.edit({{"hargajual", 6000}});
  EXPECT_EQ(t.rows("&start=2000-01-01&end=2000-01-31")["rows"].size(), 0u);
  // A start without an end leaves the range open, so today's edit is found.
  EXPECT_EQ(t.rows("&start=2000-01-01")["rows"].size(), 1u);
  auto none = t.api.get("/api/mobile/price-history", t.owner, t.h);
  EXPECT_EQ(none.status, 200);
  // Without a code the answer is an empty result, not an error.
  EXPECT_EQ(none.body, json({{"rows", json::array()}, {"product", nullptr}}));
  for (const char* q : {"?kode=K1&field=stok", "?kode=K1&start=kemarin"}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(t.api.get(std::string("/api/mobile/price-history") + q, t.owner, t.h).status, 400);
  }
  EXPECT_EQ(t.api.get("/api/mobile/price-history?kode=TIDAK", t.owner, t.h).status, 404);
  // The member holds the KASIR role, and the refusal is checked on a product that does exist.
  auto r = t.api.get("/api/mobile/price-history?kode=K1", t.staf, t.h);
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.body["message"], "Anda tidak punya izin melihat riwayat harga.");
}
