// Stores, memberships and menu rights.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

// A fresh owner lists exactly one store, then makes it active and tries to switch to somebody
// else's. The size is asserted before element 0 is read, so a wrong list stops the test there.
TEST(Stores, CreateListAndSwitch) {
  Api api;
  auto [token, store] = api.owner_with_store("pemilik@contoh.id", "Warung Sejahtera");
  ASSERT_FALSE(store.empty());
  auto list = api.get("/api/store", token);
  ASSERT_EQ(list.status, 200);
  ASSERT_TRUE(list.body.is_array());
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["id"], store);
  EXPECT_EQ(list.body[0]["name"], "Warung Sejahtera");
  EXPECT_EQ(list.body[0]["role"], "OWNER");
  EXPECT_TRUE(list.body[0]["jabatan"].is_string());

  // Creating a store does not activate it: the session holds null until the switch on the next
  // line names the store.
  EXPECT_EQ(api.get("/api/auth/get-session", token).body["session"]["activeStoreId"], nullptr);
  ASSERT_EQ(api.post("/api/store/switch", {{"storeId", store}}, token).status, 200);
  EXPECT_EQ(api.get("/api/auth/get-session", token).body["session"]["activeStoreId"], store);

  auto [other_token, other_store] = api.owner_with_store("lain@contoh.id", "Toko Lain");
  // Ownership of another store does not help here: the first owner's token is used with the second
  // owner's store id. The refusal must also leave the earlier choice standing, which the last
  // check reads back.
  auto refused = api.post("/api/store/switch", {{"storeId", other_store}}, token);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["code"], "NOT_A_MEMBER");
  EXPECT_EQ(api.get("/api/auth/get-session", token).body["session"]["activeStoreId"], store);
}

TEST(Stores, SlugCheckAndTakenSlug) {
  Api api;
  auto [token, store] = api.owner_with_store("slug@contoh.id", "Toko Maju Jaya");
  // The slug was not given at creation; it follows from the name, lower-cased with hyphens: "Toko
  // Maju Jaya" gives toko-maju-jaya, which is therefore already taken.
  EXPECT_EQ(api.get("/api/mobile/onboarding?slug=toko-maju-jaya", token).body["available"], false);
  EXPECT_EQ(api.get("/api/mobile/onboarding?slug=toko-baru", token).body["available"], true);
  // The name is new and the caller owns the store that holds the slug, so the 409 comes from the
  // slug alone.
  auto dup = api.post("/api/mobile/onboarding", {{"name", "Lain"}, {"slug", "toko-maju-jaya"}}, token);
  EXPECT_EQ(dup.status, 409);
  EXPECT_EQ(dup.body["code"], "SLUG_TAKEN");
  // The same path without a slug parameter answers with the data for the onboarding form instead
  // of an availability check.
  auto meta = api.get("/api/mobile/onboarding", token);
  ASSERT_EQ(meta.status, 200);
  EXPECT_FALSE(meta.body["storeTypes"].empty());
  EXPECT_EQ(meta.body["verifikasiWa"], false);
}

