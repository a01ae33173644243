// Store creation for new owners, the WhatsApp verification, the own profile, kiosk pairing and the demo password.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// A full creation request that is accepted once wizard() adds a name and a slug. Tests change a
// field or two on top of it, so a refusal points at the change. Later checks rely on its values:
// cash and QRIS on with transfer off must give exactly TUNAI and QRIS, and the tax of 11 and the
// address must come back in the pull. In jamBuka, sel is null, a day without hours.
const json kWizard = {{"storeType", "RETAIL"},  {"modeOperasi", "TIM"},  {"jualBarang", true},   {"jualJasa", false},
                      {"layananMeja", "OFF"},   {"pajakppn", 11},        {"useDiskon", true},    {"useSales", false},
                      {"useCash", true},        {"useTransfer", false},  {"useQris", true},      {"jualPecahan", true},
                      {"alamat", "Jl. Uji 1"},  {"notelp", ""},          {"verifyToken", ""},
                      {"jamBuka", {{"sen", {"09:00", "17:00"}}, {"sel", nullptr}}}};

// Copies kWizard, sets name and slug, then applies extra last, so extra can replace any key. A key
// is replaced whole and not merged: a jamBuka that holds only sen also drops sel.
json wizard(const std::string& name, const std::string& slug, json extra = json::object()) {
  json b = kWizard;
  b["name"] = name;
  b["slug"] = slug;
  for (auto& [k, v] : extra.items()) b[k] = v;
  return b;
}

// Starts a verification and lets the owner's message arrive from `phone`; answers {token, code}.
std::pair<std::string, std::string> linked(const Api& api, const std::string& token, const std::string& phone) {
  auto start = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "start"}}, token);
  // EXPECT_ and not ASSERT_, because ASSERT_ returns without a value and this function has to
  // return a pair.
  EXPECT_EQ(start.status, 200) << start.body.dump();
  std::string t = start.body["token"];
  // Stands in for the incoming WhatsApp message. Its answer carries the code, which the tests then
  // confirm with.
  auto link = api.post("/api/_test/wa-verify", {{"token", t}, {"action", "link"}, {"phone", phone}});
  EXPECT_EQ(link.status, 200) << link.body.dump();
  return {t, link.body["code"]};
}

}  // namespace

TEST(Onboarding, MetaListsTypesWithPresetsAndBusinessLinesOfKnownTypes) {
  Api api;
  std::string token = api.sign_up("meta@contoh.id");
  auto meta = api.get("/api/mobile/onboarding", token);
  ASSERT_EQ(meta.status, 200);
  // Collected first, because the business lines further down may only use types from this list.
  std::set<std::string> types;
  for (const auto& t : meta.body["storeTypes"]) {
    types.insert(t["value"]);
    EXPECT_TRUE(t["label"].is_string() && t["description"].is_string());
    EXPECT_TRUE(t["supportsSalesPrice"].is_boolean());
    for (const char* k : {"cash", "transfer", "qris"}) EXPECT_TRUE(t["preset"]["payments"][k].is_boolean());
  }
  EXPECT_TRUE(types.count("RETAIL") && types.count("FNB") && types.count("JASA"));
  for (auto& [type, lines] : meta.body["bidangUsaha"].items()) {
    EXPECT_TRUE(types.count(type)) << type;
    for (const auto& l : lines) EXPECT_TRUE(l["kode"].is_string() && l["label"].is_string());
  }
  // Without any set-up the verification is off, and the missing numbers arrive as empty strings
  // rather than null.
  EXPECT_EQ(meta.body["verifikasiWa"], false);
  EXPECT_EQ(meta.body["chatbot"]["phone"], "");
  EXPECT_EQ(meta.body["nomorTerdaftar"], "");
  EXPECT_EQ(api.get("/api/mobile/onboarding").status, 401);
}

