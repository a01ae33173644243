// General settings, roles and team accounts: validation, rights per verb, and the protections against a
// takeover (the owner's account is the owner's alone, nobody deletes themselves, OWNER is never given).
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// A store with its owner, an admin and a cashier, beside a second store owned by an outsider. The
// outsider's account really exists, so the tests can check that an account of another store stays
// out of reach. The tokens are those of the seeded users, in the order in which the seed lists
// them.
struct Tim {
  Api api;
  std::string owner, admin, kasir, store, other_store;
  httplib::Headers h;
  // Seeding comes first because the rights call needs the store's id. Without the raised level the
  // admin's refusals in the user tests could be put down to missing rights rather than to the
  // protection under test.
  Tim() {
    auto s = api.seed({{"users", {{{"email", "o@tim.id"}, {"password", "pemilik-123"}, {"name", "Budi"}},
                                  {{"email", "a@tim.id"}, {"password", "admin-1234"}, {"name", "Ani"}},
                                  {{"email", "k@tim.id"}, {"password", "kasir-1234"}, {"name", "Kiki"}},
                                  {{"email", "x@lain.id"}, {"password", "lain-12345"}}}},
                       {"stores", {{{"name", "Toko Tim"}, {"owner", "o@tim.id"},
                                    {"members", {{{"email", "a@tim.id"}, {"role", "ADMIN"}}, {{"email", "k@tim.id"}, {"role", "KASIR"}}}}},
                                   {{"name", "Toko Lain"}, {"owner", "x@lain.id"}}}}});
    owner = s["users"][0]["token"];
    admin = s["users"][1]["token"];
    kasir = s["users"][2]["token"];
    store = s["stores"][0]["id"];
    other_store = s["stores"][1]["id"];
    h = {{"x-store-id", store}};
    // The admin manages users (level 4) but is not the owner.
    auto r = api.post("/api/_test/rights", {{"storeId", store}, {"email", "a@tim.id"}, {"levels", {{"USER_MANAGEMENT", 4}, {"SETTINGS", 3}}}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
  }
  // The store header goes along with every verb, so the token alone decides who is acting on Toko
  // Tim.
  Answer call(const std::string& m, const std::string& p, const json& b, const std::string& t) const { return api.call(m, p, b, t, h); }
};

}  // namespace

TEST(SettingsGeneral, ReadsSavesAndValidates) {
  Tim t;
  auto g = t.api.get("/api/mobile/settings/general", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["nama"], "Toko Tim");
  // The flags describe the caller, not the store: owner and admin may both edit, but only the
  // owner may change the type.
  EXPECT_EQ(g.body["can"], json({{"edit", true}, {"changeType", true}}));
  EXPECT_EQ(t.api.get("/api/mobile/settings/general", t.admin, t.h).body["can"], json({{"edit", true}, {"changeType", false}}));
  EXPECT_EQ(t.api.get("/api/mobile/settings/general", t.kasir, t.h).status, 403);

  // An open day is a pair of opening and closing time, a closed day is null. All seven days are
  // named so that the answer can be compared as a whole.
  json jam = {{"sen", {"08:00", "17:00"}}, {"sel", nullptr}, {"rab", nullptr}, {"kam", nullptr}, {"jum", nullptr}, {"sab", nullptr}, {"min", nullptr}};
  // This body is accepted below and then serves as the base of the refused ones. The address holds
  // a line break, so the field has to take more than one line.
  json body = {{"nama", "Toko Tim Baru"}, {"tagline", nullptr}, {"alamat", "Jl. Mawar 1\nBandung"}, {"notelp", "0812"}, {"pajakppn", 11},
               {"jamBuka", jam}, {"strukPenutup", "Terima kasih"}, {"strukPenutupJasa", nullptr}, {"strukPelanggan", false}};
  auto put = t.call("PUT", "/api/mobile/settings/general", body, t.admin);
  ASSERT_EQ(put.status, 200) << put.body.dump();
  EXPECT_EQ(put.body["nama"], "Toko Tim Baru");
  EXPECT_EQ(put.body["pajakppn"], 11);
  EXPECT_EQ(put.body["strukPelanggan"], false);
  EXPECT_EQ(put.body["jamBuka"], jam);
  EXPECT_TRUE(put.body["tagline"].is_null());

  // The label only appears in the failure text, to tell the cases apart.
  struct Salah { json change; const char* why; };
  // 101 and -1 fall just outside a percentage. A name of two spaces counts as empty. Hours are
  // refused when closing comes before opening, and when a time is a bare "8" instead of hours and
  // minutes.
  const Salah bad[] = {{{{"pajakppn", 101}}, "ppn"}, {{{"pajakppn", -1}}, "ppn"}, {{{"nama", "  "}}, "name"},
                       {{{"jamBuka", {{"sen", {"17:00", "08:00"}}}}}, "hours"}, {{{"jamBuka", {{"sen", {"8", "9"}}}}}, "hours"}};
  for (const auto& b : bad) {
    json x = body;
    // update replaces top-level members whole, so the hours cases send an object with Monday
    // alone, not a Monday merged into the full week.
    x.update(b.change);
    EXPECT_EQ(t.call("PUT", "/api/mobile/settings/general", x, t.owner).status, 400) << b.why;
  }
  // The admin saved this very body, so the 403 comes from the cashier's rights and not from the
  // content.
  EXPECT_EQ(t.call("PUT", "/api/mobile/settings/general", body, t.kasir).status, 403);
}

TEST(SettingsGeneral, TypeChangeNeedsOwnerAndRetypedName) {
  Tim t;
  // Only the caller, the type and the retyped name vary, so each refusal below differs from the
  // accepted call in one of them.
  auto change = [&](const std::string& tok, const std::string& type, const std::string& confirm) {
    return t.api.post("/api/mobile/settings/general", {{"intent", "change_type"}, {"storeType", type}, {"applyMenu", true}, {"confirm", confirm}}, tok, t.h);
  };
  EXPECT_EQ(change(t.admin, "FNB", "Toko Tim").status, 403);
  // This is the name of the other store, so the retyped name must match the store being changed.
  EXPECT_EQ(change(t.owner, "FNB", "Toko Lain").status, 400);
  EXPECT_EQ(change(t.owner, "TIDAK_ADA", "Toko Tim").status, 400);
  // The retyped name is compared without outer spaces and without regard to case: "  toko tim "
  // passes for "Toko Tim".
  auto ok = change(t.owner, "FNB", "  toko tim ");
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["storeType"], "FNB");
  // The change was sent with applyMenu, and its effect shows in the role levels: after FNB even
  // OWNER has SALES at 0, while POS stands at 5.
  auto owner_role = t.api.get("/api/mobile/settings/roles/OWNER", t.owner, t.h);
  EXPECT_EQ(owner_role.body["levels"]["SALES"], 0);
  EXPECT_EQ(owner_role.body["levels"]["POS"], 5);
}

