// The catalogue pull writes its products as text straight from the rows; the text must be what the JSON tree of
// the same rows dumps to, byte for byte, for every value a stored row can hold.
#include <gtest/gtest.h>

#include <httplib.h>

#include "api.h"
#include "catalog.h"
#include "db.h"

using qiro::Db;
using qiro::json;
using qiro::ProductWriter;

namespace {

// The replace handler turns invalid UTF-8 into the replacement character; the default strict
// handler would throw on such a row. The other arguments give compact text with non-ASCII
// characters left as they are.
std::string tree_text(const json& row) { return qiro::product_json(row).dump(-1, ' ', false, json::error_handler_t::replace); }

struct Row {
  const char* what;
  std::vector<json> values;  // in the column order below
};

// Columns without a declared type keep each value's own storage class (text, integer, real, blob, null).
constexpr const char* kColumns =
    "kode, nama, barcode, hargajual, hargabeli, sisa, satuan, kategori, avatar, terjual, skala_qty, units, brand, "
    "item_type, batch_tracked, golongan_obat, zat_aktif, batas_per_transaksi, stokmin, keterangan, deleted, prices";

}  // namespace

// Each row is inserted raw, read back once, and turned into text two ways from the same statement:
// through the JSON tree and through ProductWriter. The two texts are then compared by index.
TEST(ProductWriter, WritesEachRowAsTheTreeDumpsIt) {
  Db db(":memory:");
  db.exec(std::string("CREATE TABLE products (") + kColumns + ")");
  const json N = nullptr;
  const std::vector<Row> rows = {
      {"plain", {"A1", "Apel", "899001", 5000, 3000, 10, "pcs", "Buah", N, 0, 1, "[]", N, N, 0, N, N, N, 0, N, 0, "[]"}},
      {"quotes, backslash, controls, emoji, accents",
       {"Q\"1", "Kopi \"Spesial\" \\ 1\n\tbaris\x01 ☕ café", N, 0, 0, 0, "pcs", "Minum\x7f", N, 0, 1, "[]", "Merk \"X\"",
        "GOODS", 1, N, N, N, 0, "catatan\r\n", 0, "[]"}},
      {"invalid UTF-8 is mended", {"B\xff", "Roti \xc3", N, 1, 1, 1, N, N, N, 0, 1, "[]", N, N, 0, N, N, N, 0, N, 0, "[]"}},
      {"decimal scales and negatives",
       {"G1", "Gula", N, 16000, 14000, 25500, "kg", "Sembako", N, 1, 1000, "[]", N, N, 0, N, N, N, -1500, N, 0, "[]"}},
      {"scale 10", {"G2", "Beras", N, 1, 2, 7, "kg", N, N, 120, 10, "[]", N, N, 0, N, N, N, 5, N, 0, "[]"}},
      {"an image path that needs encoding",
       {"C1", "Cokelat", N, 3000000000LL, 3000000001LL, 1, N, N, "produk/a b&c+é.png", 0, 1, "[]", N, N, 0, "OBAT_BEBAS",
        "Parasetamol", 2, 0, N, 0, "[]"}},
      {"an empty image path", {"C2", "Cokelat", N, 1, 1, 1, N, N, "", 0, 1, "[]", N, N, 0, N, N, N, 0, N, 0, "[]"}},
      {"units of its own",
       {"U1", "Susu", N, 1, 1, 1, N, N, N, 0, 1, R"([{"namaSatuan":"Pack","qtyDasar":12,"hargaJual":50000}])", N, N, 0, N,
        N, N, 0, N, 0, "[]"}},
      {"unreadable units", {"U2", "Susu", N, 1, 1, 1, N, N, N, 0, 1, "bukan json", N, N, 0, N, N, N, 0, N, 0, "[]"}},
      {"a price stored as text", {"T1", "Teh", N, "5000", 1, 1, N, N, N, 0, 1, "[]", N, N, 0, N, N, N, 0, N, 0, "[]"}},
      {"a stock stored as real", {"T2", "Teh", N, 1, 1, 2.5, N, N, N, 0, 1, "[]", N, N, 0, N, N, N, 0, N, 0, "[]"}},
      {"a code stored as a number", {1234, 5678, 899, 1, 1, 1, N, N, N, 0, 1, "[]", N, N, 0, N, N, 3.5, 0, N, 0, "[]"}},
  };
  for (const auto& r : rows) {
    // The column list has 22 names. A row with a value too few or too many would fail in SQLite
    // with a less telling message, so the label is printed here.
    ASSERT_EQ(r.values.size(), 22u) << r.what;
    // One mark plus 21 times ",?" gives the 22 placeholders.
    std::string marks = "?";
    for (size_t i = 1; i < r.values.size(); ++i) marks += ",?";
    db.run(std::string("INSERT INTO products (") + kColumns + ") VALUES (" + marks + ")", r.values);
  }
  // This puts a blob into a text column, so that storage class is compared as well. The same row
  // already carries the real stock 2.5.
  db.exec("UPDATE products SET nama = CAST('biner' AS BLOB) WHERE kode = 'T2'");

  std::vector<std::string> got, want;
  // The writer is constructed from a live statement, which exists only inside the callback, so it
  // is made at the first row and reused for the rest.
  std::optional<ProductWriter> w;
  // Ordering by rowid returns the rows as inserted, which is what lets got[i], want[i] and rows[i]
  // be matched by index.
  db.each("SELECT * FROM products ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
    if (!w) w.emplace(st);
    // A row the tree cannot be built from (a price stored as text) fails the pull either way.
    std::string text, tree;
    // The two conversions have separate try blocks, so a throw in the tree does not stop the
    // writer from being tried on the same row.
    try {
      tree = tree_text(qiro::row_json(st));
    } catch (const json::exception&) {
      tree = "(fails)";
    }
    try {
      w->append(text, st);
    } catch (const json::exception&) {
      // Replaces whatever append() had written before it threw, so both failures compare as the
      // same marker.
      text = "(fails)";
    }
    got.push_back(text);
    want.push_back(tree);
  });
  ASSERT_EQ(got.size(), rows.size());
  // Index 9 is the price stored as text. It is pinned because two failures compare equal below,
  // and the loop alone would also accept a row that both sides manage to write.
  EXPECT_EQ(got[9], "(fails)");
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << rows[i].what;
    if (got[i] != "(fails)") EXPECT_NO_THROW((void)json::parse(got[i])) << rows[i].what;
  }
}

