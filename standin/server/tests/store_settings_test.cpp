// The owner's store settings: payment methods, accounts and price types with their retyped deletes, the
// cashier seats with the device lock, the cash-drawer switch and its menu, selling modes and loyalty rules.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Shared fixture, built afresh at the top of the tests below. It seeds one store with an owner, an
// admin and a cashier, two products, two payment methods, two price types and two device seats.
// The numbers asserted later (next method is 3, one product using GROSIR, seats full at 2) follow
// from this seed, so changing it shifts those expectations.
struct Toko {
  Api api;
  std::string owner, admin, kasir, store;
  httplib::Headers h;
  Toko() {
    auto s = api.seed(
        {{"users", {{{"email", "o@atur.id"}, {"password", "pemilik-123"}},
                    {{"email", "a@atur.id"}, {"password", "admin-1234"}},
                    {{"email", "k@atur.id"}, {"password", "kasir-1234"}}}},
         {"stores",
          {{{"name", "Toko Atur"},
            {"owner", "o@atur.id"},
            {"members", {{{"email", "a@atur.id"}, {"role", "ADMIN"}}, {{"email", "k@atur.id"}, {"role", "KASIR"}}}},
            {"settings", {{"priceTypes", {{{"kode", "UMUM"}, {"nama", "Umum"}}, {{"kode", "GROSIR"}, {"nama", "Grosir"}}}},
                          {"paymentMethods", {{{"nama", "TUNAI"}}, {{"nama", "QRIS"}}}},
                          {"maxKursi", 2}}},
            {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 4500}}}}},
                          {{"kode", "B1"}, {"nama", "Beras"}, {"hargajual", 12000}}}}}}}});
    // Tokens are picked by position, so these indexes must follow the order of the seeded users
    // list.
    owner = s["users"][0]["token"];
    admin = s["users"][1]["token"];
    kasir = s["users"][2]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
    // Raises the admin to level 3 on SETTINGS. The tests then show how far that reaches: payment
    // settings accept the admin's edits, while devices, selling modes, loyalty rules, field sales
    // and services still answer 403. The check is an EXPECT because gtest's ASSERT macros return
    // from the function and cannot be used in a constructor.
    auto r = api.post("/api/_test/rights", {{"storeId", store}, {"email", "a@atur.id"}, {"levels", {{"SETTINGS", 3}}}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
  }
  // Takes the token as a parameter because the payment tests compare roles; dev() below is fixed
  // to the owner, so a role check on devices has to call the API directly.
  Answer pay(const json& b, const std::string& t) const { return api.post("/api/mobile/settings/payment", b, t, h); }
  Answer dev(const json& b) const { return api.post("/api/mobile/settings/devices", b, owner, h); }
  // The secret is derived from the id, so repeated calls for one device present the same
  // credentials.
  httplib::Headers device(const std::string& id) const {
    return {{"x-store-id", store}, {"x-device-id", id}, {"x-device-secret", "rahasia-" + id}};
  }
  // Claims a seat as the owner and returns its number, or 0 when the answer carries no numeric
  // seatNo. Being left without a seat still comes back as status 200, so callers must look at the
  // number and not at the status.
  int claim(const std::string& id, const std::string& label) const {
    auto r = api.post("/api/mobile/pos/device/claim", {{"deviceId", id}, {"label", label}, {"platform", "web"}}, owner, device(id));
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body["seatNo"].is_number() ? r.body["seatNo"].get<int>() : 0;
  }
};

}  // namespace

