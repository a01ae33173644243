// What a sale may carry into the store's records: every text bounded like a product's, every number checked
// and stored as checked; and the expense list that pages through every expense.
#include <gtest/gtest.h>

#include <functional>

#include "api.h"

using namespace qiro::test;

namespace {

// A store with a product counted in pieces and one sold by the gram; the owner's device holds seat 1.
struct Toko {
  Api api;
  // Both come from the seed's answer. The token signs in the owner and the store id goes into the
  // device headers.
  std::string token, store;
  httplib::Headers dev;
  // The order matters: the seed answers with the token and store id that the headers and the two
  // later calls need. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
  // constructor, so a failed setup is reported and the test still runs on.
  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@batas.id"}, {"password", "pemilik-123"}}}},
                       {"stores",
                        {{{"name", "Toko Batas"},
                          {"owner", "o@batas.id"},
                          {"products",
                           {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"sisa", 100}},
                            {{"kode", "G1"}, {"nama", "Gula"}, {"hargajual", 16000}, {"sisa", "25"}, {"skalaQty", 1000}}}},
                          {"customers", {{{"kode", "P1"}, {"nama", "Bu Ani"}}}}}}}});
    token = s["users"][0]["token"];
    store = s["stores"][0]["id"];
    // The device id must be the one claimed below. Every later sale sends these same headers.
    dev = {{"x-store-id", store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
    // Field sales come out of the seller's consigned stock.
    EXPECT_EQ(api.post("/api/_test/consigned-stock", {{"storeId", store}, {"email", "o@batas.id"}, {"items", {{{"kode", "A1"}, {"qty", 50}, {"harga", 4000}}}}}).status, 200);
    auto claim = api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}}, token, dev);
    EXPECT_EQ(claim.body["seatNo"], 1) << claim.body.dump();
  }
  // A sale that is valid as it stands: 2 × 5,000 = 10,000, paid exactly, with no discount or tax.
  // A test spoils one member of it, so a refusal can be put down to that member. The key becomes
  // the transactionId; reuse it only where a resend is meant.
  static json sale(const std::string& key) {
    return {{"nota", "T261200001"},
            {"transactionId", key},
            {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"hargabeli", 3000}, {"jumlah", 2},
                        {"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", 5000}, {"catatan", "tanpa es"}}}},
            {"jenisOrder", "DINE_IN"},
            {"mejaLabel", "Meja 4"},
            {"paymentMethod", "TUNAI"},
            {"paymentAmount", 10000},
            {"discountPercent", 0},
            {"taxPercent", 0},
            {"discountNominal", 0},
            {"taxNominal", 0},
            {"note", "Antar ke belakang"},
            {"pelangganKode", "P1"},
            {"diskonSumber", nullptr},
            {"createdAt", "2026-12-17T10:00:00.000Z"},
            {"sesiId", nullptr}};
  }
  // The valid field sale: one piece at 5,000 with 2,000 paid at once, so 3,000 stays owed until
  // the due date. Its key goes in idempotencyKey, not transactionId, and its stock comes from the
  // 50 pieces consigned in the constructor.
  static json field_sale(const std::string& key) {
    return {{"idempotencyKey", key},
            {"nota", ""},
            {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"jumlah", 1}}}},
            {"metode", "SEBAGIAN"},
            {"pelanggan", "Warung Bu Sri"},
            {"jatuhTempo", "2026-12-31"},
            {"keterangan", "Bayar sisa akhir bulan"},
            {"bayarAwal", 2000},
            {"metodeBayarAwal", "TUNAI"}};
  }
  // Reads the stored records through the test control, so a test sees what was kept and not just
  // what was answered. The tests index it in order of recording: the first sale is at 0.
  json sales() const { return api.get("/api/_test/sales").body["sales"]; }
};

// Where a spoiled member sits, and how it is spoiled.
struct Spoil {
  const char* name;
  // Changes a valid payload in place. It is a std::function because the lambdas, some with
  // captures and some without, all have different types and must fit in one array.
  std::function<void(json&)> apply;
};

// Plain printable letters, so only the length can be the reason for a refusal.
const std::string kLong(300000, 'x');

}  // namespace

