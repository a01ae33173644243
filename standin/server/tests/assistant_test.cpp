// The rule-based assistant over a seeded store: sales periods, charts that decode, stock answers, proposals that
// record one row only when the issuing user confirms them, and the assistant settings with their checks.
#include <cairo.h>
#include <gtest/gtest.h>

#include <ctime>

#include "api.h"

using namespace qiro::test;

namespace {

// Writes an instant in UTC with the milliseconds fixed at .000. For a four-digit year the text is
// 24 characters plus the terminator, which fits the 32-byte buffer.
std::string iso_utc(std::time_t t) {
  char b[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return b;
}

// Breaks an instant down in the machine's own time zone, unlike iso_utc. The period test needs
// this because it works out day, week and month by the local calendar.
std::tm local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Seeds one store with an owner, a KASIR member and an ADMIN member, and keeps their tokens and
// the store id so that the helpers can send a request as any of the three.
struct Toko {
  Api api;
  std::string owner, kasir, lain, store;
  httplib::Headers h;
  // Read once, before the constructor body runs, so the seeded sales are all placed relative to
  // the same instant.
  std::time_t now = std::time(nullptr);
  Toko(json extra_sales = json::array()) {
    // The two recent sales add up to 42500. The third lies 400 days back, longer than any month or
    // week, so its 999999 would show up at once in a total whose period filter let it through.
    json sales = {{{"total", 12500}, {"createdAt", iso_utc(now)}},
                  {{"total", 30000}, {"createdAt", iso_utc(now - 60)}},
                  {{"total", 999999}, {"createdAt", iso_utc(now - 400 * 86400)}}};
    for (auto& s : extra_sales) sales.push_back(s);
    // The order of the users matters, because their tokens are read back by index below. Of the
    // products, Gula (3 of at least 10) and Teh (1 of at least 2) are short, while Kopi (40 of at
    // least 5) is not.
    auto s = api.seed(
        {{"users",
          {{{"email", "o@asisten.id"}, {"password", "pemilik-123"}, {"username", "pemilik"}},
           {{"email", "k@asisten.id"}, {"password", "kasir-1234"}, {"username", "kasir1"}},
           {{"email", "l@asisten.id"}, {"password", "lain-12345"}, {"username", "admin"}}}},
         {"stores",
          {{{"name", "Toko Asisten"},
            {"owner", "o@asisten.id"},
            {"members", {{{"email", "k@asisten.id"}, {"role", "KASIR"}}, {{"email", "l@asisten.id"}, {"role", "ADMIN"}}}},
            {"products",
             {{{"kode", "B1"}, {"nama", "Gula Pasir 1kg"}, {"kategori", "Sembako"}, {"sisa", 3}, {"stokmin", 10}, {"satuan", "pcs"}},
              {{"kode", "B2"}, {"nama", "Kopi Bubuk"}, {"kategori", "Minuman"}, {"sisa", 40}, {"stokmin", 5}},
              {{"kode", "B3"}, {"nama", "Teh Celup"}, {"kategori", "Minuman"}, {"sisa", 1}, {"stokmin", 2}}}},
            {"customers", {{{"kode", "P1"}, {"nama", "Bu Sari"}, {"nohp", "081234567890"}}}},
            {"sales", sales}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    lain = s["users"][2]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Asks a question as the owner unless a token is given. Each request carries the same screen
  // context and declares that the caller can show proposals.
  Answer tanya(const std::string& message, const std::string& token = "", json extra = json::object()) const {
    json body = {{"message", message}, {"konteks", {{"routeId", "dashboard"}, {"judul", "Beranda"}}}, {"dukungUsulan", true}};
    // Runs after the defaults are set, so a key in extra replaces a default of the same name and
    // any other key is added beside them.
    for (auto& [k, v] : extra.items()) body[k] = v;
    return api.post("/api/ai/chat", body, token.empty() ? owner : token, h);
  }
  // Sends a proposal back with an empty message. It is passed on exactly as given, which lets a
  // test alter the id, tool or arguments first.
  Answer konfirmasi(const json& usulan, const std::string& token = "") const {
    return api.post("/api/ai/chat", {{"message", ""}, {"konfirmasi", usulan}}, token.empty() ? owner : token, h);
  }
  // Counts the entries of one array in a listing, read as the owner, so the result doesn't depend
  // on the rights of the member under test.
  int64_t count(const std::string& path, const char* key) const {
    auto a = api.get(path, owner, h);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return static_cast<int64_t>(a.body[key].size());
  }
  // Sets a member's right levels through the test route. The ASSERT returns from this helper only,
  // so after a failure here the calling test still runs on.
  void rights(const std::string& email, json levels) {
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", email}, {"levels", levels}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
};

}  // namespace

TEST(Assistant, SalesPerLocalPeriodCountTheStoresOwnRows) {
  // A sale on the first day of this local month: inside the month, inside the week only when the week began by then.
  std::time_t now = std::time(nullptr);
  // The expected figures depend on the date of the run, so they are worked out from the local
  // calendar instead of being fixed.
  std::tm t = local(now);
  std::tm first = t;
  first.tm_mday = 1;
  first.tm_hour = 10;
  first.tm_min = 0;
  first.tm_sec = 0;
  // Lets mktime find out whether daylight saving applies on the 1st. Keeping today's flag could
  // shift the time by an hour when the clocks changed during the month.
  first.tm_isdst = -1;
  std::time_t at = std::mktime(&first);
  // The extra sale is dated 10:00 on the 1st, so today's expected figures include it only on that
  // day and from that hour on.
  bool first_is_today = t.tm_mday == 1 && t.tm_hour >= 10;
  // tm_wday counts from Sunday as 0, so Monday gives (1 + 6) % 7 = 0 and Sunday gives (0 + 6) % 7
  // = 6.
  int monday_offset = (t.tm_wday + 6) % 7;  // days since this week's Monday
  // The 1st lies tm_mday - 1 days back. On Wednesday the 3rd that is 2 <= 2, so the 1st was this
  // week's Monday; on Wednesday the 4th it is 3 <= 2, so the 1st fell in the week before.
  bool in_week = t.tm_mday - 1 <= monday_offset;
  // Adds 7000 to the two recent sales: 42500 + 7000 = 49500 wherever the period holds all three.
  Toko k(json::array({{{"total", 7000}, {"createdAt", iso_utc(at)}}}));
  struct Row {
    const char* message;
    int64_t n, total;
  };
  const Row rows[] = {
      {"berapa omzet hari ini?", first_is_today ? 3 : 2, first_is_today ? 49500 : 42500},
      {"Penjualan minggu ini", in_week || first_is_today ? 3 : 2, in_week || first_is_today ? 49500 : 42500},
      {"omzet bulan ini", 3, 49500},
  };
  // Builds the expected amount independently of the server, with a dot before each group of three
  // digits counted from the right. For 49500 the dot comes at i = 2, where 5 - 2 = 3 digits
  // remain, giving Rp49.500.
  auto rp = [](int64_t v) {
    std::string d = std::to_string(v), out;
    for (size_t i = 0; i < d.size(); ++i) {
      if (i > 0 && (d.size() - i) % 3 == 0) out += '.';
      out += d[i];
    }
    return "Rp" + out;
  };
  for (const auto& r : rows) {
    auto a = k.tanya(r.message);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body["available"], true);
    std::string text = a.body["response"];
    // The figures must agree in both places where the answer shows them, the sentence here and the
    // table row below.
    EXPECT_NE(text.find(rp(r.total) + " dari " + std::to_string(r.n) + " transaksi"), std::string::npos) << r.message << ": " << text;
    EXPECT_NE(text.find("| " + std::to_string(r.n) + " | " + rp(r.total) + " |"), std::string::npos) << text;
    // No chart was asked for, so the key must be absent, not merely an empty list.
    EXPECT_FALSE(a.body.contains("gambar"));
  }
  // Without the report right the question is refused as the reports are.
  auto no = k.tanya("omzet hari ini", k.kasir);
  // A missing right shows as an HTTP status here, not as an ordinary chat answer with status 200.
  EXPECT_EQ(no.status, 403);
  EXPECT_EQ(no.body["message"], "Anda tidak punya izin melihat laporan penjualan.");
}

TEST(Assistant, ChartRequestDrawsAPngThatDecodes) {
  Toko k;
  // The chart request follows the question as a second paragraph in brackets. The period must
  // still be read from the question, as the caption checked below shows.
  auto a = k.tanya("omzet bulan ini\n\n(Sertakan grafik pendukung yang relevan — panggil tool reports.generate_chart.)");
  ASSERT_EQ(a.status, 200) << a.body.dump();
  ASSERT_EQ(a.body["gambar"].size(), 1u);
  EXPECT_EQ(a.body["gambar"][0]["caption"], "Grafik omzet bulan ini");
  std::string url = a.body["gambar"][0]["url"];
  // rfind with position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(url.rfind("/resources/image?src=", 0), 0u) << url;
  // The url is relative to the server, so a plain client on its port fetches it. The request
  // carries neither a token nor the store header, so the image must be served without them.
  httplib::Client cli("127.0.0.1", k.api.q.port);
  auto img = cli.Get(url);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->status, 200);
  EXPECT_EQ(img->get_header_value("Content-Type"), "image/png");
  // Keeps a read position in the response body for the callback below. It only points at the body,
  // so img has to outlive the decoding.
  struct Reader {
    const std::string* s;
    size_t at = 0;
  } rd{&img->body};
  // The lambda captures nothing, which is what lets it convert to cairo's plain function pointer.
  // Its state arrives through the closure argument, here the address of rd.
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* c, unsigned char* data, unsigned int len) -> cairo_status_t {
        auto* r = static_cast<Reader*>(c);
        // Cairo asks for exactly len bytes. A body that ends too early becomes a read error, which
        // fails the status check below, instead of a copy past the end of the string.
        if (r->at + len > r->s->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->s->data() + r->at, len);
        r->at += len;
        return CAIRO_STATUS_SUCCESS;
      },
      &rd);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  // The size is read from the decoded picture, so it proves more than the content type does.
  EXPECT_EQ(cairo_image_surface_get_width(s), 640);
  EXPECT_EQ(cairo_image_surface_get_height(s), 360);
  cairo_surface_destroy(s);
}

// Covers a match on part of a name, a name with no match, the low-stock table, the question about
// the current screen and the fallback answer to a message that asks for nothing known.
TEST(Assistant, StockAnswersAndTheHelpText) {
  Toko k;
  auto gula = k.tanya("stok gula");
  EXPECT_EQ(gula.body["response"], "Stok **Gula Pasir 1kg**: 3 pcs.");
  auto none = k.tanya("stok durian");
  EXPECT_EQ(none.body["response"], "Barang \"durian\" tidak ditemukan di katalog toko.");
  auto low = k.tanya("Stok menipis apa saja?");
  std::string t = low.body["response"];
  EXPECT_NE(t.find("Barang di bawah stok minimal (2)"), std::string::npos) << t;
  // Teh Celup was seeded without a satuan, so the "pcs" in its row is the server's default unit.
  EXPECT_NE(t.find("| Teh Celup | 1 pcs | 2 |"), std::string::npos) << t;
  EXPECT_NE(t.find("| Gula Pasir 1kg | 3 pcs | 10 |"), std::string::npos) << t;
  EXPECT_EQ(t.find("Kopi"), std::string::npos);
  EXPECT_EQ(low.body["aksi"]["href"], "/store/stock/low");
  // The title in the answer comes from the judul that tanya sends as context; the message itself
  // doesn't name the screen.
  auto page = k.tanya("jelaskan halaman ini");
  EXPECT_NE(page.body["response"].get<std::string>().find("**Beranda**"), std::string::npos);
  auto help = k.tanya("halo");
  EXPECT_NE(help.body["response"].get<std::string>().find("Saya bisa membantu"), std::string::npos);
}

TEST(Assistant, AProposalIsRecordedOnceAndOnlyAsIssued) {
  Toko k;
  auto a = k.tanya("daftarkan pelanggan Pak Budi Santoso 081299998888");
  ASSERT_EQ(a.status, 200) << a.body.dump();
  json u = a.body["usulan"];
  EXPECT_EQ(u["tool"], "customers.create");
  // Compares the whole object, so the phone number must have been cut off the name and no further
  // argument may appear.
  EXPECT_EQ(u["args"], json({{"nama", "Pak Budi Santoso"}, {"nohp", "081299998888"}}));
  EXPECT_FALSE(u.contains("peringatan"));
  ASSERT_TRUE(u["id"].is_string());
  // Counted after the proposal was issued, so the comparisons below measure the effect of the
  // confirmations alone.
  const int64_t before = k.count("/api/mobile/customers", "customers");

  // Forged: another operation under the same id, an id never issued, another member's confirmation.
  json forged = u;
  forged["tool"] = "users.delete";
  EXPECT_EQ(k.konfirmasi(forged).body, json({{"tercatat", false}, {"pesan", "Usulan tidak cocok dengan yang diberikan asisten."}}));
  json swapped = u;
  swapped["tool"] = "products.create";
  EXPECT_EQ(k.konfirmasi(swapped).body["tercatat"], false);
  json unknown = u;
  unknown["id"] = "u-palsu";
  EXPECT_EQ(k.konfirmasi(unknown).body, json({{"tercatat", false}, {"pesan", "Usulan tidak dikenal."}}));
  // The other member belongs to the same store, yet gets the same answer as for an id that was not
  // issued. A proposal is tied to the user who asked for it.
  EXPECT_EQ(k.konfirmasi(u, k.lain).body, json({{"tercatat", false}, {"pesan", "Usulan tidak dikenal."}}));
  // None of the four refused attempts added a customer. They didn't use up the proposal either,
  // since the owner's confirmation below still succeeds.
  EXPECT_EQ(k.count("/api/mobile/customers", "customers"), before);

  // The user's edit of an argument is taken; a second confirmation records nothing more.
  json edited = u;
  // alamat was not among the proposed arguments. Arguments may be changed or added before
  // confirming, while the tool has to stay as issued.
  edited["args"]["alamat"] = "Jl. Mawar 3";
  auto ok = k.konfirmasi(edited);
  EXPECT_EQ(ok.body, json({{"tercatat", true}}));
  // The repeat is told apart from an unknown id: the server still knows the proposal and reports
  // it as used.
  auto again = k.konfirmasi(edited);
  EXPECT_EQ(again.body, json({{"tercatat", false}, {"pesan", "Usulan ini sudah dipakai."}}));
  auto list = k.api.get("/api/mobile/customers?search=Budi", k.owner, k.h);
  ASSERT_EQ(list.body["customers"].size(), 1u) << list.body.dump();
  EXPECT_EQ(list.body["customers"][0]["alamat"], "Jl. Mawar 3");
  EXPECT_EQ(k.count("/api/mobile/customers", "customers"), before + 1);

  // A known phone is warned about.
  auto dup = k.tanya("daftarkan pelanggan Sari 081234567890");
  // The warning goes by the phone number alone: the name in the message is Sari, while the
  // customer on record is Bu Sari. The proposal is still made.
  EXPECT_EQ(dup.body["usulan"]["peringatan"], "No. HP 081234567890 sudah terdaftar atas nama Bu Sari.");
}

TEST(Assistant, ConfirmationRechecksTheRightAndTheRoutesChecks) {
  Toko k;
  // The cashier may read customers but not add them: the proposal is refused with the route's reason.
  auto a = k.tanya("daftarkan pelanggan Tono", k.kasir);
  // The cashier does get a proposal for a customer. The right to add one is checked when it is
  // confirmed, and the refusal comes back as tercatat false with a reason.
  auto r = k.konfirmasi(a.body["usulan"], k.kasir);
  EXPECT_EQ(r.body, json({{"tercatat", false}, {"pesan", "Anda tidak punya izin menambah pelanggan."}}));
  // An edit that empties the name fails the route's own check and leaves the proposal unused.
  auto p = k.tanya("tambah barang Kopi Susu Gula Aren harga 18rb");
  json u = p.body["usulan"];
  EXPECT_EQ(u["tool"], "products.create");
  // "18rb" is shorthand for 18 thousand. The message gives no purchase price, so that one is
  // proposed as 0.
  EXPECT_EQ(u["args"]["hargajual"], 18000);
  EXPECT_EQ(u["args"]["hargabeli"], 0);
  EXPECT_EQ(u["args"]["kategori"], "Sembako");  // one shared word each with Gula Pasir and Kopi Bubuk: the first by name
  // Lists the arguments that were guessed instead of read from the message. The name and the price
  // came from the user, so only the category is here.
  EXPECT_EQ(u["tebakan"], json::array({"kategori"}));
  json blank = u;
  // Two spaces instead of an empty string, so the check has to trim before it decides that the
  // name is missing.
  blank["args"]["nama"] = "  ";
  EXPECT_EQ(k.konfirmasi(blank).body, json({{"tercatat", false}, {"pesan", "Kode dan nama barang wajib diisi."}}));
  // Sends the untouched proposal under the same id, which works only because the failed attempt
  // above didn't mark it as used.
  EXPECT_EQ(k.konfirmasi(u).body, json({{"tercatat", true}}));
  auto prod = k.api.get("/api/mobile/products?search=Aren", k.owner, k.h);
  ASSERT_EQ(prod.body["products"].size(), 1u);
  EXPECT_EQ(prod.body["products"][0]["hargajual"], 18000);
  // Suppliers need the purchasing right.
  auto s = k.tanya("daftarkan supplier CV Sumber Makmur");
  EXPECT_EQ(k.konfirmasi(s.body["usulan"]).body, json({{"tercatat", true}}));
  auto s2 = k.tanya("daftarkan supplier Toko Lain", k.kasir);
  EXPECT_EQ(k.konfirmasi(s2.body["usulan"], k.kasir).body["pesan"], "Anda tidak punya izin menambah supplier.");
}

TEST(Assistant, ExpenseAmountsAndTheTypeChoice) {
  Toko k;
  struct Row {
    const char* message;
    const char* nama;
    int64_t biaya;
  };
  // Each row writes the amount differently: rb and ribu multiply by 1000, jt and juta by
  // 1,000,000. A comma is the decimal mark, so 1,5jt is 1500000, while the dot in Rp25.000
  // separates thousands. The name is what stands between "biaya" and the amount, with its capitals
  // kept.
  const Row rows[] = {{"catat biaya listrik 250rb", "listrik", 250000},
                      {"catat biaya beli es batu 50 ribu", "beli es batu", 50000},
                      {"Catat biaya Sewa Ruko 1,5jt", "Sewa Ruko", 1500000},
                      {"catat biaya gaji 2 juta", "gaji", 2000000},
                      {"catat biaya parkir Rp25.000", "parkir", 25000},
                      {"catat biaya bensin 15000", "bensin", 15000}};
  for (const auto& r : rows) {
    auto a = k.tanya(r.message);
    ASSERT_TRUE(a.body.contains("usulan")) << r.message << a.body.dump();
    EXPECT_EQ(a.body["usulan"]["args"]["nama"], r.nama) << r.message;
    EXPECT_EQ(a.body["usulan"]["args"]["biaya"], r.biaya) << r.message;
    // The store has no expense types yet, so there is nothing to choose from. This loop therefore
    // has to run before the types are created below.
    EXPECT_FALSE(a.body["usulan"].contains("pilihan"));
  }
  // Without an amount there is no proposal at all, rather than one with a cost of 0.
  EXPECT_FALSE(k.tanya("catat biaya listrik").body.contains("usulan"));
  for (const char* t : {"Operasional", "Gaji"})
    ASSERT_EQ(k.api.post("/api/mobile/expense-types", {{"intent", "create"}, {"nama", t}}, k.owner, k.h).status, 200);
  auto a = k.tanya("catat biaya listrik 250rb");
  json u = a.body["usulan"];
  // With types on record the proposal offers them as a choice, and bidang names the argument that
  // the chosen option belongs in.
  EXPECT_EQ(u["pilihan"], json({{"bidang", "tipe"}, {"label", "Tipe biaya"}, {"opsi", {"Operasional", "Gaji"}}}));
  // Does what a client would do: drops the list of options and puts the chosen one into the
  // arguments under the name given by bidang.
  u.erase("pilihan");
  u["args"]["tipe"] = "Operasional";
  EXPECT_EQ(k.konfirmasi(u).body, json({{"tercatat", true}}));
  auto list = k.api.get("/api/mobile/admin/expenses", k.owner, k.h);
  // Exactly one expense exists although the loop above drew six proposals, so a proposal that
  // isn't confirmed leaves no row.
  ASSERT_EQ(list.body["expenses"].size(), 1u) << list.body.dump();
  EXPECT_EQ(list.body["expenses"][0]["tipe"], "Operasional");
  EXPECT_EQ(list.body["expenses"][0]["biaya"], 250000);
}

TEST(Assistant, SwitchedOffStoreQueuedAnswersPlansAndLargeImages) {
  Toko k;
  // A 5,000,000-byte image is about 6.7 MB of Base64: above the API's usual 1 MB, within the chat's 8 MB.
  std::string b64((5000000 + 2) / 3 * 4, 'A');
  b64[b64.size() - 1] = '=';  // 5,000,000 = 3 × 1,666,666 + 2: one padding mark
  // The length works out as (5000000 + 2) / 3 = 1666667 groups in whole numbers, times 4 = 6666668
  // characters.
  auto img = k.tanya("Tolong lihat gambar ini.", "", {{"lampiran", {{"mimetype", "image/png"}, {"base64", b64}, {"fileName", "a.png"}}}});
  ASSERT_EQ(img.status, 200) << img.body.dump();
  // The answer must name the decoded size, not the length of the Base64 text, so the image has to
  // arrive whole.
  EXPECT_NE(img.body["response"].get<std::string>().find("5000000 byte"), std::string::npos) << img.body.dump();

  auto plan = k.tanya("bantu jual 2 kopi bubuk", "", {{"dukungRencana", true}, {"peta", {{"layar", "dashboard"}}}});
  // A plan is a list of steps in order: open the till, then add the item. The quantity is passed
  // as the string "2", not as a number.
  EXPECT_EQ(plan.body["rencana"]["langkah"],
            json::parse(R"([{"aksi":"buka","target":"kasir"},{"aksi":"tambah","target":"kopi bubuk","nilai":"2"}])"));
  // The same message without dukungRencana brings no plan, so a client that can't carry one out
  // isn't sent one.
  EXPECT_FALSE(k.tanya("bantu jual 2 kopi bubuk").body.contains("rencana"));

  // Queues two answers that the next two questions take in this order, whatever they ask. A third
  // question would be answered by the rules again.
  ASSERT_EQ(k.api.post("/api/_test/ai", {{"jawaban", {{{"available", false}, {"message", "Kuota habis."}},
                                                       {{"available", true}, {"response", "x"}, {"usulan", {{"tool", "customers.create"}, {"args", {{"nama", "Q"}}}}}}}}})
                .status,
            200);
  // This question would normally get the sales figures. The queued refusal replaces that answer
  // completely.
  EXPECT_EQ(k.tanya("omzet hari ini").body, json({{"available", false}, {"message", "Kuota habis."}}));
  auto q = k.tanya("apa saja");
  ASSERT_TRUE(q.body["usulan"]["id"].is_string());  // a scripted proposal is issued and can be confirmed
  EXPECT_EQ(k.konfirmasi(q.body["usulan"]).body, json({{"tercatat", true}}));

  // Both queued answers are used up by now, so the replies below come from the store's own switch.
  ASSERT_EQ(k.api.post("/api/_test/store-settings", {{"storeId", k.store}, {"set", {{"asistenAktif", false}}}}).status, 200);
  EXPECT_EQ(k.tanya("omzet hari ini").body, json({{"available", false}, {"message", "Asisten AI belum aktif untuk toko ini."}}));
  // A switched-off assistant is reported in the body, while the HTTP status stays 200.
  EXPECT_EQ(k.tanya("halo", "", {}).status, 200);
  // Posts directly because tanya would replace the empty token with the owner's. A missing login
  // is refused with 401 even though the assistant is off.
  EXPECT_EQ(k.api.post("/api/ai/chat", {{"message", "halo"}}, "", k.h).status, 401);
}

TEST(AssistantSettings, ReadRightsEditRightsAndTheTwelveFields) {
  Toko k;
  auto g = k.api.get("/api/mobile/settings/ai", k.owner, k.h);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  EXPECT_EQ(g.body["reportTime"], "21:00");
  EXPECT_EQ(g.body["expiryAlertDayOptions"], json({7, 14, 30, 60, 90}));
  EXPECT_TRUE(g.body["stockOptimizeLastRunDate"].is_null());
  // The staff list is sorted by username and includes the owner.
  EXPECT_EQ(g.body["staff"], json::parse(R"([{"username":"admin"},{"username":"kasir1"},{"username":"pemilik"}])"));
  EXPECT_EQ(g.body["can"], json({{"edit", true}}));
  auto no = k.api.get("/api/mobile/settings/ai", k.kasir, k.h);
  EXPECT_EQ(no.status, 403);
  EXPECT_EQ(no.body["message"], "Anda tidak punya izin melihat pengaturan asisten.");
  // Level 1 on SETTINGS is enough to read the page but not to change it, as can.edit shows here
  // and the refused PUT shows below.
  k.rights("k@asisten.id", {{"SETTINGS", 1}, {"POS", 3}});
  EXPECT_EQ(k.api.get("/api/mobile/settings/ai", k.kasir, k.h).body["can"]["edit"], false);

  // A complete valid body that the later cases change one key at a time. The recipients have stray
  // spaces, a trailing comma and a name in capitals on purpose.
  json twelve = {{"reportEnabled", true},       {"reportTime", "07:30"},  {"reportRecipients", " kasir1 ,ADMIN,"},
                 {"reportOnZeroSales", true},   {"lowStockAlert", false}, {"debtReminder", false},
                 {"weeklyAnalysis", true},      {"onboardingWa", false},  {"expiryAlert", true},
                 {"expiryAlertDays", 14},       {"stockOptimizeEnabled", true}, {"stockOptimizeIntervalDays", 14}};
  EXPECT_EQ(k.api.call("PUT", "/api/mobile/settings/ai", twelve, k.kasir, k.h).status, 403);
  auto put = k.api.call("PUT", "/api/mobile/settings/ai", twelve, k.owner, k.h);
  ASSERT_EQ(put.status, 200) << put.body.dump();
  // Reads the settings again instead of relying on the PUT's reply, so the values must really have
  // been stored.
  auto back = k.api.get("/api/mobile/settings/ai", k.owner, k.h);
  // Names are trimmed and the empty entry after the last comma is dropped. ADMIN is accepted for
  // the user admin, so case is ignored in matching, but the spelling typed is what is stored.
  EXPECT_EQ(back.body["reportRecipients"], "kasir1, ADMIN");
  EXPECT_EQ(back.body["expiryAlertDays"], 14);
  EXPECT_EQ(back.body["weeklyAnalysis"], true);

  struct Bad {
    const char* key;
    json value;
    const char* message;
  };
  // Each row breaks one rule. "7:30" lacks the leading zero, the recipients message names only the
  // unknown people and not kasir1, 10 and 5 are whole numbers outside the allowed choices, and a
  // key that isn't a setting is refused instead of ignored.
  const Bad bad[] = {{"reportTime", "24:00", "Jam kirim harus antara 00:00 dan 23:59 (HH:mm)."},
                     {"reportTime", "7:30", "Jam kirim harus antara 00:00 dan 23:59 (HH:mm)."},
                     {"reportRecipients", "kasir1, budi, siti", "Penerima bukan staf toko: budi, siti."},
                     {"expiryAlertDays", 10, "Horizon kadaluarsa harus salah satu pilihan."},
                     {"stockOptimizeIntervalDays", 5, "Jarak antar-optimasi harus 3, 7, 14 atau 30 hari."},
                     {"reportEnabled", "ya", "reportEnabled harus true atau false."},
                     {"bonus", true, "Kolom tidak dikenal: bonus."}};
  for (const auto& b : bad) {
    json body = twelve;
    body[b.key] = b.value;
    auto r = k.api.call("PUT", "/api/mobile/settings/ai", body, k.owner, k.h);
    EXPECT_EQ(r.status, 400) << b.key;
    EXPECT_EQ(r.body["message"], b.message) << b.key;
  }
  // The PUT wants the full set of fields: leaving one out is an error and doesn't mean "keep the
  // old value".
  json missing = twelve;
  missing.erase("debtReminder");
  EXPECT_EQ(k.api.call("PUT", "/api/mobile/settings/ai", missing, k.owner, k.h).status, 400);
  // The time from the accepted PUT is still there after the refused ones.
  EXPECT_EQ(k.api.get("/api/mobile/settings/ai", k.owner, k.h).body["reportTime"], "07:30");
}

TEST(AssistantSettings, ConfigurationsWithTheirChecksAndRetypedDelete) {
  Toko k;
  auto post = [&](json body, const std::string& token = "") {
    return k.api.post("/api/mobile/settings/ai", body, token.empty() ? k.owner : token, k.h);
  };
  // A null maxPrice means no upper limit, so it must come back as null and not as 0. The spaces
  // around the name are to be trimmed.
  auto add = post({{"intent", "stock_opt_add"}, {"name", " Barang Murah "}, {"minPrice", 0}, {"maxPrice", nullptr},
                   {"safetyBuffer", 1.5}, {"priority", 2}});
  ASSERT_EQ(add.status, 200) << add.body.dump();
  ASSERT_EQ(add.body["stockOptConfigs"].size(), 1u);
  json c = add.body["stockOptConfigs"][0];
  EXPECT_EQ(c["name"], "Barang Murah");
  EXPECT_TRUE(c["maxPrice"].is_null());
  EXPECT_EQ(c["safetyBuffer"], 1.5);
  struct Bad {
    json body;
    const char* message;
  };
  // Covers a name of blanks, a maximum below the minimum (4000 under 5000) and a buffer of 0. An
  // explicit null buffer is refused with the same message as 0.
  const Bad bad[] = {{{{"name", "  "}, {"minPrice", 0}}, "Nama konfigurasi wajib diisi."},
                     {{{"name", "X"}, {"minPrice", 5000}, {"maxPrice", 4000}}, "Harga maks harus kosong atau tidak kurang dari harga min."},
                     {{{"name", "X"}, {"minPrice", 0}, {"safetyBuffer", 0}}, "Safety buffer harus angka lebih dari 0."},
                     {{{"name", "X"}, {"minPrice", 0}, {"safetyBuffer", nullptr}}, "Safety buffer harus angka lebih dari 0."}};
  for (const auto& b : bad) {
    json body = b.body;
    body["intent"] = "stock_opt_add";
    auto r = post(body);
    EXPECT_EQ(r.status, 400) << body.dump();
    EXPECT_EQ(r.body["message"], b.message) << body.dump();
  }
  auto edit = post({{"intent", "stock_opt_edit"}, {"id", c["id"]}, {"name", "Murah"}, {"minPrice", 1000}, {"maxPrice", 20000},
                    {"safetyBuffer", 2}, {"priority", 1}});
  ASSERT_EQ(edit.status, 200) << edit.body.dump();
  EXPECT_EQ(edit.body["stockOptConfigs"][0]["maxPrice"], 20000);
  // An id that doesn't exist gives 404, which sets it apart from the 400 of a bad value.
  EXPECT_EQ(post({{"intent", "stock_opt_edit"}, {"id", 999}, {"name", "Y"}, {"minPrice", 0}}).status, 404);
  // Lowers the ADMIN member to read-only on settings, so the delete below fails for lack of the
  // right even though the typed name is correct.
  k.rights("l@asisten.id", {{"SETTINGS", 1}});
  EXPECT_EQ(post({{"intent", "stock_opt_delete"}, {"id", c["id"]}, {"confirm", "Murah"}}, k.lain).status, 403);
  auto wrong = post({{"intent", "stock_opt_delete"}, {"id", c["id"]}, {"confirm", "Mura"}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body["message"], "Nama yang diketik tidak sama dengan nama konfigurasi.");
  // The typed name is trimmed and compared without regard to case. It must match the current name,
  // Murah, which the edit above put in place of Barang Murah.
  auto del = post({{"intent", "stock_opt_delete"}, {"id", c["id"]}, {"confirm", "  murah "}});
  ASSERT_EQ(del.status, 200) << del.body.dump();
  EXPECT_TRUE(del.body["stockOptConfigs"].empty());
}

TEST(AssistantTasks, ATaskRemembersItsSourceAndScreen) {
  Toko k;
  auto t = k.api.post("/api/mobile/tasks",
                      {{"intent", "buat"}, {"title", "Cek stok gula"}, {"description", "Stok gula 3"}, {"dueDate", "2026-12-20"},
                       {"source", "ASISTEN"}, {"sourcePath", "/dashboard"}},
                      k.owner, k.h);
  ASSERT_EQ(t.status, 201) << t.body.dump();
  EXPECT_EQ(t.body["task"]["source"], "ASISTEN");
  EXPECT_EQ(t.body["task"]["sourcePath"], "/dashboard");
  // source accepts only known values, so an unknown one is refused and not stored as free text.
  EXPECT_EQ(k.api.post("/api/mobile/tasks", {{"intent", "buat"}, {"title", "x"}, {"source", "HACK"}}, k.owner, k.h).status, 400);
  // sourcePath takes a path within the app, such as /dashboard above; a full URL is refused.
  EXPECT_EQ(k.api.post("/api/mobile/tasks", {{"intent", "buat"}, {"title", "x"}, {"sourcePath", "http://x"}}, k.owner, k.h).status, 400);
}

TEST(Assistant, PhotoIntakeProposesAProductOnlyToAMemberWhoMayAddOne) {
  Toko k;
  const std::string ask =
      "Panggil tool products.create SEKARANG untuk barang pada foto ini — jangan menjawab dengan teks lebih dulu, dan jangan "
      "menyebut kartu konfirmasi.";
  // The image data is the same for each file, so any difference between the answers must come from
  // the file name.
  auto foto = [](const std::string& name) { return json{{"lampiran", {{"mimetype", "image/jpeg"}, {"base64", "/9j/4AAQ"}, {"fileName", name}}}}; };
  struct Row {
    const char* file;
    const char* nama;  // "" = no proposal
  };
  // Hyphens and underscores become spaces, the extension is dropped and each word gets a capital,
  // so "teh-botol-350ml.png" gives Teh Botol 350ml. Camera names, bare timestamps, papan-klip and
  // an empty name say nothing about the product and bring no proposal.
  const Row rows[] = {{"kopi-susu_gula aren.jpg", "Kopi Susu Gula Aren"}, {"teh-botol-350ml.png", "Teh Botol 350ml"},
                      {"IMG_2041.jpg", ""},  {"papan-klip.jpg", ""}, {"20240101_123000.jpg", ""}, {"", ""}};
  for (const auto& r : rows) {
    auto a = k.tanya(ask, "", foto(r.file));
    ASSERT_EQ(a.status, 200) << r.file << a.body.dump();
    if (*r.nama == '\0') {
      EXPECT_FALSE(a.body.contains("usulan")) << r.file << a.body.dump();
      continue;
    }
    ASSERT_TRUE(a.body["usulan"]["id"].is_string()) << r.file << a.body.dump();
    EXPECT_EQ(a.body["usulan"]["tool"], "products.create");
    EXPECT_EQ(a.body["usulan"]["args"]["nama"], r.nama) << r.file;
    // A file name holds no price, so it stays 0 for the user to fill in.
    EXPECT_EQ(a.body["usulan"]["args"]["hargajual"], 0);
  }
  // The guessed category comes from the catalogue; the filled-in proposal records one product with its opening stock.
  auto a = k.tanya(ask, "", foto("kopi-bubuk_sachet.jpg"));
  json u = a.body["usulan"];
  EXPECT_EQ(u["args"]["nama"], "Kopi Bubuk Sachet");
  // The words kopi and bubuk both occur in the seeded Kopi Bubuk, whose category is Minuman.
  EXPECT_EQ(u["args"]["kategori"], "Minuman");
  EXPECT_EQ(u["tebakan"], json::array({"kategori"}));
  u["args"]["hargajual"] = 18000;
  u["args"]["stokAwal"] = 12;
  // Posts directly because this confirmation also carries kanal, which the konfirmasi helper has
  // no way to send.
  auto ok = k.api.post("/api/ai/chat", {{"message", ""}, {"konfirmasi", u}, {"kanal", "ketik"}}, k.owner, k.h);
  EXPECT_EQ(ok.body, json({{"tercatat", true}}));
  auto prod = k.api.get("/api/mobile/products?search=Sachet", k.owner, k.h);
  ASSERT_EQ(prod.body["products"].size(), 1u) << prod.body.dump();
  EXPECT_EQ(prod.body["products"][0]["hargajual"], 18000);
  EXPECT_EQ(prod.body["products"][0]["kategori"], "Minuman");
  // The stokAwal entered on the proposal becomes the stock on hand of the new product.
  EXPECT_EQ(prod.body["products"][0]["sisa"], 12);
  // The cashier may not add products: the request itself is refused, not only its confirmation.
  auto no = k.tanya(ask, k.kasir, foto("teh-botol-350ml.png"));
  // Differs from a proposal asked for in words, where the cashier gets the proposal and is refused
  // only on confirming it.
  EXPECT_EQ(no.status, 403) << no.body.dump();
  EXPECT_EQ(no.body["message"], "Anda tidak punya izin menambah barang.");
  // Another image question still gets the plain answer.
  EXPECT_FALSE(k.tanya("Tolong lihat gambar ini.", k.kasir, foto("teh-botol-350ml.png")).body.contains("usulan"));
}
