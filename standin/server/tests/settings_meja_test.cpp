// Table-service settings: mode, the bill's percentages within 0-100 and what the bill then charges, stations
// and the category map, a numbered run of tables refused when reversed or too long, areas and tables.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Each test builds its own Resto, so a change made by one test is not seen through another's
// fixture. The two products exist for their categories, Makanan and Minuman, which the settings
// answer lists for the kitchen. "Meja 3" in area Teras is the code that the numbered run has to
// skip and the table that the last test edits.
struct Resto {
  Api api;
  std::string owner, kasir, store;
  httplib::Headers h;
  Resto() {
    auto s = api.seed({{"users", {{{"email", "o@meja.id"}, {"password", "pemilik-123"}}, {{"email", "k@meja.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Resto Atur"},
                          {"owner", "o@meja.id"},
                          {"members", {{{"email", "k@meja.id"}, {"role", "KASIR"}}}},
                          {"products", {{{"kode", "M1"}, {"nama", "Nasi"}, {"kategori", "Makanan"}, {"hargajual", 10000}},
                                        {{"kode", "D1"}, {"nama", "Teh"}, {"kategori", "Minuman"}, {"hargajual", 5000}}}},
                          {"meja", {{"area", {{{"nama", "Teras"}}}}, {"meja", {{{"kode", "Meja 3"}, {"area", "Teras"}}}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // An empty token means the owner, so a test names a token only when it checks a refusal for
  // somebody else. The whole Answer comes back because callers check the status, the body or both.
  Answer post(const json& b, const std::string& t = "") const {
    return api.post("/api/mobile/settings/layanan-meja", b, t.empty() ? owner : t, h);
  }
};

}  // namespace

TEST(TableSettings, ModeAndBillPercentagesWithinBounds) {
  Resto t;
  auto g = t.api.get("/api/mobile/settings/layanan-meja", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["mode"], "OFF");
  // The categories come from the seeded products; no station or map entry exists at this point.
  EXPECT_EQ(g.body["dapur"]["kategori"], json({"Makanan", "Minuman"}));
  EXPECT_EQ(g.body["meja"][0]["kode"], "Meja 3");
  EXPECT_EQ(g.body["meja"][0]["aktif"], true);
  // The cashier is a member of the store, yet is refused the read as well as the write below.
  EXPECT_EQ(t.api.get("/api/mobile/settings/layanan-meja", t.kasir, t.h).status, 403);
  EXPECT_EQ(t.post({{"intent", "set-mode"}, {"mode", "MEJA"}}, t.kasir).status, 403);
  EXPECT_EQ(t.post({{"intent", "set-mode"}, {"mode", "MEJA"}}).body["mode"], "MEJA");
  EXPECT_EQ(t.post({{"intent", "set-mode"}, {"mode", "LAIN"}}).status, 400);

  // 5.5 shows that a fractional percentage is accepted and comes back unrounded.
  auto ok = t.post({{"intent", "set-resto"}, {"serviceChargePersen", 5.5}, {"pajakRestoPersen", 10}, {"pajakRestoAktif", true}, {"pembulatanKelipatan", 500}});
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  // The whole object is compared, so a missing or an extra member fails as well as a wrong value.
  EXPECT_EQ(ok.body["resto"], json({{"serviceChargePersen", 5.5}, {"pajakRestoPersen", 10}, {"pajakRestoAktif", true}, {"pembulatanKelipatan", 500}}));
  // PBJT off keeps the typed rate for later but charges none.
  auto off = t.post({{"intent", "set-resto"}, {"serviceChargePersen", 0}, {"pajakRestoPersen", 10}, {"pajakRestoAktif", false}, {"pembulatanKelipatan", 0}});
  EXPECT_EQ(off.body["resto"]["pajakRestoPersen"], 10);
  EXPECT_EQ(off.body["resto"]["pajakRestoAktif"], false);
  // The value is json rather than a number because one row sends the text "10", which must be
  // refused although it reads as a valid rate.
  struct Salah { const char* key; json value; const char* message; };
  const Salah bad[] = {{"serviceChargePersen", 150, "Service charge harus 0-100%."}, {"serviceChargePersen", -1, "Service charge harus 0-100%."},
                       {"pajakRestoPersen", 100.5, "PBJT harus 0-100%."}, {"pajakRestoPersen", "10", "PBJT harus 0-100%."},
                       {"pembulatanKelipatan", 250, "Pembulatan harus 0, 100, 500 atau 1000."}};
  // Each round starts from in-range values and replaces a single key, so the 400 and its message
  // can be tied to that key.
  for (const auto& s : bad) {
    json b = {{"intent", "set-resto"}, {"serviceChargePersen", 5}, {"pajakRestoPersen", 10}, {"pajakRestoAktif", true}, {"pembulatanKelipatan", 0}};
    b[s.key] = s.value;
    auto r = t.post(b);
    EXPECT_EQ(r.status, 400) << s.key;
    EXPECT_EQ(r.body["message"], s.message) << s.key;
  }
  // The last accepted save set 0. The refused bodies carried 5, 150 or -1 here, so a partly
  // applied one would show.
  EXPECT_EQ(t.api.get("/api/mobile/settings/layanan-meja", t.owner, t.h).body["resto"]["serviceChargePersen"], 0);
}

TEST(TableSettings, NumberedRunSkipsTakenCodesAndRefusesReversedOrLongRanges) {
  Resto t;
  auto r = t.post({{"intent", "tambah-massal"}, {"awalan", "Meja"}, {"dari", 1}, {"sampai", 10}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  // 1 to 10 inclusive is ten codes. "Meja 3" is already taken, so nine are added and one is
  // skipped without failing the run.
  EXPECT_EQ(r.body, json({{"ditambah", 9}, {"dilewati", 1}}));
  EXPECT_EQ(t.api.get("/api/mobile/settings/layanan-meja", t.owner, t.h).body["meja"].size(), 10u);
  auto reversed = t.post({{"intent", "tambah-massal"}, {"awalan", "Meja"}, {"dari", 10}, {"sampai", 1}});
  EXPECT_EQ(reversed.status, 400);
  EXPECT_EQ(reversed.body["message"], "Nomor akhir harus sama dengan atau lebih besar dari nomor awal.");
  // The length is checked on the range asked for, before the codes already taken could shorten it.
  auto many = t.post({{"intent", "tambah-massal"}, {"awalan", "Meja"}, {"dari", 1}, {"sampai", 1000000}});
  EXPECT_EQ(many.status, 400);
  EXPECT_EQ(many.body["message"], "Paling banyak 200 meja sekaligus.");
  // Exactly 200 is still allowed, and none of the "Bar" codes is taken, so all of them are added.
  EXPECT_EQ(t.post({{"intent", "tambah-massal"}, {"awalan", "Bar"}, {"dari", 1}, {"sampai", 200}}).body["ditambah"], 200);
  // The run has only two tables, so it is the 23-character prefix that is refused.
  EXPECT_EQ(t.post({{"intent", "tambah-massal"}, {"awalan", "Prefiks terlalu panjang"}, {"dari", 1}, {"sampai", 2}}).status, 400);
  // 10 tables from the first run plus 200 from "Bar"; the three refused runs added nothing.
  EXPECT_EQ(t.api.get("/api/mobile/settings/layanan-meja", t.owner, t.h).body["meja"].size(), 210u);
}

TEST(TableSettings, StationsMapAreasAndTables) {
  Resto t;
  auto dapur = t.post({{"intent", "simpan-stasiun"}, {"nama", "Dapur"}, {"aktif", true}, {"bawaan", true}});
  ASSERT_EQ(dapur.status, 200) << dapur.body.dump();
  auto bar = t.post({{"intent", "simpan-stasiun"}, {"nama", "Bar"}, {"aktif", true}, {"bawaan", false}});
  // Both ids are read from the second answer, which lists Dapur before Bar. The first answer could
  // not hold the id of Bar.
  std::string id_dapur = bar.body["dapur"]["stasiun"][0]["id"], id_bar = bar.body["dapur"]["stasiun"][1]["id"];
  // A new default takes the mark from the old one.
  auto b2 = t.post({{"intent", "simpan-stasiun"}, {"id", id_bar}, {"nama", "Bar Kopi"}, {"urutan", 2}, {"aktif", false}, {"bawaan", true}});
  EXPECT_EQ(b2.body["dapur"]["stasiun"][0]["bawaan"], false);
  // Sending the id edits that station in place: the id stays while name, order, active flag and
  // default mark change.
  EXPECT_EQ(b2.body["dapur"]["stasiun"][1], json({{"id", id_bar}, {"nama", "Bar Kopi"}, {"urutan", 2}, {"aktif", false}, {"bawaan", true}}));
  EXPECT_EQ(t.post({{"intent", "simpan-stasiun"}, {"nama", std::string(41, 'x')}}).status, 400);
  // The expected value is parsed from text so that it is plainly an array holding one object;
  // nested braces in nlohmann json are easy to misread.
  EXPECT_EQ(t.post({{"intent", "set-peta-stasiun"}, {"kategori", "Minuman"}, {"stasiunId", id_bar}}).body["dapur"]["peta"],
            json::parse(R"([{"kategori":"Minuman","stasiunId":")" + id_bar + R"("}])"));
  // The category is a known one, so the 404 is about the station id.
  EXPECT_EQ(t.post({{"intent", "set-peta-stasiun"}, {"kategori", "Minuman"}, {"stasiunId", "tidak-ada"}}).status, 404);
  // Deleting a station sends its categories back to the default.
  EXPECT_EQ(t.post({{"intent", "hapus-stasiun"}, {"id", id_bar}}).body["dapur"]["peta"], json::array());

  auto g = t.api.get("/api/mobile/settings/layanan-meja", t.owner, t.h).body;
  std::string area = g["area"][0]["id"], meja = g["meja"][0]["id"];
  // The table is saved under the code it already has, which must not count as a clash with itself.
  auto m = t.post({{"intent", "simpan-meja"}, {"id", meja}, {"kode", "Meja 3"}, {"areaId", area}, {"kapasitas", 6}, {"urutan", 1}, {"aktif", false}});
  EXPECT_EQ(m.body["meja"][0]["kapasitas"], 6);
  EXPECT_EQ(m.body["meja"][0]["aktif"], false);
  // A run from 4 to 4 adds the single table "Meja 4", which the next save needs as its rival.
  t.post({{"intent", "tambah-massal"}, {"awalan", "Meja"}, {"dari", 4}, {"sampai", 4}});
  // "meja 4" clashes with "Meja 4", so codes are compared without regard to case.
  EXPECT_EQ(t.post({{"intent", "simpan-meja"}, {"id", meja}, {"kode", "meja 4"}, {"areaId", area}, {"kapasitas", 6}, {"urutan", 1}, {"aktif", true}}).status, 409);
  // Deleting an area keeps its tables, without an area.
  EXPECT_TRUE(t.post({{"intent", "hapus-area"}, {"id", area}}).body["meja"][0]["areaId"].is_null());
  // Teras was deleted just before, so the new area is the first in the list.
  EXPECT_EQ(t.post({{"intent", "simpan-area"}, {"nama", "Lantai 2"}}).body["area"][0]["nama"], "Lantai 2");
  // Meja 3 and Meja 4 existed, so one table is left; deleting the same id again then finds
  // nothing.
  EXPECT_EQ(t.post({{"intent", "hapus-meja"}, {"id", meja}}).body["meja"].size(), 1u);
  EXPECT_EQ(t.post({{"intent", "hapus-meja"}, {"id", meja}}).status, 404);
}
