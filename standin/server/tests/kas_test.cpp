// The cash drawer of a device and the expense types: refusals with their status and message, the expected balance.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {
// A store with one cashier and two sets of device headers: dev is a claimed till that can check
// out, web is the browser. A drawer belongs to the device it was opened on, so the choice of
// headers decides which drawer a call reaches.
struct Laci {
  Api api;
  std::string owner, kasir, store;
  httplib::Headers dev, web;
  Laci() {
    auto s = api.seed({{"users", {{{"email", "o@laci.id"}, {"password", "pemilik-123"}}, {{"email", "k@laci.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Laci"},
                          {"owner", "o@laci.id"},
                          {"members", {{{"email", "k@laci.id"}, {"role", "KASIR"}}}},
                          {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"hargabeli", 3000}, {"sisa", 100}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    dev = {{"x-store-id", store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
    web = {{"x-store-id", store}, {"x-device-id", "web"}, {"x-device-secret", "rahasia-w"}};
    // The claim has to come before the first sale. It is an EXPECT because the ASSERT macros
    // return from the function, which a constructor does not allow.
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}, {"label", "Kasir 1"}, {"platform", "android"}}, owner, dev).status, 200);
  }
  // Acts as the owner, so the drawer tests differ by device and not by user.
  Answer kas(const json& b, const httplib::Headers& h) const { return api.post("/api/mobile/kas", b, owner, h); }
  // Sells 2 × 5000 = 10000, paid exactly. Only the last character of the key goes into the nota,
  // so keys within a test must differ there. The argument sesi names the drawer the sale belongs
  // to, or null for none.
  Answer sell(const std::string& key, const std::string& metode, const json& sesi) const {
    json sale = {{"nota", "T26120000" + key.substr(key.size() - 1)}, {"transactionId", key},
                 {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"hargabeli", 3000}, {"jumlah", 2},
                             {"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", 5000}}}},
                 {"paymentMethod", metode}, {"paymentAmount", 10000}, {"discountPercent", 0}, {"taxPercent", 0},
                 {"discountNominal", 0}, {"taxNominal", 0}, {"note", ""}, {"pelangganKode", nullptr}, {"diskonSumber", nullptr},
                 {"createdAt", "2026-12-17T10:00:00.000Z"}, {"sesiId", sesi}};
    auto r = api.post("/api/mobile/pos/checkout", sale, owner, dev);
    // A function that returns a value cannot use ASSERT, so the failure is recorded here and
    // callers that must stop check the status again.
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r;
  }
};
}  // namespace

