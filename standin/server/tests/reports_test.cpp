// Report views and exports from the recorded sales and expenses: columns, paging, search and filter, the files
// in their formats, the export right, the row limit; the profit and loss of a period.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {
// Seeds a store with an owner, an admin and one product, claims a till for the owner, and then
// records sales and expenses over HTTP for the report routes to read back. Each test builds its
// own Lapor, and the expected totals count just what that test recorded. The claim in the
// constructor comes first because sell() sends the same device headers. Exports arrive as base64
// inside JSON, so file() turns them back into bytes before their content is compared.
struct Lapor {
  Api api;
  std::string owner, admin, store;
  httplib::Headers h, dev;
  Lapor() {
    auto s = api.seed({{"users", {{{"email", "o@lapor.id"}, {"password", "pemilik-123"}, {"name", "Budi"}}, {{"email", "a@lapor.id"}, {"password", "admin-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Lapor"},
                          {"owner", "o@lapor.id"},
                          {"members", {{{"email", "a@lapor.id"}, {"role", "ADMIN"}}}},
                          {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"hargabeli", 3000}, {"sisa", 1000}}}}}}}});
    owner = s["users"][0]["token"];
    admin = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
    dev = {{"x-store-id", store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
    // EXPECT rather than ASSERT, because ASSERT returns from the function with a value expression,
    // which a constructor does not allow. A failed claim is reported and the test goes on.
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}, {"label", "Kasir 1"}, {"platform", "android"}}, owner, dev).status, 200);
  }
  // Records one sale of qty apples at 5,000 through the checkout route, signed by the owner, so
  // the cashier shown in reports is Budi. The time is 10:00 UTC, far enough from midnight that the
  // sale keeps the date `day` in Indonesian time zones too.
  void sell(int i, const std::string& metode, int qty, const std::string& day) const {
    std::string n = std::to_string(i);
    // The number is padded to five digits: i = 55 gives T261200055. It must have no more than
    // five, since 5 - n.size() is unsigned. Both the nota and the transactionId come from i, so a
    // test uses a new i for a new sale.
    json sale = {{"nota", "T2612" + std::string(5 - n.size(), '0') + n}, {"transactionId", "lap-" + n},
                 {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 5000}, {"hargabeli", 3000}, {"jumlah", qty},
                             {"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", 5000}}}},
                 {"paymentMethod", metode}, {"paymentAmount", 5000 * qty}, {"discountPercent", 0}, {"taxPercent", 0},
                 {"discountNominal", 0}, {"taxNominal", 0}, {"note", ""}, {"pelangganKode", nullptr}, {"diskonSumber", nullptr},
                 {"createdAt", day + "T10:00:00.000Z"}, {"sesiId", nullptr}};
    auto r = api.post("/api/mobile/pos/checkout", sale, owner, dev);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  // The idempotency key is built from nama, so expenses within a test need different names. The
  // type is "Listrik" whatever the name, which matters for the type filter further down.
  void expense(const std::string& nama, int64_t biaya, const std::string& day) const {
    ASSERT_EQ(api.post("/api/mobile/admin/expenses", {{"nama", nama}, {"tipe", "Listrik"}, {"biaya", biaya}, {"tanggal", day}, {"idempotencyKey", "e-" + nama}}, owner, h).status, 200);
  }
  std::string file(const json& answer) const {
    std::string b64 = answer["base64"];
    // Decoded with the standard alphabet by hand: the test reads the bytes the page would save.
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // bits is the number of spare low bits below the next whole byte, starting at -8 because
    // nothing has been read. It goes to -2 after one character and 4 after two, when the first
    // byte is complete; four characters give three bytes.
    int val = 0, bits = -8;
    for (char ch : b64) {
      // Padding ends the data; the bits left over from the last character do not form a byte and
      // are dropped.
      if (ch == '=') break;
      val = (val << 6) + static_cast<int>(abc.find(ch));
      bits += 6;
      if (bits >= 0) {
        // For "UEs", U is 20 and E is 4, so val is 1284 and 1284 >> 4 is 80, 'P'. With s, 44, val
        // is 82220, and 82220 >> 2 masked to eight bits is 75, 'K'. The mask removes the bytes
        // already written.
        out.push_back(static_cast<char>((val >> bits) & 0xFF));
        bits -= 8;
      }
    }
    return out;
  }
};
}  // namespace

