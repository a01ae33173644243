// Business assets: straight-line depreciation, paging of 30, the intents with their rights and refusals.
#include <gtest/gtest.h>

#include "api.h"
#include "assets.h"

using namespace qiro::test;

// Checks the depreciation arithmetic directly, then the asset routes over HTTP against a server
// started for each test. Those tests share the Aset fixture, which seeds a store with an owner and
// a cashier and posts every intent to one route. Within a test the order counts: codes, ids and
// conflicts depend on the assets and categories made before.
TEST(AssetDepreciation, StraightLineFromTheNextMonthHalfUpLastTakesTheRest) {
  // 1,000,000 over 3 months: 333,333.33 → 333,333, 333,333, then 333,334.
  auto d = qiro::depreciation("2025-01-15", 1'000'000, 0, 3, "2025-12");
  ASSERT_EQ(d.size(), 3u);
  // The month of purchase carries nothing: bought in January, the three months run from February
  // to April.
  EXPECT_EQ(d[0].periode, "2025-02");
  EXPECT_EQ(d[0].jumlah, 333'333);
  EXPECT_EQ(d[2].periode, "2025-04");
  EXPECT_EQ(d[2].jumlah, 333'334);
  // Half up: 1,001 over 2 months is 500.5 → 501, and the last month takes the remaining 500.
  auto h = qiro::depreciation("2025-01-01", 1'001, 0, 2, "2030-01");
  EXPECT_EQ(h[0].jumlah, 501);
  EXPECT_EQ(h[1].jumlah, 500);
  // Only the months up to now; residual kept out; no life, no depreciation.
  auto p = qiro::depreciation("2025-01-10", 1'500'000, 300'000, 12, "2025-03");
  ASSERT_EQ(p.size(), 2u);
  // (1,500,000 - 300,000) / 12 = 100,000 a month, and by March two months have passed.
  EXPECT_EQ(p[0].jumlah, 100'000);
  EXPECT_TRUE(qiro::depreciation("2025-01-10", 1'500'000, 0, 0, "2026-01").empty());
  // A residual equal to the price leaves nothing to spread.
  EXPECT_TRUE(qiro::depreciation("2025-01-10", 1'500'000, 1'500'000, 12, "2026-01").empty());
  EXPECT_EQ(qiro::money_text(1'500'000), "1500000.00");
}

namespace {
// Starts its own server and seeds it, so codes such as AST0001 begin afresh in each test.
struct Aset {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;
  Aset() {
    auto s = api.seed({{"users", {{{"email", "o@aset.id"}, {"password", "pemilik-123"}}, {{"email", "s@aset.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Aset"}, {"owner", "o@aset.id"}, {"members", {{{"email", "s@aset.id"}, {"role", "KASIR"}}}}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Posts as the owner unless another token is given.
  Answer intent(const json& b, const std::string& tok = "") { return api.post("/api/mobile/aset", b, tok.empty() ? owner : tok, h); }
};
}  // namespace

TEST(Assets, IntentsRightsAndRefusals) {
  Aset t;
  auto k1 = t.intent({{"intent", "kategori_create"}, {"kode", ""}, {"nama", "Elektronik"}, {"umurManfaatBulan", 48}});
  ASSERT_EQ(k1.status, 200) << k1.body.dump();
  // An empty kode asks the server for the next free one.
  EXPECT_EQ(k1.body["kode"], "KAT001");
  EXPECT_EQ(t.intent({{"intent", "kategori_create"}, {"kode", ""}, {"nama", "Kendaraan"}, {"umurManfaatBulan", 0}}).body["kode"], "KAT002");
  // Codes are compared without regard to case, so kat001 collides with the generated KAT001.
  EXPECT_EQ(t.intent({{"intent", "kategori_create"}, {"kode", "kat001"}, {"nama", "Lagi"}}).status, 409);

  json baru = {{"intent", "create"}, {"nama", "Etalase kaca 2 m"}, {"kategoriKode", "KAT001"}, {"tanggalPerolehan", "2024-01-10"},
               {"nilaiPerolehan", "1500000"}, {"nilaiResidu", "0"}, {"umurManfaatBulan", nullptr}, {"lokasi", "Depan"}, {"penanggungJawab", ""},
               {"noSeri", ""}, {"garansiBerakhir", nullptr}, {"keterangan", ""}};
  // The same body succeeds for the owner below, so the refusal here comes from the missing right.
  EXPECT_EQ(t.intent(baru, t.staf).status, 403);
  json lebih = baru;
  // One rupiah above the price, the smallest amount that breaks the rule.
  lebih["nilaiResidu"] = "1500001";
  auto r = t.intent(lebih);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body["message"], "Nilai residu tidak boleh melebihi nilai perolehan.");
  auto c = t.intent(baru);
  ASSERT_EQ(c.status, 200) << c.body.dump();
  std::string id = c.body["id"];
  auto d = t.api.get("/api/mobile/aset/" + id, t.owner, t.h);
  ASSERT_EQ(d.status, 200);
  EXPECT_EQ(d.body["kode"], "AST0001");
  EXPECT_EQ(d.body["nilaiPerolehan"], "1500000.00");
  EXPECT_TRUE(d.body["umurManfaatBulan"].is_null());
  // The category's 48 months apply: 31,250 a month from February 2024.
  EXPECT_EQ(d.body["penyusutan"][0]["periode"], "2024-02");
  EXPECT_EQ(d.body["penyusutan"][0]["jumlah"], "31250.00");

  // A move needs a destination, while the status change below passes with an empty one.
  EXPECT_EQ(t.intent({{"intent", "mutasi"}, {"id", id}, {"jenis", "PINDAH_LOKASI"}, {"ke", ""}}).status, 400);
  ASSERT_EQ(t.intent({{"intent", "mutasi"}, {"id", id}, {"jenis", "PINDAH_LOKASI"}, {"ke", "Gudang"}, {"alasan", "rapikan"}}).status, 200);
  ASSERT_EQ(t.intent({{"intent", "mutasi"}, {"id", id}, {"jenis", "STATUS"}, {"status", "PERBAIKAN"}, {"ke", ""}}).status, 200);
  d = t.api.get("/api/mobile/aset/" + id, t.owner, t.h);
  EXPECT_EQ(d.body["lokasi"], "Gudang");
  EXPECT_EQ(d.body["status"], "PERBAIKAN");
  // The newest mutation comes first, so index 1 is the earlier move away from Depan.
  EXPECT_EQ(d.body["mutasi"][1]["dari"], "Depan");

  // The asset still belongs to the category; the same request succeeds at the end, once the asset
  // is gone.
  EXPECT_EQ(t.intent({{"intent", "kategori_delete"}, {"id", "1"}}).status, 409);
  ASSERT_EQ(t.intent({{"intent", "pelepasan"}, {"id", id}, {"alasan", "dijual"}, {"nilaiPelepasan", nullptr}}).status, 200);
  json ubah = baru;
  ubah["intent"] = "update";
  ubah["id"] = id;
  // A disposed asset is closed: update, move and a second disposal each conflict, and only
  // deletion remains.
  EXPECT_EQ(t.intent(ubah).status, 409);
  EXPECT_EQ(t.intent({{"intent", "mutasi"}, {"id", id}, {"jenis", "PINDAH_LOKASI"}, {"ke", "X"}}).status, 409);
  EXPECT_EQ(t.intent({{"intent", "pelepasan"}, {"id", id}, {"alasan", "lagi"}}).status, 409);
  // Deleting needs the asset's own code as confirmation; another code is refused, while lower case
  // is accepted.
  EXPECT_EQ(t.intent({{"intent", "delete"}, {"id", id}, {"confirm", "AST0002"}}).status, 400);
  EXPECT_EQ(t.intent({{"intent", "delete"}, {"id", id}, {"confirm", "ast0001"}}).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/aset/" + id, t.owner, t.h).status, 404);
  EXPECT_EQ(t.intent({{"intent", "kategori_delete"}, {"id", "1"}}).status, 200);
}

// 65 assets make two full pages and one of 5; page 4 lies past the end and answers 200 with no
// rows.
TEST(Assets, PagesOfThirtyWithSummary) {
  Aset t;
  for (int i = 0; i < 65; i++)
    ASSERT_EQ(t.intent({{"intent", "create"}, {"nama", "Kursi " + std::to_string(i)}, {"tanggalPerolehan", "2025-01-01"}, {"nilaiPerolehan", "100000"}}).status, 200);
  std::vector<size_t> sizes;
  for (int p = 1; p <= 4; p++) {
    auto a = t.api.get("/api/mobile/aset?page=" + std::to_string(p), t.owner, t.h);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["totalCount"], 65);
    sizes.push_back(a.body["rows"].size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{30, 30, 5, 0}));
  auto f = t.api.get("/api/mobile/aset?search=Kursi%206&status=AKTIF", t.owner, t.h);
  EXPECT_EQ(f.body["totalCount"], 6);  // Kursi 6, 60-64
  // The summary covers the whole store, not the 6 rows the filter leaves.
  EXPECT_EQ(f.body["ringkasan"]["total"], 65);
  EXPECT_EQ(f.body["ringkasan"]["aktif"], 65);
  // 65 * 100,000; without a useful life or a category nothing is depreciated.
  EXPECT_EQ(f.body["ringkasan"]["nilaiBuku"], "6500000.00");
  EXPECT_EQ(t.api.get("/api/mobile/aset", t.staf, t.h).status, 403);
}

// Refusals come first, so the two entries planned afterwards are the whole schedule that the
// detail shows.
TEST(Assets, MaintenanceScheduleIsPlannedDoneAndShownOnTheDetail) {
  Aset t;
  std::string id = t.intent({{"intent", "create"}, {"nama", "Mesin kopi"}, {"tanggalPerolehan", "2025-01-01"}, {"nilaiPerolehan", "9000000"}}).body["id"];
  std::string rute = "/api/mobile/aset/" + id + "/perawatan";
  struct Kasus {
    json body;
    int status;
    const char* pesan;
  };
  // Each pesan needs only to occur within the message. The dotted "150.000" shows that grouped
  // digits are not accepted as an amount.
  const Kasus tolak[] = {
      {{{"intent", "jadwal"}, {"jenis", "  "}, {"biaya", "0"}}, 400, "jenis"},
      {{{"intent", "jadwal"}, {"jenis", "Servis"}, {"jatuhTempo", "2025-13-01"}}, 400, "Jatuh tempo harus berformat yyyy-MM-dd."},
      {{{"intent", "jadwal"}, {"jenis", "Servis"}, {"biaya", "150.000"}}, 400, "Biaya perawatan harus angka rupiah."},
      {{{"intent", "selesai"}, {"perawatanId", "999"}}, 404, "Jadwal perawatan tidak ditemukan."},
      {{{"intent", "hapus"}}, 400, "intent tidak dikenal: hapus"},
  };
  for (const auto& k : tolak) {
    auto r = t.api.post(rute, k.body, t.owner, t.h);
    EXPECT_EQ(r.status, k.status) << k.body.dump();
    // The default "" turns a missing message into a failed expectation instead of an exception.
    EXPECT_NE(r.body.value("message", "").find(k.pesan), std::string::npos) << r.body.dump();
  }
  // A member without the asset edit right, and another store's asset, are refused.
  EXPECT_EQ(t.api.post(rute, {{"intent", "jadwal"}, {"jenis", "Servis"}}, t.staf, t.h).status, 403);
  EXPECT_EQ(t.api.post("/api/mobile/aset/987654/perawatan", {{"intent", "jadwal"}, {"jenis", "Servis"}}, t.owner, t.h).status, 404);

  auto a = t.api.post(rute, {{"intent", "jadwal"}, {"jenis", "Ganti filter"}, {"jatuhTempo", "2025-09-01"}, {"biaya", "150000"}}, t.owner, t.h);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  // Added second but due earlier, and without a cost, to test both the sorting and the default of
  // "0.00".
  auto b = t.api.post(rute, {{"intent", "jadwal"}, {"jenis", "Kalibrasi"}, {"jatuhTempo", "2025-06-15"}}, t.owner, t.h);
  ASSERT_EQ(b.status, 201);
  // Marking the entry done does not move it: it still comes first by due date.
  ASSERT_EQ(t.api.post(rute, {{"intent", "selesai"}, {"perawatanId", b.body["id"]}}, t.owner, t.h).status, 200);
  auto d = t.api.get("/api/mobile/aset/" + id, t.owner, t.h);
  ASSERT_EQ(d.body["perawatan"].size(), 2u);
  // Earliest due first; cost as a decimal text like every amount.
  EXPECT_EQ(d.body["perawatan"][0], (json{{"id", b.body["id"]}, {"jenis", "Kalibrasi"}, {"jatuhTempo", "2025-06-15"}, {"biaya", "0.00"}, {"selesai", true}}));
  EXPECT_EQ(d.body["perawatan"][1]["biaya"], "150000.00");
  EXPECT_EQ(d.body["perawatan"][1]["selesai"], false);

  // Once disposed, the schedule is closed too.
  ASSERT_EQ(t.intent({{"intent", "pelepasan"}, {"id", id}, {"alasan", "dijual"}}).status, 200);
  EXPECT_EQ(t.api.post(rute, {{"intent", "jadwal"}, {"jenis", "Servis"}}, t.owner, t.h).status, 409);
  // This entry was never finished, so the conflict can only come from the disposal.
  EXPECT_EQ(t.api.post(rute, {{"intent", "selesai"}, {"perawatanId", a.body["id"]}}, t.owner, t.h).status, 409);
}