TEST(PaymentSettings, MethodsAccountsAndPriceTypesWithTheirRights) {
  Toko t;
  auto g = t.api.get("/api/mobile/settings/payment", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["methods"], json::parse(R"([{"no":1,"nama":"TUNAI"},{"no":2,"nama":"QRIS"}])"));
  // GROSIR counts 1 because Apel alone has a special price of that type. UMUM counts 0 although
  // both products have a normal selling price, so hargajual is not counted as usage.
  EXPECT_EQ(g.body["priceTypes"][1]["usageCount"], 1);
  EXPECT_EQ(g.body["priceTypes"][0]["usageCount"], 0);
  EXPECT_EQ(g.body["can"]["edit"], true);
  EXPECT_EQ(t.api.get("/api/mobile/settings/payment", t.kasir, t.h).status, 403);
  EXPECT_EQ(t.pay({{"intent", "add_method"}, {"nama", "OVO"}}, t.kasir).status, 403);

  // The admin with the settings level edits; the new method gets the next number and reaches the catalogue.
  auto add = t.pay({{"intent", "add_method"}, {"nama", " OVO "}}, t.admin);
  ASSERT_EQ(add.status, 200) << add.body.dump();
  // The name was sent as " OVO " and comes back trimmed. Two seeded methods make the new number 3.
  EXPECT_EQ(add.body["methods"][2], json({{"no", 3}, {"nama", "OVO"}}));
  // Duplicates are found regardless of case: "qris" clashes with the seeded "QRIS".
  EXPECT_EQ(t.pay({{"intent", "add_method"}, {"nama", "qris"}}, t.admin).status, 409);

  // A delete names the record by its number and needs the retyped name; the others keep their numbers.
  EXPECT_EQ(t.pay({{"intent", "delete_method"}, {"no", 2}, {"confirm", "QRISS"}}, t.owner).status, 400);
  // The retyped name is also compared without regard to case, so "qris" confirms QRIS, while
  // "QRISS" above failed on its extra letter.
  auto del = t.pay({{"intent", "delete_method"}, {"no", 2}, {"confirm", "qris"}}, t.owner);
  ASSERT_EQ(del.status, 200) << del.body.dump();
  EXPECT_EQ(del.body["methods"], json::parse(R"([{"no":1,"nama":"TUNAI"},{"no":3,"nama":"OVO"}])"));
  // Number 2 stays vacant after the delete, so repeating the same request finds nothing and gives
  // 404 instead of hitting a neighbour.
  EXPECT_EQ(t.pay({{"intent", "delete_method"}, {"no", 2}, {"confirm", "qris"}}, t.owner).status, 404);

  // Accounts: an empty code becomes the bank's first three letters; the number is digits only.
  auto acc = t.pay({{"intent", "add_account"}, {"bank", "Bank Central Asia"}, {"norek", "1234567890"}, {"nama", "Budi"}, {"kode", ""}}, t.owner);
  ASSERT_EQ(acc.status, 200) << acc.body.dump();
  // "Bank Central Asia" gives "Ban", stored upper-cased as BAN. A code typed by the user is
  // upper-cased too, as the edit below shows with "bca".
  EXPECT_EQ(acc.body["accounts"][0], json({{"no", 1}, {"bank", "Bank Central Asia"}, {"norek", "1234567890"}, {"nama", "Budi"}, {"kode", "BAN"}}));
  EXPECT_EQ(t.pay({{"intent", "add_account"}, {"bank", "BRI"}, {"norek", "12-34"}, {"nama", "Budi"}}, t.owner).status, 400);
  auto ed = t.pay({{"intent", "edit_account"}, {"no", 1}, {"bank", "BCA"}, {"norek", "1234567890"}, {"nama", "Budi S"}, {"kode", "bca"}}, t.owner);
  EXPECT_EQ(ed.body["accounts"][0]["kode"], "BCA");
  // For an account the text to retype is the account number, not the bank or the holder's name; a
  // partial "123" is refused.
  EXPECT_EQ(t.pay({{"intent", "delete_account"}, {"no", 1}, {"confirm", "123"}}, t.owner).status, 400);
  EXPECT_EQ(t.pay({{"intent", "delete_account"}, {"no", 1}, {"confirm", "1234567890"}}, t.owner).body["accounts"], json::array());

  // Price types: the code is stored upper-cased and fixed.
  auto pt = t.pay({{"intent", "add_price_type"}, {"kode", "member"}, {"nama", "Member"}, {"keterangan", ""}}, t.owner);
  ASSERT_EQ(pt.status, 200) << pt.body.dump();
  EXPECT_EQ(pt.body["priceTypes"][2]["kode"], "MEMBER");
  EXPECT_EQ(t.pay({{"intent", "add_price_type"}, {"kode", "MEMBER"}, {"nama", "Lagi"}}, t.owner).status, 409);
  EXPECT_EQ(t.pay({{"intent", "unknown"}}, t.owner).status, 400);
}

