// Credit invoices: amounts the server keeps, stock deducted once, instalments, one delivery note, a salesman
// load into consigned stock, the customer who cannot go while he owes, the loyalty report and every right.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Only the slash is escaped, so that a number such as INV/0000/9999 stays one path segment
// (INV%2F0000%2F9999) instead of splitting into three. A space or a percent sign passes through as
// it is, so text holding one must be encoded by the caller.
std::string enc(const std::string& nota) {
  std::string out;
  for (char ch : nota) out += ch == '/' ? std::string("%2F") : std::string(1, ch);
  return out;
}

// A seeded store with one user per role under test. The stock figures asserted in the tests all
// start from this seed: 20 whole units of A1, and 5 of G1, which is kept in thousandths because of
// its skalaQty of 1000. Changing a seeded price or quantity shifts the expected numbers in many
// tests.
struct Toko {
  Api api;
  std::string owner, kasir, sales, sales_id, store;
  httplib::Headers h;
  Toko() {
    auto s = api.seed(
        {{"users",
          {{{"email", "o@inv.id"}, {"password", "pemilik-123"}, {"name", "Pemilik"}},
           {{"email", "k@inv.id"}, {"password", "kasir-1234"}},
           {{"email", "s@inv.id"}, {"password", "sales-1234"}, {"name", "Sarto"}}}},
         {"stores",
          {{{"name", "Toko Inv"},
            {"owner", "o@inv.id"},
            {"settings", {{"paymentMethods", {{{"nama", "Cash"}}, {{"nama", "Transfer"}}}}, {"alamat", "Jl. Mawar 1"}}},
            {"members", {{{"email", "k@inv.id"}, {"role", "KASIR"}}, {{"email", "s@inv.id"}, {"role", "SALES"}, {"jabatan", "Sales"}}}},
            {"customers",
             {{{"kode", "C1"}, {"nama", "Bu Ani"}, {"kodeTipeHarga", "GROSIR"}, {"alamat", "Jl. Kenanga 2"}, {"nohp", "0812"}},
              {{"kode", "C2"}, {"nama", "Pak Budi"}},
              {{"kode", "C3"}, {"nama", "Lama"}, {"status", "Non-Aktif"}}}},
            {"products",
             {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 10000}, {"sisa", 20},
               {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 9000}}, {{"kode_tipe", "SALES"}, {"harga", 8000}}}}},
              {{"kode", "G1"}, {"nama", "Gula"}, {"hargajual", 15000}, {"skalaQty", 1000}, {"sisa", "5"}}}}}}}});
    // The answer is read by position: users come back in the order they were seeded, so inserting
    // a user above these would hand a token to the wrong role.
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    sales = s["users"][2]["token"];
    sales_id = s["users"][2]["id"];
    store = s["stores"][0]["id"];
    // These headers go with the back-office calls. The tests that check out or sync build a second
    // set for a device they claim first.
    h = {{"x-store-id", store}, {"x-device-id", "web"}, {"x-device-secret", "rahasia-w"}};
  }
  // An empty token stands for the owner, so a test names a user only when the role matters. A
  // request without any token cannot be made through this helper or through post.
  Answer get(const std::string& p, const std::string& t = "") const { return api.get(p, t.empty() ? owner : t, h); }
  Answer post(const std::string& p, const json& b, const std::string& t = "") const { return api.post(p, b, t.empty() ? owner : t, h); }
  // Remaining stock in the product's smallest step: A1 gives 17 for 17 pieces, G1 gives 3500 for
  // 3.5. The search may return more than one product, hence the exact match on the code.
  json sisa(const std::string& kode) const {
    json list = api.get("/api/mobile/products?search=" + kode, owner, h).body;
    for (const auto& p : list["products"])
      if (p["kode"] == kode) return p["sisa"];
    // A missing product gives JSON null, which equals no number, so the comparison in the test
    // fails with a readable value.
    return nullptr;
  }
  // A complete, valid body with every optional amount at zero. The nota "x" is only a filler: the
  // server answers with a number of its own, and that one must be used for later calls.
  json retail(json items, json extra = json::object()) const {
    json b = {{"nota", "x"}, {"tanggal", nullptr}, {"pelanggan", "C1"}, {"jatuhTempo", nullptr}, {"salesman", nullptr},
              {"transactionType", "retail"}, {"diskonNominal", 0}, {"diskonPersen", 0}, {"pajakPersen", 0}, {"biayaLain", 0},
              {"biayaNama", nullptr}, {"salesKomisi", 0}, {"keterangan", nullptr}, {"items", items}};
    // Keys in extra replace the whole value of the same key, without merging nested objects, and
    // unknown keys are added. This lets a test alter one field and know that it alone caused the
    // outcome.
    for (auto& [k, v] : extra.items()) b[k] = v;
    return b;
  }
  // Reads the server's database file directly, for facts the API answers do not carry. Despite the
  // name it returns the first column of the first row, whatever that is: a count, a quantity or a
  // price. No row gives -1, which differs from a stored 0.
  long long count(const std::string& sql) const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((api.q.data_dir() / "qiro.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    // The statement has to be finalized before the close, because sqlite3_close refuses a
    // connection that still has one and would leave the file open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }
};

// The quantity is JSON so that a test can send a number or a decimal string such as "1.5". The
// code doubles as the name, so a message that says Gula or Apel took its name from the catalogue
// and not from the request.
json line(const std::string& kode, json jumlah, long long harga) {
  return {{"kode", kode}, {"nama", kode}, {"jumlah", jumlah}, {"hargaSatuan", harga}};
}

}  // namespace

