// The back office of the catalogue: the product form's rules, categories and brands, and stock notes.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// An owner, a clerk who may add and edit products but not set prices or record stock, and three products.
struct Toko {
  Api api;
  std::string owner, clerk, store;
  httplib::Headers dev;
  Toko() {
    // Level 2 on both areas is not enough by itself: the tests below show this member refused for
    // prices, stock in and deleting a brand, none of which is among the actions listed here.
    json clerk_rights = {{"levels", {{"PRODUCTS", 2}, {"INVENTORY", 2}}},
                         {"actions", {{"products.list:create", true}, {"products.list:edit", true}, {"stock.out:submit", true}}}};
    // Quantities in the seed are real amounts and are stored multiplied by skalaQty: "2" at 1000
    // becomes 2000, "25.5" at 10 becomes 255, and the minimum "5" at 1000 becomes 5000. A1 names
    // no scale, so its 50 stays 50. M1 has neither category nor brand, which the counts in the
    // tests depend on.
    auto s = api.seed({{"users", {{{"email", "o@toko.id"}, {"password", "pemilik-123"}}, {{"email", "s@toko.id"}, {"password", "staf-12345"}}}},
                       {"stores",
                        {{{"name", "Toko Barang"},
                          {"owner", "o@toko.id"},
                          {"members", {{{"email", "s@toko.id"}, {"role", "ADMIN"}, {"rights", clerk_rights}}}},
                          {"products",
                           {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"hargabeli", 3000}, {"sisa", 50}, {"kategori", "Buah"}},
                            {{"kode", "G1"}, {"nama", "Gula curah"}, {"hargajual", 16000}, {"sisa", "2"}, {"skalaQty", 1000},
                             {"stokmin", "5"}, {"kategori", "Sembako"}, {"brand", "Manis"}},
                            {{"kode", "M1"}, {"nama", "Minyak curah"}, {"hargajual", 20000}, {"sisa", "25.5"}, {"skalaQty", 10}}}}}}}});
    // Tokens are read by position, so the order of the seeded users must stay owner first, clerk
    // second.
    owner = s["users"][0]["token"];
    clerk = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    dev = {{"x-store-id", store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
  }
  // The status is not looked at here, so a failed fetch only shows up in the caller's comparison.
  // Quantities come back as stored, at the product's scale.
  json detail(const std::string& kode) const { return api.get("/api/mobile/products/" + kode, owner, dev).body["product"]; }
  // Keeps the order in which the server sent the rows, so a comparison with the result checks
  // sorting as well as filtering. The query is appended as it stands and must already be fit for a
  // URL.
  std::vector<std::string> codes(const std::string& query) const {
    std::vector<std::string> out;
    auto a = api.get("/api/mobile/products?" + query, owner, dev);
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value and does not compile
    // in a function that returns one.
    EXPECT_EQ(a.status, 200) << query << " " << a.body.dump();
    for (const auto& p : a.body["products"]) out.push_back(p["kode"]);
    return out;
  }
};

}  // namespace