TEST(ProductWriter, TheFullPullIsTheTreesTextWithEveryProduct) {
  qiro::test::Api api;
  auto s = api.seed({{"users", {{{"email", "w@toko.id"}, {"password", "pemilik-123"}}}},
                     {"stores",
                      {{{"name", "Toko \"Teks\" ☕"},
                        {"owner", "w@toko.id"},
                        {"products",
                         {{{"kode", "A1"}, {"nama", "Apel \"Merah\""}, {"hargajual", 5000}, {"hargabeli", 6000}, {"sisa", 10},
                           {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 4500}}}},
                           {"units", {{{"namaSatuan", "Dus"}, {"qtyDasar", 12}, {"hargaJual", 55000}}}}},
                          {{"kode", "G1"}, {"nama", "Gula"}, {"sisa", "25.5"}, {"skalaQty", 1000}},
                          {{"kode", "Z9"}, {"nama", "Zaitun ü"}}}}}}}});
  // A plain HTTP client is used because the comparison needs the raw bytes of the body, not parsed
  // JSON.
  httplib::Client c(api.q.url());
  auto r = c.Get("/api/mobile/pos/sync?qtyDesimal=1",
                 {{"Authorization", "Bearer " + s["users"][0]["token"].get<std::string>()},
                  {"x-store-id", s["stores"][0]["id"].get<std::string>()}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  json body = json::parse(r->body);
  // Parsing and dumping again must give the same bytes, so spacing, escapes and number format have
  // to match the JSON library's own, and a repeated key would show as a difference.
  EXPECT_EQ(r->body, body.dump(-1, ' ', false, json::error_handler_t::replace));
  ASSERT_EQ(body["products"].size(), 3u);
  EXPECT_EQ(body["products"][0]["nama"], "Apel \"Merah\"");
  // The buying price 6000 is above the selling price 5000, so the product is flagged as sold at a
  // loss.
  EXPECT_EQ(body["products"][0]["rugi"], true);
  EXPECT_EQ(body["products"][0]["units"].size(), 1u);
  // With scale 1000 the stock travels as the decimal text 25.5, not as the scaled integer 25500.
  EXPECT_EQ(body["products"][1]["sisa"], "25.5");
  // The price per type is listed beside the products and points back through kode_barang.
  EXPECT_EQ(body["prices"], json::array({{{"kode_barang", "A1"}, {"kode_tipe", "GROSIR"}, {"harga", 4500}}}));
  EXPECT_EQ(body["store"]["nama"], "Toko \"Teks\" ☕");
}
