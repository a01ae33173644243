// The store analysis: the demo run's findings, one per severity; tasks saved once per source; ratings kept and
// answered back; the run's states set by test control; the owner only.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

// Takes one seeded store through the analysis endpoint as a single story, where later steps build
// on what earlier ones left behind. It reads the demo run, saves a task twice, rates two findings,
// forces other run states and ends with the refusals for an ADMIN. The forced states come after
// the ratings because they make the run disappear.
TEST(Analysis, FindingsTasksOnceRatingsAndRunStates) {
  Api api;
  auto s = api.seed({{"users", {{{"email", "o@analisis.id"}, {"password", "pemilik-123"}}, {{"email", "a@analisis.id"}, {"password", "admin-1234"}}}},
                     {"stores", {{{"name", "Toko Analisis"}, {"owner", "o@analisis.id"}, {"members", {{{"email", "a@analisis.id"}, {"role", "ADMIN"}}}}}}}});
  std::string owner = s["users"][0]["token"], admin = s["users"][1]["token"], store = s["stores"][0]["id"];
  // The header selects the store that each call works on.
  httplib::Headers h{{"x-store-id", store}};
  auto g = api.get("/api/mobile/analysis", owner, h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["state"], "siap");
  EXPECT_EQ(g.body["canWrite"], true);
  EXPECT_EQ(g.body["cukupData"], false);
  const json& temuan = g.body["runTerakhir"]["temuan"];
  ASSERT_EQ(temuan.size(), 3u);
  std::vector<std::string> sev;
  for (const auto& t : temuan) sev.push_back(t["severity"]);
  EXPECT_EQ(sev, (std::vector<std::string>{"KRITIS", "PERHATIAN", "BAIK"}));
  EXPECT_EQ(temuan[1]["sourceRef"], "analisis:demo-1#1");
  // An unrated finding has no such key at all, which differs from the false stored further down.
  EXPECT_FALSE(temuan[1].contains("relevan"));

  json tugas = {{"intent", "simpan-tugas"}, {"sourceRef", "analisis:demo-1#0.1"}, {"judul", "Pesan ulang"}, {"uraian", "Temuan: x\ny"}};
  auto t1 = api.post("/api/mobile/analysis", tugas, owner, h);
  ASSERT_EQ(t1.status, 200) << t1.body.dump();
  EXPECT_EQ(t1.body["sudahAda"], false);
  // The same sourceRef again: the answer points to the first task, and the list still holds one.
  auto t2 = api.post("/api/mobile/analysis", tugas, owner, h);
  EXPECT_EQ(t2.body["sudahAda"], true);
  EXPECT_EQ(t2.body["id"], t1.body["id"]);
  EXPECT_EQ(api.get("/api/mobile/tasks", owner, h).body["tasks"].size(), 1u);

  // Finding 1 is rated before finding 0 and with the opposite value, so a rating stored by order
  // instead of by indeks would show.
  ASSERT_EQ(api.post("/api/mobile/analysis", {{"intent", "umpan-balik"}, {"runId", "demo-1"}, {"indeks", 1}, {"relevan", false}, {"judul", "j"}, {"catatan", nullptr}}, owner, h).status, 200);
  ASSERT_EQ(api.post("/api/mobile/analysis", {{"intent", "umpan-balik"}, {"runId", "demo-1"}, {"indeks", 0}, {"relevan", true}, {"judul", "j"}, {"catatan", nullptr}}, owner, h).status, 200);
  auto after = api.get("/api/mobile/analysis", owner, h).body["runTerakhir"]["temuan"];
  EXPECT_EQ(after[0]["relevan"], true);
  EXPECT_EQ(after[1]["relevan"], false);
  // The rating must be a boolean; a text is refused.
  EXPECT_EQ(api.post("/api/mobile/analysis", {{"intent", "umpan-balik"}, {"runId", "demo-1"}, {"indeks", 0}, {"relevan", "ya"}}, owner, h).status, 400);

  // The second value names the field that explains the missing run; kosong has none, so there just
  // the null run is checked.
  for (const auto& [mode, key] : std::vector<std::pair<std::string, std::string>>{{"berjalan", "sedangBerjalan"}, {"gagal", "errorTerakhir"}, {"kosong", ""}}) {
    ASSERT_EQ(api.post("/api/_test/analysis", {{"storeId", store}, {"mode", mode}}).status, 200);
    auto r = api.get("/api/mobile/analysis", owner, h).body;
    EXPECT_TRUE(r["runTerakhir"].is_null()) << mode;
    if (key == "sedangBerjalan") EXPECT_EQ(r[key], true);
    if (key == "errorTerakhir") EXPECT_TRUE(r[key].is_string());
  }
  // The ADMIN is refused for reading as well as for saving.
  EXPECT_EQ(api.get("/api/mobile/analysis", admin, h).status, 403);
  EXPECT_EQ(api.post("/api/mobile/analysis", tugas, admin, h).status, 403);
}