TEST(Stores, MenuRightsFollowTheRoleInTheRequestedStore) {
  Api api;
  // The order of the users matters: their tokens are read back below by index, 0 for the owner, 1
  // for the cashier and 2 for the salesman.
  auto seeded = api.seed({{"users",
                           {{{"email", "own@contoh.id"}, {"password", "pemilik-123"}},
                            {{"email", "kasir@contoh.id"}, {"password", "kasir-1234"}},
                            {{"email", "sales@contoh.id"}, {"password", "sales-1234"}}}},
                          {"stores",
                           {{{"name", "Toko Seed"},
                             {"owner", "own@contoh.id"},
                             {"members",
                              {{{"email", "kasir@contoh.id"}, {"role", "KASIR"}, {"jabatan", "Kasir Pagi"}},
                               {{"email", "sales@contoh.id"}, {"role", "SALES"}}}}}}}});
  std::string store = seeded["stores"][0]["id"];
  std::string owner = seeded["users"][0]["token"], kasir = seeded["users"][1]["token"],
              sales = seeded["users"][2]["token"];
  // Rights are asked per store, so each request names the store in this header. The same header is
  // reused for a stranger at the end.
  httplib::Headers h{{"x-store-id", store}};

  // The body is streamed into the failure message because the later checks mean nothing without a
  // good answer here.
  auto om = api.get("/api/mobile/admin/meta", owner, h);
  ASSERT_EQ(om.status, 200) << om.body.dump();
  EXPECT_EQ(om.body["storeRole"], "OWNER");
  EXPECT_EQ(om.body["levels"]["USER_MANAGEMENT"], 5);
  EXPECT_EQ(om.body["actions"]["products.list:create"], true);
  EXPECT_EQ(om.body["canCreateStore"], true);
  EXPECT_EQ(om.body["menuMaturity"], "LENGKAP");

  auto km = api.get("/api/mobile/admin/meta", kasir, h);
  EXPECT_EQ(km.body["storeRole"], "KASIR");
  // Level 0 means no access to the menu, where the owner has 5 in the same place.
  EXPECT_EQ(km.body["levels"]["USER_MANAGEMENT"], 0);
  EXPECT_GT(km.body["levels"]["POS"].get<int>(), 0);
  // Denied actions are expected as an explicit false. A key left out would read as null, which
  // does not equal false, so this also checks that the key is sent.
  EXPECT_EQ(km.body["actions"]["products.list:delete"], false);
  EXPECT_EQ(km.body["actions"]["pos.new:checkout"], true);
  EXPECT_EQ(api.get("/api/mobile/me/profile", kasir, h).body["jabatan"], "Kasir Pagi");

  auto kc = api.get("/api/mobile/me/capabilities", kasir, h);
  EXPECT_EQ(kc.body["mode"], "KASIR");
  EXPECT_EQ(kc.body["isSalesman"], false);
  // The capabilities answer turns the role into a mode for the same store: the cashier above gets
  // KASIR, this member SALES together with the isSalesman flag.
  auto sc = api.get("/api/mobile/me/capabilities", sales, h);
  EXPECT_EQ(sc.body["mode"], "SALES");
  EXPECT_EQ(sc.body["isSalesman"], true);
  EXPECT_EQ(sc.body["salesDimatikan"], false);

  // The store list of a member shows the member's own role.
  auto list = api.get("/api/store", kasir);
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["role"], "KASIR");
  EXPECT_EQ(list.body[0]["jabatan"], "Kasir Pagi");

  // A store the caller does not belong to is refused, by header as well.
  auto [stranger, own_store] = api.owner_with_store("asing@contoh.id", "Toko Asing");
  // The stranger is an owner, but of another store. A role held elsewhere must not count for the
  // store in the header.
  auto refused = api.get("/api/mobile/admin/meta", stranger, h);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["code"], "NOT_A_MEMBER");
}

TEST(Stores, SeededRightsOverrideTheRoleAndMetaWithoutStoreIsEmpty) {
  Api api;
  // The cashier's rights take one submenu away and grant one action, so overrides are tried in
  // both directions. The store setting DASAR differs from the LENGKAP seen in the previous test,
  // where nothing was set.
  auto seeded = api.seed(
      {{"users", {{{"email", "o@contoh.id"}, {"password", "pemilik-123"}}, {{"email", "k@contoh.id"}, {"password", "kasir-1234"}}}},
       {"stores",
        {{{"name", "Toko Hak"},
          {"owner", "o@contoh.id"},
          {"settings", {{"menuMaturity", "DASAR"}}},
          {"members",
           {{{"email", "k@contoh.id"},
             {"role", "KASIR"},
             {"rights", {{"submenus", {{"pos.meja", false}}}, {"actions", {{"pos.new:discount", true}}}}}}}}}}}});
  std::string store = seeded["stores"][0]["id"];
  std::string kasir = seeded["users"][1]["token"];
  // With neither a header nor an active store there is no role to report. The expected answer is
  // 200 with null, not a refusal.
  auto empty = api.get("/api/mobile/admin/meta", kasir);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body["storeRole"], nullptr);
  auto m = api.get("/api/mobile/admin/meta", kasir, {{"x-store-id", store}});
  EXPECT_EQ(m.body["submenus"]["pos.meja"], false);
  EXPECT_EQ(m.body["actions"]["pos.new:discount"], true);
  EXPECT_EQ(m.body["menuMaturity"], "DASAR");
  // The session's active store stands in for a missing header.
  ASSERT_EQ(api.post("/api/store/switch", {{"storeId", store}}, kasir).status, 200);
  // This is the request that gave null above, again without a header; the switch on the line
  // before is what makes it answer KASIR.
  EXPECT_EQ(api.get("/api/mobile/admin/meta", kasir).body["storeRole"], "KASIR");
}
