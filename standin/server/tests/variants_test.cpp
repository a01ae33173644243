// Variant parents: every combination made at once and the existing ones skipped; detaching and deleting keep
// the products; each write refused without its right.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Gives each test a fresh server holding one store, its owner and a member with the role ADMIN,
// whose rights the last test changes. The helpers send the variant calls with the store header
// already set; tests read the results back through detail and product.
struct Toko {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;

  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@var.id"}, {"password", "pemilik-123"}},
                                  {{"email", "s@var.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Kaos"}, {"owner", "o@var.id"},
                                    {"members", {{{"email", "s@var.id"}, {"role", "ADMIN"}}}}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Posts as the owner unless another token is passed. It returns the raw answer and checks
  // nothing, so refusals can go through it too.
  Answer op(const json& body, const std::string& who = "") { return api.post("/api/mobile/variasi", body, who.empty() ? owner : who, h); }
  // Creates a variant parent and returns its code. EXPECT_EQ is used because ASSERT macros need a
  // void function; after a failure the caller may get an empty code.
  std::string parent(const std::string& nama, const json& atribut) {
    auto r = op({{"op", "induk"}, {"nama", nama}, {"kategori", "Pakaian"}, {"atribut", atribut}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body.value("kode", "");
  }
  json detail(const std::string& kode) { return api.get("/api/mobile/variasi?kode=" + kode, owner, h).body; }
  Answer product(const std::string& kode) { return api.get("/api/mobile/products/" + kode, owner, h); }
};

// Keeps the server's order, so comparing the result also checks how variants are sorted.
std::vector<std::string> labels(const json& detail) {
  std::vector<std::string> out;
  for (const auto& v : detail["variasi"]) out.push_back(v["label"]);
  return out;
}

}  // namespace

TEST(Variants, CombinationsAreMadeAtOnceAndExistingOnesSkipped) {
  Toko t;
  const std::string kaos = t.parent("Kaos Polos", {"Ukuran", "Warna"});
  ASSERT_FALSE(kaos.empty());
  // The value lists are spelled with json::array because nested braces are ambiguous: a list of
  // two-string lists such as {{"Merah", "Biru"}} would be read as an object with the key "Merah".
  auto r = t.op({{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"S", "M", "L"}), json::array({"Merah", "Biru"})})}, {"hargabeli", 30000}, {"hargajual", 50000}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  // Three sizes times two colours make 6.
  EXPECT_EQ(r.body["dibuat"], 6);
  EXPECT_EQ(r.body["dilewati"], 0);
  json d = t.detail(kaos);
  EXPECT_EQ(d["induk"]["atribut"], json({"Ukuran", "Warna"}));
  // Values keep the order they were given in, and the last attribute changes fastest.
  EXPECT_EQ(labels(d), (std::vector<std::string>{"S / Merah", "S / Biru", "M / Merah", "M / Biru", "L / Merah", "L / Biru"}));
  // A variant's product name is the parent's name, a space and the label.
  EXPECT_EQ(d["variasi"][0]["nama"], "Kaos Polos S / Merah");
  EXPECT_EQ(d["variasi"][0]["hargajual"], 50000);
  EXPECT_EQ(d["variasi"][0]["hargabeli"], 30000);

  // A second run with one new size adds only its two combinations; a case change is the same value.
  r = t.op({{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"s", "XL"}), json::array({"Merah", "Biru"})})}, {"hargajual", 55000}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  // The request spans four pairs. "s / Merah" and "s / Biru" match the existing S variants and are
  // skipped; the two XL pairs are new, which brings the total from 6 to 8.
  EXPECT_EQ(r.body["dibuat"], 2);
  EXPECT_EQ(r.body["dilewati"], 2);
  EXPECT_EQ(r.body["message"], "2 variasi dibuat, 2 sudah ada dilewati");
  EXPECT_EQ(t.detail(kaos)["variasi"].size(), 8u);

  auto list = t.api.get("/api/mobile/variasi", t.owner, t.h).body["induk"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["jumlahVariasi"], 8);
  EXPECT_EQ(list[0]["habis"], 8);  // made without stock

  // The last four are a name that is blank once trimmed, two attributes that differ only in case,
  // four attributes at once, and an unknown op.
  const json bad[] = {
      {{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"S"})})}, {"hargajual", 1000}},                      // one list for two attributes
      {{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"S"}), json::array()})}, {"hargajual", 1000}},        // an attribute without values
      {{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"S"}), json::array({"Merah"})})}, {"hargajual", 0}},               // no selling price
      {{"op", "kombinasi"}, {"induk", "IND9999"}, {"nilai", json::array({json::array({"S"}), json::array({"Merah"})})}, {"hargajual", 1000}},       // no such parent
      {{"op", "induk"}, {"nama", "  "}, {"atribut", {"Ukuran"}}},
      {{"op", "induk"}, {"nama", "Sepatu"}, {"atribut", {"Ukuran", "ukuran"}}},
      {{"op", "induk"}, {"nama", "Sepatu"}, {"atribut", {"A", "B", "C", "D"}}},
      {{"op", "terbang"}},
  };
  for (const json& b : bad) {
    SCOPED_TRACE(b.dump());
    // The exact code may differ between cases, but it must be a 4xx: bad input is refused and does
    // not surface as a server error.
    EXPECT_GE(t.op(b).status, 400);
    EXPECT_LT(t.op(b).status, 500);
  }
  // Still 8, so no refused request created part of its combinations before failing.
  EXPECT_EQ(t.detail(kaos)["variasi"].size(), 8u);
}