// Walks the delete of a used price type through its three answers: 409 without force, 400 with
// force but a wrong code, and 200 with force and the right code.
TEST(PaymentSettings, APriceTypeInUseGoesOnlyWithForceAndTheRetypedCode) {
  Toko t;
  // Proves the product shows the type before the delete. Without this, the search for the same
  // text at the end would pass even if the product never listed it. The quotes are part of the
  // search, so it matches a whole JSON string.
  ASSERT_NE(t.api.get("/api/mobile/products/A1", t.owner, t.h).body.dump().find("\"GROSIR\""), std::string::npos);
  // Shown unused, but a product has special prices of it: without force the delete is refused, counted.
  auto stale = t.pay({{"intent", "delete_price_type"}, {"kode", "GROSIR"}}, t.owner);
  EXPECT_EQ(stale.status, 409);
  EXPECT_NE(stale.body["message"].get<std::string>().find("1 barang"), std::string::npos) << stale.body.dump();
  // Force does not replace the retyped code: "GROSI" is one letter short and is refused with 400,
  // whereas the missing force above gave 409.
  EXPECT_EQ(t.pay({{"intent", "delete_price_type"}, {"kode", "GROSIR"}, {"force", true}, {"confirm", "GROSI"}}, t.owner).status, 400);
  auto ok = t.pay({{"intent", "delete_price_type"}, {"kode", "GROSIR"}, {"force", true}, {"confirm", "grosir"}}, t.owner);
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["priceTypes"].size(), 1u);
  // Its special prices went with it: the catalogue's product carries none of that type.
  auto cat = t.api.get("/api/mobile/products/A1", t.owner, t.h);
  ASSERT_EQ(cat.status, 200) << cat.body.dump();
  EXPECT_EQ(cat.body.dump().find("\"GROSIR\""), std::string::npos) << cat.body.dump();
  // A type used by nothing goes at once.
  EXPECT_EQ(t.pay({{"intent", "delete_price_type"}, {"kode", "UMUM"}}, t.owner).status, 200);
}

