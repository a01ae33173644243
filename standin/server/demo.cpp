// The demo store's catalogue: enough of a real shop that a new user can sell at once — a few hundred
// products with barcodes, packs and cartons, goods sold by weight, a drink with menu options, price types,
// customers, payment methods with QRIS and a loyalty rule.
#include "demo.h"

#include "catalog.h"
#include "util.h"

namespace qiro {

// Builds a fixed starter catalogue for a shop as one JSON object and can store a compiled-in PNG
// as one of the shop's images. demo_catalogue lists hand-written products first, then generates
// more from tables of names with plain arithmetic on the loop counters, so repeated calls give the
// same goods, prices and stock. Options, customers and settings follow, and a last pass over the
// products adds brands, thresholds and lot tracking by code. The sections refer to each other by
// code strings, so renaming a code means changing it wherever it is used. demo_qris_image is
// independent of the catalogue and writes to the database.
static const unsigned char kQrisPng[] = {
#include "demo_qris.inc"
};

// EAN-13 with its check digit, from the twelve digits before it.
static std::string ean13(const std::string& twelve) {
  // Digits at even indexes weigh 1 and those at odd indexes weigh 3. For "899000000001" the sum is
  // 8 + 27 + 9 + 3 = 47, so the check digit is 3. The caller must pass at least twelve decimal
  // digits, since neither length nor content is tested.
  int sum = 0;
  for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
  // The outer % 10 covers a sum that is already a multiple of ten: 10 - 0 would give 10, which is
  // not a single digit, and becomes 0.
  return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Zero-pads n to at least `width` digits: 11 gives "BRG011". A longer number is not cut to the
// width, but the whole text is limited to the buffer's 31 characters.
static std::string code(const char* prefix, int n, int width = 3) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
  return buf;
}

namespace {
// One generated group of goods: each brand in merek is combined with each variant in varian, so
// four brands and seven variants make 28 products. A null pack means the group has no larger sales
// unit, and isi, the number of base units in a pack, is then unused.
struct Family {
  const char* kategori;
  const char* satuan;
  std::vector<const char*> merek;
  std::vector<const char*> varian;
  int harga;  // base price of the family
  const char* pack = nullptr;  // a sales unit of several, e.g. "dus"
  int isi = 0;
};
}  // namespace

// Order matters inside: the generated codes continue from a running number, and the final pass
// finds products by the codes given here. Prices and costs are whole numbers throughout, so the
// divisions below truncate on purpose.
json demo_catalogue() {
  json products = json::array();
  // The first six keep their codes, so a catalogue pulled by an earlier version still matches.
  products.push_back({{"kode", "BRG001"}, {"nama", "Kopi Susu Gula Aren"}, {"kategori", "Minuman"}, {"satuan", "gelas"},
                      {"hargajual", 18000}, {"hargabeli", 9000}, {"sisa", 100}, {"barcode", ean13("899000000001")}});
  products.push_back({{"kode", "BRG002"}, {"nama", "Teh Manis"}, {"kategori", "Minuman"}, {"satuan", "gelas"},
                      {"hargajual", 6000}, {"hargabeli", 2500}, {"sisa", 200}, {"barcode", ean13("899000000002")}});
  products.push_back({{"kode", "BRG003"}, {"nama", "Roti Bakar Cokelat"}, {"kategori", "Makanan"}, {"satuan", "porsi"},
                      {"hargajual", 15000}, {"hargabeli", 7000}, {"sisa", 40}, {"barcode", ean13("899000000003")}});
  // The carton holds 24 bottles at 84000, or 3500 a bottle against 4000 singly. Its price is
  // stated on its own and is not derived from hargajual, so changing one leaves the other as it
  // was.
  products.push_back({{"kode", "BRG004"}, {"nama", "Air Mineral 600 ml"}, {"kategori", "Minuman"}, {"satuan", "botol"},
                      {"hargajual", 4000}, {"hargabeli", 2500}, {"sisa", 240}, {"barcode", ean13("899000000004")},
                      {"units", {{{"namaSatuan", "karton"}, {"qtyDasar", 24}, {"hargaJual", 84000}}}},
                      {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 3600}}}}});
  // Fractional stock is written as decimal text while whole counts are numbers, so a reader of
  // `sisa` must accept both. The barcode already has its thirteenth digit (2 + 5 × 3 = 17, hence
  // 3); passing it through ean13 would append a fourteenth.
  products.push_back({{"kode", "BRG005"}, {"nama", "Gula Pasir Curah"}, {"kategori", "Sembako"}, {"satuan", "kg"},
                      {"hargajual", 16000}, {"hargabeli", 14000}, {"sisa", "25.5"}, {"skalaQty", 1000},
                      {"barcode", "2000000000053"}});
  products.push_back({{"kode", "BRG006"}, {"nama", "Mi Goreng Instan"}, {"kategori", "Sembako"}, {"satuan", "bungkus"},
                      {"hargajual", 3500}, {"hargabeli", 2800}, {"sisa", 300}, {"barcode", ean13("899000000005")},
                      {"units", {{{"namaSatuan", "dus"}, {"qtyDasar", 40}, {"hargaJual", 130000}}}},
                      {"prices", {{{"kode_tipe", "GROSIR"}, {"harga", 3200}}, {{"kode_tipe", "MEMBER"}, {"harga", 3400}}}}});
  // Sold by weight or volume.
  products.push_back({{"kode", "BRG007"}, {"nama", "Beras Pandan Wangi Curah"}, {"kategori", "Sembako"}, {"satuan", "kg"},
                      {"hargajual", 15500}, {"hargabeli", 13000}, {"sisa", "120"}, {"skalaQty", 1000},
                      {"barcode", "2000000000077"}});
  products.push_back({{"kode", "BRG008"}, {"nama", "Minyak Goreng Curah"}, {"kategori", "Sembako"}, {"satuan", "liter"},
                      {"hargajual", 17000}, {"hargabeli", 15000}, {"sisa", "60.5"}, {"skalaQty", 10}});
  products.push_back({{"kode", "BRG009"}, {"nama", "Telur Ayam Negeri"}, {"kategori", "Sembako"}, {"satuan", "kg"},
                      {"hargajual", 28000}, {"hargabeli", 25000}, {"sisa", "30.25"}, {"skalaQty", 100}});
  // What the drink's options link to.
  products.push_back({{"kode", "OPS001"}, {"nama", "Extra Shot Espresso"}, {"kategori", "Tambahan"}, {"satuan", "shot"},
                      {"hargajual", 5000}, {"hargabeli", 2000}, {"sisa", 500}});
  products.push_back({{"kode", "OPS002"}, {"nama", "Topping Boba"}, {"kategori", "Tambahan"}, {"satuan", "porsi"},
                      {"hargajual", 4000}, {"hargabeli", 1500}, {"sisa", 300}});

  const std::vector<Family> families = {
      {"Minuman", "botol", {"Segar", "Tirta", "Sari", "Nusa"}, {"Teh Melati 350 ml", "Teh Apel 350 ml", "Jeruk 300 ml", "Soda Gembira 330 ml", "Kopi Dingin 240 ml", "Susu Cokelat 200 ml", "Yoghurt Stroberi 150 ml"}, 4500, "karton", 24},
      {"Makanan", "bungkus", {"Garuda", "Lezat", "Rasa"}, {"Keripik Singkong Balado", "Kacang Atom", "Biskuit Kelapa", "Wafer Cokelat", "Kerupuk Udang", "Roti Sobek Keju", "Pilus Pedas"}, 8500, "pak", 10},
      {"Sembako", "pcs", {"Cap Ikan", "Bunda", "Tani"}, {"Kecap Manis 275 ml", "Saus Sambal 340 ml", "Garam Beryodium 250 g", "Tepung Terigu 1 kg", "Santan Instan 65 ml", "Kaldu Ayam 100 g", "Mentega 200 g"}, 12000, "dus", 12},
      {"Kebersihan", "pcs", {"Bersih", "Wangi", "Kilau"}, {"Sabun Mandi 85 g", "Sampo Sachet 10 ml", "Pasta Gigi 120 g", "Deterjen Bubuk 800 g", "Sabun Cuci Piring 780 ml", "Pewangi Pakaian 900 ml", "Tisu Wajah 250 lembar"}, 9500, "dus", 24},
      {"Rokok & Korek", "bungkus", {"Merah", "Biru"}, {"Kretek 12 batang", "Filter 16 batang", "Mild 16 batang", "Korek Gas"}, 24000, "slop", 10},
      {"Alat Tulis", "pcs", {"Pena", "Cerdas"}, {"Pulpen Hitam", "Pensil 2B", "Buku Tulis 38 lembar", "Penghapus", "Spidol Papan", "Lakban Bening", "Map Plastik"}, 3500, "pak", 12},
      {"Obat & Kesehatan", "strip", {"Sehat", "Prima"}, {"Obat Sakit Kepala", "Obat Batuk Sirup 60 ml", "Minyak Kayu Putih 60 ml", "Plester Luka", "Vitamin C 500 mg", "Obat Maag Tablet", "Koyo Hangat"}, 7000, "box", 10},
      {"Bayi & Anak", "pcs", {"Mungil", "Ceria"}, {"Popok Bayi M 20", "Bedak Bayi 100 g", "Minyak Telon 60 ml", "Sabun Bayi 75 g", "Tisu Basah 50 lembar"}, 18000, nullptr, 0},
      {"Makanan Beku", "pak", {"Beku", "Prima"}, {"Nugget Ayam 500 g", "Sosis Sapi 500 g", "Bakso Ikan 250 g", "Kentang Goreng 1 kg", "Dimsum Ayam 10 pcs"}, 32000, nullptr, 0},
  };
  // The loop increments before use, so generated codes start at BRG011, clear of the hand-written
  // BRG001 to BRG009.
  int n = 10;
  for (size_t f = 0; f < families.size(); ++f) {
    const Family& fam = families[f];
    for (size_t m = 0; m < fam.merek.size(); ++m)
      for (size_t v = 0; v < fam.varian.size(); ++v) {
        ++n;
        // Spreads prices within a family by variant and brand, adding less than 4000 to the base.
        // The next line rounds to the nearest 500: base 4500 with v = 1 and m = 0 gives 5200, then
        // 5450 / 500 * 500 = 5000.
        int harga = fam.harga + static_cast<int>((v * 700 + m * 300) % 4000);
        harga = (harga + 250) / 500 * 500;
        // Cost is 70 percent of the price plus one point per step of v + m, capped at 84 percent
        // by the modulo, so it stays below the selling price. A price of 5000 at 71 percent costs
        // 3550.
        int modal = harga * (70 + static_cast<int>((v + m) % 15)) / 100;
        // The barcode body is "899" plus nine digits, the twelve that ean13 needs: n = 11 gives
        // 100000000 + 87109 = 100087109. Starting at 100000000 keeps these numbers apart from the
        // hand-written ones, and the step of 7919 keeps them distinct. Stock has six added except
        // where n is a multiple of 11, so a few products run low: n = 22 gives 814 % 90 = 4.
        json p = {{"kode", code("BRG", n)},
                  {"nama", std::string(fam.varian[v]) + " " + fam.merek[m]},
                  {"kategori", fam.kategori},
                  {"satuan", fam.satuan},
                  {"hargajual", harga},
                  {"hargabeli", modal},
                  {"sisa", static_cast<int>(((n * 37) % 90) + (n % 11 == 0 ? 0 : 6))},
                  {"barcode", ean13("899" + code("", 100000000 + n * 7919, 9).substr(0, 9))}};
        // The null test must come first, because a null pack cannot be turned into a JSON string.
        // Every second variant gets a pack at 8 percent off, rounded down to 500: 4500 × 24 =
        // 108000, 92 percent is 99360, stored as 99000. The extra braces make `units` an array
        // holding one object.
        if (fam.pack && v % 2 == 0)
          p["units"] = {{{"namaSatuan", fam.pack}, {"qtyDasar", fam.isi}, {"hargaJual", harga * fam.isi * 92 / 100 / 500 * 500}}};
        // The wholesale price is 90 percent rounded down to a hundred, so 4500 gives 4050 and then
        // 4000.
        if (v % 3 == 0) p["prices"] = {{{"kode_tipe", "GROSIR"}, {"harga", harga * 9 / 10 / 100 * 100}}};
        products.push_back(p);
      }
  }
  // A long tail of household goods in sizes and brands, so searching and scrolling behave as in a real shop.
  static const char* kBarang[] = {"Gunting", "Lem Kertas", "Baterai AA", "Baterai AAA", "Lampu LED", "Stopkontak",
                                  "Sendok Plastik", "Gelas Plastik", "Sedotan Kertas", "Kantong Plastik",
                                  "Sapu Ijuk", "Kain Lap", "Ember", "Gantungan Baju", "Payung Lipat", "Sandal Jepit"};
  static const char* kUkuran[] = {"Kecil", "Sedang", "Besar", "Jumbo"};
  static const char* kMerek[] = {"Prima", "Jaya", "Sentosa", "Makmur"};
  // The bound is on n, not i, so this loop fills up to BRG310 however many products the families
  // made; adding a family shortens this tail. Item changes fastest, then size, then brand: i = 0
  // is "Gunting Kecil Prima", i = 16 "Gunting Sedang Prima", i = 64 "Gunting Kecil Jaya". Names
  // repeat only after 16 × 4 × 4 = 256 steps. Barcode bodies start at 200000000, away from the
  // families' range.
  for (int i = 0; n < 310; ++i) {
    ++n;
    json p = {{"kode", code("BRG", n)},
              {"nama", std::string(kBarang[i % 16]) + " " + kUkuran[(i / 16) % 4] + " " + kMerek[(i / 64) % 4]},
              {"kategori", "Rumah Tangga"},
              {"satuan", "pcs"},
              {"hargajual", 2000 + (i % 23) * 1500},
              {"hargabeli", 1500 + (i % 23) * 1100},
              {"sisa", (i * 13) % 40 + 1},
              {"barcode", ean13("899" + code("", 200000000 + i * 104729, 9).substr(0, 9))}};
    products.push_back(p);
  }

  // `grup` defines the choices and `tempel` attaches groups to products by group id, keyed by
  // product code. Choices with a kodeBarang repeat the name, price and cost of OPS001 and OPS002,
  // so a change to those products must be made here too. Choices without one, such as the sugar
  // levels, carry no price.
  json opsi = {
      {"grup",
       {{{"id", "gula"}, {"nama", "Level Gula"}, {"tipe", "SATU"}, {"wajib", true}, {"maks", 1},
         {"items", {{{"id", "gula-normal"}, {"nama", "Normal"}}, {{"id", "gula-kurang"}, {"nama", "Kurang manis"}},
                    {{"id", "gula-tanpa"}, {"nama", "Tanpa gula"}}}}},
        {{"id", "tambahan"}, {"nama", "Tambahan"}, {"tipe", "BANYAK"}, {"wajib", false}, {"maks", 2},
         {"items", {{{"id", "shot"}, {"nama", "Extra shot"}, {"kodeBarang", "OPS001"}, {"namaBarang", "Extra Shot Espresso"},
                     {"harga", 5000}, {"hargabeli", 2000}},
                    {{"id", "boba"}, {"nama", "Boba"}, {"kodeBarang", "OPS002"}, {"namaBarang", "Topping Boba"},
                     {"harga", 4000}, {"hargabeli", 1500}},
                    {{"id", "es-sedikit"}, {"nama", "Es sedikit"}}}}},
        {{"id", "suhu"}, {"nama", "Suhu"}, {"tipe", "SATU"}, {"wajib", true}, {"maks", 1},
         {"items", {{{"id", "suhu-dingin"}, {"nama", "Dingin"}}, {{"id", "suhu-panas"}, {"nama", "Panas"}}}}}}},
      {"tempel", {{"BRG001", {"gula", "tambahan"}}, {"BRG002", {"suhu", "gula"}}}}};

  // kode_tipe_harga must name a code from priceTypes in the settings below, or be null for a
  // customer without a price type.
  json customers = json::array({
      {{"kode", "PLG00001"}, {"nama", "Bu Ani Lestari"}, {"kode_tipe_harga", "MEMBER"}, {"nohp", "081200000001"}},
      {{"kode", "PLG00002"}, {"nama", "Pak Budi Santoso"}, {"kode_tipe_harga", nullptr}, {"nohp", "081200000002"}},
      {{"kode", "PLG00003"}, {"nama", "Warung Sejahtera"}, {"kode_tipe_harga", "GROSIR"}, {"nohp", "081200000003"},
       {"alamat", "Jl. Pasar Baru No. 7, Bandung"}},
      {{"kode", "PLG00004"}, {"nama", "Citra Dewi"}, {"kode_tipe_harga", nullptr}},
  });

  // The priceTypes codes are the ones that product prices and customers refer to; dropping GROSIR
  // or MEMBER here would leave those references without a definition.
  json settings = {
      {"alamat", "Jl. Contoh No. 1, Bandung"},
      {"notelp", "022-000000"},
      {"tagline", "Lengkap, dekat, hemat"},
      {"pajakppn", 0},
      {"struk_penutup", "Terima kasih sudah berbelanja!\nBarang yang sudah dibeli tidak dapat ditukar."},
      {"priceTypes", {{{"kode", "UMUM"}, {"nama", "Umum"}}, {{"kode", "GROSIR"}, {"nama", "Grosir"}}, {{"kode", "MEMBER"}, {"nama", "Member"}}}},
      {"paymentMethods", {{{"nama", "TUNAI"}}, {{"nama", "QRIS"}}, {{"nama", "TRANSFER"}}, {{"nama", "KARTU DEBIT"}}}},
      {"opsi", opsi},
      {"loyalitas", {{"aktif", true}, {"ambangTransaksi", 3}, {"ambangNominal", "0"}, {"diskonPersen", 5}, {"berlakuBarang", true},
                     {"berlakuJasa", false}}},
      {"maxKursi", 10},
  };
  // Brands, low-stock thresholds and one lot-tracked product, for Kelola Barang and stock in.
  for (auto& p : products) {
    // The loop takes products by reference, so these additions land in the catalogue itself. Codes
    // that match no test pass through unchanged.
    const std::string kode = p["kode"];
    if (kode == "BRG001" || kode == "BRG002") p["brand"] = "Kedai Kovra";
    if (kode == "BRG006") p["brand"] = "Sedap Rasa";
    // A threshold of 50 against a stock of 40 puts this product below its minimum from the start,
    // as does 40 against 30.25 for BRG009.
    if (kode == "BRG003") p["stokmin"] = 50;
    if (kode == "BRG009") p["stokmin"] = "40";
    if (kode == "BRG003") p["batchTracked"] = true;
  }
  json suppliers = json::array({{{"kode", "UMUM"}, {"nama", "Umum"}},
                                {{"kode", "SUP001"}, {"nama", "CV Sumber Pangan"}},
                                {{"kode", "SUP002"}, {"nama", "UD Roti Segar"}}});
  // The lot's quantity equals the 40 in stock given for BRG003, so lots and stock agree; change
  // both together. Its supplier must be a code from the list above.
  json lots = json::array({{{"kode", "BRG003"}, {"batch", "RB-2612-01"}, {"expired", "2027-01-15"}, {"qty", 40}, {"supplier", "SUP002"}}});
  return {{"settings", settings}, {"products", products}, {"customers", customers}, {"suppliers", suppliers}, {"lots", lots}};
}

std::string demo_qris_image(Db& db, const std::string& store_id) {
  // A fresh random id on each call means that calling this twice for one store inserts two images.
  std::string id = random_hex(16);
  // The length comes from sizeof because PNG data contains zero bytes that would end a C string
  // early. json::binary keeps the bytes as one binary value instead of an array of numbers.
  db.run("INSERT INTO images(id, store_id, mime, data, created_at) VALUES (?,?,?,?,?)",
         {id, store_id, "image/png", json::binary(std::vector<uint8_t>(kQrisPng, kQrisPng + sizeof kQrisPng)), iso_now()});
  return image_url(json("/uploads/" + id + ".png"));
}

}  // namespace qiro