// Sends each spoiled sale by both routes, alone and as a batch of one, and expects the same
// refusal from each. The last part takes texts exactly at their bounds, which shows that the
// limits are not set too low.
TEST(SaleTexts, ACounterSaleWithAnUnboundedTextIsRefusedAloneAndInABatchAndNothingIsRecorded) {
  Toko t;
  // The inner lambda captures by value because key and value are parameters that are gone once set
  // returns; references to them would dangle.
  auto set = [](const char* key, json value) { return [key, value](json& p) { p[key] = value; }; };
  auto line = [](const char* key, json value) { return [key, value](json& p) { p["items"][0][key] = value; }; };
  // The first literal is split because a hex escape takes in every hex digit that follows, so
  // \x074 would be read as one escape. The second needs its length, 4 + 1 + 4 = 9, since a string
  // built from a plain literal stops at the NUL and would hold only "Kopi".
  const std::string bell = "Meja\x07" "4", nul = std::string("Kopi\0susu", 9);
  const Spoil cases[] = {
      {"note of 300,000 characters", set("note", kLong)},
      {"note with a NUL", set("note", nul)},
      {"line name with a bell", line("nama", bell)},
      {"line name of 300,000 characters", line("nama", kLong)},
      {"line name with a line break", line("nama", "Apel\nMerah")},
      {"line note with a NUL", line("catatan", nul)},
      {"line note of 300,000 characters", line("catatan", kLong)},
      {"unit name of 300,000 characters", line("unit_name", kLong)},
      {"unit name with an escape", line("unit_name", "dus\x1b[2J")},
      {"fee name with a NUL", set("biayaNama", nul)},
      {"fee name of 300,000 characters", set("biayaNama", kLong)},
      {"customer code with a bell", set("pelangganKode", bell)},
      {"customer code of 300,000 characters", set("pelangganKode", kLong)},
      {"method with a NUL", set("paymentMethod", nul)},
      {"method of 300,000 characters", set("paymentMethod", kLong)},
      {"table label with a bell", set("mejaLabel", bell)},
      {"table label of 300,000 characters", set("mejaLabel", kLong)},
      {"order type with a NUL", set("jenisOrder", nul)},
      {"note as a number", set("note", 5)},
  };
  // Gives each case its own transactionId, so none can be answered as the repeat of another.
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = Toko::sale("bad-" + std::to_string(i++));
    c.apply(p);
    auto single = t.api.post("/api/mobile/pos/checkout", p, t.token, t.dev);
    // The body is cut to 300 bytes so that a failure does not print a text of 300,000 characters.
    EXPECT_EQ(single.status, 400) << single.body.dump().substr(0, 300);
    ASSERT_TRUE(single.body["message"].is_string());
    // A message this short cannot hold the whole of an overlong text, so the refusal does not send
    // it back.
    EXPECT_LT(single.body["message"].get<std::string>().size(), 200u);
    // The same payload with the same transactionId as the single request. The batch itself answers
    // 200 even though its only row is refused; the outcome has to be read from the row.
    auto batch = t.api.post("/api/mobile/pos/checkout/batch", {{"transactions", {p}}}, t.token, t.dev);
    ASSERT_EQ(batch.status, 200) << batch.body.dump().substr(0, 300);
    EXPECT_EQ(batch.body["results"][0]["ok"], false);
    EXPECT_EQ(batch.body["results"][0]["error"], single.body["message"]);
  }
  // Checked once after all cases: a record left by any of the 19 payloads, on either route, would
  // show up here.
  EXPECT_TRUE(t.sales().empty());

  // The message names the member that was refused.
  json p = Toko::sale("named");
  p["items"][0]["catatan"] = kLong;
  EXPECT_NE(t.api.post("/api/mobile/pos/checkout", p, t.token, t.dev).body["message"].get<std::string>().find("catatan"),
            std::string::npos);

  // At their bounds the texts are taken: a note of 2,000 bytes over several lines, a name of 200.
  json ok = Toko::sale("ok-1");
  // The two lines take 11 and 10 bytes with their breaks, so 2000 - 21 fills the note to exactly
  // 2,000. The breaks also show that a note may hold what a line name may not.
  ok["note"] = "Baris satu\nBaris dua\n" + std::string(2000 - 21, 'n');
  ok["items"][0]["nama"] = std::string(200, 'a');
  ok["biayaNama"] = "Biaya layanan";
  auto a = t.api.post("/api/mobile/pos/checkout", ok, t.token, t.dev);
  ASSERT_EQ(a.status, 200) << a.body.dump().substr(0, 300);
  // Looked up by the number in the answer, because the server may give a sale another number than
  // the one sent.
  auto detail = t.api.get("/api/mobile/pos/history/" + a.body["nota"].get<std::string>(), t.token, t.dev);
  ASSERT_EQ(detail.status, 200);
  // Equality with the sent text means that it was neither cut nor had its line breaks changed.
  EXPECT_EQ(detail.body["note"], ok["note"]);
  EXPECT_EQ(detail.body["items"][0]["nama"], std::string(200, 'a'));
  EXPECT_EQ(detail.body["items"][0]["catatan"], "tanpa es");
}