TEST(Onboarding, CreationPreparesPriceTypesPaymentsAndAStarterCatalogue) {
  Api api;
  std::string token = api.sign_up("buat@contoh.id");
  auto made = api.post("/api/mobile/onboarding", wizard("  Toko Kopi Kita ", "toko-kopi-kita"), token);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  // The name was sent with spaces around it and is stored trimmed.
  EXPECT_EQ(made.body["storeName"], "Toko Kopi Kita");
  std::string store = made.body["storeId"];
  // The slug counts as taken as soon as the store exists, even for the owner who took it.
  EXPECT_EQ(api.get("/api/mobile/onboarding?slug=toko-kopi-kita", token).body["available"], false);

  // The pull below sends no store header, so the token is switched to the new store first.
  ASSERT_EQ(api.post("/api/store/switch", {{"storeId", store}}, token).status, 200);
  auto cat = api.get("/api/mobile/pos/sync?syncVersion=2&qtyDesimal=1", token, {{"x-device-id", "d1"}, {"x-device-secret", "s"}});
  ASSERT_EQ(cat.status, 200) << cat.body.dump();
  // Arrays compare in order, so UMUM has to come before DISKON.
  EXPECT_EQ(cat.body["priceTypes"], json::parse(R"([{"kode":"UMUM","nama":"Umum"},{"kode":"DISKON","nama":"Harga Diskon"}])"));
  EXPECT_EQ(cat.body["paymentMethods"], json::parse(R"([{"nama":"TUNAI"},{"nama":"QRIS"}])"));
  // A lower bound, so the starter catalogue can grow without breaking this test.
  ASSERT_GE(cat.body["products"].size(), 4u);
  bool pecahan = false;
  // The wizard has jualPecahan on, so at least one starter product must have skalaQty 1000. The |=
  // keeps a hit when later products differ.
  for (const auto& p : cat.body["products"]) pecahan |= p["skalaQty"] == 1000;
  EXPECT_TRUE(pecahan);
  EXPECT_EQ(cat.body["store"]["pajakppn"], 11);
  EXPECT_EQ(cat.body["store"]["alamat"], "Jl. Uji 1");
}

TEST(Onboarding, CreationRefusals) {
  Api api;
  std::string token = api.sign_up("tolak@contoh.id");
  // Takes the slug that the first case collides with, and is the one store counted at the end.
  ASSERT_EQ(api.post("/api/mobile/onboarding", wizard("Toko Ada", "toko-ada"), token).status, 200);
  // Each body breaks one rule. Switching off payments takes two changes: transfer is already off
  // in kWizard, so without cash and QRIS no method is left. SALON is refused beside the RETAIL
  // type that kWizard brings along, and 25:00 is not a time of day. Only the taken slug answers
  // 409; the other cases are 400 VALIDATION.
  struct Case {
    json body;
    int status;
    std::string code;
  } cases[] = {
      {wizard("Lain", "toko-ada"), 409, "SLUG_TAKEN"},
      {wizard("  ", "kosong"), 400, "VALIDATION"},
      {wizard("Jenis", "jenis", {{"storeType", "KAPAL"}}), 400, "VALIDATION"},
      {wizard("Bidang", "bidang", {{"bidangUsaha", "SALON"}}), 400, "VALIDATION"},
      {wizard("Bayar", "bayar", {{"useCash", false}, {"useQris", false}}), 400, "VALIDATION"},
      {wizard("Pajak", "pajak", {{"pajakppn", 140}}), 400, "VALIDATION"},
      {wizard("Jam", "jam", {{"jamBuka", {{"sen", {"25:00", "17:00"}}}}}), 400, "VALIDATION"},
  };
  for (const auto& k : cases) {
    auto a = api.post("/api/mobile/onboarding", k.body, token);
    EXPECT_EQ(a.status, k.status) << k.body.dump() << a.body.dump();
    EXPECT_EQ(a.body["code"], k.code);
    EXPECT_TRUE(a.body["message"].is_string());
  }
  // Still the one store from the start: a refused request must not leave a half-made store behind.
  EXPECT_EQ(api.get("/api/store", token).body.size(), 1u);
}