TEST(Barang, MetaShapeAndListOrderByRealQuantity) {
  Toko t;
  auto m = t.api.get("/api/mobile/products/meta", t.owner, t.dev);
  ASSERT_EQ(m.status, 200) << m.body.dump();
  std::vector<std::string> keys;
  for (auto& [k, v] : m.body.items()) keys.push_back(k);
  for (const char* k : {"nextKode", "categories", "brands", "canEditPrice", "canStockIn", "farmasiAktif", "batchTrackedDefault"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
  // Buah and Sembako; M1 has no category and must not add a blank one.
  EXPECT_EQ(m.body["categories"].size(), 2u);
  EXPECT_EQ(m.body["brands"][0]["nama"], "Manis");
  EXPECT_EQ(m.body["canEditPrice"], true);
  EXPECT_EQ(t.api.get("/api/mobile/products/meta", t.clerk, t.dev).body["canEditPrice"], false);
  // 2 kg (stored 2000) is less than 25.5 l (stored 255) and 50 pieces.
  EXPECT_EQ(t.codes("sort=stock_low"), (std::vector<std::string>{"G1", "M1", "A1"}));
  // By stored numbers the order would be G1 (2000), M1 (255), A1 (50), exactly the reverse, so
  // this fails if the sort forgets the scale.
  EXPECT_EQ(t.codes("sort=stock_high"), (std::vector<std::string>{"A1", "M1", "G1"}));
  // G1 holds 2 against a minimum of 5. The other two were seeded without a minimum and are not
  // reported as low.
  EXPECT_EQ(t.codes("stok=menipis"), (std::vector<std::string>{"G1"}));
  // Only 16000 lies within the bounds; 5000 falls below them and 20000 above.
  EXPECT_EQ(t.codes("minPrice=10000&maxPrice=18000"), (std::vector<std::string>{"G1"}));
  // A bound that merely starts with a number is refused outright, neither cut down to 1 nor
  // ignored.
  EXPECT_EQ(t.api.get("/api/mobile/products?minPrice=1;DROP", t.owner, t.dev).status, 400);
  auto rows = t.api.get("/api/mobile/products?search=Minyak", t.owner, t.dev).body["products"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["sisa"], 255);  // stored at the scale, as the detail
  EXPECT_EQ(t.detail("G1")["stokmin"], 5000);
}

TEST(Barang, CreateWithOpeningStockDrugClassAndRights) {
  Toko t;
  auto c = t.api.post("/api/mobile/products",
                      {{"kode", "OBT1"}, {"nama", "Kodein"}, {"skalaQty", 10}, {"stokAwal", "1.5"}, {"golonganObat", "NARKOTIKA"},
                       {"batchTracked", false}, {"hargajual", 9000}},
                      t.owner, t.dev);
  ASSERT_EQ(c.status, 201) << c.body.dump();
  // Both fields appear only when part of the request was left undone, so their absence means price
  // and opening stock were taken.
  EXPECT_FALSE(c.body.contains("hargaDiabaikan"));
  EXPECT_FALSE(c.body.contains("stokAwalGagal"));
  json d = t.detail("OBT1");
  // 1.5 at scale 10 is stored as 15.
  EXPECT_EQ(d["sisa"], 15);
  // The request said false; the drug class NARKOTIKA overrides it and keeps batch tracking on.
  EXPECT_EQ(d["batchTracked"], true);
  auto w = t.api.get("/api/_test/writes").body;
  // Opening stock is recorded as an ordinary incoming move, not written straight into the product.
  ASSERT_EQ(w["stockMoves"].size(), 1u);
  EXPECT_EQ(w["stockMoves"][0]["arah"], "MASUK");
  // The move carries the real quantity as text, before scaling: "1.5" and not 15.
  EXPECT_EQ(w["stockMoves"][0]["payload"]["cart"][0]["jumlah"], "1.5");

  // A clerk without the price right and without stock in: the product exists at price 0, no stock note.
  auto k = t.api.post("/api/mobile/products", {{"kode", "K1"}, {"nama", "Kopi"}, {"hargajual", 12000}, {"stokAwal", 3}}, t.clerk, t.dev);
  ASSERT_EQ(k.status, 201) << k.body.dump();
  EXPECT_EQ(k.body["hargaDiabaikan"], true);
  EXPECT_EQ(k.body["stokAwalGagal"], "Stok awal tidak dicatat: Anda tidak punya izin mencatat stok masuk.");
  EXPECT_EQ(t.detail("K1")["hargajual"], 0);
  EXPECT_EQ(t.detail("K1")["sisa"], 0);
  // Still the one move from the owner's product; the clerk's attempt added none.
  EXPECT_EQ(t.api.get("/api/_test/writes").body["stockMoves"].size(), 1u);
  // An edit by the clerk keeps the stored prices and says so; the name still changes.
  auto u = t.api.call("PUT", "/api/mobile/products/A1", {{"nama", "Apel Malang"}, {"hargajual", 1}}, t.clerk, t.dev);
  ASSERT_EQ(u.status, 200) << u.body.dump();
  EXPECT_EQ(u.body["hargaDiabaikan"], true);
  EXPECT_EQ(t.detail("A1")["hargajual"], 5000);
  EXPECT_EQ(t.detail("A1")["nama"], "Apel Malang");
  // Sending back the price already stored changes nothing, so nothing was ignored and the flag
  // stays away. A form that resends all its fields therefore raises no false notice.
  EXPECT_FALSE(t.api.call("PUT", "/api/mobile/products/A1", {{"hargajual", 5000}}, t.clerk, t.dev).body.contains("hargaDiabaikan"));
}

TEST(Barang, ScaleChangeConvertsOrRefusesWhole) {
  Toko t;
  // 25.5 at scale 10 → scale 100: stock 2550, lots follow.
  auto up = t.api.call("PUT", "/api/mobile/products/M1", {{"skalaQty", 100}}, t.owner, t.dev);
  ASSERT_EQ(up.status, 200) << up.body.dump();
  EXPECT_EQ(t.detail("M1")["sisa"], 2550);
  // Back to whole units would drop the half: refused, nothing changed.
  auto no = t.api.call("PUT", "/api/mobile/products/M1", {{"skalaQty", 1}, {"nama", "Ganti"}}, t.owner, t.dev);
  // 2550 at scale 100 is 25.5, which scale 1 cannot hold as a whole number.
  EXPECT_EQ(no.status, 422) << no.body.dump();
  json d = t.detail("M1");
  EXPECT_EQ(d["sisa"], 2550);
  EXPECT_EQ(d["skalaQty"], 100);
  // The new name came in the same request as the refused scale and must not be saved on its own.
  EXPECT_EQ(d["nama"], "Minyak curah");
  // 2 kg with a minimum of 5 kg at scale 1000 → scale 1: 2 and 5.
  ASSERT_EQ(t.api.call("PUT", "/api/mobile/products/G1", {{"skalaQty", 1}}, t.owner, t.dev).status, 200);
  EXPECT_EQ(t.detail("G1")["sisa"], 2);
  // The minimum is converted together with the stock, 5000 / 1000 = 5; left alone it would
  // suddenly mean 5000 kg.
  EXPECT_EQ(t.detail("G1")["stokmin"], 5);
}

TEST(Barang, StockOutBeyondStockAndStockInExpiry) {
  Toko t;
  // A1 has enough for its line (10 of 50) while M1 does not (30 of 25.5), so the move can only
  // pass or fail as a whole.
  json keluar = {{"arah", "KELUAR"}, {"idempotencyKey", "tulis-k1"}, {"reasonType", "RUSAK"}, {"description", ""},
                 {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 10}}, {{"kode", "M1"}, {"nama", "Minyak"}, {"jumlah", "30"}}}}};
  auto r = t.api.post("/api/mobile/stock/moves", keluar, t.owner, t.dev);
  EXPECT_EQ(r.status, 422);
  // The message uses the stored name, not the "Minyak" that was sent, and writes the remainder
  // unscaled with a decimal comma.
  EXPECT_EQ(r.body["message"], "Stok tidak cukup: Minyak curah (tersisa 25,5)");
  EXPECT_EQ(t.detail("A1")["sisa"], 50);  // the first line moved nothing either
  EXPECT_EQ(t.api.get("/api/_test/writes").body["stockMoves"].size(), 0u);

  // Batch tracking is what makes the expiry date compulsory for the incoming move below.
  ASSERT_EQ(t.api.call("PUT", "/api/mobile/products/A1", {{"batchTracked", true}}, t.owner, t.dev).status, 200);
  json masuk = {{"arah", "MASUK"}, {"idempotencyKey", "tulis-m1"}, {"supplier", nullptr},
                {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 5}, {"batchNo", nullptr}, {"expired", nullptr}}}}};
  auto no = t.api.post("/api/mobile/stock/moves", masuk, t.owner, t.dev);
  EXPECT_EQ(no.status, 400);
  EXPECT_EQ(no.body["message"], "Isi tanggal kedaluwarsa untuk Apel.");
  // A fresh key makes the corrected request a write of its own instead of a resend of the refused
  // one.
  masuk["idempotencyKey"] = "tulis-m2";
  masuk["cart"][0]["expired"] = "2027-03-31";
  masuk["cart"][0]["batchNo"] = "LOT-7";
  auto ok = t.api.post("/api/mobile/stock/moves", masuk, t.owner, t.dev);
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  auto lots = t.api.get("/api/_test/writes").body["lots"];
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0]["batch"], "LOT-7");
  EXPECT_EQ(lots[0]["expired"], "2027-03-31");
  EXPECT_EQ(lots[0]["qty"], 5);
  auto list = t.api.get("/api/mobile/stock/moves?arah=masuk&search=" + ok.body["nota"].get<std::string>(), t.owner, t.dev).body;
  ASSERT_EQ(list["items"].size(), 1u);
  // Neither the seed nor the move names a unit, so this is the default.
  EXPECT_EQ(list["items"][0]["lines"][0]["satuan"], "pcs");
  EXPECT_EQ(t.api.get("/api/mobile/stock/moves?arah=masuk&start=2000-01-01&end=2000-01-31", t.owner, t.dev).body["items"].size(), 0u);
}