TEST(SettingsRoles, CrudAndRefusals) {
  Tim t;
  auto list = t.api.get("/api/mobile/settings/roles", t.admin, t.h);
  ASSERT_EQ(list.status, 200) << list.body.dump();
  EXPECT_EQ(list.body["roles"][0]["kode"], "OWNER");
  auto intent = [&](const json& b, const std::string& tok) { return t.api.post("/api/mobile/settings/roles", b, tok, t.h); };
  // The admin could list the roles a moment ago, yet creating one is refused: reading and writing
  // need different rights.
  EXPECT_EQ(intent({{"intent", "create"}, {"kode", "GUDANG"}, {"nama", "Gudang"}}, t.admin).status, 403);
  // A role code is refused in lower case, when empty, with a hyphen, and at 21 characters.
  for (const char* bad : {"gudang", "", "A-B", "ABCDEFGHIJKLMNOPQRSTU"})
    EXPECT_EQ(intent({{"intent", "create"}, {"kode", bad}, {"nama", "X"}}, t.owner).status, 400) << bad;
  ASSERT_EQ(intent({{"intent", "create"}, {"kode", "GUDANG"}, {"nama", "Gudang"}}, t.owner).status, 200);
  // The name differs, so the clash is on the code alone.
  EXPECT_EQ(intent({{"intent", "create"}, {"kode", "GUDANG"}, {"nama", "Lagi"}}, t.owner).status, 409);
  EXPECT_EQ(intent({{"intent", "rename"}, {"kode", "GUDANG"}, {"nama", "Gudang Utama"}}, t.owner).status, 200);
  // Level 6 is refused for a module that exists, and the next call sends a level that is fine for
  // a module that does not.
  EXPECT_EQ(intent({{"intent", "levels"}, {"kode", "GUDANG"}, {"levels", {{"INVENTORY", 6}}}}, t.owner).status, 400);
  EXPECT_EQ(intent({{"intent", "levels"}, {"kode", "GUDANG"}, {"levels", {{"ROKET", 1}}}}, t.owner).status, 400);
  EXPECT_EQ(intent({{"intent", "levels"}, {"kode", "GUDANG"}, {"levels", {{"INVENTORY", 3}, {"PRODUCTS", 1}}}}, t.owner).status, 200);
  auto d = t.api.get("/api/mobile/settings/roles/GUDANG", t.owner, t.h);
  EXPECT_EQ(d.body["nama"], "Gudang Utama");
  EXPECT_EQ(d.body["levels"]["INVENTORY"], 3);
  // POS was never sent for this role, and a module without a stored level reads as 0.
  EXPECT_EQ(d.body["levels"]["POS"], 0);
  EXPECT_EQ(d.body["modules"][0]["slug"], "POS");

  // The cashier moved to GUDANG gets its levels; the role is then held and cannot go.
  ASSERT_EQ(t.call("PUT", "/api/mobile/users/k@tim.id", {{"nama", "Kiki"}, {"jabatan", "GUDANG"}}, t.admin).status, 200);
  // The cashier's token is the one from the seed, so the new role takes effect without signing in
  // again.
  auto meta = t.api.get("/api/mobile/admin/meta", t.kasir, t.h);
  EXPECT_EQ(meta.body["levels"]["INVENTORY"], 3) << meta.body.dump();
  EXPECT_EQ(meta.body["levels"]["POS"], 0);
  // The confirmation is good, as the same text is accepted at the end, so the 409 can only come
  // from the user still holding the role.
  auto held = intent({{"intent", "delete"}, {"kode", "GUDANG"}, {"confirm", "gudang"}}, t.owner);
  EXPECT_EQ(held.status, 409);
  EXPECT_EQ(held.body["message"], "Masih dipegang 1 user — pindahkan dulu sebelum menghapus.");
  // OWNER cannot be deleted even by the owner with the right confirmation.
  EXPECT_EQ(intent({{"intent", "delete"}, {"kode", "OWNER"}, {"confirm", "OWNER"}}, t.owner).status, 400);
  // Moving the cashier back frees the role, without which the last delete would again answer 409.
  ASSERT_EQ(t.call("PUT", "/api/mobile/users/k@tim.id", {{"nama", "Kiki"}, {"jabatan", "KASIR"}}, t.admin).status, 200);
  // One letter too many is refused, so the confirmation has to match in full; only its case is
  // free, as the next call shows.
  EXPECT_EQ(intent({{"intent", "delete"}, {"kode", "GUDANG"}, {"confirm", "GUDANGX"}}, t.owner).status, 400);
  EXPECT_EQ(intent({{"intent", "delete"}, {"kode", "GUDANG"}, {"confirm", "gudang"}}, t.owner).status, 200);
}