TEST(SaleTexts, AFieldSaleWithAnUnboundedTextOrABadDueDateIsRefused) {
  Toko t;
  auto set = [](const char* key, json value) { return [key, value](json& p) { p[key] = value; }; };
  // The length is given for the same reason as in the counter test: 2 + 1 + 3 = 6 bytes with the
  // NUL in the middle.
  const std::string nul = std::string("Bu\0Sri", 6);
  const Spoil cases[] = {
      {"customer of 300,000 characters", set("pelanggan", kLong)},
      {"customer with a NUL", set("pelanggan", nul)},
      {"method with a bell", set("metode", "TEMPO\x07")},
      {"bank of 300,000 characters", set("bank", kLong)},
      {"first payment method with a NUL", set("metodeBayarAwal", nul)},
      {"note of 300,000 characters", set("keterangan", kLong)},
      {"line name with a NUL", [&](json& p) { p["items"][0]["nama"] = nul; }},
      {"due date that is no date", set("jatuhTempo", "besok")},
      {"first payment as text", set("bayarAwal", "2000")},
      {"quantity as text", [](json& p) { p["items"][0]["jumlah"] = "1"; }},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = Toko::field_sale("sales-bad-" + std::to_string(i++));
    c.apply(p);
    auto a = t.api.post("/api/mobile/sales/checkout", p, t.token, t.dev);
    EXPECT_EQ(a.status, 400) << a.body.dump().substr(0, 300);
    EXPECT_TRUE(a.body["message"].is_string());
  }
  EXPECT_TRUE(t.sales().empty());
  // The control: the unspoiled payload is accepted by the same store, so the refusals above came
  // from the spoiled members and not from the setup.
  EXPECT_EQ(t.api.post("/api/mobile/sales/checkout", Toko::field_sale("sales-ok"), t.token, t.dev).status, 200);
}

TEST(SaleNumbers, AmountsAndQuantitiesAreStoredAsCheckedAndATextWhereANumberBelongsIsRefused) {
  Toko t;
  // A text for the amount paid, for a quantity of a product counted in pieces, for a unit's size or for the
  // tax percent: refused.
  const Spoil refused[] = {
      {"amount paid as text", [](json& p) { p["paymentAmount"] = "10000"; }},
      {"piece quantity as text", [](json& p) { p["items"][0]["jumlah"] = "2"; }},
      {"unit size as text",
       [](json& p) {
         // The name is set together with the size, so the line describes a unit sale in which only
         // the type of the size is wrong.
         p["items"][0]["unit_name"] = "dus";
         p["items"][0]["unit_qty_dasar"] = "12";
       }},
      {"tax percent as text", [](json& p) { p["taxPercent"] = "11"; }},
  };
  int i = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    json p = Toko::sale("num-" + std::to_string(i++));
    c.apply(p);
    auto a = t.api.post("/api/mobile/pos/checkout", p, t.token, t.dev);
    EXPECT_EQ(a.status, 400) << a.body.dump();
  }
  // An ASSERT because the checks below read record 0 and must find the float sale there.
  ASSERT_TRUE(t.sales().empty());

  // A float that passes the checks is stored as the value the total and the stock were made from.
  json p = Toko::sale("float-1");
  // Stored as 10000. Together with 1999.6 becoming 2000 below, this shows rounding to the nearest
  // whole amount, not cutting off.
  p["paymentAmount"] = 10000.4;
  p["items"][0]["jumlah"] = 2.0000000001;
  // Text is allowed here because Gula has a scale of 1000. The blanks are trimmed, the comma is
  // read as a decimal point and the trailing zero is dropped: " 0,250 " is stored as "0.25".
  p["items"].push_back({{"kode", "G1"}, {"nama", "Gula"}, {"harga", 16000}, {"jumlah", " 0,250 "}});
  auto a = t.api.post("/api/mobile/pos/checkout", p, t.token, t.dev);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  json stored = t.sales()[0]["payload"];
  EXPECT_EQ(stored["paymentAmount"], 10000);
  // The type needs its own check because the json library compares 10000 and 10000.0 as equal.
  EXPECT_TRUE(stored["paymentAmount"].is_number_integer());
  EXPECT_EQ(stored["items"][0]["jumlah"], 2);
  EXPECT_TRUE(stored["items"][0]["jumlah"].is_number_integer());
  EXPECT_EQ(stored["items"][1]["jumlah"], "0.25");
  // 2 × 5,000 for Apel plus 0.25 × 16,000 for Gula makes 14,000.
  EXPECT_EQ(t.sales()[0]["total"], 10000 + 4000);
  auto detail = t.api.get("/api/mobile/pos/history/" + a.body["nota"].get<std::string>(), t.token, t.dev);
  EXPECT_EQ(detail.body["paymentAmount"], 10000);
  EXPECT_EQ(detail.body["items"][0]["jumlah"], 2);
  EXPECT_EQ(detail.body["items"][1]["jumlah"], "0.25");

  // The resend of the same payload is still answered as recorded.
  EXPECT_EQ(t.api.post("/api/mobile/pos/checkout", p, t.token, t.dev).body["nota"], a.body["nota"]);
  // p still holds the raw floats and the spaced quantity, so the repeat is recognised although the
  // stored form differs from what was sent.
  EXPECT_EQ(t.sales().size(), 1u);

  // A field sale's first payment likewise.
  json f = Toko::field_sale("sales-float");
  f["bayarAwal"] = 1999.6;
  ASSERT_EQ(t.api.post("/api/mobile/sales/checkout", f, t.token, t.dev).status, 200);
  EXPECT_EQ(t.sales()[1]["payload"]["bayarAwal"], 2000);
  EXPECT_TRUE(t.sales()[1]["payload"]["bayarAwal"].is_number_integer());
}

