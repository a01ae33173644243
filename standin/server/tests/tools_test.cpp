// Notifications with read state per user, tasks with their write right checked on every write, the setup guide
// from the store's rows, and the open update manifest.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// Gives each test its own server with one store, an owner and a second member with the role KASIR.
// The constructor seeds them and keeps both tokens and the store header, so a test can send the
// same call as either user.
struct Toko {
  // Declared first, so the server is running before the constructor body seeds it and is destroyed
  // last.
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;
  Toko() {
    auto s = api.seed({{"users", {{{"email", "o@alat.id"}, {"password", "pemilik-123"}}, {{"email", "s@alat.id"}, {"password", "staf-12345"}}}},
                       {"stores", {{{"name", "Toko Alat"}, {"owner", "o@alat.id"}, {"members", {{{"email", "s@alat.id"}, {"role", "KASIR"}}}}}}}});
    // The seed answer lists users in the order they were sent: index 0 is the owner and index 1
    // the member.
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Changes the member's TOOLS level while the existing token stays in use, so tests can see a new
  // right take effect without a new sign-in. ASSERT_EQ needs a void function and leaves this
  // method alone, not the calling test.
  void tools(int level) {
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", "s@alat.id"}, {"levels", {{"TOOLS", level}}}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
};

}  // namespace

TEST(Notifications, ReadStateIsEachUsersOwnAndCountsComeBack) {
  Toko t;
  // The creation times are fixed an hour apart, so the newest-first order checked below does not
  // depend on how fast the rows are inserted.
  auto add = t.api.post("/api/_test/notifications",
                        {{"storeId", t.store},
                         {"items", {{{"category", "STOK"}, {"title", "Stok gula menipis"}, {"createdAt", "2026-12-19T01:00:00.000Z"}},
                                    {{"category", "LAPORAN"}, {"title", "Laporan harian"}, {"createdAt", "2026-12-19T02:00:00.000Z"}},
                                    {{"category", "STOK"}, {"title", "Stok kopi habis"}, {"severity", "DANGER"}, {"createdAt", "2026-12-19T03:00:00.000Z"}}}}});
  ASSERT_EQ(add.status, 200);
  auto f = t.api.get("/api/mobile/notifications?limit=30", t.owner, t.h);
  ASSERT_EQ(f.status, 200) << f.body.dump();
  EXPECT_EQ(f.body["unread"], 3);
  EXPECT_EQ(f.body["unreadByCategory"]["STOK"], 2);
  EXPECT_EQ(f.body["items"][0]["title"], "Stok kopi habis");  // newest first
  EXPECT_TRUE(f.body["items"][0]["readAt"].is_null());
  // The category and limit narrow the items, not the counts: one item comes back while "unread"
  // remains the total of 3 across categories.
  auto stok = t.api.get("/api/mobile/notifications?limit=1&category=STOK", t.owner, t.h);
  EXPECT_EQ(stok.body["items"].size(), 1u);
  EXPECT_EQ(stok.body["unread"], 3);

  // This is the coffee notice, a STOK item, so reading it must lower both counts: the total from 3
  // to 2 and STOK from 2 to 1.
  std::string id = f.body["items"][0]["id"];
  auto r = t.api.post("/api/mobile/notifications", {{"intent", "mark_read"}, {"id", id}}, t.owner, t.h);
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["unread"], 2);
  EXPECT_EQ(r.body["unreadByCategory"]["STOK"], 1);
  // The other member still has all three unread.
  EXPECT_EQ(t.api.get("/api/mobile/notifications?limit=30", t.staf, t.h).body["unread"], 3);