TEST(Variants, DetachAndDeleteKeepTheProducts) {
  Toko t;
  const std::string kaos = t.parent("Kaos Polos", {"Ukuran"});
  ASSERT_EQ(t.op({{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"S", "M", "L"})})}, {"hargajual", 50000}}).status, 200);
  // Copied before detaching, because the variant no longer appears in the parent's detail
  // afterwards and its code is still needed.
  const json first = t.detail(kaos)["variasi"][0];
  auto lepas = t.op({{"op", "lepas"}, {"kode", first["kode"]}});
  ASSERT_EQ(lepas.status, 200) << lepas.body.dump();
  EXPECT_EQ(labels(t.detail(kaos)), (std::vector<std::string>{"M", "L"}));
  EXPECT_EQ(t.product(first["kode"]).status, 200);
  // The product still exists but no longer belongs to a parent, so there is nothing to detach and
  // the answer is 404.
  EXPECT_EQ(t.op({{"op", "lepas"}, {"kode", first["kode"]}}).status, 404);

  auto hapus = t.op({{"op", "hapus"}, {"induk", kaos}});
  ASSERT_EQ(hapus.status, 200) << hapus.body.dump();
  EXPECT_EQ(t.api.get("/api/mobile/variasi", t.owner, t.h).body["induk"].size(), 0u);
  EXPECT_EQ(t.api.get("/api/mobile/variasi?kode=" + kaos, t.owner, t.h).status, 404);
  // With the parent gone, the products can no longer be listed through it, so the ordinary product
  // search is used to show that they survived.
  auto all = t.api.get("/api/mobile/products?page=1&search=Kaos", t.owner, t.h).body;
  EXPECT_EQ(all.dump().find("Kaos Polos M") != std::string::npos, true) << all.dump();
  EXPECT_EQ(all.dump().find("Kaos Polos L") != std::string::npos, true) << all.dump();
  // Made again after the delete, the former variants keep their names: those combinations are skipped.
  const std::string baru = t.parent("Kaos Polos", {"Ukuran"});
  auto r = t.op({{"op", "kombinasi"}, {"induk", baru}, {"nilai", json::array({json::array({"S", "M", "XL"})})}, {"hargajual", 50000}});
  // "Kaos Polos S" was detached and "Kaos Polos M" outlived its parent. Both names are still taken
  // although the new parent has no variants, so XL alone is made.
  EXPECT_EQ(r.body["dibuat"], 1) << r.body.dump();
}

TEST(Variants, EachWriteIsRefusedWithoutItsRight) {
  Toko t;
  const std::string kaos = t.parent("Kaos Polos", {"Ukuran"});
  ASSERT_EQ(t.op({{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"S", "M"})})}, {"hargajual", 50000}}).status, 200);
  const std::string v = t.detail(kaos)["variasi"][0]["kode"];
  // Gives the member exactly the listed actions. It fetches the full set of action keys, sets each
  // to false and then overlays the given ones, so no right carries over from the previous case or
  // from the role.
  auto rights = [&](const json& actions) {
    json act = json::object();
    auto meta = t.api.get("/api/mobile/admin/meta", t.staf, t.h).body;
    for (auto& [k, val] : meta["actions"].items()) act[k] = false;
    act.update(actions);
    // The PRODUCTS level is 5 in each case, so a difference in outcome comes from the actions and
    // not from the level.
    auto a = t.api.post("/api/_test/rights", {{"storeId", t.store}, {"email", "s@var.id"}, {"reset", true},
                                              {"levels", {{"PRODUCTS", 5}}}, {"actions", act}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  };
  // Pairs a valid write with the one action it needs.
  struct Case {
    json body;
    const char* action;
  } cases[] = {
      {{{"op", "induk"}, {"nama", "Sepatu"}, {"atribut", {"Ukuran"}}}, "products.list:create"},
      {{{"op", "kombinasi"}, {"induk", kaos}, {"nilai", json::array({json::array({"XL"})})}, {"hargajual", 1000}}, "products.list:create"},
      {{{"op", "lepas"}, {"kode", v}}, "products.list:edit"},
      {{{"op", "hapus"}, {"induk", kaos}}, "products.list:delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump());
    json allowed = {{"products.list:create", true}, {"products.list:edit", true}, {"products.list:delete", true}};
    // The other two rights stay on, so the 403 can only come from the missing one. A write checked
    // against the wrong action would pass here and fail the test.
    allowed[c.action] = false;
    rights(allowed);
    auto r = t.op(c.body, t.staf);
    EXPECT_EQ(r.status, 403) << r.body.dump();
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(r.body["message"].get<std::string>().rfind("Anda tidak punya izin ", 0), 0u);
  }
  // Still S and M: none of the refused writes added, detached or deleted anything.
  EXPECT_EQ(t.detail(kaos)["variasi"].size(), 2u);
  rights({{"products.list:create", true}, {"products.list:edit", true}, {"products.list:delete", true}});
  // The same bodies now succeed, which shows they were valid and were refused for the right alone.
  // The order matters: deleting the parent comes last, since the creation and the detach need it.
  for (const Case& c : cases) EXPECT_EQ(t.op(c.body, t.staf).status, 200) << c.body.dump();
}
