// Service presets and service sales: who may write presets, the checks a preset must pass, the amounts a sale
// records per kind of line, the cart discount and the refusals the pages also make.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Seeds a store with an owner and a KASIR, both with a claimed device because both of them sell in
// these tests. The helpers post as the owner unless asOwner is false.
struct Toko {
  Api api;
  std::string owner, kasir, store;
  httplib::Headers devO, devK;
  // Counts the sales so that each one gets its own idempotency key, beginning with layanan-1. With
  // a repeated key the next sale could be answered as a replay of the one before.
  int serial = 0;

  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@jasa.id"}, {"password", "pemilik-123"}},
                                  {{"email", "k@jasa.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Jasa"},
                          {"owner", "o@jasa.id"},
                          {"members", {{{"email", "k@jasa.id"}, {"role", "KASIR"}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    devO = {{"x-store-id", store}, {"x-device-id", "dev-o"}, {"x-device-secret", "rahasia-o"}};
    devK = {{"x-store-id", store}, {"x-device-id", "dev-k"}, {"x-device-secret", "rahasia-k"}};
    // EXPECT, since a fatal assertion cannot be used in a constructor.
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-o"}, {"label", "O"}}, owner, devO).status, 200);
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-k"}, {"label", "K"}}, kasir, devK).status, 200);
  }
  // Replaces the KASIR's rights. The reset makes each call start over from the role's defaults, so
  // changes do not pile up: a submenu switched off by one call is open again after the next. The
  // ASSERT leaves this helper but not the test that called it.
  void rights(const json& change) {
    json body = change;
    body["storeId"] = store;
    body["email"] = "k@jasa.id";
    body["reset"] = true;
    ASSERT_EQ(api.post("/api/_test/rights", body).status, 200);
  }
  // Token and device are switched together, so a request does not mix one user's token with the
  // other's device. The status is left to the caller, because several tests expect a refusal.
  Answer preset(const json& fields, bool asOwner = true) {
    return api.post("/api/mobile/layanan/produk", fields, asOwner ? owner : kasir, asOwner ? devO : devK);
  }
  // For presets a test needs as a starting point. A refusal is reported with its body, and turning
  // the missing id into a string then throws, so the test does not go on with an empty id.
  std::string create(const json& fields) {
    json f = fields;
    f["op"] = "create";
    auto a = preset(f);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["produk"]["id"];
  }
  // A vector, not a json: a braced single line would be taken for the line itself rather than a list of one.
  Answer sell(const std::vector<json>& items, const json& extra = json::object(), bool asOwner = true) {
    json body = {{"idempotencyKey", "layanan-" + std::to_string(++serial)}, {"items", json(items)}, {"metode", "TUNAI"}};
    // The additional fields are written last, so they can also replace a default such as metode.
    for (auto& [k, v] : extra.items()) body[k] = v;
    return api.post("/api/mobile/layanan/checkout", body, asOwner ? owner : kasir, asOwner ? devO : devK);
  }
  json history(const std::string& id) {
    return api.get("/api/mobile/layanan/history?id=" + id, owner, devO).body;
  }
};

// The arguments are the principal, the cost and the price. pulsa(10000, 10500, 12000) is a credit
// of 10000 bought at 10500 and sold at 12000, a margin of 1500.
json pulsa(int64_t nominal, int64_t modal, int64_t harga, const std::string& produk = "") {
  json l = {{"jenis", "PULSA"}, {"nama", "Pulsa"}, {"qty", 1}, {"modal", modal}, {"hargajual", harga},
            {"nominalPokok", nominal}, {"fee", 0}, {"feeMode", nullptr}, {"tujuan", "081234567890"},
            {"provider", "TELKOMSEL"}};
  // Without a product id the line is not tied to a preset; with one, its price can be compared
  // with the preset's.
  if (!produk.empty()) l["produkId"] = produk;
  return l;
}
// Cost and price stay 0 here: what the customer pays comes from the principal and the fee.
json transfer(int64_t pokok, int64_t fee) {
  return {{"jenis", "TRANSFER"}, {"nama", "Transfer BRI"}, {"qty", 1}, {"modal", 0}, {"hargajual", 0},
          {"nominalPokok", pokok}, {"fee", fee}, {"feeMode", "SEPARATE"}};
}
// The mode decides the recorded amount. With DEDUCTED the fee comes out of the principal, with
// SEPARATE it is paid on top.
json tarik(int64_t pokok, int64_t fee, const char* mode) {
  return {{"jenis", "TARIK"}, {"nama", "Tarik Tunai"}, {"qty", 1}, {"modal", 0}, {"hargajual", 0},
          {"nominalPokok", pokok}, {"fee", fee}, {"feeMode", mode}};
}

}  // namespace

TEST(Layanan, PresetListAnswersThePresetFieldsInOrder) {
  Toko t;
  // The name has spaces around it to show that they are trimmed. Provider and feeMode are left out
  // so that the defaults can be checked below.
  t.create({{"jenis", "JASA"}, {"nama", " Fotokopi A4 "}, {"modal", 200}, {"hargajual", 500}, {"skalaQty", 100}});
  auto a = t.api.get("/api/mobile/layanan/produk", t.kasir, t.devK);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  ASSERT_EQ(a.body["produk"].size(), 1u);
  const json& p = a.body["produk"][0];
  for (const char* k : {"id", "jenis", "nama", "nominalPokok", "modal", "hargajual", "fee", "feeMode", "perluJadwal",
                        "provider", "skalaQty", "hargaContoh", "aktif"})
    EXPECT_TRUE(p.contains(k)) << k;
  // Together with the loop over 13 names, the exact count means that no other field is sent.
  EXPECT_EQ(p.size(), 13u);
  EXPECT_EQ(p["nama"], "Fotokopi A4");
  EXPECT_EQ(p["skalaQty"], 100);
  // The two unset values differ: feeMode is null while provider is an empty string.
  EXPECT_EQ(p["feeMode"], nullptr);
  EXPECT_EQ(p["provider"], "");
  EXPECT_EQ(p["aktif"], true);
  EXPECT_EQ(p["hargaContoh"], false);
}

TEST(Layanan, PresetWritesNeedPosLevelTwoAndTheServiceMenu) {
  Toko t;
  json f = {{"op", "create"}, {"jenis", "JASA"}, {"nama", "Servis AC"}, {"hargajual", 150000}, {"perluJadwal", true}};
  // Level 1 is one short of what writing needs. The body itself is valid, as the last step of the
  // test shows by sending it again with success.
  t.rights({{"levels", {{"POS", 1}}}});
  auto refused = t.preset(f, false);
  EXPECT_EQ(refused.status, 403) << refused.body.dump();
  EXPECT_EQ(refused.body["message"], "Anda tidak punya izin mengelola preset layanan.");
  EXPECT_EQ(t.api.post("/api/mobile/layanan/paket-pulsa", json::object(), t.kasir, t.devK).status, 403);
  // Reading stays open at level 1.
  EXPECT_EQ(t.api.get("/api/mobile/layanan/produk", t.kasir, t.devK).status, 200);
  // The level is high enough now, but the service menu is switched off. Unlike a low level, that
  // closes reading as well.
  t.rights({{"levels", {{"POS", 2}}}, {"submenus", {{"pos.layanan", false}}}});
  EXPECT_EQ(t.preset(f, false).status, 403);
  EXPECT_EQ(t.api.get("/api/mobile/layanan/produk", t.kasir, t.devK).status, 403);
  // The submenu is not mentioned, so the reset opens it again and the same body is accepted.
  t.rights({{"levels", {{"POS", 2}}}});
  EXPECT_EQ(t.preset(f, false).status, 200);
}

TEST(Layanan, PresetChecksRefuseWithTheirMessages) {
  Toko t;
  // Gives the update case a real preset whose kind it can try to change, and the deletion at the
  // end something to remove.
  std::string id = t.create({{"jenis", "JASA"}, {"nama", "Cuci"}, {"hargajual", 10000}});
  // The message is compared along with the status, because most of the cases share the 400 and the
  // status alone would not tell which check refused.
  struct Case {
    json body;
    int status;
    const char* message;
  } cases[] = {
      {{{"op", "rename"}, {"jenis", "JASA"}, {"nama", "X"}, {"hargajual", 1}}, 400, "op tidak dikenal."},
      {{{"op", "create"}, {"jenis", "JASA"}, {"nama", "  "}, {"hargajual", 1}}, 400, "Nama preset wajib diisi."},
      {{{"op", "create"}, {"jenis", "GADAI"}, {"nama", "X"}, {"hargajual", 1}}, 400, "Jenis layanan tidak dikenal."},
      {{{"op", "update"}, {"id", id}, {"jenis", "TRANSFER"}, {"nama", "Cuci"}, {"fee", 1}}, 400,
       "Jenis preset tidak bisa diubah."},
      {{{"op", "create"}, {"jenis", "JASA"}, {"nama", "Servis"}, {"hargajual", 1}, {"perluJadwal", true}, {"skalaQty", 10}},
       400, "Qty pecahan hanya untuk jasa umum yang tidak berjadwal."},
      {{{"op", "create"}, {"jenis", "PULSA"}, {"nama", "P"}, {"hargajual", 1}, {"skalaQty", 10}, {"modal", 1}}, 400,
       "Qty pecahan hanya untuk jasa umum yang tidak berjadwal."},
      {{{"op", "create"}, {"jenis", "TOKEN"}, {"nama", "Token"}, {"hargajual", 22000}}, 400, "Modal wajib diisi."},
      {{{"op", "create"}, {"jenis", "JASA"}, {"nama", "Gratis"}, {"hargajual", 0}}, 400, "Harga jual wajib diisi."},
      {{{"op", "create"}, {"jenis", "PULSA"}, {"nama", "P"}, {"modal", 1}, {"hargajual", 2}, {"provider", "NOKIA"}}, 400,
       "Provider tidak dikenal."},
      {{{"op", "delete"}, {"id", "tidak-ada"}}, 404, "Preset layanan tidak ditemukan."},
  };
  for (const auto& c : cases) {
    // Sent as the owner, so that a missing right cannot be what refuses the request.
    auto a = t.preset(c.body);
    EXPECT_EQ(a.status, c.status) << c.body.dump() << " " << a.body.dump();
    EXPECT_EQ(a.body["message"], c.message) << c.body.dump();
  }
  auto del = t.preset({{"op", "delete"}, {"id", id}});
  EXPECT_EQ(del.status, 200);
  // An empty list shows two things: the deletion worked, and none of the refused creates had
  // stored a preset.
  EXPECT_TRUE(t.api.get("/api/mobile/layanan/produk", t.owner, t.devO).body["produk"].empty());
}

TEST(Layanan, StandardPulsaPackageAddsOnlyMissingNominals) {
  Toko t;
  // A preset with the principal 10000 exists before the package is added. It belongs to one
  // operator, and that is enough for the nominal to count as present.
  t.create({{"jenis", "PULSA"}, {"nama", "Pulsa Indosat 10.000"}, {"nominalPokok", 10000}, {"modal", 10300},
            {"hargajual", 11500}, {"provider", "INDOSAT"}});
  auto a = t.api.post("/api/mobile/layanan/paket-pulsa", json::object(), t.owner, t.devO);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["added"], 6);
  EXPECT_EQ(a.body["message"], "6 preset pulsa standar ditambahkan.");
  json list = t.api.get("/api/mobile/layanan/produk", t.owner, t.devO).body["produk"];
  // The six added presets and the one that was there before.
  ASSERT_EQ(list.size(), 7u);
  for (const auto& p : list) {
    // The owner's own preset keeps its 10300 and 11500, which do not follow the package's rule.
    if (p["provider"] == "INDOSAT") continue;
    int64_t n = p["nominalPokok"];
    // Each added preset costs 500 and sells for 2000 above its principal, which leaves a margin of
    // 1500. hargaContoh marks these prices as examples, and the empty provider ties them to no
    // operator.
    EXPECT_EQ(p["modal"], n + 500);
    EXPECT_EQ(p["hargajual"], n + 2000);
    EXPECT_EQ(p["hargaContoh"], true);
    EXPECT_EQ(p["provider"], "");
  }
  // With all nominals present a second call adds nothing, so repeating it is harmless.
  EXPECT_EQ(t.api.post("/api/mobile/layanan/paket-pulsa", json::object(), t.owner, t.devO).body["added"], 0);
}

// Each line by its kind: a 10.000 credit sold at 12.000 records 12.000 (not 22.000); a deducted withdrawal
// records nothing paid, a separate one its fee; a transfer principal + fee.
TEST(Layanan, CheckoutTotalsEachLineByItsKind) {
  Toko t;
  // The transfer is 200000 + 6500 = 206500 and the fraction 2.5 × 500 = 1250, with the quantity
  // sent as a string. The mixed cart is 12000 + 206500 + 0 = 218500, because its withdrawal is a
  // deducted one.
  struct Case {
    const char* name;
    std::vector<json> items;
    int64_t total;
  } cases[] = {
      {"credit at its price", {pulsa(10000, 10500, 12000)}, 12000},
      {"deducted withdrawal", {tarik(500000, 5000, "DEDUCTED")}, 0},
      {"separate withdrawal", {tarik(500000, 5000, "SEPARATE")}, 5000},
      {"transfer", {transfer(200000, 6500)}, 206500},
      {"a fraction of a general service",
       {{{"jenis", "JASA"}, {"nama", "Fotokopi"}, {"qty", "2.5"}, {"modal", 0}, {"hargajual", 500}}},
       1250},
      {"mixed", {pulsa(10000, 10500, 12000), transfer(200000, 6500), tarik(100000, 3000, "DEDUCTED")}, 218500},
  };
  for (const auto& c : cases) {
    auto a = t.sell(c.items);
    ASSERT_EQ(a.status, 200) << c.name << " " << a.body.dump();
    json list = t.api.get("/api/mobile/layanan/history", t.owner, t.devO).body["items"];
    // All cases sell in the same store, so the history grows with each one. This relies on the
    // newest sale coming first.
    EXPECT_EQ(list[0]["total"], c.total) << c.name;
  }
}

TEST(Layanan, CheckoutRefusesAFeeBeyondADeductedPrincipalAndAnEmptyPrincipal) {
  Toko t;
  // Taking a fee of 5000 out of 3000 would leave −2000 to hand over.
  auto a = t.sell({tarik(3000, 5000, "DEDUCTED")});
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(a.body["message"], "\"Tarik Tunai\": fee melebihi nominal pokok");
  // The fee alone would give a positive total, yet a transfer without a principal is refused.
  auto b = t.sell({transfer(0, 5000)});
  EXPECT_EQ(b.status, 400);
  EXPECT_EQ(b.body["message"], "\"Transfer BRI\": nominal pokok harus > 0");
  // A fee above the principal paid on top is an ordinary (if dear) withdrawal.
  EXPECT_EQ(t.sell({tarik(3000, 5000, "SEPARATE")}).status, 200);
  // One entry, from the separate withdrawal: the two refused sales recorded nothing.
  EXPECT_EQ(t.api.get("/api/mobile/layanan/history", t.owner, t.devO).body["items"].size(), 1u);
}

TEST(Layanan, PercentDiscountCountsOverMarginLinesWithTwoDecimals) {
  Toko t;
  // 10 % of the 12.000 credit (the transfer does not count): 1.200 off, margin 1.500.
  auto a = t.sell({pulsa(10000, 10500, 12000), transfer(100000, 5000)}, {{"diskonPersen", 10}, {"diskonNominal", 0}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  json items = t.api.get("/api/mobile/layanan/history", t.owner, t.devO).body["items"];
  // The transfer's 105000 is paid in full and the credit loses 1200, which makes 115800. Counting
  // the transfer too would have taken off 11700.
  EXPECT_EQ(items[0]["total"], 12000 + 105000 - 1200);
  // A decimal percent is a discount, not a dead sale: 2,5 % of 12.000 = 300.
  auto b = t.sell({pulsa(10000, 10500, 12000)}, {{"diskonPersen", 2.5}});
  ASSERT_EQ(b.status, 200) << b.body.dump();
  EXPECT_EQ(t.api.get("/api/mobile/layanan/history", t.owner, t.devO).body["items"][0]["total"], 11700);
  // Above the margin (12.000 − 11.500 = 500).
  auto c = t.sell({pulsa(10000, 11500, 12000)}, {{"diskonPersen", 10}});
  EXPECT_EQ(c.status, 400);
  EXPECT_EQ(c.body["message"], "Diskon melebihi margin keranjang.");
  // One above the margin is refused and exactly the margin, in the sale below, is accepted: the
  // limit itself is allowed.
  auto d = t.sell({pulsa(10000, 11500, 12000)}, {{"diskonNominal", 501}});
  EXPECT_EQ(d.status, 400);
  EXPECT_EQ(t.sell({pulsa(10000, 11500, 12000)}, {{"diskonNominal", 500}}).status, 200);
  // More than 100 percent. The 12060 it comes to would also exceed the margin of 1500, so this
  // checks the refusal but not which rule caused it.
  EXPECT_EQ(t.sell({pulsa(10000, 10500, 12000)}, {{"diskonPersen", 100.5}}).status, 400);
}

TEST(Layanan, DiscountAndChangedPresetPriceNeedTheirActions) {
  Toko t;
  std::string id = t.create({{"jenis", "JASA"}, {"nama", "Cuci"}, {"modal", 2000}, {"hargajual", 10000}});
  // The price equals the preset's, so this line sold as it is changes no price and needs no extra
  // right.
  json line = {{"jenis", "JASA"}, {"produkId", id}, {"nama", "Cuci"}, {"qty", 1}, {"modal", 2000}, {"hargajual", 10000}};
  // A KASIR has neither "pos.new:discount" nor "pos.new:price_override".
  auto a = t.sell({line}, {{"diskonPersen", 5}}, false);
  EXPECT_EQ(a.status, 403) << a.body.dump();
  EXPECT_EQ(a.body["message"], "Anda tidak punya izin memberi diskon.");
  json murah = line;
  // Still well above the cost of 2000: the refusal is about departing from the preset's price, not
  // about selling at a loss.
  murah["hargajual"] = 8000;
  auto b = t.sell({murah}, json::object(), false);
  EXPECT_EQ(b.status, 403);
  EXPECT_EQ(b.body["message"], "Anda tidak punya izin mengubah harga layanan.");
  // The plain line goes through for the same KASIR, so the two refusals above were about the
  // discount and the price and not about selling.
  EXPECT_EQ(t.sell({line}, json::object(), false).status, 200);
  // With both actions granted, the two bodies refused before are now accepted. The 5 % is 500, far
  // below the margin of 8000.
  t.rights({{"actions", {{"pos.new:discount", true}, {"pos.new:price_override", true}}}});
  EXPECT_EQ(t.sell({line}, {{"diskonPersen", 5}}, false).status, 200);
  EXPECT_EQ(t.sell({murah}, json::object(), false).status, 200);
}

TEST(Layanan, AChangedCreditPriceBecomesTheOperatorsTablePrice) {
  Toko t;
  // This preset names no provider, while the lines built by pulsa() carry TELKOMSEL. That
  // difference is what the sale below acts on.
  std::string umum = t.create({{"jenis", "PULSA"}, {"nama", "Pulsa 10.000"}, {"nominalPokok", 10000}, {"modal", 10500},
                               {"hargajual", 12000}});
  // Sold at 11800 instead of 12000, and with a cost of 10400 instead of 10500.
  ASSERT_EQ(t.sell({pulsa(10000, 10400, 11800, umum)}).status, 200);
  json list = t.api.get("/api/mobile/layanan/produk", t.owner, t.devO).body["produk"];
  // The general preset stays, and the sale added a second one for the operator.
  ASSERT_EQ(list.size(), 2u);
  // Picked by provider, so the test does not depend on the order of the list.
  json own = list[0]["provider"] == "TELKOMSEL" ? list[0] : list[1];
  // The new preset's name contains the operator and the principal; the general one was called
  // "Pulsa 10.000".
  EXPECT_EQ(own["nama"], "Pulsa Telkomsel 10.000");
  EXPECT_EQ(own["hargajual"], 11800);
  EXPECT_EQ(own["modal"], 10400);
  // The same price again changes nothing more.
  ASSERT_EQ(t.sell({pulsa(10000, 10400, 11800, own["id"])}).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/layanan/produk", t.owner, t.devO).body["produk"].size(), 2u);
}

TEST(Layanan, RecentDestinationsComeFromRecordedCreditLines) {
  Toko t;
  ASSERT_EQ(t.sell({pulsa(10000, 10500, 12000)}).status, 200);
  // The number was not entered anywhere else: it comes from the tujuan of the line just sold.
  auto a = t.api.get("/api/mobile/layanan/tujuan?jenis=PULSA", t.owner, t.devO);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  ASSERT_EQ(a.body["nomor"].size(), 1u);
  EXPECT_EQ(a.body["nomor"][0]["tujuan"], "081234567890");
  EXPECT_EQ(a.body["nomor"][0]["provider"], "TELKOMSEL");
  EXPECT_EQ(a.body["nomor"][0]["nominal_pokok"], 10000);
  ASSERT_EQ(a.body["terbaru"].size(), 1u);
  // The answer gives an age in seconds and not a time. The bound of 5 leaves room for a slow run.
  EXPECT_LE(a.body["terbaru"][0]["detikLalu"].get<int>(), 5);
  // TOKEN is a valid kind for a preset but not for this list, hence a 400 rather than an empty
  // answer.
  EXPECT_EQ(t.api.get("/api/mobile/layanan/tujuan?jenis=TOKEN", t.owner, t.devO).status, 400);
}
