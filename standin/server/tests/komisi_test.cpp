// The commission report of a period: per salesman and per note, accrued and not yet collected, with the right.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

// The rows go in through a test route, so the report is checked without sales behind them.
TEST(Komisi, PerSalesmanAndPerNoteWithinThePeriod) {
  Api api;
  auto s = api.seed({{"users", {{{"email", "o@komisi.id"}, {"password", "pemilik-123"}},
                                {{"email", "s1@komisi.id"}, {"password", "sales-1234"}, {"name", "Rudi"}},
                                {{"email", "k@komisi.id"}, {"password", "kasir-1234"}}}},
                     {"stores", {{{"name", "Toko Komisi"}, {"owner", "o@komisi.id"},
                                  {"members", {{{"email", "s1@komisi.id"}, {"role", "SALES"}}, {{"email", "k@komisi.id"}, {"role", "KASIR"}}}}}}}});
  std::string owner = s["users"][0]["token"], kasir = s["users"][2]["token"], rudi = s["users"][1]["id"], store = s["stores"][0]["id"];
  httplib::Headers h{{"x-store-id", store}};
  // Two of the four rows count: S1 and INV1 fall in December and give 3000 + 2000 = 5000. S0 is
  // dated a day before the start and the last row carries another store id, so dropping either
  // filter would change the sum.
  ASSERT_EQ(api.post("/api/_test/commissions",
                     {{"rows",
                       {{{"storeId", store}, {"salesmanId", rudi}, {"nota", "S1"}, {"jenis", "LAPANGAN"}, {"nominal", 3000}, {"createdAt", "2026-12-02T10:00:00Z"}},
                        {{"storeId", store}, {"salesmanId", rudi}, {"nota", "INV1"}, {"jenis", "RETAIL"}, {"nominal", 2000}, {"createdAt", "2026-12-05T10:00:00Z"}},
                        {{"storeId", store}, {"salesmanId", rudi}, {"nota", "S0"}, {"jenis", "LAPANGAN"}, {"nominal", 9000}, {"createdAt", "2026-11-30T10:00:00Z"}},
                        {{"storeId", "lain"}, {"salesmanId", rudi}, {"nota", "X"}, {"jenis", "LAPANGAN"}, {"nominal", 1}, {"createdAt", "2026-12-02T10:00:00Z"}}}}})
                .status,
            200);
  auto r = api.get("/api/mobile/komisi?start=2026-12-01&end=2026-12-31", owner, h);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  // The whole object is compared, so a missing or additional field fails too.
  EXPECT_EQ(r.body["ringkasan"], (json::array({{{"salesmanId", rudi}, {"nama", "Rudi"}, {"jumlahNota", 2}, {"nominal", 5000}, {"belumTertagih", 5000}, {"siapDibayar", 0}}})));
  ASSERT_EQ(r.body["rincian"].size(), 2u);
  // The note of December 5 is expected ahead of the one of December 2, although it was inserted
  // after it.
  EXPECT_EQ(r.body["rincian"][0], (json{{"nota", "INV1"}, {"salesmanId", rudi}, {"tanggal", "2026-12-05"}, {"konteks", "RETAIL"}, {"status", "AKRUAL"}, {"tertagih", 0}, {"nominal", 2000}}));
  // Month 13 does not exist: the answer is a 400, not an empty report.
  EXPECT_EQ(api.get("/api/mobile/komisi?start=2026-12-01&end=2026-13-01", owner, h).status, 400);
  // The store header is the same as the owner's, so the 403 comes from the KASIR's role.
  EXPECT_EQ(api.get("/api/mobile/komisi", kasir, h).status, 403);
}
