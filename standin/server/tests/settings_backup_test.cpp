// The owner's backup export: the table list, one table as RFC 4180 CSV after the caller's own password, the
// refusals (others, a wrong password, too many wrong ones) and no secret in any export or in the request log.
#include <gtest/gtest.h>

#include "api.h"
#include "settings_backup.h"

using namespace qiro::test;

namespace {

// A store with an owner and a second member whose role is ADMIN, to show that this role is not
// enough for an export. The first product's name holds quotes and a comma, so it must be escaped
// in the CSV.
struct Toko {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;
  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@cadang.id"}, {"password", "pemilik-123"}},
                                  {{"email", "s@cadang.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Cadang"}, {"owner", "o@cadang.id"},
                                    {"members", {{{"email", "s@cadang.id"}, {"role", "ADMIN"}}}},
                                    {"products", {{{"kode", "P1"}, {"nama", "Kopi \"Tubruk\", 1 kg"}, {"hargajual", 15000}},
                                                  {{"kode", "P2"}, {"nama", "Teh Manis"}, {"hargajual", 5000}}}}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    // The store id is the only header: an export needs no claimed device, unlike a sale.
    h = {{"x-store-id", store}};
  }
  // Asks for one table with the given password. An empty token stands for the owner, so only the
  // tests for other users pass one.
  Answer ekspor(const std::string& kode, const std::string& pw, const std::string& token = "") {
    return api.post("/api/mobile/settings/backup", {{"kode", kode}, {"password", pw}}, token.empty() ? owner : token, h);
  }
};

}  // namespace

TEST(SettingsBackup, CsvFieldsQuoteOnlyWhatNeedsIt) {
  EXPECT_EQ(qiro::csv_field("polos"), "polos");
  EXPECT_EQ(qiro::csv_field("a,b"), "\"a,b\"");
  // A quote inside a field is doubled and the field is then wrapped in quotes, so "x" becomes
  // ""x"".
  EXPECT_EQ(qiro::csv_field("kata \"x\""), "\"kata \"\"x\"\"\"");
  EXPECT_EQ(qiro::csv_field("baris\r\nbaru"), "\"baris\r\nbaru\"");
  // The column list sets the header and the order. A null becomes an empty field, and every row
  // ends with CR LF, the last one included.
  EXPECT_EQ(qiro::rows_csv(json::array({{{"a", 1}, {"b", nullptr}}}), {"a", "b"}), "a,b\r\n1,\r\n");
}

TEST(SettingsBackup, OwnerListsAndExportsTablesWithTheirPassword) {
  Toko t;
  auto list = t.api.get("/api/mobile/settings/backup", t.owner, t.h);
  ASSERT_EQ(list.status, 200) << list.body.dump();
  std::vector<std::string> kode;
  for (auto& x : list.body["tables"]) kode.push_back(x["kode"]);
  // Each name must be in the list, but the list may hold more, so a new table does not break this
  // check.
  for (const char* k : {"products", "customers", "sales", "stock_moves", "expenses", "users", "purchases", "purchase_lines",
                        "invoices", "invoice_lines", "surat_jalan", "stock_lots", "price_history", "shifts",
                        "shift_schedules", "attendance", "option_groups", "suppliers"})
    EXPECT_NE(std::find(kode.begin(), kode.end(), k), kode.end()) << k;

  auto p = t.ekspor("products", "pemilik-123");
  ASSERT_EQ(p.status, 200) << p.body.dump();
  EXPECT_EQ(p.body["kode"], "products");
  EXPECT_EQ(p.body["rowCount"], 2);
  std::string csv = p.body["csv"];
  // rfind with position 0 matches only at the very start, so this asks whether the file begins
  // with these columns.
  EXPECT_EQ(csv.rfind("kode,nama,barcode,", 0), 0u) << csv;
  // The two commas at the end enclose the empty barcode. The leading line break makes sure that P1
  // begins a row.
  EXPECT_NE(csv.find("\r\nP1,\"Kopi \"\"Tubruk\"\", 1 kg\",,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nP2,Teh Manis,"), std::string::npos) << csv;

  // Every table exports, and none holds a secret.
  for (const auto& k : kode) {
    // More exports than the five wrong attempts that lead to a lock, yet all succeed: right
    // passwords do not count towards the limit.
    auto a = t.ekspor(k, "pemilik-123");
    ASSERT_EQ(a.status, 200) << k << a.body.dump();
    std::string c = a.body["csv"];
    // The search covers the header as well as the rows, so a column with such a name would fail
    // even if it were empty.
    for (const char* secret : {"password", "$argon2", "token", "secret"}) EXPECT_EQ(c.find(secret), std::string::npos) << k;
  }
  auto u = t.ekspor("users", "pemilik-123");
  // The accounts are still exported with their addresses; the table did not pass the search above
  // by being empty.
  EXPECT_NE(u.body["csv"].get<std::string>().find("o@cadang.id"), std::string::npos);

  // Neither the test-control request log nor the server's own output holds the password.
  auto log = t.api.get("/api/_test/requests?path=/api/mobile/settings/backup&method=POST");
  // Without this the loop below would pass on an empty log and prove nothing.
  ASSERT_FALSE(log.body["requests"].empty());
  // The log keeps the member but replaces its value, so one can still see that a password was
  // sent.
  for (auto& r : log.body["requests"]) EXPECT_EQ(r["body"]["password"], "[disaring]") << r.dump();
  for (const auto& lines : {t.api.q.proc->out_lines(), t.api.q.proc->err_lines()})
    for (const auto& l : lines) EXPECT_EQ(l.find("pemilik-123"), std::string::npos) << l;
  // The password is right here, so the 404 is about the table name alone.
  EXPECT_EQ(t.ekspor("tidak_ada", "pemilik-123").status, 404);
}