  auto nf = t.api.post("/api/mobile/notifications", {{"intent", "mark_read"}, {"id", "999999"}}, t.owner, t.h);
  EXPECT_EQ(nf.status, 404);
  EXPECT_EQ(nf.body["message"], "Notifikasi tidak ditemukan.");
  // With a category, mark_all leaves the others alone: the last unread STOK item is marked and the
  // LAPORAN one remains, hence 1. Without a category, the next call clears that as well.
  auto all = t.api.post("/api/mobile/notifications", {{"intent", "mark_all"}, {"category", "STOK"}}, t.owner, t.h);
  EXPECT_EQ(all.body["unread"], 1);
  EXPECT_EQ(all.body["unreadByCategory"]["STOK"], 0);
  EXPECT_EQ(t.api.post("/api/mobile/notifications", {{"intent", "mark_all"}}, t.owner, t.h).body["unread"], 0);

  // A limit of zero and an unknown category are refused, not silently adjusted or ignored.
  EXPECT_EQ(t.api.get("/api/mobile/notifications?limit=0", t.owner, t.h).status, 400);
  EXPECT_EQ(t.api.get("/api/mobile/notifications?limit=30&category=RAHASIA", t.owner, t.h).status, 400);
  EXPECT_EQ(t.api.get("/api/mobile/notifications?limit=30", "", t.h).status, 401);
}

TEST(Tasks, WritesNeedTheRightEachTime) {
  Toko t;
  // The title is sent with spaces around it and comes back trimmed. A null description is accepted
  // like an absent one.
  auto buat = t.api.post("/api/mobile/tasks", {{"intent", "buat"}, {"title", "  Cek stok gula "}, {"description", nullptr}, {"dueDate", "2026-12-19T18:00:00Z"}}, t.owner, t.h);
  ASSERT_EQ(buat.status, 201) << buat.body.dump();
  std::string id = buat.body["task"]["id"];
  EXPECT_EQ(buat.body["task"]["title"], "Cek stok gula");
  EXPECT_EQ(buat.body["task"]["source"], "MANUAL");
  // Trimming happens before the check for an empty title, so three spaces count as no title.
  auto kosong = t.api.post("/api/mobile/tasks", {{"intent", "buat"}, {"title", "   "}}, t.owner, t.h);
  EXPECT_EQ(kosong.status, 400);
  EXPECT_EQ(kosong.body["message"], "Judul tugas wajib diisi.");
  EXPECT_EQ(t.api.post("/api/mobile/tasks", {{"intent", "buat"}, {"title", "x"}, {"dueDate", "besok"}}, t.owner, t.h).status, 400);

  auto list = t.api.get("/api/mobile/tasks", t.owner, t.h);
  EXPECT_EQ(list.body["canWrite"], true);
  // One task, so the two refused creations above left no row behind.
  ASSERT_EQ(list.body["tasks"].size(), 1u);

  // A member at level 1 reads but may not write; at level 2 writes.
  t.tools(1);
  auto baca = t.api.get("/api/mobile/tasks", t.staf, t.h);
  ASSERT_EQ(baca.status, 200) << baca.body.dump();
  EXPECT_EQ(baca.body["canWrite"], false);
  // All three intents are tried, since a check on creation alone would still let a reader complete
  // or delete the owner's task. The id is a real one, so the 403 cannot stem from a missing task.
  for (const json& body : {json{{"intent", "buat"}, {"title", "Tugas staf"}}, json{{"intent", "selesai"}, {"id", id}},
                           json{{"intent", "hapus"}, {"id", id}}}) {
    auto w = t.api.post("/api/mobile/tasks", body, t.staf, t.h);
    EXPECT_EQ(w.status, 403) << body.dump();
    EXPECT_EQ(w.body["message"], "Anda tidak punya izin mengubah tugas.");
  }
  t.tools(2);
  // The same token is now accepted, so the level is read on each request and not fixed at sign-in.
  // That the task can be completed also shows the refused delete did nothing.
  EXPECT_EQ(t.api.post("/api/mobile/tasks", {{"intent", "selesai"}, {"id", id}}, t.staf, t.h).status, 200);
  // Completed tasks drop out of the default list and appear again when selesai=1 is asked for.
  EXPECT_EQ(t.api.get("/api/mobile/tasks", t.owner, t.h).body["tasks"].size(), 0u);
  auto semua = t.api.get("/api/mobile/tasks?selesai=1", t.owner, t.h);
  ASSERT_EQ(semua.body["tasks"].size(), 1u);
  EXPECT_EQ(semua.body["tasks"][0]["isCompleted"], true);
  EXPECT_EQ(t.api.post("/api/mobile/tasks", {{"intent", "buka-lagi"}, {"id", id}}, t.staf, t.h).body["task"]["isCompleted"], false);
  EXPECT_EQ(t.api.post("/api/mobile/tasks", {{"intent", "hapus"}, {"id", id}}, t.staf, t.h).status, 200);
  // Deleting is not idempotent: the second attempt finds no task and gets 404.
  EXPECT_EQ(t.api.post("/api/mobile/tasks", {{"intent", "hapus"}, {"id", id}}, t.staf, t.h).status, 404);
  // Level 0 takes away reading too, whereas level 1 still allowed the list.
  t.tools(0);
  EXPECT_EQ(t.api.get("/api/mobile/tasks", t.staf, t.h).status, 403);
}