TEST(SettingsUsers, CrudWithTheTakeoverProtections) {
  Tim t;
  auto list = t.api.get("/api/mobile/users?page=1", t.admin, t.h);
  ASSERT_EQ(list.status, 200) << list.body.dump();
  // Owner, admin and cashier. The outsider's account is not counted.
  EXPECT_EQ(list.body["total"], 3);
  EXPECT_EQ(list.body["canManage"], true);
  // OWNER is left out of the positions offered, in line with the refusals below when it is sent
  // anyway.
  for (auto& p : list.body["positions"]) EXPECT_NE(p["kode"], "OWNER");
  EXPECT_EQ(t.api.get("/api/mobile/users", t.kasir, t.h).status, 403);
  EXPECT_EQ(t.api.get("/api/mobile/users?search=ani", t.admin, t.h).body["total"], 1);

  json baru = {{"username", "kasir2"}, {"nama", "Kasir Dua"}, {"jabatan", "KASIR"}, {"password", "rahasia1"}, {"nohp", "0813"}, {"alamat", nullptr}};
  // Sends the new account with one member changed and returns the status, so each 400 or 403 can
  // be tied to that member.
  auto bad = [&](json change) {
    json b = baru;
    b.update(change);
    return t.call("POST", "/api/mobile/users", b, t.admin).status;
  };
  // Five characters are too few, while the eight of "rahasia1" are accepted below.
  EXPECT_EQ(bad({{"password", "12345"}}), 400);
  EXPECT_EQ(bad({{"username", "Kasir Dua"}}), 400);
  // OWNER answers 403, not 400: the position exists but may not be given. The empty position after
  // it is merely invalid.
  EXPECT_EQ(bad({{"jabatan", "OWNER"}}), 403);
  EXPECT_EQ(bad({{"jabatan", ""}}), 400);
  // This also shows that the refused attempts left no account behind, as three of them used the
  // same username and would now cause a 409.
  ASSERT_EQ(t.call("POST", "/api/mobile/users", baru, t.admin).status, 201);
  EXPECT_EQ(t.call("POST", "/api/mobile/users", baru, t.admin).status, 409);
  auto one = t.api.get("/api/mobile/users/kasir2", t.admin, t.h);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.body["user"]["nama"], "Kasir Dua");
  EXPECT_EQ(one.body["user"]["jabatan"], "KASIR");

  // The new account signs in with its username? Its password was stored hashed: the e-mail form signs in.
  auto in = t.api.post("/api/auth/sign-in/email", {{"email", "kasir2@tim.kovra.local"}, {"password", "rahasia1"}});
  EXPECT_EQ(in.status, 200) << in.body.dump();

  // Editing with an empty password keeps it; 5 characters is refused.
  EXPECT_EQ(t.call("PUT", "/api/mobile/users/kasir2", {{"nama", "Kasir 2"}, {"jabatan", "KASIR"}, {"password", nullptr}}, t.admin).status, 200);
  EXPECT_EQ(t.call("PUT", "/api/mobile/users/kasir2", {{"nama", "Kasir 2"}, {"jabatan", "KASIR"}, {"password", "12345"}}, t.admin).status, 400);
  // The first password still signs in after both edits: null did not clear it and the refused one
  // did not replace it.
  EXPECT_EQ(t.api.post("/api/auth/sign-in/email", {{"email", "kasir2@tim.kovra.local"}, {"password", "rahasia1"}}).status, 200);

  // Takeover: the owner's password or role, giving OWNER, deleting the owner or oneself.
  EXPECT_EQ(t.call("PUT", "/api/mobile/users/o@tim.id", {{"nama", "Budi"}, {"jabatan", "OWNER"}, {"password", "diambilalih"}}, t.admin).status, 403);
  // The answer 403 alone would not prove that nothing was written, so the owner signs in with the
  // original password.
  EXPECT_EQ(t.api.post("/api/auth/sign-in/email", {{"email", "o@tim.id"}, {"password", "pemilik-123"}}).status, 200);
  EXPECT_EQ(t.call("PUT", "/api/mobile/users/kasir2", {{"nama", "Kasir 2"}, {"jabatan", "OWNER"}}, t.admin).status, 403);
  // The confirmation is right here and in the next call, so the refusals come from whose account
  // it is: 403 for the owner's, 400 for one's own.
  EXPECT_EQ(t.call("DELETE", "/api/mobile/users/o@tim.id", {{"confirm", "o@tim.id"}}, t.admin).status, 403);
  EXPECT_EQ(t.call("DELETE", "/api/mobile/users/a@tim.id", {{"confirm", "a@tim.id"}}, t.admin).status, 400);
  // The owner may edit the own account but not step down from OWNER; the same edit with the role
  // kept is accepted next.
  EXPECT_EQ(t.call("PUT", "/api/mobile/users/o@tim.id", {{"nama", "Budi S"}, {"jabatan", "KASIR"}}, t.owner).status, 400);
  EXPECT_EQ(t.call("PUT", "/api/mobile/users/o@tim.id", {{"nama", "Budi S"}, {"jabatan", "OWNER"}}, t.owner).status, 200);
  // Outside the active store: 404.
  EXPECT_EQ(t.api.get("/api/mobile/users/x@lain.id", t.admin, t.h).status, 404);
  // The confirmation is right, so the 404 comes from the account not belonging to the active
  // store.
  EXPECT_EQ(t.call("DELETE", "/api/mobile/users/x@lain.id", {{"confirm", "x@lain.id"}}, t.admin).status, 404);
  // Deleting needs the retyped username.
  EXPECT_EQ(t.call("DELETE", "/api/mobile/users/kasir2", {{"confirm", "kasir"}}, t.admin).status, 400);
  // The retyped username may differ in case.
  EXPECT_EQ(t.call("DELETE", "/api/mobile/users/kasir2", {{"confirm", "KASIR2"}}, t.admin).status, 200);
  // The count is back at the seeded three: kasir2 came and went, and no refused delete removed
  // anyone.
  EXPECT_EQ(t.api.get("/api/mobile/users", t.admin, t.h).body["total"], 3);
}