TEST(Reports, CounterSalesPagedSearchedAndFiltered) {
  Lapor t;
  // Every fifth sale is QRIS, which makes 11 of the 55; the other 44 are TUNAI. 55 rows fill one
  // page of 50 and leave 5 for the second.
  for (int i = 1; i <= 55; ++i) t.sell(i, i % 5 == 0 ? "QRIS" : "TUNAI", 1, "2026-12-10");
  // Its 15,000 would raise the expected turnover from 275,000 to 290,000 if the period let it in.
  t.sell(56, "TUNAI", 3, "2026-11-30");  // outside the period

  auto p1 = t.api.get("/api/mobile/reports/pos?start=2026-12-01&end=2026-12-31", t.owner, t.h);
  ASSERT_EQ(p1.status, 200) << p1.body.dump();
  EXPECT_EQ(p1.body["title"], "Laporan Kasir");
  std::vector<std::string> keys;
  for (const auto& c : p1.body["columns"]) keys.push_back(c["key"]);
  EXPECT_EQ(keys, (std::vector<std::string>{"nota", "tanggal", "kasir", "metode", "item", "total"}));
  EXPECT_EQ(p1.body["total"], 55);
  EXPECT_EQ(p1.body["totalPages"], 2);
  EXPECT_EQ(p1.body["rows"].size(), 50u);
  EXPECT_EQ(p1.body["dated"], true);
  EXPECT_EQ(p1.body["start"], "2026-12-01");
  const json& row = p1.body["rows"][0];
  EXPECT_EQ(row["_key"], row["nota"]);
  EXPECT_EQ(row["kasir"], "Budi");
  // The view gives amounts as text with a dot for thousands, while the CSV export below has plain
  // digits.
  EXPECT_EQ(row["total"], "5.000");
  EXPECT_EQ(p1.body["stats"][1], (json{{"label", "Omzet"}, {"value", "Rp 275.000"}, {"tone", "success"}}));
  EXPECT_EQ(p1.body["filter"]["options"], (json::array({{{"value", "QRIS"}, {"label", "QRIS"}}, {{"value", "TUNAI"}, {"label", "TUNAI"}}})));
  auto p2 = t.api.get("/api/mobile/reports/pos?start=2026-12-01&end=2026-12-31&page=2", t.owner, t.h);
  EXPECT_EQ(p2.body["rows"].size(), 5u);

  struct Case {
    std::string q;
    int64_t total;
  };
  // The lower-case search must find nota T261200055, so case is ignored, and "budi" matches all 55
  // through the cashier column. "all" stands for no filter. The last case brings its own period
  // and finds the November sale.
  for (const auto& c : std::vector<Case>{{"filter=QRIS", 11}, {"filter=all", 55}, {"search=t261200055", 1}, {"search=budi", 55},
                                         {"search=zzz", 0}, {"start=2026-11-01&end=2026-11-30", 1}}) {
    // A case that names its own start replaces the December period; the others are appended to it.
    std::string q = c.q.find("start=") == std::string::npos ? "start=2026-12-01&end=2026-12-31&" + c.q : c.q;
    auto r = t.api.get("/api/mobile/reports/pos?" + q, t.owner, t.h);
    ASSERT_EQ(r.status, 200) << q << r.body.dump();
    EXPECT_EQ(r.body["total"], c.total) << q;
  }
  // A month that does not exist and an end before the start are both refused, rather than answered
  // with an empty report.
  for (const char* bad : {"start=2026-13-01", "start=2026-12-31&end=2026-12-01"})
    EXPECT_EQ(t.api.get(std::string("/api/mobile/reports/pos?") + bad, t.owner, t.h).status, 400) << bad;
  auto unknown = t.api.get("/api/mobile/reports/laba?start=2026-12-01", t.owner, t.h);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["message"], "Jenis laporan tidak dikenal.");
  // A kind without recorded rows answers its columns.
  auto meja = t.api.get("/api/mobile/reports/meja", t.owner, t.h);
  ASSERT_EQ(meja.status, 200);
  EXPECT_EQ(meja.body["total"], 0);
  EXPECT_FALSE(meja.body["columns"].empty());
}