// Follows two seats through release, lock and takeover: dev-a takes 1 and dev-b takes 2, dev-b is
// released, dev-c gets the freed 2, dev-d gets nothing while locked and then takes seat 1 from
// dev-a. The steps build on each other, so their order matters.
TEST(DeviceSettings, SeatsReleaseWithRetypeAndTheLockStopsTakeovers) {
  Toko t;
  EXPECT_EQ(t.claim("dev-a", "Kasir Depan"), 1);
  EXPECT_EQ(t.claim("dev-b", ""), 2);
  // The admin's SETTINGS level, enough for payment settings, opens neither reading nor changing
  // the devices.
  EXPECT_EQ(t.api.get("/api/mobile/settings/devices", t.admin, t.h).status, 403);
  EXPECT_EQ(t.api.post("/api/mobile/settings/devices", {{"intent", "toggle-lock"}, {"enabled", true}}, t.admin, t.h).status, 403);

  // dev-b queues two sales after the screen was read: the plain release is refused, counted.
  ASSERT_EQ(t.api.post("/api/mobile/pos/device/heartbeat", {{"pendingCount", 2}}, t.owner, t.device("dev-b")).status, 200);
  auto g = t.api.get("/api/mobile/settings/devices", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["used"], 2);
  EXPECT_EQ(g.body["limit"], 2);
  EXPECT_EQ(g.body["lockEnabled"], false);
  // dev-b is at index 1 because it holds seat 2; the count is the one its heartbeat just reported.
  EXPECT_EQ(g.body["devices"][1]["pendingCount"], 2);
  EXPECT_EQ(g.body["cashDrawerEnabled"], true);
  EXPECT_EQ(g.body["sesiLaciTerbuka"], 0);
  auto stale = t.dev({{"intent", "release-device"}, {"deviceId", "dev-b"}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_NE(stale.body["message"].get<std::string>().find("2 transaksi"), std::string::npos);
  // Without a label the device id is what is retyped.
  EXPECT_EQ(t.dev({{"intent", "release-device"}, {"deviceId", "dev-b"}, {"force", true}, {"confirm", "Kasir Depan"}}).status, 400);
  // Force gets past the two pending sales, and the count of used seats falls from 2 to 1.
  EXPECT_EQ(t.dev({{"intent", "release-device"}, {"deviceId", "dev-b"}, {"force", true}, {"confirm", "dev-b"}}).body["used"], 1);
  // A released device is no longer on record, so a second release is 404, not another 409.
  EXPECT_EQ(t.dev({{"intent", "release-device"}, {"deviceId", "dev-b"}}).status, 404);

  // Seats full again; dev-a unseen for long. Unlocked, a new claimer takes its seat; locked, nobody does.
  EXPECT_EQ(t.claim("dev-c", "Kasir Baru"), 2);
  // Backdates a seat's last sign of life by 2 * 3600 * 1000 = 7,200,000 ms, which is two hours, so
  // the test need not wait. A failing ASSERT in here leaves just the lambda, and the test carries
  // on.
  auto unseen = [&](const char* id) {
    ASSERT_EQ(t.api.post("/api/_test/seat-seen", {{"storeId", t.store}, {"deviceId", id}, {"agoMs", 2LL * 3600 * 1000}}).status, 200);
  };
  unseen("dev-a");
  // The lock has to be on before dev-d claims, since dev-a's seat is already stale enough to be
  // taken.
  ASSERT_EQ(t.dev({{"intent", "toggle-lock"}, {"enabled", true}}).body["lockEnabled"], true);
  EXPECT_EQ(t.claim("dev-d", "Tablet"), 0);
  // Checks that the refused claim left dev-a in its seat, not merely that dev-d got none.
  EXPECT_EQ(t.api.get("/api/mobile/settings/devices", t.owner, t.h).body["devices"][0]["deviceId"], "dev-a");
  ASSERT_EQ(t.dev({{"intent", "toggle-lock"}, {"enabled", false}}).body["lockEnabled"], false);
  // The same claim now succeeds and takes over seat number 1. dev-c, which claimed moments ago, is
  // not the one displaced.
  EXPECT_EQ(t.claim("dev-d", "Tablet"), 1);
  // The switch wants a real boolean; a string such as "ya" is refused.
  EXPECT_EQ(t.dev({{"intent", "toggle-lock"}, {"enabled", "ya"}}).status, 400);
}

TEST(DeviceSettings, CashDrawerSwitchHidesItsMenuAndCountsOpenSessions) {
  Toko t;
  // The claim comes first because the drawer session below is opened with dev-a's device headers.
  t.claim("dev-a", "Kasir Depan");
  ASSERT_EQ(t.api.post("/api/mobile/kas", {{"intent", "buka"}, {"modalAwal", 100000}}, t.owner, t.device("dev-a")).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/settings/devices", t.owner, t.h).body["sesiLaciTerbuka"], 1);
  // Fetches the cashier's menu anew on each call, so it reflects the latest switch. The lambda
  // returns a copy of the submenus, which matters because the answer they come from is a
  // temporary.
  auto meta = [&] { return t.api.get("/api/mobile/admin/meta", t.kasir, t.h).body["submenus"]; };
  // While the drawer is on, the menu has no entry for pos.kas at all. Switching it off adds the
  // key with the value false, and switching it on again removes the key instead of setting it to
  // true.
  EXPECT_FALSE(meta().contains("pos.kas"));
  auto off = t.dev({{"intent", "toggle-cash-drawer"}, {"enabled", false}});
  ASSERT_EQ(off.status, 200) << off.body.dump();
  EXPECT_EQ(off.body["cashDrawerEnabled"], false);
  EXPECT_EQ(off.body["sesiLaciTerbuka"], 1);  // switching off closes nothing
  EXPECT_EQ(meta()["pos.kas"], false);
  // The one switch is also visible through the selling modes endpoint, under another name.
  EXPECT_EQ(t.api.get("/api/mobile/settings/cara-berjualan", t.owner, t.h).body["laciKasirAktif"], false);
  t.dev({{"intent", "toggle-cash-drawer"}, {"enabled", true}});
  EXPECT_FALSE(meta().contains("pos.kas"));
}

TEST(SellingModes, OneFlagPerSaveAndNeverGoodsAndServicesBothOff) {
  Toko t;
  auto g = t.api.get("/api/mobile/settings/cara-berjualan", t.kasir, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  // The cashier may read the modes but is told that changing them is not allowed.
  EXPECT_EQ(g.body["bolehUbah"], false);
  EXPECT_EQ(g.body["jualBarang"], true);
  EXPECT_EQ(g.body["jualJasa"], false);
  EXPECT_EQ(g.body["layananMejaMode"], "OFF");
  EXPECT_EQ(t.api.call("PUT", "/api/mobile/settings/cara-berjualan", {{"jualJasa", true}}, t.admin, t.h).status, 403);

  // Services are off by default, so dropping goods here would leave the store with nothing to
  // sell.
  auto off = t.api.call("PUT", "/api/mobile/settings/cara-berjualan", {{"jualBarang", false}}, t.owner, t.h);
  EXPECT_EQ(off.status, 400);
  EXPECT_EQ(off.body["message"], "Toko tidak boleh mematikan barang dan jasa sekaligus.");
  // Reads the setting back to show that the refused save stored nothing.
  EXPECT_EQ(t.api.get("/api/mobile/settings/cara-berjualan", t.owner, t.h).body["jualBarang"], true);

  // Services must go on first; the same request to switch goods off, refused above, then succeeds.
  auto jasa = t.api.call("PUT", "/api/mobile/settings/cara-berjualan", {{"jualJasa", true}}, t.owner, t.h);
  ASSERT_EQ(jasa.status, 200) << jasa.body.dump();
  EXPECT_EQ(jasa.body["bolehUbah"], true);
  EXPECT_EQ(t.api.call("PUT", "/api/mobile/settings/cara-berjualan", {{"jualBarang", false}}, t.owner, t.h).body["jualBarang"], false);
  // Now services cannot go either.
  EXPECT_EQ(t.api.call("PUT", "/api/mobile/settings/cara-berjualan", {{"jualJasa", false}}, t.owner, t.h).status, 400);
  // Three bodies that name no usable flag: empty, a string where a boolean belongs, and an unknown
  // key. json::object() is spelled out because a default json value is null, not an empty object.
  for (const json& b : {json::object(), json({{"jualJasa", "ya"}}), json({{"apaSaja", true}})})
    EXPECT_EQ(t.api.call("PUT", "/api/mobile/settings/cara-berjualan", b, t.owner, t.h).status, 400) << b.dump();
}

TEST(LoyaltyRules, OwnerReadsAndSavesWithinBounds) {
  Toko t;
  auto g = t.api.get("/api/mobile/loyalitas?start=&end=", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["aturan"]["aktif"], false);
  EXPECT_EQ(g.body["aturan"]["ambangNominal"], "0");
  // The admin can open the page, but the rules come back as null instead of the request being
  // refused; saving them is a 403.
  EXPECT_TRUE(t.api.get("/api/mobile/loyalitas", t.admin, t.h).body["aturan"].is_null());
  json body = {{"aktif", true}, {"ambangTransaksi", 5}, {"ambangNominal", "001000000"}, {"diskonPersen", 10}, {"berlakuBarang", true}, {"berlakuJasa", true}};
  EXPECT_EQ(t.api.call("PUT", "/api/mobile/loyalitas", body, t.admin, t.h).status, 403);
  auto put = t.api.call("PUT", "/api/mobile/loyalitas", body, t.owner, t.h);
  ASSERT_EQ(put.status, 200) << put.body.dump();
  // The amount travels as a string of digits and is normalised on save: "001000000" returns as
  // "1000000".
  EXPECT_EQ(put.body["aturan"]["ambangNominal"], "1000000");
  EXPECT_EQ(t.api.get("/api/mobile/loyalitas", t.owner, t.h).body["aturan"]["diskonPersen"], 10);
  struct Salah { const char* key; json value; };
  const Salah bad[] = {{"diskonPersen", 101}, {"diskonPersen", 150}, {"diskonPersen", -1}, {"ambangNominal", "1.000"}, {"ambangNominal", 5}, {"ambangTransaksi", -2}};
  // Starts from the valid body and spoils one key at a time, so a 400 can be put down to that key.
  // An amount fails both with a grouping dot ("1.000") and as a JSON number (5).
  for (const auto& s : bad) {
    json b = body;
    b[s.key] = s.value;
    EXPECT_EQ(t.api.call("PUT", "/api/mobile/loyalitas", b, t.owner, t.h).status, 400) << s.key << " " << s.value.dump();
  }
  // The upper bound is inclusive: 100 is saved, while 101 was refused in the loop. The loop
  // changed copies, so body is otherwise still valid.
  body["diskonPersen"] = 100;
  EXPECT_EQ(t.api.call("PUT", "/api/mobile/loyalitas", body, t.owner, t.h).status, 200);
}

// Covers the field-sales switch, who may change it, and the Sales role it restores. The role part
// depends on the mode having been switched off and the role deleted earlier in the same test.
TEST(FieldSalesSettings, SwitchesAndTheSalesRoleMadeWhenMissing) {
  Toko t;
  auto g = t.api.get("/api/mobile/settings/sales-lapangan", t.kasir, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["bolehUbah"], false);
  EXPECT_EQ(g.body["aktif"], true);
  EXPECT_EQ(g.body["faktur"]["ikutTemplate"], true);
  auto put = [&](const json& b, const std::string& tok) { return t.api.call("PUT", "/api/mobile/settings/sales-lapangan", b, tok, t.h); };
  EXPECT_EQ(put({{"aktif", false}}, t.admin).status, 403);
  auto off = put({{"aktif", false}}, t.owner);
  ASSERT_EQ(off.status, 200) << off.body.dump();
  EXPECT_EQ(off.body["aktif"], false);
  EXPECT_EQ(off.body["jabatanSalesDibuat"], false);
  // The owner loses the field-sales mode but not the store.
  auto cap = t.api.get("/api/mobile/me/capabilities", t.owner, t.h).body;
  EXPECT_EQ(cap["salesDimatikan"], false);
  EXPECT_EQ(cap["availableModes"], json({"KASIR"}));
  // The owner removed the Sales role: switching on makes it again and says so.
  ASSERT_EQ(t.api.get("/api/mobile/settings/roles", t.owner, t.h).status, 200);
  ASSERT_EQ(t.api.post("/api/mobile/settings/roles", {{"intent", "delete"}, {"kode", "SALES"}, {"confirm", "SALES"}}, t.owner, t.h).status, 200);
  auto on = put({{"aktif", true}}, t.owner);
  EXPECT_EQ(on.body["jabatanSalesDibuat"], true);
  // Saving the same value again is accepted but reports no new role, because the previous save
  // already made it.
  EXPECT_EQ(put({{"aktif", true}}, t.owner).body["jabatanSalesDibuat"], false);
  auto f = put({{"fakturAktif", false}}, t.owner);
  EXPECT_EQ(f.body["faktur"]["aktif"], false);
  // Setting the invoice flag explicitly also ends following the template: ikutTemplate was true at
  // the start and is false now.
  EXPECT_EQ(f.body["faktur"]["ikutTemplate"], false);
  // The second body holds two flags that are each valid alone, so its 400 shows that one save may
  // carry just one.
  for (const json& b : {json::object(), json({{"aktif", true}, {"fakturAktif", true}}), json({{"aktif", "ya"}}), json({{"lain", true}})})
    EXPECT_EQ(put(b, t.owner).status, 400) << b.dump();
}

TEST(ServiceSettings, CheckInPolicyAndTalentSchemesWithinBounds) {
  Toko t;
  auto g = t.api.get("/api/mobile/settings/layanan-jasa", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["kebijakan"], json({{"mode", "RECORD"}, {"defaultRadiusM", 200}}));
  EXPECT_EQ(g.body["order"], json({{"tanpaKoordinat", 0}, {"aktif", 0}}));
  // Three people belong to the seeded store, yet two are listed as talent.
  ASSERT_EQ(g.body["talent"].size(), 2u);
  EXPECT_EQ(t.api.get("/api/mobile/settings/layanan-jasa", t.admin, t.h).status, 403);
  auto post = [&](const json& b) { return t.api.post("/api/mobile/settings/layanan-jasa", b, t.owner, t.h); };
  EXPECT_EQ(post({{"intent", "set-kebijakan"}, {"mode", "ENFORCE"}, {"defaultRadiusM", 350}}).body["kebijakan"],
            json({{"mode", "ENFORCE"}, {"defaultRadiusM", 350}}));
  EXPECT_EQ(post({{"intent", "set-kebijakan"}, {"mode", "SEMUA"}, {"defaultRadiusM", 350}}).status, 400);
  // A valid scheme tied to no talent, shown by the null talentId, and the base for the cases
  // below. Amounts are strings of digits, while the percentage is a number.
  json skema = {{"intent", "set-skema"}, {"talentId", nullptr}, {"skema", "BAGI_HASIL"}, {"persenTalent", 40}, {"basis", "BRUTO"},
                {"ikutItemNonjasa", true}, {"gajiPerPeriode", "0"}, {"periode", "BULANAN"}, {"insentifPerOrder", "0"}, {"catatan", nullptr}};
  auto ok = post(skema);
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_TRUE(ok.body["skema"][0]["talentNama"].is_null());
  EXPECT_EQ(ok.body["skema"][0]["persenTalent"], 40);
  EXPECT_EQ(ok.body["skema"][0]["ikutItemNonjasa"], true);
  json gaji = skema;
  // update() overwrites the listed keys and keeps the rest of the copy, such as persenTalent and
  // basis. With a real talentId the scheme is stored beside the first one, hence the size of 2,
  // and does not replace it.
  gaji.update({{"talentId", g.body["talent"][0]["id"]}, {"skema", "GAJI"}, {"gajiPerPeriode", "3000000"}, {"insentifPerOrder", "5000"}, {"periode", "MINGGUAN"}});
  auto g2 = post(gaji);
  EXPECT_EQ(g2.body["skema"].size(), 2u);
  struct Salah { const char* key; json value; };
  const Salah bad[] = {{"persenTalent", 150}, {"persenTalent", -5}, {"gajiPerPeriode", "3.000.000"}, {"insentifPerOrder", 5000},
                       {"basis", "LAIN"}, {"periode", "TAHUNAN"}, {"talentId", "bukan-anggota"}, {"skema", "KOMISI"}};
  // Each case alters one key of the valid scheme. "5000" was accepted above as a string, so the
  // number 5000 is refused for its type, not its size.
  for (const auto& s : bad) {
    json b = skema;
    b[s.key] = s.value;
    EXPECT_EQ(post(b).status, 400) << s.key << " " << s.value.dump();
  }
  // The id comes from the first save's answer and still names that scheme after the second was
  // added. Deleting it works once; the repeat finds nothing and gives 404.
  std::string id = ok.body["skema"][0]["id"];
  EXPECT_EQ(post({{"intent", "hapus-skema"}, {"id", id}}).status, 200);
  EXPECT_EQ(post({{"intent", "hapus-skema"}, {"id", id}}).status, 404);
}