TEST(Invoice, FormDataFollowsTheCustomersPriceTypeAndLeavesInactiveCustomersOut) {
  Toko t;
  auto b = t.get("/api/mobile/invoices?pelanggan=C1");
  ASSERT_EQ(b.status, 200) << b.body.dump();
  EXPECT_EQ(b.body["nextNota"].get<std::string>().rfind("INV/", 0), 0u);
  // C1 has price type GROSIR, for which A1 lists 9000. G1 has no price of that type and is left
  // out of the map rather than listed at its selling price.
  EXPECT_EQ(b.body["hargaKhusus"], json({{"A1", 9000}}));
  // The same answer carries the SALES prices separately, so the form has them ready for a load to
  // a salesman.
  EXPECT_EQ(b.body["hargaKhususSalesman"], json({{"A1", 8000}}));
  std::vector<std::string> kodes;
  for (const auto& c : b.body["customers"]) kodes.push_back(c["kode"]);
  EXPECT_EQ(kodes, (std::vector<std::string>{"C1", "C2"}));
  ASSERT_EQ(b.body["salesmen"].size(), 1u);
  // The salesman's kode is his user id, not a code like a customer's. A load later sends this id
  // in the field pelanggan.
  EXPECT_EQ(b.body["salesmen"][0], json({{"kode", t.sales_id}, {"nama", "Sarto"}}));
  // A customer without a price type gets an empty object, not null, so a client can look up codes
  // in it without a check.
  EXPECT_EQ(t.get("/api/mobile/invoices?pelanggan=C2").body["hargaKhusus"], json::object());
}

