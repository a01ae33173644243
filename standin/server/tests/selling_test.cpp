// Selling beyond recording a sale: the rights a sale uses, what a sale is worth, the history, the loyalty
// offer, prescriptions and the demo store a new user starts selling from.
#include <gtest/gtest.h>

#include <set>

#include "api.h"

using namespace qiro::test;

namespace {

// A store with an owner and a cashier, each signed in on a device of their own. line() and sale()
// build payloads, checkout() sends them as either person, and get() and product() read back what
// the server made of them. The cashier starts without the rights for discounts and changed prices.
struct Counter {
  Api api;
  std::string owner, kasir, store;
  httplib::Headers dev_owner, dev_kasir;
  // Counts the sales built, not the sales sent. The number, transactionId and time of each sale
  // are made from it.
  int serial = 0;

  // Takes the settings by value because it adds the option groups to them; an "opsi" member passed
  // in by a test is overwritten.
  explicit Counter(json settings = json::object()) {
    // Topping is what a menu option links to.
    settings["opsi"] = {{"grup", {{{"id", "g"}, {"nama", "Tambahan"}, {"items", {{{"id", "t"}, {"nama", "Topping"},
                                                                                  {"kodeBarang", "T1"}, {"harga", 5000}}}}}}},
                        {"tempel", {{"A1", {"g"}}}}};
    auto s = api.seed(
        {{"users", {{{"email", "o@jual.id"}, {"password", "pemilik-123"}, {"name", "Pemilik"}},
                    {{"email", "k@jual.id"}, {"password", "kasir-1234"}, {"name", "Kasir Ani"}}}},
         {"stores",
          {{{"name", "Toko Jual"},
            {"owner", "o@jual.id"},
            {"settings", settings},
            {"members", {{{"email", "k@jual.id"}, {"role", "KASIR"}}}},
            {"products",
             {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"hargabeli", 3000}, {"sisa", 100},
               {"units", {{{"namaSatuan", "dus"}, {"qtyDasar", 12}, {"hargaJual", 55000}}}}},
              {{"kode", "G1"}, {"nama", "Gula"}, {"hargajual", 16000}, {"hargabeli", 14000}, {"sisa", "25.5"},
               {"skalaQty", 1000}},
              {{"kode", "T1"}, {"nama", "Topping"}, {"hargajual", 5000}, {"sisa", 50}}}},
            {"customers", {{{"kode", "P1"}, {"nama", "Bu Ani"}}, {{"kode", "P2"}, {"nama", "Pak Budi"}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    dev_owner = {{"x-store-id", store}, {"x-device-id", "dev-o"}, {"x-device-secret", "r-o"}};
    dev_kasir = {{"x-store-id", store}, {"x-device-id", "dev-k"}, {"x-device-secret", "r-k"}};
    // The owner claims first, so the owner's device gets seat 1 and the cashier's seat 2. Swapping
    // the two claims breaks both expectations.
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-o"}}, owner, dev_owner).body["seatNo"], 1);
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-k"}}, kasir, dev_kasir).body["seatNo"], 2);
  }
  // Builds a line at its general price, with harga_asli equal to harga. The extras are written
  // last and replace defaults, which is how a test makes a changed price. jumlah is json so that
  // it can be a number or a text such as "1.5".
  json line(const std::string& kode, json jumlah, int harga, json extra = json::object()) const {
    json l = {{"kode", kode}, {"nama", kode}, {"harga", harga}, {"hargabeli", 0}, {"jumlah", jumlah},
              {"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", harga}};
    for (auto& [k, v] : extra.items()) l[k] = v;
    return l;
  }
  // Each call takes a new serial, so two sales are never mistaken for a resend. Serial 1 gives
  // T261200001 and tx-1.
  json sale(json items, json extra = json::object()) {
    // The padding below needs a serial of at most five digits; with six, the unsigned subtraction
    // would wrap round and the string could not be built.
    std::string n = std::to_string(++serial);
    json p = {{"nota", "T2612" + std::string(5 - n.size(), '0') + n},
              {"transactionId", "tx-" + n},
              {"items", items},
              {"paymentMethod", "TUNAI"},
              {"paymentAmount", 1000000},
              {"discountPercent", 0},
              {"taxPercent", 0},
              {"discountNominal", 0},
              {"taxNominal", 0},
              {"note", ""},
              {"pelangganKode", nullptr},
              {"diskonSumber", nullptr},
              {"createdAt", "2026-12-17T03:00:0" + std::to_string(serial % 10) + ".000Z"},
              {"sesiId", nullptr}};
    // Written last, so an extra replaces the default of the same name, including the number that
    // was just made.
    for (auto& [k, v] : extra.items()) p[k] = v;
    return p;
  }
  // The token and the device headers are switched together, because each device was claimed with
  // its own user's token.
  Answer checkout(const json& p, bool as_owner = false) const {
    return api.post("/api/mobile/pos/checkout", p, as_owner ? owner : kasir, as_owner ? dev_owner : dev_kasir);
  }
  json sales() const { return api.get("/api/_test/sales").body["sales"]; }
  // Changes the cashier's rights through the test control. The ASSERT leaves only this function
  // when it fails; the calling test goes on.
  void grant(const json& actions) {
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", "k@jual.id"}, {"actions", actions}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
  // Reports a status other than 200 but still returns the body, so the checks that follow run on
  // whatever was answered.
  json get(const std::string& path, bool as_owner = true) const {
    auto a = api.get(path, as_owner ? owner : kasir, as_owner ? dev_owner : dev_kasir);
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }
  // Reads the product from the synced catalogue, so stock is seen as a till would see it. An
  // unknown code gives json null, and a member taken from that is null again, so the caller's
  // comparison fails without an exception.
  json product(const std::string& kode) const {
    json all = get("/api/mobile/pos/sync?qtyDesimal=1");
    for (const auto& p : all["products"])
      if (p["kode"] == kode) return p;
    return nullptr;
  }
};

}  // namespace

// Tries each kind of overstepping three ways: refused for the cashier, accepted for the owner, and
// accepted for the cashier once the rights are granted.
TEST(SaleRights, PriceOverrideAndDiscountNeedTheirRights) {
  Counter c;
  struct Case {
    const char* name;
    json sale;
    const char* message;
    const char* right;
  };
  const Case cases[] = {
      {"a price other than the general one", c.sale({c.line("A1", 1, 4000, {{"harga_asli", 5000}})}),
       "Anda tidak punya izin mengubah harga jual.", "pos.new:price_override"},
      {"a line percent", c.sale({c.line("A1", 1, 5000, {{"diskon_persen", 10}})}), "Anda tidak punya izin memberi diskon.",
       "pos.new:discount"},
      {"a line amount", c.sale({c.line("A1", 2, 5000, {{"diskon_harga", 500}})}), "Anda tidak punya izin memberi diskon.",
       "pos.new:discount"},
      {"a bill percent", c.sale({c.line("A1", 1, 5000)}, {{"discountPercent", 5}, {"discountNominal", 250}}),
       "Anda tidak punya izin memberi diskon.", "pos.new:discount"},
      {"a bill amount", c.sale({c.line("A1", 1, 5000)}, {{"discountNominal", 1000}}), "Anda tidak punya izin memberi diskon.",
       "pos.new:discount"},
  };
  for (const auto& k : cases) {
    auto a = c.checkout(k.sale);
    EXPECT_EQ(a.status, 403) << k.name << " " << a.body.dump();
    EXPECT_EQ(a.body["message"], k.message) << k.name;
    EXPECT_EQ(a.body["code"], "FORBIDDEN") << k.name;
    // The owner may; so may the cashier once granted.
    EXPECT_EQ(c.checkout(c.sale(k.sale["items"], {{"discountPercent", k.sale["discountPercent"]},
                                                 {"discountNominal", k.sale["discountNominal"]}}),
                         true)
                  .status,
              200)
        << k.name;
  }
  // One record for each of the five owner's sales, so the cashier's refused attempts left nothing
  // behind.
  EXPECT_EQ(c.sales().size(), 5u);
  // A plain sale at the general price (or an option line whose own price is its general price) needs neither.
  EXPECT_EQ(c.checkout(c.sale({c.line("A1", 1, 5000), c.line("T1", 1, 4000)})).status, 200);

  c.grant({{"pos.new:discount", true}, {"pos.new:price_override", true}});
  // Only the nominal discount is carried over here, so the case with a bill percent is now sent as
  // 250 off with a percent of 0.
  for (const auto& k : cases) EXPECT_EQ(c.checkout(c.sale(k.sale["items"], {{"discountNominal", k.sale["discountNominal"]}})).status, 200) << k.name;
}

// The good row comes first and the refused one second. Results are matched to rows by position,
// and the refusal must not undo the row already accepted.
TEST(SaleRights, ABatchRefusesOnlyTheRowThatOverstepped) {
  Counter c;
  json ok = c.sale({c.line("A1", 1, 5000)});
  json diskon = c.sale({c.line("A1", 1, 5000, {{"diskon_persen", 10}})});
  auto a = c.api.post("/api/mobile/pos/checkout/batch", {{"transactions", {ok, diskon}}}, c.kasir, c.dev_kasir);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["results"][0]["ok"], true);
  EXPECT_EQ(a.body["results"][1]["ok"], false);
  EXPECT_EQ(a.body["results"][1]["error"], "Anda tidak punya izin memberi diskon.");
  EXPECT_EQ(c.sales().size(), 1u);
}

TEST(SaleValue, TheRecordedTotalIsWhatThePagesDerive) {
  Counter c;
  // Apel 2 × 5,000 less 12.5 % (1,250); a box of Apel at 55,000 (moves 12 from stock); 1.5 kg Gula at 16,000
  // less 500 a kilo (750); a topping extra of 1.5 on a scale-1 product (7,500, moves 2); bill 1,000 off, tax
  // 3,000, compounding fee 2,000, rounding -50.
  json p = c.sale({c.line("A1", 2, 5000, {{"diskon_persen", 12.5}}),
                   c.line("A1", 1, 55000, {{"unit_name", "dus"}, {"unit_qty_dasar", 12}}),
                   c.line("G1", "1.5", 16000, {{"diskon_harga", 500}}), c.line("T1", "1.5", 5000)},
                  {{"discountNominal", 1000}, {"taxNominal", 3000}, {"biayaRacik", 2000}, {"pembulatan", -50}});
  // Sent as the owner, because the discounts in it need a right that the cashier does not have.
  auto a = c.checkout(p, true);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // The lines come to 94,500: 10,000 - 1,250, then 55,000, then 24,000 - 750, then 7,500. Less
  // 1,000, plus 3,000 and 2,000, less 50, the total is 98,450.
  EXPECT_EQ(c.sales()[0]["total"], 8750 + 55000 + 23250 + 7500 - 1000 + 3000 + 2000 - 50);
  EXPECT_EQ(c.product("A1")["sisa"], 100 - 2 - 12);
  // 25.5 - 1.5 leaves a whole number, which still comes back as text and without decimals because
  // the product is scaled.
  EXPECT_EQ(c.product("G1")["sisa"], "24");
  // The extra is charged for 1.5 but takes 2 from the stock of 50: a product counted in pieces
  // moves whole pieces, rounded up.
  EXPECT_EQ(c.product("T1")["sisa"], 48);

  // Other products, and field sales, keep the product's own precision.
  EXPECT_EQ(c.checkout(c.sale({c.line("A1", "1.5", 5000)}), true).status, 400);
  auto field = c.api.post("/api/mobile/sales/checkout",
                          {{"idempotencyKey", "s-1"}, {"nota", ""}, {"items", {c.line("T1", "1.5", 5000)}}}, c.owner, c.dev_owner);
  EXPECT_EQ(field.status, 400) << field.body.dump();
}

TEST(History, GoodsListedNewestFirstWithTheServerNumber) {
  Counter c;
  json first = c.sale({c.line("A1", 1, 5000)}, {{"paymentMethod", "QRIS"}});
  ASSERT_EQ(c.checkout(first).status, 200);
  // Another device's sale with the same number: the server renumbers it.
  json clash = c.sale({c.line("A1", 2, 5000), c.line("G1", "0.5", 16000)}, {{"nota", first["nota"]}, {"note", "titip"}});
  auto a = c.checkout(clash, true);
  ASSERT_EQ(a.status, 200);
  std::string renumbered = a.body["nota"];
  EXPECT_EQ(renumbered, first["nota"].get<std::string>() + "-1");

  json list = c.get("/api/mobile/pos/history");
  ASSERT_EQ(list["items"].size(), 2u);
  EXPECT_EQ(list["hasMore"], false);
  // The whole entry is compared, so a field added to the list or missing from it fails here too.
  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // commas inside the braces.
  EXPECT_EQ(list["items"][0],
            (json{{"nota", renumbered}, {"transactionId", clash["transactionId"]}, {"tanggal", clash["createdAt"]},
                  {"kasir", "Pemilik"}, {"metode", "TUNAI"}, {"total", 18000}, {"jumlahBaris", 2}}));
  EXPECT_EQ(list["items"][1]["kasir"], "Kasir Ani");
  EXPECT_EQ(list["items"][1]["metode"], "QRIS");

  // Matches "Kasir Ani" through the cashier's name, without regard to case; the owner's sale stays
  // out.
  EXPECT_EQ(c.get("/api/mobile/pos/history?search=ani")["items"].size(), 1u);
  EXPECT_EQ(c.get("/api/mobile/pos/history?start=2099-01-01")["items"].size(), 0u);

  json d = c.get("/api/mobile/pos/history/" + renumbered);
  // The number the device sent is kept beside the new one, so a sale can be traced back to what
  // the till used.
  EXPECT_EQ(d["clientNota"], first["nota"]);
  EXPECT_EQ(d["kasir"], "Pemilik");
  EXPECT_EQ(d["note"], "titip");
  EXPECT_EQ(d["items"][1]["jumlah"], "0.5");
  EXPECT_EQ(c.api.get("/api/mobile/pos/history/T-TIDAK-ADA", c.owner, c.dev_owner).status, 404);
}

TEST(History, PagesOfThirty) {
  Counter c;
  json many = json::array();
  // One sale more than a page holds, so the second page must have exactly one entry. Their times
  // repeat every ten sales, which does no harm as only counts are checked.
  for (int i = 0; i < 31; ++i) ASSERT_EQ(c.checkout(c.sale({c.line("A1", 1, 5000)}), true).status, 200);
  EXPECT_EQ(c.get("/api/mobile/pos/history")["hasMore"], true);
  json p2 = c.get("/api/mobile/pos/history?page=2");
  EXPECT_EQ(p2["items"].size(), 1u);
  EXPECT_EQ(p2["hasMore"], false);
}

TEST(History, ServicesByClientIdAndById) {
  Counter c;
  auto a = c.api.post("/api/mobile/layanan/checkout",
                      {{"idempotencyKey", "layanan-1"},
                       {"items", {{{"jenis", "PULSA"}, {"nama", "Pulsa 10rb"}, {"qty", 1}, {"hargajual", 12000}}}},
                       {"metode", "TUNAI"},
                       {"pelangganKode", "P1"}},
                      c.owner, c.dev_owner);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  json list = c.get("/api/mobile/layanan/history");
  ASSERT_EQ(list["items"].size(), 1u);
  json e = list["items"][0];
  // The idempotency key of the checkout comes back as the entry's clientId, which lets a client
  // match its own request to the record.
  EXPECT_EQ(e["clientId"], "layanan-1");
  EXPECT_EQ(e["nama"], "Pulsa 10rb");
  EXPECT_EQ(e["nota"], a.body["transaksi"][0]["nota"]);
  // Uses the entry's own id from the list, not the clientId, and passes it as a query parameter
  // where the goods history takes the number in the path.
  json d = c.get("/api/mobile/layanan/history?id=" + e["id"].get<std::string>());
  EXPECT_EQ(d["metode"], "TUNAI");
  EXPECT_EQ(d["baris"][0]["hargajual"], 12000);
}

// The offer needs two sales or amounts reaching 8,000 in the month. Both thresholds are crossed by
// the same second sale, so this test does not show whether one of them alone would be enough.
TEST(Loyalty, TheOfferFollowsTheMonthsSales) {
  Counter c(json{{"loyalitas", {{"aktif", true}, {"ambangTransaksi", 2}, {"ambangNominal", "8000"}, {"diskonPersen", 5},
                                {"berlakuBarang", true}, {"berlakuJasa", false}}}});
  // Asks as the cashier, so the offer has to be readable without the owner's rights.
  auto offer = [&](const char* who, const char* konteks = "BARANG") {
    return c.get(std::string("/api/mobile/pos/loyalitas?pelanggan=") + who + "&konteks=" + konteks, false);
  };
  EXPECT_EQ(offer("P1")["memenuhi"], false);
  // Removes the fixed date so that the sale counts in the current month by the server's clock.
  // With the date from sale(), it would count only while that month lasts.
  auto now = [&](json p) {
    p["createdAt"] = nullptr;
    p.erase("createdAt");
    return p;
  };
  ASSERT_EQ(c.checkout(now(c.sale({c.line("A1", 1, 5000)}, {{"pelangganKode", "P1"}})), true).status, 200);
  // One sale of 5,000 is below both thresholds, 2 transactions and 8,000.
  EXPECT_EQ(offer("P1")["memenuhi"], false);
  ASSERT_EQ(c.checkout(now(c.sale({c.line("A1", 1, 5000)}, {{"pelangganKode", "P1"}})), true).status, 200);
  json yes = offer("P1");
  EXPECT_EQ(yes["memenuhi"], true);
  EXPECT_EQ(yes["diskonPersen"], 5);
  // The reason quotes the month's figures: two sales of 5,000, with a point between the thousands.
  EXPECT_EQ(yes["alasan"], "Sudah 2 transaksi (Rp 10.000) bulan ini.");
  EXPECT_EQ(offer("P2")["memenuhi"], false);
  // The same customer qualifies for goods but not for services, because berlakuJasa is off in the
  // settings.
  EXPECT_EQ(offer("P1", "JASA")["memenuhi"], false);
  // An unknown customer is an error, unlike P2, who exists and merely has no offer.
  EXPECT_EQ(c.api.get("/api/mobile/pos/loyalitas?pelanggan=P9&konteks=BARANG", c.owner, c.dev_owner).status, 404);
}

TEST(Prescriptions, OpenOnesAreListedAndASaleRedeemsThem) {
  json resep = json::array(
      {{{"noResep", "R-001"}, {"tipe", "DOKTER"}, {"pasienNama", "Ani"}, {"dokterNama", "dr. Budi"}, {"tglResep", "2026-12-01"},
        {"status", "BARU"},
        {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"sisa", 3}, {"skalaQty", 1}, {"satuan", "pcs"}}}},
        {"racikan", json::array()}},
       {{"noResep", "R-002"}, {"tipe", "OWA"}, {"pasienNama", "Citra"}, {"dokterNama", nullptr}, {"status", "BARU"},
        {"items", {{{"kode", "G1"}, {"nama", "Gula"}, {"sisa", 1}}}}, {"racikan", json::array()}}});
  Counter c(json{{"farmasiAktif", true}, {"resep", resep}});
  EXPECT_EQ(c.get("/api/mobile/pos/resep?q=")["items"].size(), 2u);
  // Matches the doctor's name "dr. Budi" without regard to case.
  EXPECT_EQ(c.get("/api/mobile/pos/resep?q=BUDI")["items"][0]["noResep"], "R-001");

  // Takes 2 of the 3 prescribed, so 1 is left and the prescription stays in the open list as
  // SEBAGIAN.
  ASSERT_EQ(c.checkout(c.sale({c.line("A1", 2, 5000)}, {{"noResep", "R-001"}}), true).status, 200);
  json open = c.get("/api/mobile/pos/resep?q=R-001")["items"];
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]["status"], "SEBAGIAN");
  EXPECT_EQ(open[0]["items"][0]["sisa"], 1);
  // Takes the last piece. A prescription with nothing left disappears from the list of open ones.
  ASSERT_EQ(c.checkout(c.sale({c.line("A1", 1, 5000)}, {{"noResep", "R-001"}}), true).status, 200);
  EXPECT_TRUE(c.get("/api/mobile/pos/resep?q=R-001")["items"].empty());