TEST(SetupGuide, StepsFromTheStoresRowsAndHabitsAfterwards) {
  Toko t;
  auto g = t.api.get("/api/mobile/setup-guide", t.owner, t.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["allRequiredDone"], false);
  // Progress counts 4 while 5 steps are listed: one step is optional and does not hold back
  // allRequiredDone.
  EXPECT_EQ(g.body["progress"]["total"], 4);
  EXPECT_EQ(g.body["steps"].size(), 5u);
  EXPECT_FALSE(g.body.contains("ritme"));
  // Marks the four required steps as done and adds one habit. The habits under "ritme" were absent
  // before and appear once the required steps are complete.
  ASSERT_EQ(t.api.post("/api/_test/panduan", {{"storeId", t.store}, {"langkahSelesai", {"profil", "produk", "transaksi", "supplier"}},
                                               {"ritme", {{{"key", "laci_tutup"}, {"title", "Tutup laci"}, {"cadence", "HARIAN"}}}}})
                .status,
            200);
  g = t.api.get("/api/mobile/setup-guide", t.owner, t.h);
  EXPECT_EQ(g.body["allRequiredDone"], true);
  EXPECT_EQ(g.body["tokoBaru"], true);
  std::vector<std::string> keys;
  for (const auto& h : g.body["ritme"]["pending"]) keys.push_back(h["key"]);
  // Just laci_tutup was posted, so transaksi_harian comes from the server itself and is placed
  // first. Comparing vectors checks the order as well as the contents.
  EXPECT_EQ(keys, (std::vector<std::string>{"transaksi_harian", "laci_tutup"}));
  // Moves the completion back by 8 days, which is long enough for the store to stop counting as
  // new.
  ASSERT_EQ(t.api.post("/api/_test/panduan", {{"storeId", t.store}, {"selesaiSejakHari", 8}}).status, 200);
  EXPECT_EQ(t.api.get("/api/mobile/setup-guide", t.owner, t.h).body["tokoBaru"], false);
}

TEST(UpdateManifest, OpenAndEmptyUntilSet) {
  Toko t;
  // No token and no store header are sent, as the manifest is open to callers who are not signed
  // in. Until one is set the answer is 204, with no body to parse.
  EXPECT_EQ(t.api.get("/unduh/mobile/latest.json").status, 204);
  json m = {{"version", "9.9.9"}, {"versionCode", 999}, {"url", "https://cloud.kovrapos.id/unduh/kovra.apk"}};
  ASSERT_EQ(t.api.post("/api/_test/pembaruan", {{"manifest", m}}).status, 200);
  auto a = t.api.get("/unduh/mobile/latest.json");
  EXPECT_EQ(a.status, 200);
  // The manifest is returned exactly as it was stored, with versionCode still a number and no
  // fields added.
  EXPECT_EQ(a.body, m);
}