TEST(Invoice, AmountsStockInstalmentsAndTheDeliveryNoteThroughAnEncodedNota) {
  Toko t;
  // 2 × 10000 + 1,5 × 15000 = 42500; discount capped at S when above; tax 150 % counts as 100 %.
  auto capped = t.post("/api/mobile/invoices", t.retail({line("A1", 1, 10000)}, {{"diskonNominal", 150000}, {"pajakPersen", 150}}));
  ASSERT_EQ(capped.status, 201) << capped.body.dump();
  // S is 10000 and the discount of 150000 is cut to that, which leaves 0 to tax and no fee to add.
  // This invoice still takes one A1 from stock, which counts in the figures below.
  EXPECT_EQ(capped.body["total"], 0);
  // The quantity "1.5" is a string here and is turned into 1500 thousandths of G1. The commission
  // is set far too high on purpose, to reach its ceiling.
  auto r = t.post("/api/mobile/invoices", t.retail({line("A1", 2, 10000), line("G1", "1.5", 15000)},
                                                  {{"diskonNominal", 2500}, {"pajakPersen", 11}, {"biayaLain", 1000},
                                                   {"salesman", t.sales_id}, {"salesKomisi", 999999}}));
  ASSERT_EQ(r.status, 201) << r.body.dump();
  // S 42500, D 2500, T round(40000 × 11 %) = 4400, total 40000 + 4400 + 1000.
  EXPECT_EQ(r.body["total"], 45400);
  std::string nota = r.body["nota"];
  EXPECT_NE(nota.find('/'), std::string::npos);
  // 20 less 1 for the capped invoice and 2 for this one. G1 goes from 5000 to 3500 thousandths.
  EXPECT_EQ(t.sisa("A1"), 17);
  EXPECT_EQ(t.sisa("G1"), 3500);
  // 42500 − 2500 + 4400 = 44400: the extra fee of 1000 is in the total but not in the ceiling. The
  // helper reads one row, so this relies on the capped invoice, which names no salesman, having
  // left no RETAIL row.
  EXPECT_EQ(t.count("SELECT nominal FROM commissions WHERE jenis = 'RETAIL'"), 44400) << "commission capped at S − D + T";

  // A line above stock is refused whole: nothing moves.
  auto short_ = t.post("/api/mobile/invoices", t.retail({line("A1", 1, 10000), line("G1", "3.6", 15000)}));
  EXPECT_EQ(short_.status, 409);
  EXPECT_EQ(short_.body["message"], "Stok Gula tidak cukup (sisa 3,5).");
  EXPECT_EQ(t.sisa("A1"), 17);

  // Two instalments: partly paid, then paid over the total.
  const std::string path = "/api/mobile/invoices/" + enc(nota);
  // 45400 − 20000 leaves 25400 open.
  auto p1 = t.post(path, {{"intent", "pay"}, {"tgl", nullptr}, {"jumlah", 20000}, {"metode", "Cash"}, {"keterangan", nullptr}});
  ASSERT_EQ(p1.status, 200) << p1.body.dump();
  EXPECT_EQ(p1.body["status"], "SEBAGIAN");
  EXPECT_EQ(p1.body["sisa"], 25400);
  // The payments now add up to 50000, which is 4600 above the total. The open amount stops at 0
  // instead of going negative, while the list below still reports the full 50000 as paid.
  auto p2 = t.post(path, {{"intent", "pay"}, {"jumlah", 30000}, {"metode", "Transfer"}});
  EXPECT_EQ(p2.body["status"], "LUNAS");
  EXPECT_EQ(p2.body["sisa"], 0);
  // Both filters are sent in lower case although the stored values are LUNAS and INV/, so neither
  // may depend on case.
  auto list = t.get("/api/mobile/invoices/list?status=lunas&search=" + enc("inv/"));
  ASSERT_EQ(list.status, 200);
  // The capped one owes nothing from the start; newest first.
  ASSERT_EQ(list.body["invoices"].size(), 2u) << list.body.dump();
  // Both invoices were sent without a date, so the order has to come from when they were issued:
  // the second one leads.
  EXPECT_EQ(list.body["invoices"][0]["nota"], nota);
  EXPECT_EQ(list.body["invoices"][0]["sudahbayar"], 50000);
  EXPECT_EQ(list.body["paymentMethods"], json({"Cash", "Transfer"}));
  EXPECT_EQ(list.body["can"]["pay"], true);
  EXPECT_EQ(t.get("/api/mobile/invoices/list?status=pending").body["invoices"].size(), 0u);

  // The delivery note: prefilled from the customer, created once.
  auto sj = t.get(path + "/surat");
  ASSERT_EQ(sj.status, 200) << sj.body.dump();
  EXPECT_EQ(sj.body["prefill"], json({{"tujuan", "Bu Ani"}, {"alamat", "Jl. Kenanga 2"}, {"nohp", "0812"}}));
  EXPECT_TRUE(sj.body["surat"].is_null());
  // The quantity stays in thousandths and skalaQty travels with it, so the reader divides 1500 by
  // 1000 to print 1.5. The seed gives no unit, and pcs is filled in.
  EXPECT_EQ(sj.body["items"][1], json({{"kode", "G1"}, {"nama", "Gula"}, {"jumlah", 1500}, {"skalaQty", 1000}, {"satuan", "pcs"}}));
  // The plate number is sent in lower case and must come back in capitals when the note is read
  // again.
  json body = {{"nosurat", "SJ/001"}, {"tanggal", "2026-01-02"}, {"tujuan", "Bu Ani"}, {"alamat", "Jl. Kenanga 2"},
               {"nohp", "0812"}, {"notelp", "0812"}, {"driver", "Joko"}, {"nopol", "b 1234 cd"}};
  EXPECT_EQ(t.post(path + "/surat", body).status, 201);
  auto again = t.post(path + "/surat", body);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["message"], "Surat Jalan untuk invoice ini sudah ada.");
  EXPECT_EQ(t.get(path + "/surat").body["surat"]["nopol"], "B 1234 CD");
  EXPECT_EQ(t.sisa("A1"), 17) << "a delivery note moves no stock";
}