TEST(ExpenseList, PagesThroughEveryExpenseNewestFirst) {
  Toko t;
  // Deliberately no multiple of the page size: 260 = 10 × 25 + 10, so the last page is a short
  // one.
  const int n = 260;
  for (int i = 1; i <= n; ++i) {
    // All expenses carry the same date, so the date alone cannot give the order checked below; it
    // has to follow the order of writing.
    json e = {{"nama", "Biaya " + std::to_string(i)}, {"tipe", "Lain"}, {"biaya", 1000 + i},
              {"tanggal", "2026-12-17"}, {"idempotencyKey", "tulis-" + std::to_string(i)}};
    ASSERT_EQ(t.api.post("/api/mobile/admin/expenses", e, t.token, t.dev).status, 200) << i;
  }
  std::vector<std::string> names;
  int page = 1;
  for (;; ++page) {
    auto a = t.api.get("/api/mobile/admin/expenses?page=" + std::to_string(page), t.token, t.dev);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body["page"], page);
    for (const auto& it : a.body["expenses"]) names.push_back(it["nama"]);
    // Leaves before the size check, because only a page with more after it must be full.
    if (!a.body["hasMore"].get<bool>()) break;
    EXPECT_EQ(a.body["expenses"].size(), 25u);
    // Ends the test if hasMore never turns false; otherwise the loop would run forever.
    ASSERT_LT(page, 100);
  }
  EXPECT_EQ(page, 11);  // 10 full pages of 25 and the last 10
  ASSERT_EQ(names.size(), static_cast<size_t>(n));
  // The first name must be "Biaya 260" and the last "Biaya 1". With the count checked above, this
  // rules out an expense that is skipped or repeated at a page boundary.
  for (int i = 0; i < n; ++i) EXPECT_EQ(names[i], "Biaya " + std::to_string(n - i));
  // Without a page number the first page; past the end an empty last page; a page that is no number 400.
  auto first = t.api.get("/api/mobile/admin/expenses", t.token, t.dev);
  EXPECT_EQ(first.body["page"], 1);
  EXPECT_EQ(first.body["expenses"][0]["nama"], "Biaya 260");
  // Page 40 would begin after 39 × 25 = 975 rows, far beyond the 260 that exist. That is answered
  // as an empty page, not as an error.
  auto past = t.api.get("/api/mobile/admin/expenses?page=40", t.token, t.dev);
  EXPECT_TRUE(past.body["expenses"].empty());
  EXPECT_EQ(past.body["hasMore"], false);
  EXPECT_EQ(t.api.get("/api/mobile/admin/expenses?page=dua", t.token, t.dev).status, 400);
}
