// Requests a web page or a member could send to break the server: each is refused with a 4xx, the server stays
// up, and nothing it holds changes.
#include <gtest/gtest.h>
#include <zlib.h>

#include "api.h"
#include "http.h"

using namespace qiro::test;

namespace {

// Compresses in one go: deflateBound gives the largest possible output for this stream, so a
// single Z_FINISH call has room to complete. The input length must fit in zlib's 32-bit uInt.
std::string gzip(const std::string& data) {
  z_stream zs{};
  // Adding 16 to the window bits of 15 asks zlib for a gzip header and trailer instead of its own
  // wrapper.
  deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The state the hostile requests are measured against: a store with an owner, a KASIR member, one
// product, one customer and exactly one recorded sale, K-1. Tests count on that sale, so adding
// another here breaks their counts.
struct Shop {
  Api api;
  std::string owner, kasir, store;
  std::string auth_owner, auth_kasir;  // raw header lines

  Shop() {
    auto s = api.seed({{"users", {{{"email", "o@usil.id"}, {"password", "pemilik-123"}},
                                  {{"email", "k@usil.id"}, {"password", "kasir-1234"}}}},
                       {"stores",
                        {{{"name", "Toko Usil"},
                          {"owner", "o@usil.id"},
                          {"members", {{{"email", "k@usil.id"}, {"role", "KASIR"}}}},
                          {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"sisa", 100}}}},
                          {"customers", {{{"kode", "P1"}, {"nama", "Bu Ani"}}}}}}}});
    // Tokens are read by position, so the users must stay in the order of the fixture: owner
    // first, then kasir. A missing value throws here, as null does not convert to a string.
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    // Every line ends in \r\n, so request() can put the block straight into a raw request and
    // further header lines can follow it.
    auth_owner = "Authorization: Bearer " + owner + "\r\nx-store-id: " + store +
                 "\r\nx-device-id: dev-o\r\nx-device-secret: rahasia-o\r\n";
    auth_kasir = "Authorization: Bearer " + kasir + "\r\nx-store-id: " + store +
                 "\r\nx-device-id: dev-k\r\nx-device-secret: rahasia-k\r\n";
    // The same device identity as in auth_owner, in the form the HTTP client takes. The raw cases
    // thus come from the device that claimed seat 1 and made the first sale.
    httplib::Headers dev{{"x-store-id", store}, {"x-device-id", "dev-o"}, {"x-device-secret", "rahasia-o"}};
    EXPECT_EQ(api.post("/api/mobile/pos/device/claim", {{"deviceId", "dev-o"}}, owner, dev).body["seatNo"], 1);
    auto first = api.post("/api/mobile/pos/checkout", sale("K-1", "T0001", 1), owner, dev);
    EXPECT_EQ(first.status, 200) << first.body.dump();
  }

  // `qty` is json rather than an integer so that callers can choose its type. The extra pair of
  // braces around the item makes `items` an array holding one object.
  static json sale(const std::string& key, const std::string& nota, json qty) {
    return {{"transactionId", key}, {"nota", nota}, {"items", {{{"kode", "A1"}, {"jumlah", qty}, {"harga", 5000}}}}};
  }

  // Everything a refused request must leave as it was.
  json snapshot() {
    httplib::Headers h{{"x-store-id", store}};
    json sync = api.get("/api/mobile/pos/sync?qtyDesimal=1", owner, h).body;
    // A clock value would make two otherwise equal snapshots differ.
    sync.erase("serverTime");
    return {{"sales", api.get("/api/_test/sales").body},
            {"writes", api.get("/api/_test/writes").body},
            {"seats", api.get("/api/_test/seats").body},
            {"stores", api.get("/api/store", owner).body},
            {"devices", api.get("/api/mobile/pos/device", owner, h).body},
            {"sync", sync}};
  }
};

// `headers` must be complete lines, each ending in \r\n. "Connection: close" matters because
// raw_exchange reads until the server closes; on a connection kept open it would sit out its
// time-out. Content-Length counts the bytes as sent, so for a gzip body it is the compressed size.
std::string request(const std::string& method, const std::string& target, const std::string& headers,
                    const std::string& body = "", const std::string& type = "application/json") {
  std::string r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers;
  if (!body.empty() || method != "GET") r += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

}  // namespace

