// Route segments are taken from the path as it arrived and decoded one by one: a code holding "/" sent
// percent-encoded reaches its route instead of splitting into two segments.
#include <gtest/gtest.h>

#include "api.h"

using namespace qiro::test;

TEST(RawPath, EncodedSlashStaysInsideItsSegment) {
  Api api;
  auto s = api.seed({{"users", {{{"email", "o@jalur.id"}, {"password", "pemilik-123"}}}},
                     {"stores", {{{"name", "Toko Jalur"}, {"owner", "o@jalur.id"},
                                  {"customers", {{{"kode", "PB/2507/0001"}, {"nama", "Pelanggan Garis"}},
                                                 {{"kode", "A B"}, {"nama", "Pelanggan Spasi"}}}}}}}});
  std::string token = s["users"][0]["token"];
  httplib::Headers h{{"x-store-id", s["stores"][0]["id"].get<std::string>()}};

  struct Kasus {
    const char* path;
    int status;
    const char* nama;
  } cases[] = {
      {"/api/mobile/customers/PB%2F2507%2F0001", 200, "Pelanggan Garis"},
      {"/api/mobile/customers/pb%2f2507%2f0001", 404, ""},  // lower-case hex decodes too; the code differs in case
      {"/api/mobile/customers/A%20B", 200, "Pelanggan Spasi"},
      {"/api/mobile/customers/PB/2507/0001", 404, ""},  // unencoded it is three segments
      {"/api/mobile/customers/%C3%28", 400, ""},        // a segment that decodes to broken UTF-8
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    auto a = api.get(k.path, token, h);
    EXPECT_EQ(a.status, k.status) << a.body.dump();
    if (k.status == 200) EXPECT_EQ(a.body["customer"]["nama"], k.nama);
  }
  auto put = api.call("PUT", "/api/mobile/customers/PB%2F2507%2F0001", {{"nama", "Ganti Nama"}}, token, h);
  EXPECT_EQ(put.status, 200) << put.body.dump();
  EXPECT_EQ(put.body["kode"], "PB/2507/0001");
}