TEST(CashDrawer, OpenMoveSellAndCloseWithTheDifference) {
  Laci t;
  // A device without a drawer is a normal state: the answer is 200 with nulls, not an error.
  auto closed = t.api.get("/api/mobile/kas", t.owner, t.dev);
  ASSERT_EQ(closed.status, 200) << closed.body.dump();
  EXPECT_TRUE(closed.body["sesi"].is_null());
  EXPECT_TRUE(closed.body["saldo"].is_null());
  EXPECT_TRUE(closed.body["sesiLain"].is_null());

  // Without an open drawer, movements and closing are refused.
  for (const json& b : {json{{"intent", "mutasi"}, {"jenis", "SETOR"}, {"nominal", 1000}}, json{{"intent", "tutup"}, {"saldoFisik", 0}}}) {
    auto r = t.kas(b, t.dev);
    EXPECT_EQ(r.status, 409) << b.dump();
    EXPECT_EQ(r.body["message"], "Belum ada laci terbuka.") << r.body.dump();
  }

  auto open = t.kas({{"intent", "buka"}, {"modalAwal", 100000}, {"catatan", "shift pagi"}}, t.dev);
  ASSERT_EQ(open.status, 200) << open.body.dump();
  // The id is kept because a sale joins a drawer by naming it, and because it is used again below
  // after the drawer is closed.
  std::string sesi = open.body["sesi"]["id"];
  EXPECT_EQ(open.body["saldo"]["saldoHarapan"], 100000);
  auto twice = t.kas({{"intent", "buka"}, {"modalAwal", 1}}, t.dev);
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.body["message"], "Laci sudah terbuka.");

  // Amounts of zero or below are refused; an unknown kind is refused.
  for (json n : {json(0), json(-5000)}) EXPECT_EQ(t.kas({{"intent", "mutasi"}, {"jenis", "SETOR"}, {"nominal", n}}, t.dev).status, 422) << n;
  EXPECT_EQ(t.kas({{"intent", "mutasi"}, {"jenis", "HADIAH"}, {"nominal", 1}}, t.dev).status, 400);

  // A cash sale in this drawer counts, a QRIS one is outside it, a sale naming no drawer counts in none.
  ASSERT_EQ(t.sell("k-1", "TUNAI", sesi).status, 200);
  ASSERT_EQ(t.sell("k-2", "QRIS", sesi).status, 200);
  ASSERT_EQ(t.sell("k-3", "TUNAI", nullptr).status, 200);
  // Amounts are sent positive and the kind decides the sign: +20000 for MODAL_TAMBAH, and −50000,
  // −5000 and −3000 for the other three, which makes −38000.
  for (const auto& [jenis, n] : std::vector<std::pair<std::string, int64_t>>{{"MODAL_TAMBAH", 20000}, {"SETOR", 50000}, {"AMBIL", 5000}, {"BIAYA", 3000}})
    ASSERT_EQ(t.kas({{"intent", "mutasi"}, {"jenis", jenis}, {"nominal", n}}, t.dev).status, 200) << jenis;
  auto now = t.api.get("/api/mobile/kas", t.owner, t.dev).body;
  // 100000 + 10000 − 38000 = 72000. The QRIS sale appears only in nonTunai. Had the sale without a
  // drawer been counted, tunaiPenjualan would be 20000.
  EXPECT_EQ(now["saldo"], (json{{"modalAwal", 100000}, {"tunaiPenjualan", 10000}, {"dampakLayanan", 0}, {"mutasi", -38000},
                                {"saldoHarapan", 72000}, {"nonTunai", 10000}}));

  // Counted 5,000 above: the difference is positive, the drawer is closed for good.
  auto shut = t.kas({{"intent", "tutup"}, {"saldoFisik", 77000}, {"catatan", ""}}, t.dev);
  ASSERT_EQ(shut.status, 200) << shut.body.dump();
  EXPECT_EQ(shut.body["selisih"], 5000);
  EXPECT_TRUE(t.api.get("/api/mobile/kas", t.owner, t.dev).body["sesi"].is_null());
  EXPECT_EQ(t.kas({{"intent", "tutup"}, {"saldoFisik", 0}}, t.dev).status, 409);

  // A sale naming the closed drawer lands in no new one.
  ASSERT_EQ(t.kas({{"intent", "buka"}, {"modalAwal", 0}}, t.dev).status, 200);
  ASSERT_EQ(t.sell("k-4", "TUNAI", sesi).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/kas", t.owner, t.dev).body["saldo"]["saldoHarapan"], 0);
}

TEST(CashDrawer, TheUsersWebDrawerIsReportedAndAnotherCanBeOpenedHere) {
  Laci t;
  // Opened with the web headers by the same owner who then asks from the till, which is what makes
  // it his other drawer.
  ASSERT_EQ(t.kas({{"intent", "buka"}, {"modalAwal", 50000}}, t.web).status, 200);
  auto here = t.api.get("/api/mobile/kas", t.owner, t.dev);
  ASSERT_FALSE(here.body["sesiLain"].is_null()) << here.body.dump();
  EXPECT_TRUE(here.body["sesiLain"]["dibukaPada"].is_string());
  // The report is only a notice: the open web drawer does not stop him from opening one on this
  // device.
  EXPECT_EQ(t.kas({{"intent", "buka"}, {"modalAwal", 0}}, t.dev).status, 200);
  // Another user's web drawer is not his.
  httplib::Headers kdev = {{"x-store-id", t.store}, {"x-device-id", "dev-2"}, {"x-device-secret", "rahasia-2"}};
  EXPECT_TRUE(t.api.get("/api/mobile/kas", t.kasir, kdev).body["sesiLain"].is_null());
}