TEST(Onboarding, WhatsAppVerificationLinkedCodeAndCreation) {
  Api api;
  std::string token = api.sign_up("wa@contoh.id");
  // Not configured: no assistant number to message.
  EXPECT_EQ(api.post("/api/mobile/onboarding/wa-verify", {{"intent", "start"}}, token).status, 503);
  // Switches the verification on in the running server and gives it the assistant number that the
  // 503 above was about.
  ASSERT_EQ(api.post("/api/_test/onboarding", {{"verifikasiWa", true}, {"chatbotPhone", "6281100001111"}}).status, 200);
  auto meta = api.get("/api/mobile/onboarding", token);
  EXPECT_EQ(meta.body["verifikasiWa"], true);
  EXPECT_EQ(meta.body["chatbot"]["phone"], "6281100001111");

  // Without a verified number the store is not created.
  auto early = api.post("/api/mobile/onboarding", wizard("Toko WA", "toko-wa"), token);
  EXPECT_EQ(early.status, 400);
  EXPECT_EQ(early.body["code"], "WA_NOT_VERIFIED");

  // From here the session moves from PENDING to LINKED when the message arrives, and to VERIFIED
  // when the code is confirmed. Each stage is read back through the same token.
  auto start = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "start"}}, token);
  ASSERT_EQ(start.status, 200);
  std::string t = start.body["token"];
  EXPECT_EQ(t.size(), 6u);
  EXPECT_EQ(start.body["chatbot"]["phone"], "6281100001111");
  EXPECT_EQ(api.get("/api/mobile/onboarding/wa-verify?token=" + t, token).body["status"], "PENDING");
  // No message has arrived yet, so there is no code that could match and the confirm has to fail.
  auto before = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t}, {"code", "000000"}}, token);
  EXPECT_EQ(before.body["ok"], false);

  // The number is given with a plus, a space and dashes. It must come back as digits only,
  // 6281234567890, in the confirm and status answers below.
  auto link = api.post("/api/_test/wa-verify", {{"token", t}, {"action", "link"}, {"phone", "+62 812-3456-7890"}});
  ASSERT_EQ(link.status, 200);
  std::string code = link.body["code"];
  EXPECT_EQ(api.get("/api/mobile/onboarding/wa-verify?token=" + t, token).body["status"], "LINKED");
  // Always differs from the real code: 111111 is the guess unless that happens to be the code, and
  // then 222222 is used.
  std::string wrong = code == "111111" ? "222222" : "111111";
  auto bad = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t}, {"code", wrong}}, token);
  // A single wrong code does not end the session, since the right one is accepted further down.
  EXPECT_EQ(bad.body, json::parse(R"({"ok":false,"error":"Kode tidak cocok."})"));
  // Someone else's token is not theirs to read or confirm.
  std::string other = api.sign_up("lain@contoh.id");
  EXPECT_EQ(api.get("/api/mobile/onboarding/wa-verify?token=" + t, other).status, 404);

  auto ok = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t}, {"code", code}}, token);
  EXPECT_EQ(ok.body, json::parse(R"({"ok":true,"phone":"6281234567890"})"));
  auto status = api.get("/api/mobile/onboarding/wa-verify?token=" + t, token);
  EXPECT_EQ(status.body, json::parse(R"({"status":"VERIFIED","phone":"6281234567890"})"));

  // verifyToken ties the creation to the VERIFIED session; the same request without it was refused
  // above.
  auto made = api.post("/api/mobile/onboarding", wizard("Toko WA", "toko-wa", {{"verifyToken", t}}), token);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  // The number is now the owner's: a second store reuses it, and another owner cannot take it.
  EXPECT_EQ(api.get("/api/mobile/onboarding", token).body["nomorTerdaftar"], "6281234567890");
  // This request carries the empty verifyToken from kWizard. It passes because the owner already
  // has a registered number.
  EXPECT_EQ(api.post("/api/mobile/onboarding", wizard("Cabang", "toko-wa-2"), token).status, 200);
  // Linking a number that belongs to another owner still works, as linked() expects 200. The
  // refusal comes at the confirm, even with the right code.
  auto [t2, code2] = linked(api, other, "6281234567890");
  auto taken = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t2}, {"code", code2}}, other);
  EXPECT_EQ(taken.body["ok"], false);
  EXPECT_EQ(taken.body["error"], "Nomor ini sudah terdaftar untuk akun pemilik lain.");
}

TEST(Onboarding, WhatsAppSessionExpiresByControlOrAfterTooManyWrongCodes) {
  Api api;
  std::string token = api.sign_up("habis@contoh.id");
  api.post("/api/_test/onboarding", {{"verifikasiWa", true}, {"chatbotPhone", "6281100001111"}});
  auto [t, code] = linked(api, token, "6285500000001");
  // Ends the session at once, so the test need not wait for it to run out. It was already LINKED,
  // so a linked session can expire too.
  ASSERT_EQ(api.post("/api/_test/wa-verify", {{"token", t}, {"action", "expire"}}).status, 200);
  EXPECT_EQ(api.get("/api/mobile/onboarding/wa-verify?token=" + t, token).body["status"], "EXPIRED");
  // The code is the right one; only the expiry makes this fail.
  auto late = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t}, {"code", code}}, token);
  EXPECT_EQ(late.body["ok"], false);
  // An expired session cannot support a store creation either.
  EXPECT_EQ(api.post("/api/mobile/onboarding", wizard("Toko", "toko-habis", {{"verifyToken", t}}), token).status, 400);

  // The same phone may start again after an expired session, with a new token and a new code.
  auto [t2, code2] = linked(api, token, "6285500000001");
  std::string wrong = code2 == "111111" ? "222222" : "111111";
  json last;
  // Only the fifth answer is kept, and it must already carry the message about too many tries.
  for (int i = 0; i < 5; ++i)
    last = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t2}, {"code", wrong}}, token).body;
  EXPECT_EQ(last["error"], "Terlalu banyak percobaan. Minta kode baru.");
  // Once the limit is reached the right code no longer helps, so the owner has to start a new
  // session.
  auto right = api.post("/api/mobile/onboarding/wa-verify", {{"intent", "confirm"}, {"token", t2}, {"code", code2}}, token);
  EXPECT_EQ(right.body["ok"], false);
}

