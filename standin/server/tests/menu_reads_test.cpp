// The read behind each back-office menu screen is refused (403 with the reason) to a member whose rights hide
// that screen's menu entry, and answered once the right is there; the owner reads everything.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Seeds one store with an owner and an ADMIN member, and keeps both tokens and the store header
// for the requests. A test first rewrites the member's rights through rights() and then sends the
// same read as the member and as the owner, so a different status comes from the rights and not
// from the request.
struct Toko {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;

  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@baca.id"}, {"password", "pemilik-123"}},
                                  {{"email", "s@baca.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Baca"}, {"owner", "o@baca.id"},
                                    {"members", {{{"email", "s@baca.id"}, {"role", "ADMIN"}}}}}}}});
    // Tokens are picked by position: the owner has to stay first in the seeded users and the
    // member second.
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Every module at level 0 and no actions, then these levels, switched-off submenus and actions.
  void rights(const json& levels, const json& submenus = json::object(), const json& actions = json::object()) {
    json lv = json::object(), act = json::object();
    for (const char* m : {"POS", "PRODUCTS", "INVENTORY", "EXPENSES", "CUSTOMERS", "PURCHASES", "REPORTS", "SALES",
                          "TOOLS", "SETTINGS", "USER_MANAGEMENT"})
      lv[m] = 0;
    // Overwrites only the modules named in levels, so {"PRODUCTS", 1} leaves the other ten at 0.
    lv.update(levels);
    // The action names come from the server, so an action added there is switched off here too.
    // The member reads them with whatever rights the previous call left, which includes every
    // module at 0.
    auto meta = api.get("/api/mobile/admin/meta", staf, h).body;
    for (auto& [k, v] : meta["actions"].items()) act[k] = false;
    // Applied after the defaults, so an action a case asks for wins over the false set above.
    act.update(actions);
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", "s@baca.id"}, {"reset", true},
                                             {"levels", lv}, {"submenus", submenus}, {"actions", act}});
    // ASSERT_ leaves only this function; the calling test carries on after a failure here.
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
};

// One row gives up to four reads of the same path: with no rights, with levels and actions, with
// the submenu switched off, and as the owner.
struct Baca {
  const char* path;
  json levels;      // what lets the member read
  const char* off;  // a submenu whose switch alone refuses it again (none: "")
  // Stays granted while the submenu is switched off, so the submenu is the only difference between
  // the 200 and the 403.
  json actions;
};

}  // namespace

TEST(MenuReads, EachReadFollowsTheRightsOfItsMenuEntry) {
  Toko t;
  // A bare {} would become a null json, which update() in rights() does not accept; this is an
  // empty object.
  const json none = json::object();
  const Baca cases[] = {
      {"/api/mobile/products?page=1", {{"PRODUCTS", 1}}, "products.list", none},
      {"/api/mobile/customers", {{"CUSTOMERS", 1}}, "customers.list", none},
      {"/api/mobile/admin/expenses", {{"EXPENSES", 1}}, "expenses.data", none},
      {"/api/mobile/stock/moves?arah=masuk", {{"INVENTORY", 1}}, "stock.in", none},
      {"/api/mobile/stock/moves?arah=keluar", {{"INVENTORY", 1}}, "stock.out", none},
      {"/api/mobile/admin/stock", {{"INVENTORY", 1}}, "stock.data", none},
      {"/api/mobile/admin/stock?view=low", {{"INVENTORY", 1}}, "stock.low", none},
      {"/api/mobile/product-refs/merek", {{"PRODUCTS", 1}}, "products.brands", none},
      {"/api/mobile/variasi", {{"PRODUCTS", 1}}, "products.list", {{"products.list:create", true}}},
      {"/api/mobile/purchases/debts", {{"PURCHASES", 1}}, "purchases.debts", none},
      {"/api/mobile/users", {{"USER_MANAGEMENT", 1}}, "users.list", none},
      {"/api/mobile/settings/roles", {{"USER_MANAGEMENT", 1}}, "", none},
      {"/api/mobile/admin/reports", {{"REPORTS", 1}}, "reports.profit_loss", {{"reports.profit_loss:view", true}}},
      {"/api/mobile/reports/pos", {{"REPORTS", 1}}, "reports.pos", none},
      {"/api/mobile/reports/mutasi", {{"INVENTORY", 1}}, "mutasi_stok", none},
      {"/api/mobile/komisi", {{"SALES", 1}}, "sales_force", none},
      {"/api/mobile/tasks", {{"TOOLS", 1}}, "tools.reminders", none},
  };
  for (const Baca& b : cases) {
    SCOPED_TRACE(b.path);
    // Clears what the previous row granted before the first read.
    t.rights(json::object());
    auto tolak = t.api.get(b.path, t.staf, t.h);
    EXPECT_EQ(tolak.status, 403) << tolak.body.dump();
    EXPECT_EQ(tolak.body["code"], "FORBIDDEN");
    // rfind with position 0 tests the start of the text only, as the words after it differ by
    // screen.
    EXPECT_TRUE(tolak.body["message"].get<std::string>().rfind("Anda tidak punya izin ", 0) == 0) << tolak.body.dump();

    t.rights(b.levels, json::object(), b.actions);
    EXPECT_EQ(t.api.get(b.path, t.staf, t.h).status, 200);
    // An empty string starts with the terminating zero, so the roles row skips this step.
    if (*b.off) {
      t.rights(b.levels, {{b.off, false}}, b.actions);
      EXPECT_EQ(t.api.get(b.path, t.staf, t.h).status, 403);
    }
    EXPECT_EQ(t.api.get(b.path, t.owner, t.h).status, 200);
  }
}

TEST(MenuReads, OwnerOnlyReadsRefuseEveryOtherRole) {
  Toko t;
  // Level 5 in both modules still does not open the reads below, so they cannot depend on these
  // levels.
  t.rights({{"TOOLS", 5}, {"USER_MANAGEMENT", 5}});
  for (const char* p : {"/api/mobile/analysis", "/api/mobile/analysis/abc", "/api/mobile/settings/backup"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(t.api.get(p, t.staf, t.h).status, 403);
    EXPECT_EQ(t.api.get(p, t.owner, t.h).status, 200);
  }
  // The owner gets past the rights, so an unknown report shows as 404 and not as 403.
  EXPECT_EQ(t.api.get("/api/mobile/reports/tidak-ada", t.owner, t.h).status, 404);
  // An empty token means nobody is signed in: 401, even though the store header is sent.
  EXPECT_EQ(t.api.get("/api/mobile/users", "", t.h).status, 401);
}