TEST(Invoice, RefusalsWithTheirStatusAndMessage) {
  Toko t;
  // A null message means that only the status is checked.
  struct Case {
    const char* name;
    json body;
    int status;
    const char* message;
  };
  // Each body differs from a valid one in what its name says. A1 has no skalaQty, so 1.5 is not a
  // quantity it can have, and that is a 400 where the others are 422. In the last case the type
  // canvaser makes pelanggan a salesman's id, and the customer code C1 is none.
  const Case cases[] = {
      {"no customer", t.retail({line("A1", 1, 1)}, {{"pelanggan", ""}}), 422, "Pilih pelanggan."},
      {"inactive customer", t.retail({line("A1", 1, 1)}, {{"pelanggan", "C3"}}), 422, "Pelanggan nonaktif tidak bisa diberi invoice."},
      {"no lines", t.retail(json::array()), 422, "Invoice belum punya barang."},
      {"zero quantity", t.retail({line("A1", 0, 1)}), 422, "Jumlah Apel harus lebih dari 0."},
      {"fraction on a whole unit", t.retail({line("A1", 1.5, 1)}), 400, nullptr},
      {"future date", t.retail({line("A1", 1, 1)}, {{"tanggal", "2099-01-01"}}), 422, "Tanggal invoice tidak boleh melewati hari ini."},
      {"unknown salesman target", t.retail({line("A1", 1, 1)}, {{"transactionType", "canvaser"}, {"pelanggan", "C1"}}), 422,
       "Salesman tujuan tidak dikenal."},
  };
  for (const auto& c : cases) {
    auto r = t.post("/api/mobile/invoices", c.body);
    EXPECT_EQ(r.status, c.status) << c.name << " " << r.body.dump();
    if (c.message) EXPECT_EQ(r.body["message"], c.message) << c.name;
  }
  // The cases share one store, so a single check after the loop covers them: a refusal that had
  // deducted anything would leave less than the seeded 20.
  EXPECT_EQ(t.sisa("A1"), 20);
  EXPECT_EQ(t.post("/api/mobile/invoices/INV%2F0000%2F9999", {{"intent", "pay"}, {"jumlah", 1}, {"metode", "Cash"}}).status, 404);
  // Issued only after the stock check above, because this one succeeds and takes a piece of A1.
  auto r = t.post("/api/mobile/invoices", t.retail({line("A1", 1, 1000)}));
  const std::string path = "/api/mobile/invoices/" + enc(r.body["nota"]);
  auto zero = t.post(path, {{"intent", "pay"}, {"jumlah", 0}, {"metode", "Cash"}});
  EXPECT_EQ(zero.status, 422);
  EXPECT_EQ(zero.body["message"], "Jumlah bayar harus lebih dari 0.");
  EXPECT_EQ(t.post(path + "/surat", {{"nosurat", " "}, {"tanggal", "2026-01-01"}}).status, 400);
}