TEST(SettingsBackup, OthersAndWrongPasswordsAreRefusedWithoutSigningOut) {
  Toko t;
  EXPECT_EQ(t.api.get("/api/mobile/settings/backup", t.staf, t.h).status, 403);
  // The member gives their own correct password, so the refusal comes from their role.
  EXPECT_EQ(t.ekspor("products", "staf-12345", t.staf).status, 403);
  for (int i = 0; i < 5; i++) {
    auto a = t.ekspor("products", "salah");
    EXPECT_EQ(a.status, 403) << i;
    EXPECT_EQ(a.body["message"], "Password salah.");
  }
  // The sixth attempt has the right password and is still refused, so the limit must be applied
  // whatever the password is.
  auto banyak = t.ekspor("products", "pemilik-123");
  EXPECT_EQ(banyak.status, 429);
  EXPECT_NE(banyak.body["message"].get<std::string>().find("password"), std::string::npos);
  // The session still holds.
  EXPECT_EQ(t.api.get("/api/mobile/me/profile", t.owner).status, 200);
}

TEST(SettingsBackup, TestControlFailsANamedTable) {
  Toko t;
  // The failure is planted for one table only; products still exports below. The quotes in the
  // message show that it comes back intact through the JSON answer.
  ASSERT_EQ(t.api.post("/api/_test/backup-fail", {{"kode", "sales"}, {"message", "Timeout \"db\""}}).status, 200);
  auto a = t.ekspor("sales", "pemilik-123");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body["message"], "Timeout \"db\"");
  EXPECT_EQ(t.ekspor("products", "pemilik-123").status, 200);
  t.api.post("/api/_test/reset", json::object());
}

// Seeds two stores with an invoice and a line each. The invoice ids are given explicitly because
// the lines refer to them through invoice_id.
TEST(SettingsBackup, StoreTablesExportTheirOwnRowsAndChildRowsThroughTheirParent) {
  Api api;
  auto s = api.seed({{"users", {{{"email", "o@baris.id"}, {"password", "pemilik-123"}}, {{"email", "x@lain.id"}, {"password", "lain-12345"}}}},
                     {"stores",
                      {{{"name", "Toko Baris"}, {"owner", "o@baris.id"},
                        {"tableRows", {{{"table", "invoices"}, {"rows", {{{"id", 801}, {"nota", "INV/2601/0001"}, {"tanggal", "2026-01-02"}, {"total", 7000}}}}},
                                       {{"table", "invoice_lines"}, {"rows", {{{"invoice_id", 801}, {"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 2}}}}},
                                       {{"table", "shifts"}, {"rows", {{{"name", "Pagi"}, {"start_time", "08:00"}, {"end_time", "16:00"}}}}}}}},
                       {{"name", "Toko Lain"}, {"owner", "x@lain.id"},
                        {"tableRows", {{{"table", "invoices"}, {"rows", {{{"id", 802}, {"nota", "INV/LAIN/0001"}, {"tanggal", "2026-01-02"}}}}},
                                       {{"table", "invoice_lines"}, {"rows", {{{"invoice_id", 802}, {"kode", "L1"}, {"nama", "Milik Lain"}}}}}}}}}}});
  const std::string token = s["users"][0]["token"], store = s["stores"][0]["id"];
  auto ekspor = [&](const std::string& kode) {
    return api.post("/api/mobile/settings/backup", {{"kode", kode}, {"password", "pemilik-123"}}, token, {{"x-store-id", store}});
  };
  auto lines = ekspor("invoice_lines");
  ASSERT_EQ(lines.status, 200) << lines.body.dump();
  // Two lines were seeded but only one is exported: the line of the other store belongs to an
  // invoice that is not this store's.
  EXPECT_EQ(lines.body["rowCount"], 1);
  // The first column is the number of the parent invoice, not its id. Columns that the fixture
  // left out appear as 0 or, for satuan, as an empty field.
  EXPECT_EQ(lines.body["csv"], "nota,kode,nama,jumlah,skala_qty,satuan,harga_satuan,subtotal\r\nINV/2601/0001,A1,Apel,2,0,,0,0\r\n")
      << lines.body.dump();
  auto shifts = ekspor("shifts");
  ASSERT_EQ(shifts.status, 200);
  // The commas on both sides make sure that whole fields are matched, not parts of longer ones.
  EXPECT_NE(shifts.body["csv"].get<std::string>().find(",Pagi,08:00,16:00,"), std::string::npos) << shifts.body.dump();

  // The fixture's rows go only into tables and columns the schema has.
  for (const json& rows : {json::array({{{"table", "bukan_tabel"}, {"rows", {json::object()}}}}),
                           json::array({{{"table", "shifts"}, {"rows", {{{"name\" x", 1}}}}}})})
    EXPECT_EQ(api.post("/api/_test/seed", {{"stores", {{{"name", "Tanpa"}, {"owner", "o@baris.id"}, {"tableRows", rows}}}}}).status, 400)
        << rows.dump();
}