TEST(ExpenseTypes, NumberedCodesConflictsAndRights) {
  Laci t;
  // Expense types belong to the store, so the store header is enough and no device is named.
  auto h = httplib::Headers{{"x-store-id", t.store}};
  auto first = t.api.get("/api/mobile/expense-types", t.owner, h);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body, (json{{"types", json::array()}, {"nextKode", "TB001"}}));
  // An empty code asks the server to number the type, and it hands out the nextKode announced just
  // before.
  auto a = t.api.post("/api/mobile/expense-types", {{"intent", "create"}, {"kode", ""}, {"nama", "Listrik"}}, t.owner, h);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["kode"], "TB001");
  EXPECT_EQ(t.api.post("/api/mobile/expense-types", {{"intent", "create"}, {"kode", "sewa"}, {"nama", "Sewa"}}, t.owner, h).body["kode"], "SEWA");
  // A typed code is put in capitals, as with sewa above, so tb001 collides with the TB001 that was
  // handed out by number.
  auto used = t.api.post("/api/mobile/expense-types", {{"intent", "create"}, {"kode", "tb001"}, {"nama", "Air"}}, t.owner, h);
  EXPECT_EQ(used.status, 409);
  EXPECT_EQ(used.body["message"], "Kode tipe biaya sudah dipakai.");
  // SEWA does not follow the TB pattern and leaves the numbering alone: the next one is TB002, not
  // TB003.
  EXPECT_EQ(t.api.get("/api/mobile/expense-types", t.owner, h).body["nextKode"], "TB002");
  // A cashier has no expenses level to add or delete types.
  EXPECT_EQ(t.api.post("/api/mobile/expense-types", {{"intent", "create"}, {"nama", "Air"}}, t.kasir, h).status, 403);
  EXPECT_EQ(t.api.post("/api/mobile/expense-types", {{"intent", "delete"}, {"kode", "SEWA"}}, t.kasir, h).status, 403);
  EXPECT_EQ(t.api.post("/api/mobile/expense-types", {{"intent", "delete"}, {"kode", "SEWA"}}, t.owner, h).status, 200);
  // Deleting is not repeatable: the second call finds nothing and gives 404. TB001 is the one type
  // left.
  EXPECT_EQ(t.api.post("/api/mobile/expense-types", {{"intent", "delete"}, {"kode", "SEWA"}}, t.owner, h).status, 404);
  EXPECT_EQ(t.api.get("/api/mobile/expense-types", t.owner, h).body["types"].size(), 1u);
}