TEST(Invoice, SalesmanLoadMovesStockIntoHisConsignedStockAtHisPrice) {
  Toko t;
  // For a load the field pelanggan carries the salesman's user id. The line prices are those of an
  // ordinary sale, so that the checks below can tell whether they or the stored prices were used.
  json load = t.retail({line("A1", 3, 10000), line("G1", "0.25", 15000)},
                       {{"transactionType", "canvaser"}, {"pelanggan", t.sales_id}, {"salesKomisi", 500}});
  auto r = t.post("/api/mobile/invoices", load);
  ASSERT_EQ(r.status, 201) << r.body.dump();
  // The same body again is a second load, not a repeat to be ignored: stock goes 20 − 3 − 3 = 14
  // and the consigned quantity has to add up.
  EXPECT_EQ(t.post("/api/mobile/invoices", load).status, 201);
  EXPECT_EQ(t.sisa("A1"), 14);
  // The helper reads one row, so 6 means that both loads ended in the same row. Two rows of 3
  // would give 3.
  EXPECT_EQ(t.count("SELECT qty FROM consigned_stock WHERE salesman_id = '" + t.sales_id + "' AND kode = 'A1'"), 6);
  // The lines said 10000, yet the consigned price is 8000, the SALES price of A1.
  EXPECT_EQ(t.count("SELECT harga FROM consigned_stock WHERE kode = 'A1'"), 8000) << "his special price";
  // 0.25 is 250 thousandths, loaded twice.
  EXPECT_EQ(t.count("SELECT qty FROM consigned_stock WHERE kode = 'G1'"), 500);
  EXPECT_EQ(t.count("SELECT harga FROM consigned_stock WHERE kode = 'G1'"), 15000) << "no special price: the selling price";
  // Commissions are not merged like the stock is: each load leaves its own row of 500.
  EXPECT_EQ(t.count("SELECT count(*) FROM commissions WHERE jenis = 'CANVASER' AND nominal = 500"), 2);
}

TEST(Invoice, EveryRightIsRefusedWithTheRealMessage) {
  Toko t;
  // The owner issues this one so that the payment and delivery note cases aim at an invoice that
  // exists. With an unknown number a 404 could hide a missing check of rights.
  auto ok = t.post("/api/mobile/invoices", t.retail({line("A1", 1, 1000)}));
  const std::string path = "/api/mobile/invoices/" + enc(ok.body["nota"]);
  json sj = {{"nosurat", "SJ/9"}, {"tanggal", "2026-01-01"}};
  // Unlike the table of refusals above, each case needs its own method, path and user, and has a
  // message to compare.
  struct Case {
    const char* name;
    std::string method, path;
    json body;
    std::string who;
    const char* message;
  };
  const Case cases[] = {
      {"kasir issues", "POST", "/api/mobile/invoices", t.retail({line("A1", 1, 1)}), t.kasir, "Anda tidak punya izin membuat invoice."},
      {"kasir opens the invoice form", "GET", "/api/mobile/invoices", nullptr, t.kasir, "Anda tidak punya izin membuat invoice."},
      {"kasir reads the list", "GET", "/api/mobile/invoices/list", nullptr, t.kasir, "Anda tidak punya izin melihat data invoice."},
      {"kasir pays", "POST", path, {{"intent", "pay"}, {"jumlah", 1}, {"metode", "Cash"}}, t.kasir,
       "Anda tidak punya izin mencatat pembayaran invoice."},
      {"sales writes a delivery note", "POST", path + "/surat", sj, t.sales, "Anda tidak punya izin membuat surat jalan."},
      {"kasir deletes a customer", "DELETE", "/api/mobile/customers/C2", nullptr, t.kasir, "Anda tidak punya izin menghapus pelanggan."},
      {"kasir edits a customer", "PUT", "/api/mobile/customers/C2", {{"nama", "X"}}, t.kasir, "Anda tidak punya izin mengubah pelanggan."},
  };
  // The status alone would not tell which right was missing, so the message is compared as well.
  for (const auto& c : cases) {
    auto r = t.api.call(c.method, c.path, c.body, c.who, t.h);
    EXPECT_EQ(r.status, 403) << c.name << " " << r.body.dump();
    EXPECT_EQ(r.body["message"], c.message) << c.name;
  }
  // The salesman may load (he has the action); taken away, the load is refused.
  json load = t.retail({line("A1", 1, 1)}, {{"transactionType", "canvaser"}, {"pelanggan", t.sales_id}});
  EXPECT_EQ(t.post("/api/mobile/invoices", load, t.sales).status, 201);
  // Takes one action from one member and leaves the rest of his role alone. The same load is then
  // refused, while he can still open the form and see that he may record payments.
  EXPECT_EQ(t.api.post("/api/_test/rights", {{"storeId", t.store}, {"email", "s@inv.id"}, {"actions", {{"sales.load:submit", false}}}}).status, 200);
  auto refused = t.post("/api/mobile/invoices", load, t.sales);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["message"], "Anda tidak punya izin memuat stok ke salesman.");
  EXPECT_EQ(t.get("/api/mobile/invoices/list", t.sales).body["can"]["pay"], true);
  EXPECT_EQ(t.get("/api/mobile/invoices", t.sales).status, 200);
  // Reading the delivery note is allowed to him. The flag can.create is what tells the client
  // beforehand that the POST would be refused, as the table above checks.
  EXPECT_EQ(t.get(path + "/surat", t.sales).body["can"]["create"], false);
}