TEST(Profile, ReadUpdateClearAndChangePassword) {
  Api api;
  std::string token = api.sign_up("profil@contoh.id", "sandi-lama-1", "Rina");
  auto p = api.get("/api/mobile/me/profile", token);
  ASSERT_EQ(p.status, 200);
  EXPECT_EQ(p.body["nama"], "Rina");
  EXPECT_EQ(p.body["nohp"], nullptr);
  EXPECT_EQ(p.body["email"], "profil@contoh.id");

  auto up = api.post("/api/mobile/me/profile",
                     {{"intent", "update_profile"}, {"nama", " Rina Wati "}, {"nohp", "0812"}, {"alamat", "Jl. A"}, {"tgllahir", "1990-02-03"}},
                     token);
  ASSERT_EQ(up.status, 200) << up.body.dump();
  // Sent as " Rina Wati " and stored without the outer spaces.
  EXPECT_EQ(up.body["nama"], "Rina Wati");
  EXPECT_EQ(up.body["tgllahir"], "1990-02-03");
  // Null clears a field; a field left out keeps its value.
  auto cleared = api.post("/api/mobile/me/profile", {{"intent", "update_profile"}, {"nama", "Rina Wati"}, {"nohp", nullptr}, {"tgllahir", nullptr}}, token);
  EXPECT_EQ(cleared.body["nohp"], nullptr);
  EXPECT_EQ(cleared.body["tgllahir"], nullptr);
  EXPECT_EQ(cleared.body["alamat"], "Jl. A");
  // A name of spaces only is empty after trimming, and a profile cannot lose its name.
  EXPECT_EQ(api.post("/api/mobile/me/profile", {{"intent", "update_profile"}, {"nama", " "}}, token).status, 400);
  // Dates are year first: 1990-02-03 was accepted above, while the day-first form is refused.
  EXPECT_EQ(api.post("/api/mobile/me/profile", {{"intent", "update_profile"}, {"nama", "X"}, {"tgllahir", "03-02-1990"}}, token).status, 400);

  // The new password is long enough here, so the refusal can only come from the wrong current one.
  auto wrong = api.post("/api/mobile/me/profile", {{"intent", "change_password"}, {"currentPassword", "salah"}, {"newPassword", "baru-123"}}, token);
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body["message"], "Password saat ini salah.");
  // With the right current password, five characters are too few; the next call shows that six are
  // enough.
  auto shortpw = api.post("/api/mobile/me/profile", {{"intent", "change_password"}, {"currentPassword", "sandi-lama-1"}, {"newPassword", "12345"}}, token);
  EXPECT_EQ(shortpw.body["code"], "PASSWORD_TOO_SHORT");
  auto ok = api.post("/api/mobile/me/profile", {{"intent", "change_password"}, {"currentPassword", "sandi-lama-1"}, {"newPassword", "123456"}}, token);
  EXPECT_EQ(ok.status, 200);
  // Fresh sign-ins prove the change: the old password must stop working and the new one must work.
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "profil@contoh.id"}, {"password", "sandi-lama-1"}}).status, 401);
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "profil@contoh.id"}, {"password", "123456"}}).status, 200);
}