TEST(Reports, ExportsInEachFormatWithTheRightAndNamedByPeriod) {
  Lapor t;
  t.sell(1, "TUNAI", 2, "2026-12-10");
  // The comma and the quotes in the payment method force CSV quoting: the field is wrapped in
  // quotes and each inner quote is doubled.
  t.sell(2, "QRIS, \"kartu\"", 1, "2026-12-11");
  const std::string q = "start=2026-12-01&end=2026-12-31";

  auto csv = t.api.get("/api/mobile/reports/pos/export?format=csv&" + q, t.owner, t.h);
  ASSERT_EQ(csv.status, 200) << csv.body.dump();
  EXPECT_EQ(csv.body["fileName"], "pos-2026-12-01_2026-12-31.csv");
  EXPECT_EQ(csv.body["mimeType"], "text/csv");
  // The file opens with the UTF-8 byte order mark, ends its lines with CRLF and lists the later
  // sale first. Item counts the lines of a sale, not the pieces: two apples for 10,000 still show
  // 1.
  EXPECT_EQ(t.file(csv.body),
            "\xEF\xBB\xBFNota,Tanggal,Kasir,Metode,Item,Total\r\n"
            "T261200002,2026-12-11,Budi,\"QRIS, \"\"kartu\"\"\",1,5000\r\n"
            "T261200001,2026-12-10,Budi,TUNAI,1,10000\r\n");

  auto xlsx = t.api.get("/api/mobile/reports/pos/export?format=xlsx&" + q, t.owner, t.h);
  ASSERT_EQ(xlsx.status, 200);
  EXPECT_EQ(xlsx.body["fileName"], "pos-2026-12-01_2026-12-31.xlsx");
  // An xlsx file is a zip archive, and those begin with the letters PK.
  EXPECT_EQ(t.file(xlsx.body).substr(0, 2), "PK");
  // The same period gives the same bytes: nothing in the file depends on the time of the export.
  EXPECT_EQ(t.api.get("/api/mobile/reports/pos/export?format=xlsx&" + q, t.owner, t.h).body["base64"], xlsx.body["base64"]);

  auto pdf = t.api.get("/api/mobile/reports/pos/export?format=pdf&" + q, t.owner, t.h);
  ASSERT_EQ(pdf.status, 200);
  std::string bytes = t.file(pdf.body);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // The creation date is the last day of the period at midnight, not the clock, as the byte
  // comparison on the next line needs.
  EXPECT_NE(bytes.find("/CreationDate (20261231000000"), std::string::npos);  // cairo 1.16 writes no "D:"
  EXPECT_EQ(t.api.get("/api/mobile/reports/pos/export?format=pdf&" + q, t.owner, t.h).body["base64"], pdf.body["base64"]);

  EXPECT_EQ(t.api.get("/api/mobile/reports/pos/export?format=doc&" + q, t.owner, t.h).status, 400);
  // An admin sees the report but exports it only with the export action.
  ASSERT_EQ(t.api.post("/api/_test/rights", {{"storeId", t.store}, {"email", "a@lapor.id"}, {"actions", {{"reports.pos:export", false}}}}).status, 200);
  // Withdrawing the export action leaves the view open, so the two rights are checked separately.
  EXPECT_EQ(t.api.get("/api/mobile/reports/pos?" + q, t.admin, t.h).status, 200);
  auto denied = t.api.get("/api/mobile/reports/pos/export?format=csv&" + q, t.admin, t.h);
  EXPECT_EQ(denied.status, 403) << denied.body.dump();
  ASSERT_EQ(t.api.post("/api/_test/rights", {{"storeId", t.store}, {"email", "a@lapor.id"}, {"actions", {{"reports.pos:export", true}}}}).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/reports/pos/export?format=csv&" + q, t.admin, t.h).status, 200);
  // The encoded slashes stay inside one segment, so the kind is "../admin/reports", which is
  // unknown. It must not resolve to the profit and loss export.
  auto unknown = t.api.get("/api/mobile/reports/..%2Fadmin%2Freports/export?format=csv", t.owner, t.h);
  EXPECT_EQ(unknown.status, 404);
}

TEST(Reports, MoreThanAHundredThousandRowsAreRefused) {
  Lapor t;
  // One sale over the limit, spread over the 365 days of 2026, so the full year holds all 100,001.
  ASSERT_EQ(t.api.post("/api/_test/report-sales", {{"storeId", t.store}, {"count", 100001}, {"start", "2026-01-01"}, {"days", 365}}).status, 200);
  auto r = t.api.get("/api/mobile/reports/pos/export?format=csv&start=2026-01-01&end=2026-12-31", t.owner, t.h);
  EXPECT_EQ(r.status, 422);
  EXPECT_EQ(r.body["message"], "Terlalu banyak baris — persempit periode.");
  // One day fewer is within the limit.
  auto ok = t.api.get("/api/mobile/reports/pos/export?format=csv&start=2026-01-02&end=2026-12-31", t.owner, t.h);
  EXPECT_EQ(ok.status, 200);
}

TEST(ProfitAndLoss, ThePeriodsSalesCostAndExpenses) {
  Lapor t;
  t.sell(1, "TUNAI", 2, "2026-12-10");  // 10,000 at a cost of 6,000
  t.sell(2, "QRIS", 1, "2026-12-11");   // 5,000 at 3,000
  t.sell(3, "TUNAI", 1, "2026-11-11");  // outside
  t.expense("Listrik", 2000, "2026-12-05");
  t.expense("Sewa", 1000, "2026-11-05");
  auto r = t.api.get("/api/mobile/admin/reports?start=2026-12-01&end=2026-12-31", t.owner, t.h);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const json& f = r.body["financials"];
  EXPECT_EQ(f["pendapatan"], 15000);
  EXPECT_EQ(f["cogs"], 9000);
  EXPECT_EQ(f["labaKotorTotal"], 6000);
  EXPECT_EQ(f["expenses"], 2000);
  // Gross profit 6,000 less the 2,000 of December expenses; the 1,000 for Sewa belongs to
  // November.
  EXPECT_EQ(f["netProfit"], 4000);
  // 4,000 / 15,000 is 26.67 percent, rounded to one decimal.
  EXPECT_DOUBLE_EQ(f["marginBersihTotal"].get<double>(), 26.7);
  // Sales are counted, not pieces: three apples were sold in two sales.
  EXPECT_EQ(r.body["details"]["salesCount"], 2);
  ASSERT_EQ(r.body["operational"]["recent"].size(), 1u);
  EXPECT_EQ(r.body["operational"]["recent"][0]["nama"], "Listrik");
  // The operating-expenses report of the same period, filtered by type.
  t.expense("Gaji", 500, "2026-12-06");
  auto op = t.api.get("/api/mobile/reports/operational?start=2026-12-01&end=2026-12-31", t.owner, t.h);
  ASSERT_EQ(op.status, 200) << op.body.dump();
  EXPECT_EQ(op.body["total"], 2);
  // The later date comes first: Gaji is from 6 December, Listrik from the 5th.
  EXPECT_EQ(op.body["rows"][0]["nama"], "Gaji");
  EXPECT_EQ(op.body["rows"][1]["biaya"], "2.000");
  EXPECT_EQ(op.body["stats"][1]["value"], "Rp 2.500");
  // Nothing matches, because expense() records the type Listrik for all of them and the expense
  // named Sewa lies outside the period.
  EXPECT_EQ(t.api.get("/api/mobile/reports/operational?start=2026-12-01&end=2026-12-31&filter=Sewa", t.owner, t.h).body["total"], 0);
  EXPECT_EQ(t.api.get("/api/mobile/reports/operational?start=2026-12-01&end=2026-12-31&search=gaj", t.owner, t.h).body["total"], 1);
  auto csv = t.api.get("/api/mobile/admin/reports/export?start=2026-12-01&end=2026-12-31&format=csv", t.owner, t.h);
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(csv.body["fileName"], "laba-rugi-2026-12-01_2026-12-31.csv");
  EXPECT_NE(t.file(csv.body).find("Laba Bersih,3500\r\n"), std::string::npos);  // 4,000 less the 500 of wages
  // Without the profit-and-loss action an admin reads neither.
  ASSERT_EQ(t.api.post("/api/_test/rights", {{"storeId", t.store}, {"email", "a@lapor.id"}, {"actions", {{"reports.profit_loss:view", false}}}}).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/admin/reports?start=2026-12-01&end=2026-12-31", t.admin, t.h).status, 403);
  EXPECT_EQ(t.api.get("/api/mobile/admin/reports/export?format=csv", t.admin, t.h).status, 403);
}