TEST(Invoice, CustomerWithAnUnpaidInvoiceCannotBeDeleted) {
  Toko t;
  auto r = t.post("/api/mobile/invoices", t.retail({line("A1", 1, 1000)}));
  auto del = t.api.call("DELETE", "/api/mobile/customers/C1", nullptr, t.owner, t.h);
  EXPECT_EQ(del.status, 409);
  EXPECT_EQ(del.body["message"], "Pelanggan masih punya piutang.");
  // The amount is exactly the total, one piece at 1000 with no tax or fee, so nothing stays open.
  // Its answer is not looked at: the deletion that now succeeds proves the payment counted.
  t.post("/api/mobile/invoices/" + enc(r.body["nota"]), {{"intent", "pay"}, {"jumlah", 1000}, {"metode", "Cash"}});
  EXPECT_EQ(t.api.call("DELETE", "/api/mobile/customers/C1", nullptr, t.owner, t.h).status, 200);
}

TEST(Loyalty, CountsLoyaltyDiscountsApartFromManualOnesAndNeedsReportAccess) {
  Toko t;
  // Checkout runs from a device that has been claimed, so the id in these headers has to match the
  // claim that follows.
  httplib::Headers dev = {{"x-store-id", t.store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
  ASSERT_EQ(t.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}, {"label", "Kasir 1"}, {"platform", "android"}}, t.owner, dev).status, 200);
  int i = 0;
  // Sells one A1 at 10000 with the given discount. The counter keeps nota and transactionId
  // distinct so that each call is a new sale. The ASSERT inside leaves only the lambda, so the
  // test goes on after a failed sale and the report figures fail too.
  auto sell = [&](const json& sumber, long long diskon, const json& plg) {
    ++i;
    // The time is fixed in the middle of a month, so no time zone can push a sale out of the
    // December range asked for below.
    json sale = {{"nota", "T2612000" + std::to_string(i)}, {"transactionId", "tx-" + std::to_string(i)},
                 {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"harga", 10000}, {"hargabeli", 0}, {"jumlah", 1},
                             {"diskon_persen", 0}, {"diskon_harga", 0}, {"harga_asli", 10000}}}},
                 {"paymentMethod", "TUNAI"}, {"paymentAmount", 10000}, {"discountPercent", 0}, {"taxPercent", 0},
                 {"discountNominal", diskon}, {"taxNominal", 0}, {"note", ""}, {"pelangganKode", plg}, {"diskonSumber", sumber},
                 {"createdAt", "2026-12-17T10:00:00.000Z"}};
    auto r = t.api.post("/api/mobile/pos/checkout", sale, t.owner, dev);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  };
  // Three loyalty sales give 500 + 1000 + 700 = 2200. The fourth has a discount without a source
  // and counts as manual, and the fifth has neither discount nor customer and must raise none of
  // the figures.
  sell("LOYALITAS", 500, "C1");
  sell("LOYALITAS", 1000, "C2");
  sell("LOYALITAS", 700, "C2");
  sell(nullptr, 300, "C1");
  sell(nullptr, 0, nullptr);
  auto r = t.get("/api/mobile/loyalitas?start=2026-12-01&end=2026-12-31");
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const json& l = r.body["laporan"];
  EXPECT_EQ(l["totalDiskon"], 2200);
  EXPECT_EQ(l["diskonManual"], 300);
  EXPECT_EQ(l["jumlahTransaksi"], 3);
  EXPECT_EQ(l["pelangganUnik"], 2);
  // Turnover covers the three loyalty sales only, after their discount. With all five sales it
  // would start from 50000.
  EXPECT_EQ(l["omzet"], 30000 - 2200);
  EXPECT_EQ(l["perBulan"], json::array({{{"bulan", "2026-12"}, {"transaksi", 3}, {"diskon", 2200}}}));
  // C2 leads with 1000 + 700 against 500 for C1.
  EXPECT_EQ(l["pelangganTeratas"][0], json({{"kode", "C2"}, {"nama", "Pak Budi"}, {"transaksi", 2}, {"diskon", 1700}}));
  // A period without sales still returns a report, with zeros in it.
  EXPECT_EQ(t.get("/api/mobile/loyalitas?start=2027-01-01&end=2027-01-31").body["laporan"]["jumlahTransaksi"], 0);
  // A cashier sees customers but not reports: the answer holds no report.
  auto k = t.get("/api/mobile/loyalitas", t.kasir);
  ASSERT_EQ(k.status, 200);
  EXPECT_FALSE(k.body.contains("laporan"));
  EXPECT_EQ(t.get("/api/mobile/loyalitas?start=kemarin").status, 400);
}