TEST(Barang, CategoryRenameAndDeleteRewriteProducts) {
  Toko t;
  auto list = t.api.get("/api/mobile/product-refs/kategori", t.owner, t.dev).body;
  ASSERT_EQ(list["items"].size(), 2u);
  EXPECT_EQ(list["can"]["delete"], true);
  // The seed gives categories by name only, so the code that the edits need is looked up in the
  // list.
  std::string kode;
  for (const auto& r : list["items"])
    if (r["nama"] == "Buah") kode = r["kode"];
  ASSERT_FALSE(kode.empty());
  ASSERT_EQ(t.api.post("/api/mobile/product-refs/kategori", {{"intent", "ubah"}, {"kode", kode}, {"nama", "Buah Segar"}}, t.owner, t.dev).status, 200);
  // The product shows the category by name, so a rename has to reach the products too.
  EXPECT_EQ(t.detail("A1")["kategori"], "Buah Segar");
  // Sembako is already taken by the other category; a rename must not merge the two.
  EXPECT_EQ(t.api.post("/api/mobile/product-refs/kategori", {{"intent", "ubah"}, {"kode", kode}, {"nama", "Sembako"}}, t.owner, t.dev).status, 409);
  ASSERT_EQ(t.api.post("/api/mobile/product-refs/kategori", {{"intent", "hapus"}, {"kode", kode}}, t.owner, t.dev).status, 200);
  // Deleting the category leaves the product in place with an empty name, not null.
  EXPECT_EQ(t.detail("A1")["kategori"], "");
  EXPECT_EQ(t.api.post("/api/mobile/product-refs/merek", {{"intent", "hapus"}, {"kode", "MRK001"}}, t.clerk, t.dev).status, 403);
  auto b = t.api.post("/api/mobile/product-refs/merek", {{"intent", "buat"}, {"kode", ""}, {"nama", "Segar"}}, t.owner, t.dev);
  ASSERT_EQ(b.status, 200) << b.body.dump();
  // The blank kode leaves the numbering to the server; Manis is the only seeded brand, so the next
  // code is the second.
  EXPECT_EQ(b.body["kode"], "MRK002");
}