TEST(Kiosk, PairingCodeIsOneTimeAndRevocationEndsTheTerminal) {
  Api api;
  auto seeded = api.seed({{"users", {{{"email", "own@kiosk.id"}, {"password", "pemilik-123"}}, {{"email", "kasir@kiosk.id"}, {"password", "kasir-1234"}}}},
                          {"stores", {{{"name", "Toko Kiosk"}, {"owner", "own@kiosk.id"}, {"members", {{{"email", "kasir@kiosk.id"}, {"role", "KASIR"}}}}}}}});
  std::string store = seeded["stores"][0]["id"], owner = seeded["users"][0]["token"], kasir = seeded["users"][1]["token"];
  // Goes with the back-office calls only; the pairing and status calls of the tablet do without
  // it.
  httplib::Headers in_store{{"x-store-id", store}};
  const std::string path = "/api/mobile/settings/attendance-terminals";
  // A KASIR member may not create terminals, although the store is their own workplace.
  EXPECT_EQ(api.post(path, {{"intent", "terminal-create"}, {"label", "Tablet"}}, kasir, in_store).status, 403);
  auto made = api.post(path, {{"intent", "terminal-create"}, {"label", "Tablet depan"}, {"locationMode", "OFF"}}, owner, in_store);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  std::string code = made.body["kode"];
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(made.body["terminal"]["label"], "Tablet depan");

  // Picks a guess that cannot equal the real code by chance.
  std::string wrong = code == "000000" ? "111111" : "000000";
  // Pairing sends neither a user token nor a store header. The code alone has to lead to the store
  // and the terminal.
  auto bad = api.post("/api/mobile/kiosk/pair", {{"code", wrong}, {"deviceId", "d"}, {"deviceLabel", "Tab"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body["code"], "PAIR_CODE_INVALID");
  auto pair = api.post("/api/mobile/kiosk/pair", {{"code", code}, {"deviceId", "d"}, {"deviceLabel", "Tab"}});
  ASSERT_EQ(pair.status, 200) << pair.body.dump();
  EXPECT_EQ(pair.body["store"]["name"], "Toko Kiosk");
  EXPECT_EQ(pair.body["terminal"]["locationMode"], "OFF");
  EXPECT_EQ(pair.body["terminal"]["photoRequired"], false);
  // From now on this token identifies the tablet, in the x-terminal-token header.
  std::string tt = pair.body["token"];
  // The code was used up by the first device, so a second device gets the same 400 as with a wrong
  // code.
  EXPECT_EQ(api.post("/api/mobile/kiosk/pair", {{"code", code}, {"deviceId", "d2"}}).status, 400);

  auto status = api.get("/api/mobile/kiosk/status", "", {{"x-terminal-token", tt}});
  ASSERT_EQ(status.status, 200);
  EXPECT_TRUE(status.body["serverTime"].is_string());
  auto list = api.get(path, owner, in_store);
  // The failed pairings must not have added terminals of their own.
  ASSERT_EQ(list.body["terminals"].size(), 1u);
  EXPECT_EQ(list.body["terminals"][0]["status"], "ACTIVE");
  EXPECT_EQ(list.body["terminals"][0]["deviceLabel"], "Tab");

  // Revoking goes by the terminal's id, taken from the list, and not by the pairing code or the
  // token.
  ASSERT_EQ(api.post(path, {{"intent", "terminal-revoke"}, {"id", list.body["terminals"][0]["id"]}}, owner, in_store).status, 200);
  // A revoked terminal has its own code, distinct from the TERMINAL_UNKNOWN of a token that never
  // existed, so the tablet can tell the two apart.
  auto gone = api.get("/api/mobile/kiosk/status", "", {{"x-terminal-token", tt}});
  EXPECT_EQ(gone.status, 403);
  EXPECT_EQ(gone.body["code"], "TERMINAL_REVOKED");
  EXPECT_EQ(api.get("/api/mobile/kiosk/status", "", {{"x-terminal-token", "tidak-ada"}}).body["code"], "TERMINAL_UNKNOWN");
}

TEST(Demo, AFreshPasswordReplacesTheOldOne) {
  // The variable makes the server create the demo store at its start and write the owner's
  // password to stderr, where the next lines pick it up.
  Api api(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  auto first = api.q.proc->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(first);
  // 12 is the length of "kata sandi: ", so the password is the rest of the line.
  std::string old_pw = first->substr(first->find("kata sandi: ") + 12);

  // Beside the running server, on the same data folder.
  auto run = api.q.run({"--demo-password"});
  // The command has to end by itself with code 0, while the server goes on running beside it.
  ASSERT_EQ(run->wait_exit(30000), 0);
  auto line = run->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(line);
  std::string fresh = line->substr(line->find("kata sandi: ") + 12);
  EXPECT_NE(fresh, old_pw);
  // Both sign-ins go to the server that was already running, so it has to follow the new password
  // without a restart.
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "demo@kovra.local"}, {"password", old_pw}}).status, 401);
  EXPECT_EQ(api.post("/api/auth/sign-in/email", {{"email", "demo@kovra.local"}, {"password", fresh}}).status, 200);

  // A data folder without the demo store gets it, with its first password.
  Qiro other;
  auto made = other.run({"--demo-password"});
  ASSERT_EQ(made->wait_exit(30000), 0);
  EXPECT_TRUE(made->wait_err("[demo] Toko Demo siap. Akun pemilik", 100));
}
