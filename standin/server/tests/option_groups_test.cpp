// Option groups: a saved group reaches the till through the pull, priced by its linked product; the limits
// are checked again with the page's own texts; a store's seeded options fill the tables once; the right.
#include <gtest/gtest.h>

#include <functional>

#include "api.h"

using namespace qiro::test;

namespace {

// Seeds a store with a drink, ES1, and a linkable topping, BOB, plus an owner and a KASIR member.
// Tests save groups as the owner through save(), read the back-office list directly, and use
// pull() for what the till receives. The settings argument lets a test seed options with the store
// before any group is saved.
struct Toko {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;
  explicit Toko(const json& settings = json::object()) {
    auto s = api.seed({{"users", {{{"email", "o@opsi.id"}, {"password", "pemilik-123"}}, {{"email", "s@opsi.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Kedai Opsi"}, {"owner", "o@opsi.id"}, {"settings", settings},
                                    {"members", {{{"email", "s@opsi.id"}, {"role", "KASIR"}}}},
                                    {"products", {{{"kode", "ES1"}, {"nama", "Es Teh"}, {"hargajual", 5000}},
                                                  {{"kode", "BOB"}, {"nama", "Topping Boba"}, {"hargajual", 4000}, {"hargabeli", 1500}}}}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Works on a copy, so the caller's group stays without op and can be used again. A group without
  // an id is created as new; one with an id replaces the saved one.
  Answer save(const json& g) {
    json b = g;
    b["op"] = "simpan";
    return api.post("/api/mobile/opsi-menu", b, owner, h);
  }
  // Only the opsi part of the pull: grup holds the groups, tempel says which product shows which
  // of them.
  json pull() { return api.get("/api/mobile/pos/sync?qtyDesimal=1", owner, h).body["opsi"]; }
};

// An optional group of at most two choices, attached to ES1. One choice is linked to BOB and takes
// its price from there; the other has no product.
json topping() {
  return {{"nama", "Topping"}, {"tipe", "BANYAK"}, {"wajib", false}, {"maks", 2}, {"aktif", true},
          {"items", {{{"nama", "Boba"}, {"kodeBarang", "BOB"}, {"aktif", true}}, {{"nama", "Es sedikit"}, {"kodeBarang", nullptr}, {"aktif", true}}}},
          {"menu", {"ES1"}}};
}

}  // namespace

TEST(OptionGroups, ASavedGroupReachesTheTillThroughThePull) {
  Toko t;
  auto r = t.save(topping());
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const std::string id = r.body["id"];
  json o = t.pull();
  ASSERT_EQ(o["grup"].size(), 1u) << o.dump();
  EXPECT_EQ(o["grup"][0]["nama"], "Topping");
  EXPECT_EQ(o["grup"][0]["maks"], 2);
  EXPECT_EQ(o["grup"][0]["items"][0]["namaBarang"], "Topping Boba");
  // The group never named a price: 4000 is BOB's selling price, not its purchase price of 1500.
  EXPECT_EQ(o["grup"][0]["items"][0]["harga"], 4000);
  EXPECT_EQ(o["grup"][0]["items"][1]["kodeBarang"], nullptr);
  // A choice without a product costs nothing extra.
  EXPECT_EQ(o["grup"][0]["items"][1]["harga"], 0);
  // Maps a product code to a list of group ids; tautan in the back-office list is the same link
  // seen from the group.
  EXPECT_EQ(o["tempel"], json({{"ES1", {id}}}));

  // The linked product's price changed afterwards: the till gets the new surcharge.
  ASSERT_EQ(t.api.call("PUT", "/api/mobile/products/BOB", {{"hargajual", 4500}}, t.owner, t.h).status, 200);
  // The group was not saved again, so the price cannot be a copy taken when it was saved.
  EXPECT_EQ(t.pull()["grup"][0]["items"][0]["harga"], 4500);

  json list = t.api.get("/api/mobile/opsi-menu", t.owner, t.h).body;
  EXPECT_EQ(list["tautan"][id], json({"ES1"}));
  EXPECT_EQ(list["barang"].size(), 2u);
  // Saved again with the first choice kept by id and the second dropped; inactive groups leave the till.
  json g = topping();
  g["id"] = id;
  // The saved list replaces the old one: the choice with its id is kept, and "Es sedikit" is
  // dropped because it is missing here.
  g["items"] = {{{"id", list["grup"][0]["items"][0]["id"]}, {"nama", "Boba"}, {"kodeBarang", "BOB"}, {"aktif", true}}};
  g["aktif"] = false;
  ASSERT_EQ(t.save(g).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/opsi-menu", t.owner, t.h).body["grup"][0]["items"].size(), 1u);
  // Gone from the till, while the back-office list above still shows it.
  EXPECT_EQ(t.pull()["grup"].size(), 0u);
  EXPECT_EQ(t.api.post("/api/mobile/opsi-menu", {{"op", "hapus"}, {"id", id}}, t.owner, t.h).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/opsi-menu", t.owner, t.h).body["grup"].size(), 0u);
  // The group is already deleted, so the same request now finds nothing.
  EXPECT_EQ(t.api.post("/api/mobile/opsi-menu", {{"op", "hapus"}, {"id", id}}, t.owner, t.h).status, 404);
}

TEST(OptionGroups, LimitsAreCheckedAgainWithTheSameTexts) {
  Toko t;
  // Starts from a valid group each time, so every case breaks just the limit it names.
  auto with = [](const std::function<void(json&)>& f) {
    json g = topping();
    f(g);
    return g;
  };
  json many = json::array();
  // 31 choices, one above the limit. Their names P0 to P30 all differ, so the rule against equal
  // names cannot answer first.
  for (int i = 0; i < 31; ++i) many.push_back({{"nama", "P" + std::to_string(i)}, {"kodeBarang", nullptr}, {"aktif", true}});
  // The texts are compared whole. " boba " counts as equal to "Boba", so names are compared
  // without outer spaces and letter case; 0 and 12 lie on either side of the allowed 1 to 10.
  const std::pair<json, const char*> cases[] = {
      {with([](json& g) { g["nama"] = "  "; }), "Nama grup wajib diisi."},
      {with([](json& g) { g["items"] = json::array(); }), "Isi minimal satu pilihan."},
      {with([&](json& g) { g["items"] = many; }), "Maksimal 30 pilihan per grup."},
      {with([](json& g) { g["items"][1]["nama"] = " boba "; }), "Nama pilihan tidak boleh kembar dalam satu grup."},
      {with([](json& g) { g["maks"] = 12; }), "Batas pilihan harus 1–10."},
      {with([](json& g) { g["maks"] = 0; }), "Batas pilihan harus 1–10."},
      {with([](json& g) { g["items"][0]["kodeBarang"] = "TIDAK"; }), "Barang tidak ditemukan: TIDAK"},
  };
  for (const auto& [g, pesan] : cases) {
    SCOPED_TRACE(pesan);
    auto r = t.save(g);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["message"], pesan);
  }
  // A SATU group always saves one.
  auto r = t.save(with([](json& g) { g["tipe"] = "SATU"; g["maks"] = 7; }));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/opsi-menu", t.owner, t.h).body["grup"][0]["maks"], 1);
  // Only the SATU group is there: none of the refused saves left a group behind.
  EXPECT_EQ(t.pull()["grup"].size(), 1u);
}

TEST(OptionGroups, SeededOptionsFillTheTablesOnceAndTheRightIsChecked) {
  // Written in the shape of the pull, with fixed ids; the choices leave out kodeBarang and aktif.
  json opsi = {{"grup", {{{"id", "gula"}, {"nama", "Level Gula"}, {"tipe", "SATU"}, {"wajib", true}, {"maks", 1},
                          {"items", {{{"id", "gula-normal"}, {"nama", "Normal"}}, {{"id", "gula-kurang"}, {"nama", "Kurang"}}}}}}},
               {"tempel", {{"ES1", {"gula"}}}}};
  Toko t(json({{"opsi", opsi}}));
  json list = t.api.get("/api/mobile/opsi-menu", t.owner, t.h).body;
  ASSERT_EQ(list["grup"].size(), 1u) << list.dump();
  EXPECT_EQ(list["grup"][0]["id"], "gula");
  EXPECT_EQ(list["grup"][0]["wajib"], true);
  EXPECT_EQ(list["tautan"]["gula"], json({"ES1"}));
  // A second group added: both reach the till, the seeded one unchanged (its choice ids too).
  ASSERT_EQ(t.save(topping()).status, 200);
  json o = t.pull();
  ASSERT_EQ(o["grup"].size(), 2u);
  // Were the settings read in again, or the group rebuilt, this id could change or the group
  // appear twice.
  EXPECT_EQ(o["grup"][0]["items"][1]["id"], "gula-kurang");
  // ES1 now shows both groups, as the saved one is added to its links and does not replace them.
  EXPECT_EQ(o["tempel"]["ES1"].size(), 2u);
  EXPECT_EQ(t.api.get("/api/mobile/opsi-menu", t.owner, t.h).body["grup"].size(), 2u);

  // The body has no choices and would fail the limits too; the 403 shows that the right is checked
  // first.
  auto r = t.api.post("/api/mobile/opsi-menu", {{"op", "simpan"}, {"nama", "X"}}, t.staf, t.h);
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.body["message"], "Anda tidak punya izin mengubah preset barang.");
  EXPECT_EQ(t.api.get("/api/mobile/opsi-menu", t.staf, t.h).status, 403);
}