TEST(Expenses, PagedSearchedFilteredAndSorted) {
  Laci t;
  auto h = httplib::Headers{{"x-store-id", t.store}};
  // Only Listrik is registered. The rent below uses Sewa, which is not, and is accepted all the
  // same: the list of types stays at Listrik, yet filtering by Sewa finds the expense.
  ASSERT_EQ(t.api.post("/api/mobile/expense-types", {{"intent", "create"}, {"nama", "Listrik"}}, t.owner, h).status, 200);
  // 30 electricity bills over three days, one rent with a % in its note.
  for (int i = 1; i <= 30; ++i) {
    json b = {{"nama", "Token " + std::to_string(i)}, {"tipe", "Listrik"}, {"biaya", 1000 * i},
              {"tanggal", i <= 10 ? "2026-12-01" : i <= 20 ? "2026-12-02" : "2026-12-03"}, {"idempotencyKey", "by-" + std::to_string(i)}};
    ASSERT_EQ(t.api.post("/api/mobile/admin/expenses", b, t.owner, h).status, 200) << i;
  }
  ASSERT_EQ(t.api.post("/api/mobile/admin/expenses", {{"nama", "sewa ruko"}, {"tipe", "Sewa"}, {"biaya", 500}, {"tanggal", "2026-11-30"},
                                                         {"keterangan", "naik 10%"}, {"idempotencyKey", "by-sewa"}},
                       t.owner, h)
                .status,
            200);

  auto p1 = t.api.get("/api/mobile/admin/expenses", t.owner, h);
  ASSERT_EQ(p1.status, 200) << p1.body.dump();
  EXPECT_EQ(p1.body["totalCount"], 31);
  EXPECT_EQ(p1.body["types"], json::array({"Listrik"}));
  ASSERT_EQ(p1.body["expenses"].size(), 25u);
  // Newest date first, and within a date the one entered last: ten entries share the third of
  // December, and Token 30 leads them.
  const json& top = p1.body["expenses"][0];
  EXPECT_EQ(top["nama"], "Token 30");
  EXPECT_EQ(top["tanggal"], "2026-12-03");
  EXPECT_EQ(top["biaya"], 30000);
  // The owner was seeded without a name, and his e-mail is shown instead.
  EXPECT_EQ(top["kasir"], "o@laci.id");
  EXPECT_TRUE(top["no"].is_number());
  for (const char* k : {"kode", "tipe", "keterangan"}) EXPECT_TRUE(top.contains(k)) << k;
  auto p2 = t.api.get("/api/mobile/admin/expenses?page=2", t.owner, h);
  ASSERT_EQ(p2.body["expenses"].size(), 6u);
  // 31 entries fill a page of 25 and leave 6. The rent is dated before all the others, so it ends
  // the last page.
  EXPECT_EQ(p2.body["expenses"][5]["nama"], "sewa ruko");

  struct Case {
    std::string query;
    int64_t total;
    std::string first;
  };
  // Sorting by name puts sewa before Token, which holds only when case is ignored, since capitals
  // come first in byte order. The search for "token 3" finds Token 3 and Token 30. An underscore
  // is taken literally as well, so it matches nothing rather than everything.
  for (const auto& c : std::vector<Case>{
           {"sort=oldest", 31, "sewa ruko"},
           {"sort=amount_high", 31, "Token 30"},
           {"sort=amount_low", 31, "sewa ruko"},
           {"sort=name", 31, "sewa ruko"},
           {"tipe=Sewa", 1, "sewa ruko"},
           {"tipe=all", 31, "Token 30"},
           {"start=2026-12-02&end=2026-12-02", 10, "Token 20"},
           {"search=10%25", 1, "sewa ruko"},  // the % is a character, not a wildcard
           {"search=token%203", 2, "Token 30"},
           {"search=_", 0, ""},
       }) {
    auto r = t.api.get("/api/mobile/admin/expenses?" + c.query, t.owner, h);
    ASSERT_EQ(r.status, 200) << c.query << r.body.dump();
    EXPECT_EQ(r.body["totalCount"], c.total) << c.query;
    // With a total of 0 the page has no first row to compare.
    if (c.total) EXPECT_EQ(r.body["expenses"][0]["nama"], c.first) << c.query;
  }
  // An unknown sort, a date in the wrong order of parts, and one in the right form that is no
  // calendar day: all three are refused rather than replaced by a default.
  for (const char* bad : {"sort=random", "start=01-12-2026", "end=2026-02-30"})
    EXPECT_EQ(t.api.get(std::string("/api/mobile/admin/expenses?") + bad, t.owner, h).status, 400) << bad;
  EXPECT_EQ(t.api.get("/api/mobile/admin/expenses", t.kasir, h).status, 403);
}