  // A new sale with its own transactionId, so it is judged afresh and refused. The count below
  // stays at 2, so nothing was recorded for it.
  auto again = c.checkout(c.sale({c.line("A1", 1, 5000)}, {{"noResep", "R-001"}}), true);
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body["message"], "Resep R-001 tidak ditemukan atau sudah selesai ditebus.");
  EXPECT_EQ(c.sales().size(), 2u);
}

TEST(Demo, AStoreToSellFromAtOnce) {
  Api api(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  // The demo user's password is read from the server's error output, so the test must wait for
  // that line before it can sign in.
  auto line = api.q.proc->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(line);
  // 12 is the length of "kata sandi: ". Everything after it is taken as the password, so the line
  // must end there.
  std::string token = api.post("/api/auth/sign-in/email",
                               {{"email", "demo@kovra.local"}, {"password", line->substr(line->find("kata sandi: ") + 12)}})
                          .body["token"];
  std::string store = api.get("/api/store", token).body[0]["id"];
  json cat = api.get("/api/mobile/pos/sync?qtyDesimal=1", token, {{"x-store-id", store}, {"x-device-id", "d"}}).body;
  ASSERT_GE(cat["products"].size(), 300u);
  std::set<std::string> barcodes;
  int units = 0, weighed = 0;
  for (const auto& p : cat["products"]) {
    if (!p["units"].empty()) ++units;
    if (p["skalaQty"] != 1) ++weighed;
    std::string b = p["barcode"];
    // Products without a barcode are left out, or the second one would be reported as a duplicate.
    if (b.empty()) continue;
    EXPECT_TRUE(barcodes.insert(b).second) << "duplicate barcode " << b;
    if (b.size() == 13) {
      int sum = 0;
      // The check digit of a 13-digit barcode: the first twelve digits are weighted 1 and 3 in
      // turn, beginning with 1.
      for (int i = 0; i < 12; ++i) sum += (b[i] - '0') * (i % 2 ? 3 : 1);
      // A sum of 97 asks for 3. The outer remainder is for sums that end in 0: 90 gives 10 - 0 =
      // 10, which must become 0.
      EXPECT_EQ(b[12] - '0', (10 - sum % 10) % 10) << b;
    }
  }
  EXPECT_GE(barcodes.size(), 290u);
  EXPECT_GE(units, 20);
  EXPECT_GE(weighed, 3);
  EXPECT_EQ(cat["opsi"]["tempel"]["BRG001"], json::array({"gula", "tambahan"}));
  EXPECT_GE(cat["prices"].size(), 20u);
  EXPECT_GE(cat["customers"].size(), 3u);
  std::set<std::string> methods;
  for (const auto& m : cat["paymentMethods"]) methods.insert(m["nama"]);
  EXPECT_TRUE(methods.count("TUNAI") && methods.count("QRIS"));
  std::string qris = cat["qris"]["url"];
  httplib::Client cli("127.0.0.1", api.q.port);
  // Fetched by a plain client without token or store headers, as the image has to load from its
  // address alone.
  auto img = cli.Get(qris);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->status, 200);
  EXPECT_EQ(img->get_header_value("Content-Type"), "image/png");
  // A PNG file begins with one byte that is not text, followed by the letters PNG, so the
  // comparison starts at index 1.
  EXPECT_EQ(img->body.substr(1, 3), "PNG");

  // Ten tills may sell at once (a few browsers trying the demo never run out); the eleventh waits for a seat.
  for (int i = 1; i <= 11; ++i) {
    // Each till has an id and a secret of its own, so every claim is a new device and seats are
    // given out in order from 1.
    std::string dev = "demo-till-" + std::to_string(i);
    auto claim = api.post("/api/mobile/pos/device/claim", {{"deviceId", dev}, {"label", dev}, {"platform", "web"}}, token,
                          {{"x-store-id", store}, {"x-device-id", dev}, {"x-device-secret", "rahasia-" + dev}});
    // The eleventh claim also answers 200; that no seat was free shows only in its null seatNo.
    ASSERT_EQ(claim.status, 200) << dev;
    if (i <= 10)
      EXPECT_EQ(claim.body["seatNo"], i) << dev;
    else
      EXPECT_TRUE(claim.body["seatNo"].is_null()) << claim.body.dump();
  }
}