TEST(Invoice, TheCataloguePullSaysWhichCustomersAreInactive) {
  Toko t;
  httplib::Headers dev = {{"x-store-id", t.store}, {"x-device-id", "dev-1"}, {"x-device-secret", "rahasia-1"}};
  ASSERT_EQ(t.api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-1"}, {"label", "Kasir 1"}, {"platform", "android"}}, t.owner, dev).status, 200);
  auto full = t.api.get("/api/mobile/pos/sync", t.owner, dev);
  ASSERT_EQ(full.status, 200) << full.body.dump();
  // Collected in a map so that the comparison does not depend on the order of the answer. C3 is
  // present with false, where the invoice form leaves it out: a device has to learn that a
  // customer it holds is no longer active.
  std::map<std::string, json> aktif;
  for (const auto& c : full.body["customers"]) aktif[c["kode"]] = c["aktif"];
  EXPECT_EQ(aktif, (std::map<std::string, json>{{"C1", true}, {"C2", true}, {"C3", false}}));
  ASSERT_EQ(t.api.call("PUT", "/api/mobile/customers/C2", {{"status", "Non-Aktif"}}, t.owner, t.h).status, 200);
  // The cursor of the full pull marks where this one starts, so the change has to be made between
  // the two. Only C2 was touched since, and only C2 may come back.
  auto delta = t.api.get("/api/mobile/pos/sync?since=" + full.body["cursor"].get<std::string>(), t.owner, dev);
  ASSERT_EQ(delta.body["customers"].size(), 1u) << delta.body.dump();
  EXPECT_EQ(delta.body["customers"][0]["aktif"], false);
}

TEST(Invoice, TheDemoStoreHasAnOpenInvoiceWithItsDeliveryNoteToWrite) {
  // Starts its own server instead of the seeded store, because the demo data is created at
  // start-up when this variable is set.
  Api api(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  // The demo password is printed on the server's error output and known from nowhere else, so the
  // test waits for that line before it can sign in.
  auto line_ = api.q.proc->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(line_);
  // 12 is the length of "kata sandi: ", so the password is the rest of the line after it. If the
  // wording changes, both the searched text and this number must follow.
  auto in = api.post("/api/auth/sign-in/email", {{"email", "demo@kovra.local"}, {"password", line_->substr(line_->find("kata sandi: ") + 12)}});
  ASSERT_EQ(in.status, 200);
  std::string token = in.body["token"];
  std::string store;
  for (const auto& s : api.get("/api/store", token).body)
    if (s["name"] == "Toko Demo") store = s["id"];
  httplib::Headers h = {{"x-store-id", store}, {"x-device-id", "web"}, {"x-device-secret", "rahasia-w"}};
  auto list = api.get("/api/mobile/invoices/list", token, h);
  ASSERT_EQ(list.status, 200) << list.body.dump();
  ASSERT_EQ(list.body["invoices"].size(), 1u);
  const json& inv = list.body["invoices"][0];
  EXPECT_EQ(inv["pelangganNama"], "Warung Sejahtera");
  EXPECT_EQ(inv["status"], "SEBAGIAN");
  EXPECT_EQ(inv["sisa"], 22000);
  auto sj = api.get("/api/mobile/invoices/" + enc(inv["nota"]) + "/surat", token, h);
  EXPECT_EQ(sj.body["prefill"]["alamat"], "Jl. Pasar Baru No. 7, Bandung");
  EXPECT_EQ(sj.body["items"].size(), 1u);
}

TEST(Invoice, AnInvoiceNamingAPrescriptionRedeemsIt) {
  Toko t;
  // One open prescription with 2 pieces of A1 still to hand out, which is the quantity the first
  // invoice below takes.
  json resep = json::array({{{"noResep", "R/1"}, {"pasienNama", "Ani"}, {"tipe", "OWA"}, {"status", "BARU"},
                             {"items", {{{"kode", "A1"}, {"nama", "Apel"}, {"sisa", 2}, {"satuan", "pcs"}}}}}});
  ASSERT_EQ(t.api.post("/api/_test/store-settings", {{"storeId", t.store}, {"set", {{"resep", resep}, {"farmasiAktif", true}}}}).status, 200);
  auto b = t.get("/api/mobile/invoices");
  EXPECT_EQ(b.body["farmasiAktif"], true);
  ASSERT_EQ(b.body["resepTerbuka"].size(), 1u) << b.body.dump();
  // The form gets a reduced view: status and item code are dropped, and skalaQty is added as 1
  // because A1 is sold in whole pieces.
  EXPECT_EQ(b.body["resepTerbuka"][0], json({{"noResep", "R/1"}, {"pasienNama", "Ani"}, {"tipe", "OWA"},
                                               {"items", {{{"nama", "Apel"}, {"sisa", 2}, {"skalaQty", 1}, {"satuan", "pcs"}}}}}));
  // Taking 2 of 2 brings the remainder to zero, which removes the prescription from the open ones.
  EXPECT_EQ(t.post("/api/mobile/invoices", t.retail({line("A1", 2, 1000)}, {{"noResep", "R/1"}})).status, 201);
  EXPECT_TRUE(t.get("/api/mobile/invoices").body["resepTerbuka"].empty());
  // Fully redeemed: a second invoice naming it is refused and moves no stock.
  auto again = t.post("/api/mobile/invoices", t.retail({line("A1", 1, 1000)}, {{"noResep", "R/1"}}));
  EXPECT_EQ(again.status, 400);
  // 20 less the 2 of the first invoice. The refused one asked for 1 more.
  EXPECT_EQ(t.sisa("A1"), 18);
}

TEST(Invoice, TheListPagesByThirtyAndFiltersByPeriod) {
  Toko t;
  // 31 is one more than a page holds. Each takes 0.1 of G1, 3100 of 5000 thousandths in all, so
  // stock lasts. The first is dated back to January, and both branches are wrapped in json because
  // the conditional operator needs one common type.
  for (int i = 0; i < 31; ++i)
    ASSERT_EQ(t.post("/api/mobile/invoices", t.retail({line("G1", "0.1", 100)}, {{"tanggal", i == 0 ? json("2026-01-15") : json(nullptr)}})).status, 201);
  auto p1 = t.get("/api/mobile/invoices/list");
  EXPECT_EQ(p1.body["invoices"].size(), 30u);
  // The total counts all matches, not the rows on the page: 31 over 30 rounds up to 2 pages.
  EXPECT_EQ(p1.body["total"], 31);
  EXPECT_EQ(p1.body["totalPages"], 2);
  EXPECT_EQ(p1.body["hasMore"], true);
  auto p2 = t.get("/api/mobile/invoices/list?page=2");
  ASSERT_EQ(p2.body["invoices"].size(), 1u);
  EXPECT_EQ(p2.body["invoices"][0]["tglsale"], "2026-01-15") << "oldest last";
  EXPECT_EQ(p2.body["hasMore"], false);
  auto jan = t.get("/api/mobile/invoices/list?start=2026-01-01&end=2026-01-31");
  ASSERT_EQ(jan.body["invoices"].size(), 1u);
  EXPECT_EQ(t.get("/api/mobile/invoices/list?search=pak%20budi").body["invoices"].size(), 0u);
  // The total is checked here because the page itself stops at 30. The customer's name is stored
  // in mixed case, so the search must ignore case.
  EXPECT_EQ(t.get("/api/mobile/invoices/list?search=BU%20ANI").body["total"], 31);
}