TEST(Barang, SamplesFillAndDeleteOnlyUnused) {
  Toko t;
  auto isi = t.api.post("/api/mobile/products/contoh", {{"intent", "isi"}}, t.owner, t.dev);
  ASSERT_EQ(isi.status, 200) << isi.body.dump();
  EXPECT_GT(isi.body["barang"].get<int>(), 0);
  // The expected counts are taken from the answer, so the sample set can grow without changing
  // this test. The three seeded products are not part of it.
  int total = isi.body["barang"];
  auto r = t.api.get("/api/mobile/products/contoh", t.owner, t.dev).body;
  EXPECT_EQ(r["total"], total);
  EXPECT_EQ(r["bisaDihapus"], total);
  // One incoming move is enough to make BRG001 a used product, which the deletion must then skip.
  json masuk = {{"arah", "MASUK"}, {"idempotencyKey", "tulis-c"}, {"supplier", nullptr},
                {"cart", {{{"kode", "BRG001"}, {"nama", "Air"}, {"jumlah", 1}, {"batchNo", nullptr}, {"expired", nullptr}}}}};
  ASSERT_EQ(t.api.post("/api/mobile/stock/moves", masuk, t.owner, t.dev).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/products/contoh", t.owner, t.dev).body["bisaDihapus"], total - 1);
  // A body without an intent deletes the samples.
  auto h = t.api.post("/api/mobile/products/contoh", json::object(), t.owner, t.dev).body;
  EXPECT_EQ(h["dihapus"], total - 1);
  EXPECT_EQ(h["dilewati"], 1);
  EXPECT_EQ(t.api.get("/api/mobile/products/BRG001", t.owner, t.dev).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/products/BRG002", t.owner, t.dev).status, 404);
}

TEST(Barang, ListPagesOfFiftyWithTheFilterCounted) {
  Toko k;
  for (int i = 1; i <= 117; ++i) {
    char kode[16];
    // Zero padding keeps the codes in numeric order when sorted as text: P002 comes before P010.
    std::snprintf(kode, sizeof kode, "P%03d", i);
    // Prices run from 1001 to 1117, all different, which gives the price filter and price sort
    // below exact answers.
    ASSERT_EQ(k.api.post("/api/mobile/products", {{"kode", kode}, {"nama", std::string("Pensil ") + kode}, {"hargajual", 1000 + i}}, k.owner, k.dev).status, 201);
  }
  struct Row {
    std::string query;
    size_t rows;
    int total, pages;
    bool more;
    // An empty string marks a page expected to hold no rows; the check of the first row is then
    // skipped.
    const char* first;
  };
  // The 3 seeded products come first, then 117 pencils: 120 rows on 3 pages, the third starting at
  // row 101, which is P098. With the search the seeded ones drop out and it starts at P101. A
  // minimum of 1100 leaves P100 to P117 and the three seeded, 21 rows. No match still counts as
  // one page.
  const Row rows[] = {{"page=1", 50, 120, 3, true, "A1"},           {"page=3", 20, 120, 3, false, "P098"},
                      {"page=4", 0, 120, 3, false, ""},              {"search=pensil&page=3", 17, 117, 3, false, "P101"},
                      {"search=pensil&sort=price_high&page=1", 50, 117, 3, true, "P117"},
                      {"search=tidakada&page=1", 0, 0, 1, false, ""}, {"minPrice=1100&page=1", 21, 21, 1, false, "A1"}};
  for (const auto& r : rows) {
    auto a = k.api.get("/api/mobile/products?" + r.query, k.owner, k.dev);
    ASSERT_EQ(a.status, 200) << r.query;
    EXPECT_EQ(a.body["products"].size(), r.rows) << r.query;
    EXPECT_EQ(a.body["total"], r.total) << r.query;
    EXPECT_EQ(a.body["totalPages"], r.pages) << r.query;
    EXPECT_EQ(a.body["hasMore"], r.more) << r.query;
    if (*r.first) EXPECT_EQ(a.body["products"][0]["kode"], r.first) << r.query;
  }
}