// Each case goes out as raw bytes and must get its exact status, leave the server answering, and
// leave the snapshot as it was. To add a case, append a row to the table; no other code needs to
// change.
TEST(Hostile, EveryHostileRequestIsRefusedAndChangesNothing) {
  Shop s;
  // 200,000 bytes in all, well under the 2 MiB body below, so it is the depth that is tried here
  // and not the size. A parser that calls itself for each level could run out of stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string over_cap(2 << 20, ' ');
  std::string chunked;
  // Chunk sizes are written in hex: 10000 is 65536. The 2,097,152 bytes split into exactly 32 such
  // chunks, which is why the size line can be fixed. A chunked body announces no total length, so
  // the server has to count while it reads.
  for (size_t i = 0; i < over_cap.size(); i += 65536) chunked += "10000\r\n" + over_cap.substr(i, 65536) + "\r\n";
  chunked += "0\r\n\r\n";
  // 64 MiB of one letter shrinks about a thousandfold, to some 65 KB. The compressed length alone
  // therefore looks harmless, and the refusal has to come from the size after inflating.
  const std::string bomb = gzip("{\"transactionId\":\"" + std::string(64 << 20, 'a') + "\"}");
  std::string many_headers;
  // All thousand lines together are under 10 KB, so the number of headers is what stands out, not
  // their length.
  for (int i = 0; i < 1000; ++i) many_headers += "X-" + std::to_string(i) + ": 1\r\n";
  // Gives the body as text, and `extra` adds fields to the item or replaces them, as with "harga".
  // The nota takes the first three characters of the key, so "K-wrap" gives "T9K-w"; keys that
  // differ only later would share a nota.
  auto sale = [](const std::string& key, json qty, json extra = json::object()) {
    json line = {{"kode", "A1"}, {"jumlah", qty}, {"harga", 5000}};
    for (auto& [k, v] : extra.items()) line[k] = v;
    return json{{"transactionId", key}, {"nota", "T9" + key.substr(0, 3)}, {"items", {line}}}.dump();
  };
  // Key and nota equal the recorded sale and only the quantity differs, 7 instead of 1, so the 409
  // can come only from comparing the payload.
  json changed = Shop::sale("K-1", "T0001", 7);  // the recorded key, another sale

  struct Case {
    const char* name;
    std::string raw;
    // The exact status is compared, not just any 4xx: the same nested body is expected to give 401
    // without a token and 400 with one, which shows that sign-in is checked before the body.
    int status;
  };
  // Most cases use the owner's headers so that they get past sign-in and the refusal is about the
  // content.
  const std::string& o = s.auth_owner;
  // The large numbers are picked to get past a simple check. 6917529027641081857 × 2 is
  // 13835058055282163714, which wraps to -4611686018427387902 in signed 64 bits and would pass as
  // "not more than the stock". The price of 9000000000000000000 and the move of 2^62 both still
  // fit in 64 bits, so they parse and must be refused by range. 2026-02-30 has the right shape but
  // is no day, and the byte \xff never occurs in UTF-8.
  const Case cases[] = {
      {"nested JSON before sign-in", request("POST", "/api/mobile/pos/checkout", "", deep, "text/plain"), 401},
      {"nested JSON signed in", request("POST", "/api/mobile/pos/checkout", o, deep, "text/plain"), 400},
      {"nested JSON on a public route", request("POST", "/api/auth/sign-in/email", "", deep, "text/plain"), 400},
      {"huge page of products", request("GET", "/api/mobile/products?page=553402344201519105", o), 400},
      {"huge page of customers", request("GET", "/api/mobile/customers?page=553402344201519105", o), 400},
      {"huge page of stock moves", request("GET", "/api/mobile/stock/moves?arah=masuk&page=553402344201519105", o), 400},
      {"chunked body over the cap",
       "POST /api/mobile/pos/checkout HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + o +
           "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, 413},
      {"gzip body inflating over the cap",
       request("POST", "/api/mobile/pos/checkout", o + "Content-Encoding: gzip\r\n", bomb), 413},
      {"a thousand headers", request("GET", "/api/health", many_headers), 431},
      {"quantity × unit wrapping negative",
       request("POST", "/api/mobile/pos/checkout", o, sale("K-wrap", 6917529027641081857LL, {{"unit_qty_dasar", 2}})), 400},
      {"quantity 1e300", request("POST", "/api/mobile/pos/checkout", o, sale("K-e300", 1e300)), 400},
      {"price beyond any money", request("POST", "/api/mobile/pos/checkout", o,
                                         sale("K-rich", 1, {{"harga", 9000000000000000000LL}})), 400},
      {"discount above the total",
       request("POST", "/api/mobile/pos/checkout", o,
               json{{"transactionId", "K-disc"}, {"nota", "T0009"}, {"discountNominal", 999999},
                    {"items", {{{"kode", "A1"}, {"jumlah", 1}, {"harga", 5000}}}}}.dump()), 400},
      {"negative service price",
       request("POST", "/api/mobile/layanan/checkout", o,
               json{{"idempotencyKey", "layanan-neg"}, {"items", {{{"nama", "Cuci"}, {"qty", 1}, {"hargajual", -5000}}}}}.dump()),
       400},
      {"stock move of 2^62 units",
       request("POST", "/api/mobile/stock/moves", o,
               json{{"arah", "MASUK"}, {"idempotencyKey", "tulis-big"},
                    {"cart", {{{"kode", "A1"}, {"nama", "Apel"}, {"jumlah", 4611686018427387904LL}}}}}.dump()), 400},
      {"device id of invalid UTF-8",
       request("POST", "/api/mobile/pos/device/claim",
               "Authorization: Bearer " + s.owner + "\r\nx-store-id: " + s.store +
                   "\r\nx-device-id: \xff\xfe\x80\r\nx-device-secret: r\r\n", "{}"), 400},
      {"device id with a line break", request("POST", "/api/mobile/pos/device/claim", o, json{{"deviceId", "a\nb"}}.dump()), 400},
      {"product code as a number", request("POST", "/api/mobile/products", o, json{{"kode", 123}, {"nama", "X"}}.dump()), 400},
      {"scale as text", request("POST", "/api/mobile/products", o, json{{"kode", "Z1"}, {"nama", "X"}, {"skalaQty", "10"}}.dump()), 400},
      {"name as a number", request("PUT", "/api/mobile/products/A1", o, json{{"nama", 5}}.dump()), 400},
      {"prices of bare numbers", request("PUT", "/api/mobile/products/A1", o, json{{"prices", {5}}}.dump()), 400},
      {"force as text", request("POST", "/api/mobile/pos/device/takeover", o,
                                json{{"targetDeviceId", "dev-o"}, {"force", "yes"}}.dump()), 400},
      {"customer status of another kind", request("PUT", "/api/mobile/customers/P1", o, json{{"status", 1}}.dump()), 400},
      {"unknown onboarding key", request("POST", "/api/mobile/onboarding", o,
                                         json{{"name", "Toko Baru"}, {"maxKursi", 99}}.dump()), 400},
      {"onboarding setting of the wrong type", request("POST", "/api/mobile/onboarding", o,
                                                       json{{"name", "Toko Baru"}, {"layananMejaMode", 5}}.dump()), 400},
      {"onboarding flag as text", request("POST", "/api/mobile/onboarding", o,
                                          json{{"name", "Toko Baru"}, {"useCash", "ya"}}.dump()), 400},
      {"same key, another sale", request("POST", "/api/mobile/pos/checkout", o, changed.dump()), 409},
      {"expense on 9999-99-99", request("POST", "/api/mobile/admin/expenses", o,
                                        json{{"nama", "Listrik"}, {"biaya", 1000}, {"tanggal", "9999-99-99"},
                                             {"idempotencyKey", "tulis-date"}}.dump()), 400},
      {"expense on 30 February", request("POST", "/api/mobile/admin/expenses", o,
                                         json{{"nama", "Listrik"}, {"biaya", 1000}, {"tanggal", "2026-02-30"},
                                              {"idempotencyKey", "tulis-feb"}}.dump()), 400},
      {"sale time that is no time", request("POST", "/api/mobile/pos/checkout", o,
                                            json{{"transactionId", "K-time"}, {"nota", "T0010"}, {"createdAt", "kemarin"},
                                                 {"items", {{{"kode", "A1"}, {"jumlah", 1}, {"harga", 5000}}}}}.dump()), 400},
      {"control character in a product name",
       request("POST", "/api/mobile/products", o, json{{"kode", "Z2"}, {"nama", "a\u0007b"}}.dump()), 400},
      {"broken JSON", request("POST", "/api/mobile/pos/checkout", o, "{\"transactionId\":"), 400},
      {"a member writing without the right",
       request("POST", "/api/mobile/admin/expenses", s.auth_kasir,
               json{{"nama", "Listrik"}, {"biaya", 1000}, {"tanggal", "2026-01-31"}, {"idempotencyKey", "tulis-k"}}.dump()),
       403},
      {"request log since a word", request("GET", "/api/_test/requests?since=abc", ""), 400},
      {"reset by a plain cross-site POST", request("POST", "/api/_test/reset", "", "", "text/plain"), 403},
  };
  // Taken once, before the first case, so a change made by one case also shows up in all the later
  // ones; look at the first failure.
  json before = s.snapshot();
  // Makes sure the snapshot holds real data. If the reads had failed, two equally empty snapshots
  // would compare as equal and prove nothing.
  ASSERT_EQ(before["sales"]["sales"].size(), 1u);
  for (const auto& c : cases) {
    // Adds the name of the case to every failure reported in this round of the loop.
    SCOPED_TRACE(c.name);
    std::string answer = raw_exchange(s.api.q.port, c.raw);
    // A connection closed without an answer gives 0, which no case expects, so it fails here as
    // well.
    EXPECT_EQ(raw_status(answer), c.status) << answer.substr(0, 400);
    // ASSERT ends the test, since no later case can tell anything once the server is gone. The
    // checks around it use EXPECT so that the other cases still run.
    ASSERT_EQ(s.api.get("/api/health").status, 200) << "the server is down";
    EXPECT_EQ(s.snapshot(), before);
  }
}

// A key repeated with an equal payload counts as a retry and gets the recorded answer; with a
// different payload it is refused. The test checks this for single requests and for batches, and
// across the two.
TEST(Hostile, ARecordedKeyWithTheSamePayloadIsStillAnsweredInSingleAndBatch) {
  Shop s;
  httplib::Headers dev{{"x-store-id", s.store}, {"x-device-id", "dev-o"}, {"x-device-secret", "rahasia-o"}};
  // The first sale again, alone and inside a batch beside a changed one: the first is answered as recorded,
  // the changed one is refused on its own row.
  auto again = s.api.post("/api/mobile/pos/checkout", Shop::sale("K-1", "T0001", 1), s.owner, dev);
  EXPECT_EQ(again.status, 200);
  // Three rows: K-1 as recorded with quantity 1, K-1 changed to 2, and the new key K-2. The
  // request as a whole still answers 200, because success or failure is told per row.
  auto batch = s.api.post("/api/mobile/pos/checkout/batch",
                          {{"transactions", {Shop::sale("K-1", "T0001", 1), Shop::sale("K-1", "T0001", 2),
                                             Shop::sale("K-2", "T0002", 2)}}},
                          s.owner, dev);
  ASSERT_EQ(batch.status, 200) << batch.body.dump();
  // Rows are matched to the transactions by position.
  const json& r = batch.body["results"];
  EXPECT_EQ(r[0]["ok"], true);
  EXPECT_EQ(r[0]["nota"], again.body["nota"]);
  EXPECT_EQ(r[1]["ok"], false);
  // The message is in Indonesian; "sudah dipakai" means "already used".
  EXPECT_NE(r[1]["error"].get<std::string>().find("sudah dipakai"), std::string::npos);
  EXPECT_EQ(r[2]["ok"], true);
  // K-1 from the Shop constructor and K-2 from the batch; neither the retries nor the changed row
  // added a sale.
  EXPECT_EQ(s.api.get("/api/_test/sales").body["sales"].size(), 2u);
  // K-2 was recorded by the batch with quantity 2. Sending it alone with 3 shows that a key
  // recorded in a batch also binds later single requests.
  auto single = s.api.post("/api/mobile/pos/checkout", Shop::sale("K-2", "T0002", 3), s.owner, dev);
  EXPECT_EQ(single.status, 409);
  EXPECT_EQ(single.body["code"], "IDEMPOTENCY_KEY_REUSED");
}

TEST(Hostile, AKioskLabelIsCutOnWholeCharactersAndAnIdWithControlsIsRefused) {
  Api api;
  auto seeded = api.seed({{"users", {{{"email", "o@kios.id"}, {"password", "pemilik-123"}}}},
                          {"stores", {{{"name", "Toko Kios"}, {"owner", "o@kios.id"}}}}});
  std::string owner = seeded["users"][0]["token"];
  httplib::Headers in_store{{"x-store-id", seeded["stores"][0]["id"]}};
  const std::string path = "/api/mobile/settings/attendance-terminals";
  std::string code = api.post(path, {{"intent", "terminal-create"}, {"label", "Tablet"}}, owner, in_store).body["kode"];
  // The literal is split because "\x01b" would be read as the single character 0x1b. The refused
  // attempt must not use up the code: the pairing below sends the same one and expects 200.
  EXPECT_EQ(api.post("/api/mobile/kiosk/pair", {{"code", code}, {"deviceId", "a\x01" "b"}, {"deviceLabel", "Tab"}}).status, 400);
  std::string label = "x";
  // The label comes to 1 + 30 × 5 = 151 bytes. The sixteenth pair starts at index 76, with "é" at
  // 76 and 77 and "€" at 78 to 80, so the longest cut on whole characters within 80 bytes keeps
  // 78.
  for (int i = 0; i < 30; ++i) label += "é€";  // 1 + 5 bytes a pair: byte 80 falls inside a "€"
  ASSERT_EQ(api.post("/api/mobile/kiosk/pair", {{"code", code}, {"deviceId", "d1"}, {"deviceLabel", label}}).status, 200);
  std::string kept = api.get(path, owner, in_store).body["terminals"][0]["deviceLabel"];
  EXPECT_LE(kept.size(), 80u);
  // Finding `kept` at position 0 means it is an unchanged beginning of the label.
  EXPECT_EQ(label.rfind(kept, 0), 0u);
  // A cut at exactly 80 bytes would pass both checks above and fail only here, on the first two
  // bytes of a "€".
  EXPECT_TRUE(qiro::valid_utf8(kept));
}
