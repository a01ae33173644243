// Store displays against a running qiro: one-time pairing codes, the playlist with its entity tag and the
// images it names, revocation, the hidden exit's credential answers, and the background templates.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

namespace {

// A store with two products and two people: the owner, who may release a display, and a cashier,
// who may not. A display has no user session; it turns a code into a token through pair and then
// shows that token with each playlist request.
struct Layar {
  Api api;
  std::string owner, kasir, store;

  Layar() {
    auto s = api.seed({{"users", {{{"email", "o@layar.id"}, {"password", "pemilik-123"}, {"name", "Pemilik"}},
                                  {{"email", "k@layar.id"}, {"password", "kasir-1234"}, {"name", "Kasir"}}}},
                       {"stores", {{{"name", "Toko Layar"}, {"owner", "o@layar.id"},
                                    {"members", {{{"email", "k@layar.id"}, {"role", "KASIR"}}}},
                                    {"products", {{{"kode", "KOPI"}, {"nama", "Kopi Susu"}, {"hargajual", 18000}},
                                                  {{"kode", "TEH"}, {"nama", "Teh Manis"}, {"hargajual", 8000}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
  }
  // The test hook makes a code whose time is shifted by the given milliseconds. With 0 the code
  // pairs; the expired case passes minus sixteen minutes. EXPECT is used since gtest's ASSERT
  // macros need a void function.
  std::string code(int64_t umur = 0) const {
    auto r = api.post("/api/_test/signage/code", {{"storeId", store}, {"umurMs", umur}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body["kode"];
  }
  // No user token is passed: the code is all the display has to show.
  Answer pair(const std::string& kode) const {
    return api.post("/api/signage/pair", {{"kode", kode}, {"deviceLabel", "TV depan"}});
  }
  // Makes a fresh code on each call, because a code pairs only once.
  std::string token() const {
    auto p = pair(code());
    EXPECT_EQ(p.status, 200) << p.body.dump();
    return p.body["token"];
  }
  // The user token is left empty and the display's own header identifies it. The tag is passed
  // bare, as the body gives it, and the quotes that If-None-Match requires are added here.
  Answer playlist(const std::string& token, const std::string& etag = "") const {
    httplib::Headers h{{"x-signage-token", token}};
    if (!etag.empty()) h.emplace("if-none-match", "\"" + etag + "\"");
    return api.get("/api/signage/playlist", "", h);
  }
  void slides(const json& list) const {
    ASSERT_EQ(api.post("/api/_test/signage/slides", {{"storeId", store}, {"slides", list}}).status, 200);
  }
};

TEST(Signage, ACodePairsOnceAndWrongOrExpiredCodesAreRefused) {
  Layar l;
  std::string kode = l.code();
  auto first = l.pair(kode);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["token"].get<std::string>().size(), 64u);
  // In order: the code just used, a number of five digits, letters, and a code past its time. All
  // four must give the same answer code.
  for (const std::string& bad : {kode, std::string("12345"), std::string("abcdef"), l.code(-16LL * 60 * 1000)}) {
    auto r = l.pair(bad);
    EXPECT_EQ(r.status, 400) << bad;
    EXPECT_EQ(r.body["code"], "PAIR_CODE_INVALID") << bad;
    EXPECT_FALSE(r.body["message"].get<std::string>().empty());
  }
}

TEST(Signage, PlaylistCarriesSlidesProductsImagesAndAnEtagAnswered304) {
  Layar l;
  // The image has to exist before the slides, since its path goes into the first of them.
  auto img = l.api.post("/api/_test/signage/image", {{"storeId", l.store}, {"lebar", 64}, {"tinggi", 48}});
  ASSERT_EQ(img.status, 200);
  std::string src = img.body["path"];
  ASSERT_EQ(l.api.post("/api/_test/store-settings",
                       {{"storeId", l.store},
                        {"set", {{"layarToko", {{"intervalPollMs", 5000}, {"jamTayang", "JAM_BUKA"}}},
                                 {"jamBuka", {{"sen", {"09:00", "17:00"}}}}}}})
                .status,
            200);
  // One slide of each of four kinds. HILANG is not a product of the store and must drop out
  // without spoiling its slide.
  l.slides({{{"jenis", "GAMBAR"}, {"gambar", src}, {"judul", "Promo"}, {"durasiDetik", 8}},
            {{"jenis", "PRODUK"}, {"produk", {"KOPI"}}, {"catatan", "Favorit"}},
            {{"jenis", "HARGA"}, {"produk", {"KOPI", "TEH", "HILANG"}}, {"kolom", 2}, {"tampilGambar", true}},
            {{"jenis", "POSTER"}, {"produk", {"TEH"}}, {"latar", "MERAH"}, {"latarTemplate", "senja"}}});
  std::string t = l.token();
  auto r = l.playlist(t);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const json& b = r.body;
  EXPECT_EQ(b["intervalPollMs"], 5000);
  EXPECT_EQ(b["layar"]["jamTayang"], "JAM_BUKA");
  EXPECT_EQ(b["toko"]["jamBuka"]["sen"][0], "09:00");
  ASSERT_EQ(b["slides"].size(), 4u);
  EXPECT_EQ(b["slides"][0]["judul"], "Promo");
  EXPECT_EQ(b["slides"][0]["durasiDetik"], 8);
  // A PRODUK slide carries its product as a single object, while the HARGA slide below carries a
  // list.
  EXPECT_EQ(b["slides"][1]["barang"]["nama"], "Kopi Susu");
  // The price was seeded as a number but reaches the display as text.
  EXPECT_EQ(b["slides"][1]["barang"]["harga"], "18000");
  EXPECT_EQ(b["slides"][2]["barang"].size(), 2u) << "a deleted or unknown product is left out";
  EXPECT_EQ(b["slides"][2]["barang"][1]["kode"], "TEH");
  EXPECT_EQ(b["slides"][3]["latarTemplate"], "senja");
  // Images are keyed by path and width joined with a bar, and the value is the address to fetch.
  // The slide itself keeps only the path.
  ASSERT_TRUE(b["gambar"].contains(src + "|1600"));
  EXPECT_EQ(b["gambar"].size(), 1u) << "products without an avatar need no image";
  // The header has the tag in quotes and the body has it without, so a display that reuses the
  // body's tag must add them.
  EXPECT_EQ(r.headers.find("ETag")->second, "\"" + b["etag"].get<std::string>() + "\"");

  // The image named by the payload is served as the real PNG.
  httplib::Client cli("127.0.0.1", l.api.q.port);
  auto png = cli.Get(b["gambar"][src + "|1600"].get<std::string>());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  // A PNG starts with the byte 0x89, followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(png->body.substr(1, 3), "PNG");

  auto same = l.playlist(t, b["etag"]);
  EXPECT_EQ(same.status, 304);
  // The display keeps its token; only the content changes, so the old tag no longer matches and a
  // full answer with a new tag follows.
  l.slides({{{"jenis", "TEKS"}, {"judul", "Baru"}}});
  auto changed = l.playlist(t, b["etag"]);
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.body["etag"], b["etag"]);
}

TEST(Signage, UnknownAndRevokedTokensAre401InvalidToken) {
  Layar l;
  std::string t = l.token();
  // The token works first, so the 401 further down is the effect of the revocation.
  EXPECT_EQ(l.playlist(t).status, 200);
  EXPECT_EQ(l.playlist("bukan-token").body["code"], "INVALID_TOKEN");
  ASSERT_EQ(l.api.post("/api/_test/signage/revoke", {{"storeId", l.store}}).status, 200);
  auto r = l.playlist(t);
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.body["code"], "INVALID_TOKEN");
}

TEST(Signage, ExitWrongCredentialsKeepThePairingOthersAre403OwnerRevokes) {
  Layar l;
  std::string t = l.token();
  // Leaving takes two proofs: the display's token in this header and a person's credentials in the
  // body.
  httplib::Headers h{{"x-signage-token", t}};
  auto wrong = l.api.post("/api/signage/exit", {{"username", "o@layar.id"}, {"password", "salah"}}, "", h);
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(wrong.body["code"], "INVALID_CREDENTIALS");
  EXPECT_EQ(l.playlist(t).status, 200) << "wrong credentials must not release the display";
  // The cashier's credentials are right, so the answer is 403 rather than 401, and the pairing
  // holds in this case too.
  auto cashier = l.api.post("/api/signage/exit", {{"username", "k@layar.id"}, {"password", "kasir-1234"}}, "", h);
  EXPECT_EQ(cashier.status, 403);
  EXPECT_EQ(l.playlist(t).status, 200);
  // The username is sent in capitals and still matches the owner's account.
  auto ok = l.api.post("/api/signage/exit", {{"username", "O@LAYAR.ID"}, {"password", "pemilik-123"}}, "", h);
  EXPECT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(l.playlist(t).status, 401);
  // The owner's credentials are still right, but the token went with the release, so the answer is
  // about the token.
  EXPECT_EQ(l.api.post("/api/signage/exit", {{"username", "o@layar.id"}, {"password", "pemilik-123"}}, "", h).body["code"],
            "INVALID_TOKEN");
}

TEST(Signage, BackgroundTemplateIsARealPngOfTheAskedWidth) {
  Layar l;
  httplib::Client cli("127.0.0.1", l.api.q.port);
  // The id contains an encoded space, so it must be decoded and accepted as it is.
  auto r = cli.Get("/resources/bg-template?id=a%20b&size=320");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
  // The height is the last field read and ends at byte 24: 8 of signature, 4 of chunk length, 4 of
  // chunk type, 4 of width, 4 of height. A shorter body would be read past its end below.
  ASSERT_GT(r->body.size(), 24u);
  // PNG stores numbers with the highest byte first. Each char passes through unsigned char because
  // a signed one of 0x80 or more would spread its sign into the upper bits. 320 is stored as 0, 0,
  // 1, 64: 1 × 256 + 64.
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(r->body[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(r->body[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(r->body[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(r->body[at + 3]));
  };
  EXPECT_EQ(r->body.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), 320u);
  // Only the width is asked for; the height follows at 16 to 9: 320 × 9 / 16 = 180.
  EXPECT_EQ(be32(20), 180u);
  auto none = cli.Get("/resources/bg-template?size=320");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

}  // namespace
