// Purchase notes received line by line, paid or booked as debts, and suppliers: stock moves by exactly what
// arrived, every refusal answers its status and message, every right is enforced.
#include <gtest/gtest.h>

#include <set>

#include "api.h"

using namespace qiro::test;

namespace {

// Percent-encodes each byte except letters, digits, "-", "_" and ".". Note numbers contain
// slashes, and PB/0000/9999 has to become PB%2F0000%2F9999 to stay one path segment.
std::string enc(const std::string& s) {
  std::string out;
  // Reading bytes as unsigned matters: a negative char is not a valid argument for isalnum, and it
  // would print as more than two hex digits.
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.') out += static_cast<char>(ch);
    else {
      // Room for "%", two hex digits and the closing zero.
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", ch);
      out += b;
    }
  }
  return out;
}

// A seeded store with one product for each kind of receiving: A1 is plain with 5 in stock, AIR is
// also bought in boxes of 12, OBT needs batch data, and GUL is kept in thousandths. The helpers
// speak as the owner unless told otherwise; the ADMIN member is for the rights tests.
struct Beli {
  Api api;
  std::string owner, staf, store;
  httplib::Headers h;
  Beli() {
    auto s = api.seed(
        {{"users", {{{"email", "o@beli.id"}, {"password", "pemilik-123"}}, {{"email", "s@beli.id"}, {"password", "staf-12345"}}}},
         {"stores",
          {{{"name", "Toko Beli"},
            {"owner", "o@beli.id"},
            {"members", {{{"email", "s@beli.id"}, {"role", "ADMIN"}}}},
            {"suppliers", {{{"kode", "SUP001"}, {"nama", "CV Sumber"}, {"nohp", "0811"}}, {{"kode", "SUP002"}, {"nama", "UD Jaya"}}}},
            {"banks", {{{"kode", "BCA01"}, {"nama", "BCA 123"}}}},
            {"products",
             {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}, {"hargabeli", 3000}, {"sisa", 5}},
              {{"kode", "AIR"}, {"nama", "Air"}, {"hargajual", 3000}, {"sisa", 0},
               {"units", {{{"namaSatuan", "Dus (isi 12)"}, {"qtyDasar", 12}, {"hargaJual", 30000}}}}},
              {{"kode", "OBT"}, {"nama", "Obat"}, {"hargajual", 9000}, {"sisa", 0}, {"batchTracked", true}},
              {{"kode", "GUL"}, {"nama", "Gula"}, {"hargajual", 15000}, {"sisa", "1"}, {"skalaQty", 1000}}}}}}}});
    owner = s["users"][0]["token"];
    staf = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  // Builds one note line. A numeric quantity gives totalBayar = quantity × price, so 10 at 3200 is
  // 32000; a quantity sent as text just takes the price as its total. The whole-number conversion
  // cuts 1.5 to 1.
  json item(const std::string& kode, const json& qty, int64_t harga, const json& extra = json::object()) const {
    json it = {{"kode", kode}, {"nama", kode}, {"jumlahBeli", qty}, {"hargaSatuan", harga},
               {"totalBayar", qty.is_number() ? qty.get<int64_t>() * harga : harga}, {"updateBuyPrice", true},
               {"unitName", nullptr}, {"unitQtyDasar", 1}};
    // Merged last, so extra can override any default above, such as the unit or updateBuyPrice.
    it.update(extra);
    return it;
  }
  // Creates a note and returns the number the server gave it, which replaces the "x" sent here. On
  // a refused request the expectation fails, and the result may be an empty string.
  std::string buat(const std::vector<json>& lines, int64_t biaya = 0) const {
    json items = lines;
    auto r = api.post("/api/mobile/purchases",
                      {{"nota", "x"}, {"nopo", ""}, {"tanggal", nullptr}, {"supplier", "SUP001"}, {"jatuhTempo", nullptr},
                       {"biayaLain", biaya}, {"keterangan", nullptr}, {"items", items}},
                      owner, h);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body.value("nota", "");
  }
  // Actions on a note share one address, and the body's intent selects which one runs. An empty
  // who means the owner.
  Answer intent(const std::string& nota, const json& body, const std::string& who = "") const {
    return api.post("/api/mobile/purchases/" + enc(nota), body, who.empty() ? owner : who, h);
  }
  // v is the total received so far on the line, not what has just arrived: after 3, sending 10
  // adds 7. Lines are numbered from 1.
  Answer terima(const std::string& nota, int no, const json& v, const json& extra = json::object()) const {
    json b = {{"intent", "confirm_item"}, {"no", no}, {"terima", v}, {"batchNo", nullptr}, {"expired", nullptr}};
    b.update(extra);
    return intent(nota, b);
  }
  json detail(const std::string& nota) const {
    auto r = api.get("/api/mobile/purchases/" + enc(nota), owner, h);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body;
  }
  json produk(const std::string& kode) const {
    return api.get("/api/mobile/products/" + kode, owner, h).body["product"];
  }
  // The stock as stored, in base units: pieces for AIR, even when it is bought in boxes, and
  // thousandths for GUL.
  json sisa(const std::string& kode) const { return produk(kode)["sisa"]; }
  // Starts from level 0 with both purchase actions off and lays the given grants over that, so a
  // test has to name just what it allows and grants from an earlier call are switched off again.
  void rights(const json& levels, const json& actions) {
    json lv = {{"PURCHASES", 0}};
    lv.update(levels);
    json act = {{"purchases.list:delete", false}, {"purchases.create:submit", false}};
    act.update(actions);
    auto a = api.post("/api/_test/rights", {{"storeId", store}, {"email", "s@beli.id"}, {"reset", true}, {"levels", lv}, {"actions", act}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
};

// Checks the status and the exact message together, because several different refusals share a
// status such as 422 or 409.
void expect_refused(const Answer& r, int status, const std::string& message) {
  EXPECT_EQ(r.status, status) << r.body.dump();
  EXPECT_EQ(r.body["message"], message) << r.body.dump();
}

}  // namespace

TEST(Purchasing, NoteThroughItsSlashesReceivesCumulativelyAndMovesStockByTheDifference) {
  Beli t;
  // __baru__ is the form for a new note; it previews the next number without a note being made.
  auto baru = t.api.get("/api/mobile/purchases/__baru__", t.owner, t.h).body;
  std::string nota = t.buat({t.item("A1", 10, 3200), t.item("AIR", 2, 60000, {{"unitName", "Dus (isi 12)"}, {"unitQtyDasar", 12}})}, 5000);
  // The preview holds as long as no other note comes in between.
  EXPECT_EQ(nota, baru["nextNota"]);
  ASSERT_EQ(std::count(nota.begin(), nota.end(), '/'), 2) << nota;
  EXPECT_EQ(baru["suppliers"].size(), 2u);
  // Once the number is used, the preview moves on.
  EXPECT_NE(t.api.get("/api/mobile/purchases/__baru__", t.owner, t.h).body["nextNota"], nota);

  json d = t.detail(nota);
  // 32000 for the apples, 120000 for two boxes and 5000 of other costs make 157000.
  EXPECT_EQ(d["purchase"]["total"], 10 * 3200 + 2 * 60000 + 5000);
  EXPECT_EQ(d["purchase"]["status"], "PENDING");
  EXPECT_EQ(d["purchase"]["supplierName"], "CV Sumber");
  EXPECT_EQ(d["items"][1]["satuan"], "Dus (isi 12)");
  EXPECT_FALSE(d["adaDiterima"]);
  // The buying price is per base unit: a box of 12 at 60,000 is 5,000 a piece.
  EXPECT_EQ(t.produk("AIR")["hargabeli"], 5000);

  ASSERT_EQ(t.terima(nota, 1, 3).status, 200);
  // The 5 in stock plus the 3 that arrived.
  EXPECT_EQ(t.sisa("A1"), 8);
  // The received total may stay or grow but not shrink: 2 is below the 3 already booked, and the
  // next line's 11 is above the 10 ordered.
  expect_refused(t.terima(nota, 1, 2), 422, "Tidak boleh kurang dari yang sudah diterima (3)");
  expect_refused(t.terima(nota, 1, 11), 422, "Melebihi qty dipesan");
  ASSERT_EQ(t.terima(nota, 1, 10).status, 200);
  EXPECT_EQ(t.sisa("A1"), 15);  // 5 + 3 + 7
  // A resend of the same cumulative value moves nothing.
  ASSERT_EQ(t.terima(nota, 1, 10).status, 200);
  EXPECT_EQ(t.sisa("A1"), 15);

  // Boxes of 12: 2 received raise the stock by 24 pieces.
  ASSERT_EQ(t.terima(nota, 2, 2).status, 200);
  EXPECT_EQ(t.sisa("AIR"), 24);
  d = t.detail(nota);
  EXPECT_TRUE(d["semuaDiterima"]);
  EXPECT_TRUE(d["purchase"]["bisaTerima"]);  // until it is marked received

  // Receiving all lines does not close the note by itself; this step does, and afterwards even a
  // resend of the same quantity is refused.
  ASSERT_EQ(t.intent(nota, {{"intent", "complete"}}).status, 200);
  d = t.detail(nota);
  // The seeded owner has no name, and the email is what is expected here.
  EXPECT_EQ(d["purchase"]["diterimaOleh"], "o@beli.id");
  EXPECT_FALSE(d["purchase"]["bisaTerima"]);
  expect_refused(t.terima(nota, 1, 10), 409, "Nota sudah ditandai selesai diterima.");
  expect_refused(t.intent(nota, {{"intent", "complete"}}), 409, "Nota sudah ditandai selesai diterima.");
  // A completed note gets the same refusal to cancel as one with goods received.
  expect_refused(t.intent(nota, {{"intent", "cancel"}}), 409, "Hanya bisa bila belum ada barang diterima.");
}

TEST(Purchasing, ThreeThenTenBoxesOfTwelveRaiseStockBy84AndBatchLinesNeedAnExpiry) {
  Beli t;
  // The note mixes three kinds of line: boxes of 12, a batch-tracked product and a decimal
  // quantity.
  std::string nota = t.buat({t.item("AIR", 10, 60000, {{"unitName", "Dus (isi 12)"}, {"unitQtyDasar", 12}}), t.item("OBT", 5, 7000),
                             t.item("GUL", "2.5", 30000)});
  ASSERT_EQ(t.terima(nota, 1, 3).status, 200);
  EXPECT_EQ(t.sisa("AIR"), 36);
  ASSERT_EQ(t.terima(nota, 1, 10).status, 200);
  // The second receipt raises the total from 3 to 10 boxes, so 7 more boxes or 84 pieces come in,
  // not 10 boxes again.
  EXPECT_EQ(t.sisa("AIR"), 120);  // 36 + 7 × 12

  expect_refused(t.terima(nota, 2, 2), 422, "Tanggal kedaluwarsa wajib untuk barang berbatch.");
  // The refused receipt must not have moved any stock.
  EXPECT_EQ(t.sisa("OBT"), 0);
  ASSERT_EQ(t.terima(nota, 2, 2, {{"batchNo", "LOT-9"}, {"expired", "2027-03-01"}}).status, 200);
  // Re-confirming the same quantity needs no expiry.
  EXPECT_EQ(t.terima(nota, 2, 2).status, 200);
  // Still 2: the repeat above was accepted but added nothing.
  EXPECT_EQ(t.sisa("OBT"), 2);

  // A finer scale takes wire text: 0,25 kg of the 2,5 ordered, then refused below it with a decimal comma.
  ASSERT_EQ(t.terima(nota, 3, "0.25").status, 200);
  // The seeded 1 kg is held as 1000, and 0.25 kg adds 250.
  EXPECT_EQ(t.sisa("GUL"), 1250);  // stored at the scale
  expect_refused(t.terima(nota, 3, "0.1"), 422, "Tidak boleh kurang dari yang sudah diterima (0,25)");
  // Data keeps the decimal point; the comma appears in the message meant for people.
  EXPECT_EQ(t.detail(nota)["items"][2]["terima"], "0.25");
  EXPECT_EQ(t.terima(nota, 9, 1).status, 404);
}

TEST(Purchasing, PaymentsDebtsAndCancelling) {
  Beli t;
  std::string nota = t.buat({t.item("A1", 10, 1000)});  // total 10,000
  // Receiving part of the goods does not get in the way of the payments that follow.
  ASSERT_EQ(t.terima(nota, 1, 4).status, 200);

  expect_refused(t.intent(nota, {{"intent", "pay_credit"}, {"due", nullptr}, {"jumlah", 10000}}), 422, "Tanggal jatuh tempo wajib diisi.");
  // The due date lies far in the past on purpose, so the debt must be flagged as overdue below.
  ASSERT_EQ(t.intent(nota, {{"intent", "pay_credit"}, {"due", "2000-01-31"}, {"jumlah", 10000}, {"keterangan", nullptr}}).status, 200);
  auto debts = t.api.get("/api/mobile/purchases/debts", t.owner, t.h).body;
  ASSERT_EQ(debts["debts"].size(), 1u) << debts.dump();
  EXPECT_EQ(debts["debts"][0]["status"], "HUTANG");
  EXPECT_EQ(debts["debts"][0]["lewatTempo"], true);
  // Nothing is paid yet, so the open debt equals the note's full value.
  EXPECT_EQ(debts["aggregates"], (json{{"debtValue", 10000}, {"totalValue", 10000}}));
  EXPECT_EQ(debts["can"]["pay"], true);
  EXPECT_EQ(debts["banks"][0]["kode"], "BCA01");

  // A part payment keeps the debt; a transfer needs one of the store's accounts.
  expect_refused(t.intent(nota, {{"intent", "pay_full"}, {"jumlah", 0}, {"metode", "TUNAI"}}), 422, "Jumlah bayar harus lebih dari 0.");
  expect_refused(t.intent(nota, {{"intent", "pay_full"}, {"jumlah", 4000}, {"metode", "TRANSFER"}, {"bank", nullptr}}), 422,
                 "Pilih rekening untuk transfer.");
  // The first payment: 4000 of 10000 leaves 6000 owed, and the note stays a debt.
  ASSERT_EQ(t.intent(nota, {{"intent", "pay_full"}, {"tgl", "2026-12-01"}, {"jumlah", 4000}, {"metode", "TRANSFER"}, {"bank", "BCA01"},
                            {"referensi", "TRX-1"}}).status, 200);
  json d = t.detail(nota);
  EXPECT_EQ(d["purchase"]["status"], "HUTANG");
  EXPECT_EQ(d["purchase"]["sudahbayar"], 4000);
  // The search finds CV Sumber from part of its name in lower case. The space has to be encoded to
  // be valid in the address.
  debts = t.api.get("/api/mobile/purchases/debts?search=" + enc("cv sum"), t.owner, t.h).body;
  EXPECT_EQ(debts["debts"][0]["sisa"], 6000);
  // Overpaying is allowed; the note is paid once the total is covered.
  ASSERT_EQ(t.intent(nota, {{"intent", "pay_full"}, {"jumlah", 7000}, {"metode", "TUNAI"}}).status, 200);
  // 4000 + 7000 = 11000 covers the total of 10000.
  EXPECT_EQ(t.detail(nota)["purchase"]["status"], "LUNAS");
  EXPECT_TRUE(t.api.get("/api/mobile/purchases/debts", t.owner, t.h).body["debts"].empty());
  expect_refused(t.intent(nota, {{"intent", "pay_credit"}, {"due", "2030-01-01"}}), 409, "Nota sudah lunas.");

  // Cancelling only while nothing arrived; a cancelled note takes no payment and leaves the list of debts.
  std::string batal = t.buat({t.item("A1", 1, 500)});
  ASSERT_EQ(t.intent(batal, {{"intent", "cancel"}}).status, 200);
  EXPECT_EQ(t.detail(batal)["purchase"]["status"], "BATAL");
  expect_refused(t.intent(batal, {{"intent", "pay_full"}, {"jumlah", 500}, {"metode", "TUNAI"}}), 409, "Nota sudah dibatalkan.");
  expect_refused(t.terima(batal, 1, 1), 409, "Nota sudah dibatalkan.");
  auto list = t.api.get("/api/mobile/purchases?status=BATAL", t.owner, t.h).body;
  ASSERT_EQ(list["purchases"].size(), 1u);
  EXPECT_EQ(list["purchases"][0]["nota"], batal);
  // Two notes exist by now, so a total of 1 shows that the search narrows the list.
  EXPECT_EQ(t.api.get("/api/mobile/purchases?search=" + enc(nota), t.owner, t.h).body["total"], 1);
  // Newest first unless asked otherwise; a period outside every note finds none; an unknown status is refused.
  EXPECT_EQ(t.api.get("/api/mobile/purchases", t.owner, t.h).body["purchases"][0]["nota"], batal);
  EXPECT_EQ(t.api.get("/api/mobile/purchases?sort=oldest", t.owner, t.h).body["purchases"][0]["nota"], nota);
  EXPECT_EQ(t.api.get("/api/mobile/purchases?start=2000-01-01&end=2000-01-31", t.owner, t.h).body["total"], 0);
  // With a start and no end both notes are found, the cancelled one included.
  EXPECT_EQ(t.api.get("/api/mobile/purchases?start=2000-01-01", t.owner, t.h).body["total"], 2);
  EXPECT_EQ(t.api.get("/api/mobile/purchases?status=SELESAI", t.owner, t.h).status, 400);
  EXPECT_EQ(t.api.get("/api/mobile/purchases?start=kemarin", t.owner, t.h).status, 400);
  EXPECT_EQ(t.api.get("/api/mobile/purchases/" + enc("PB/0000/9999"), t.owner, t.h).status, 404);
}

TEST(Purchasing, CreateRefusesWhatCannotBeANote) {
  Beli t;
  // Starts from a body that would be accepted and replaces whole top-level fields with the patch,
  // so each case is wrong in just one way and the message can be tied to it.
  auto post = [&](const json& patch) {
    json b = {{"nota", "x"}, {"nopo", ""}, {"tanggal", nullptr}, {"supplier", "SUP001"}, {"jatuhTempo", nullptr},
              {"biayaLain", 0}, {"keterangan", nullptr}, {"items", json::array({t.item("A1", 1, 100)})}};
    b.update(patch);
    return t.api.post("/api/mobile/purchases", b, t.owner, t.h);
  };
  const std::pair<json, std::string> cases[] = {
      {{{"supplier", ""}}, "Supplier wajib dipilih."},
      {{{"supplier", "NONE"}}, "Supplier tidak ditemukan."},
      {{{"items", json::array()}}, "Pembelian harus berisi barang."},
      {{{"items", json::array({t.item("A1", 0, 100)})}}, "Jumlah beli A1 harus lebih dari 0."},
      {{{"items", json::array({t.item("ZZ", 1, 100)})}}, "Barang tidak ditemukan: ZZ"},
      {{{"tanggal", "2099-01-01"}}, "Tanggal pembelian tidak boleh melewati hari ini."},
  };
  for (const auto& [patch, msg] : cases) expect_refused(post(patch), 422, msg);
  // Kept out of the table because this is a 400 for the form of the value, while the table's cases
  // are 422.
  EXPECT_EQ(post({{"items", json::array({t.item("A1", 1.5, 100)})}}).status, 400);  // a whole-unit product takes no fraction
  // A blank order number counts as none and does not block the note.
  auto ok = post({{"nopo", "  "}});
  ASSERT_EQ(ok.status, 200);
  // Exactly one note in the list shows that the refused requests above stored nothing.
  EXPECT_TRUE(t.api.get("/api/mobile/purchases", t.owner, t.h).body["purchases"].size() == 1);
}

TEST(Purchasing, EachRightIsEnforcedWithItsMessage) {
  Beli t;
  std::string nota = t.buat({t.item("A1", 5, 100)});
  struct Case {
    const char* method;
    std::string path;
    json body;
    // The exact level and the actions that are enough together. The loop takes one or the other
    // away and expects a refusal each time.
    json levels, actions;  // what lets the member do it
    const char* message;
  };
  const json beli = {{"nota", "x"}, {"supplier", "SUP001"}, {"items", json::array({t.item("A1", 1, 100)})}};
  const std::string p = "/api/mobile/purchases/" + enc(nota);
  // Order matters, because the allowed call of each case really takes effect. The payment of 100
  // leaves the 500 note open for the credit case after it, and SUP002 is edited before it is
  // deleted.
  const Case cases[] = {
      {"POST", "/api/mobile/purchases", beli, {{"PURCHASES", 2}}, {{"purchases.create:submit", true}}, "Anda tidak punya izin membuat pembelian."},
      {"POST", p, {{"intent", "confirm_item"}, {"no", 1}, {"terima", 1}}, {{"PURCHASES", 3}}, {{"purchases.list:delete", true}},
       "Anda tidak punya izin menerima barang pembelian."},
      {"POST", p, {{"intent", "pay_full"}, {"jumlah", 100}, {"metode", "TUNAI"}}, {{"PURCHASES", 3}}, {{"purchases.list:delete", true}},
       "Anda tidak punya izin membayar pembelian."},
      {"POST", p, {{"intent", "pay_credit"}, {"due", "2030-01-01"}}, {{"PURCHASES", 3}}, {{"purchases.list:delete", true}},
       "Anda tidak punya izin membayar pembelian."},
      {"POST", "/api/mobile/suppliers", {{"nama", "Baru"}}, {{"PURCHASES", 2}}, json::object(), "Anda tidak punya izin menambah supplier."},
      {"PUT", "/api/mobile/suppliers/SUP002", {{"nama", "Jaya"}}, {{"PURCHASES", 3}}, json::object(), "Anda tidak punya izin mengubah supplier."},
      {"DELETE", "/api/mobile/suppliers/SUP002", nullptr, {{"PURCHASES", 4}}, json::object(), "Anda tidak punya izin menghapus supplier."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.dump());
    // The level alone, without the action, is refused, and so is the action below the level.
    t.rights(c.levels, json::object());
    // Skipped where no action is needed, since there the level alone is enough and the call would
    // succeed.
    if (!c.actions.empty()) expect_refused(t.api.call(c.method, c.path, c.body, t.staf, t.h), 403, c.message);
    // One level too low, with the actions granted: the action must not make up for the level.
    t.rights({{"PURCHASES", c.levels["PURCHASES"].get<int>() - 1}}, c.actions);
    expect_refused(t.api.call(c.method, c.path, c.body, t.staf, t.h), 403, c.message);
    // With both in place the same request must pass, which shows the refusals came from the rights
    // and not from the body.
    t.rights(c.levels, c.actions);
    auto r = t.api.call(c.method, c.path, c.body, t.staf, t.h);
    EXPECT_EQ(r.status, 200) << r.body.dump();
  }
  // Cancelling needs the delete level; the lists tell the page what it may do.
  t.rights({{"PURCHASES", 3}}, {{"purchases.list:delete", true}});
  auto list = t.api.get("/api/mobile/purchases", t.staf, t.h).body;
  // Level 3 with the action allows receiving, but cancelling asks for level 4, so the two flags
  // differ.
  EXPECT_EQ(list["can"], (json{{"receive", true}, {"cancel", false}}));
  std::string batal = t.buat({t.item("A1", 1, 100)});
  expect_refused(t.intent(batal, {{"intent", "cancel"}}, t.staf), 403, "Anda tidak punya izin membatalkan pembelian.");
  t.rights({{"PURCHASES", 4}}, {{"purchases.list:delete", true}});
  // The same request on the same note now succeeds; the refusal above left it uncancelled.
  EXPECT_EQ(t.intent(batal, {{"intent", "cancel"}}, t.staf).status, 200);
  t.rights({{"PURCHASES", 1}}, json::object());
  // Level 1 may still read the note and the debts, but the flags for acting on them are off.
  EXPECT_EQ(t.api.get(p, t.staf, t.h).body["can"], (json{{"receive", false}, {"pay", false}}));
  EXPECT_EQ(t.api.get("/api/mobile/purchases/debts", t.staf, t.h).body["can"]["pay"], false);
}

TEST(Suppliers, CreateEditDeleteAndPurchasesKeepTheCode) {
  Beli t;
  auto baru = t.api.get("/api/mobile/suppliers/__baru__", t.owner, t.h).body;
  // The suggested code continues from SUP002, the highest one seeded.
  EXPECT_EQ(baru, (json{{"supplier", nullptr}, {"nextKode", "SUP003"}}));
  auto made = t.api.post("/api/mobile/suppliers", {{"kode", "SUP003"}, {"nama", " PT Baru "}, {"nohp", ""}, {"alamat", "Jl. A\nNo. 1"}}, t.owner, t.h);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  // Spaces around the name are trimmed, and an empty phone number is stored as null.
  EXPECT_EQ(made.body["supplier"]["nama"], "PT Baru");
  EXPECT_TRUE(made.body["supplier"]["nohp"].is_null());
  expect_refused(t.api.post("/api/mobile/suppliers", {{"kode", "SUP003"}, {"nama", "Lain"}}, t.owner, t.h), 409, "Kode supplier sudah dipakai.");
  // A name of blanks alone counts as missing.
  expect_refused(t.api.post("/api/mobile/suppliers", {{"nama", " "}}, t.owner, t.h), 422, "Nama supplier wajib diisi.");
  ASSERT_EQ(t.api.call("PUT", "/api/mobile/suppliers/SUP003", {{"nama", "PT Baru Jaya"}, {"nohp", "0812"}}, t.owner, t.h).status, 200);
  auto one = t.api.get("/api/mobile/suppliers/SUP003", t.owner, t.h).body["supplier"];
  EXPECT_EQ(one["nama"], "PT Baru Jaya");
  EXPECT_EQ(one["nohp"], "0812");
  // The edit replaces the whole record: the address was left out of the request, so it is cleared.
  EXPECT_TRUE(one["alamat"].is_null());

  auto list = t.api.get("/api/mobile/suppliers?search=jaya&sort=name", t.owner, t.h).body;
  // The search matches inside the name, finding PT Baru Jaya and UD Jaya; sorted by name, PT comes
  // first.
  ASSERT_EQ(list["suppliers"].size(), 2u) << list.dump();
  EXPECT_EQ(list["suppliers"][0]["kode"], "SUP003");
  EXPECT_EQ(list["can"], (json{{"create", true}, {"edit", true}, {"delete", true}}));

  std::string nota = t.buat({t.item("A1", 1, 100)});
  // A supplier that a note refers to can still be deleted.
  ASSERT_EQ(t.api.call("DELETE", "/api/mobile/suppliers/SUP001", nullptr, t.owner, t.h).status, 200);
  auto d = t.detail(nota)["purchase"];
  EXPECT_EQ(d["supplierKode"], "SUP001");
  // The note keeps the supplier's code, but the name is gone with the supplier.
  EXPECT_TRUE(d["supplierName"].is_null());
  EXPECT_EQ(t.api.call("DELETE", "/api/mobile/suppliers/SUP001", nullptr, t.owner, t.h).status, 404);
}

TEST(Purchasing, DemoStoreHasPaidOpenAndIndebtedNotes) {
  Api api(EnvChanges{{"QIRO_SEED_DEMO", "1"}});
  // The demo account's password is read from the server's error output, since the test has no
  // fixed one to use.
  auto line = api.q.proc->wait_err("kata sandi: ", 100);
  ASSERT_TRUE(line);
  std::string token = api.post("/api/auth/sign-in/email",
                               {{"email", "demo@kovra.local"}, {"password", line->substr(line->find("kata sandi: ") + 12)}})
                          .body["token"];
  httplib::Headers h = {{"x-store-id", api.get("/api/store", token).body[0]["id"]}};
  auto list = api.get("/api/mobile/purchases", token, h).body;
  // A multiset ignores the order of the notes but still counts them, so a fourth note or a
  // repeated status would fail.
  std::multiset<std::string> status;
  for (const auto& p : list["purchases"]) status.insert(p["status"].get<std::string>());
  EXPECT_EQ(status, (std::multiset<std::string>{"HUTANG", "LUNAS", "PENDING"})) << list.dump();
  auto debts = api.get("/api/mobile/purchases/debts", token, h).body;
  ASSERT_EQ(debts["debts"].size(), 2u) << debts.dump();  // the dated debt and the unpaid open note
  EXPECT_EQ(debts["banks"].size(), 2u);
  EXPECT_EQ(api.get("/api/mobile/suppliers", token, h).body["total"], 3);
}

TEST(Purchasing, ATransferNeedsNoAccountWhenTheStoreHasNone) {
  Api api;
  // The store is seeded without banks, unlike the one in Beli, where a transfer without an account
  // is refused.
  auto s = api.seed({{"users", {{{"email", "o@tanpabank.id"}, {"password", "pemilik-123"}}}},
                     {"stores", {{{"name", "Toko Tanpa Bank"}, {"owner", "o@tanpabank.id"}, {"suppliers", {{{"kode", "S1"}, {"nama", "CV S"}}}},
                                  {"products", {{{"kode", "A1"}, {"nama", "Apel"}, {"hargajual", 5000}}}}}}}});
  std::string owner = s["users"][0]["token"];
  httplib::Headers h = {{"x-store-id", s["stores"][0]["id"]}};
  // A shorter body than the one buat() sends: fields such as the date, other costs and unit may be
  // left out.
  auto made = api.post("/api/mobile/purchases", {{"supplier", "S1"}, {"items", json::array({{{"kode", "A1"}, {"jumlahBeli", 2}, {"hargaSatuan", 500}, {"totalBayar", 1000}}})}}, owner, h);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  std::string p = "/api/mobile/purchases/" + enc(made.body["nota"]);
  EXPECT_TRUE(api.get(p, owner, h).body["banks"].empty());
  auto paid = api.post(p, {{"intent", "pay_full"}, {"jumlah", 1000}, {"metode", "TRANSFER"}, {"bank", nullptr}}, owner, h);
  ASSERT_EQ(paid.status, 200) << paid.body.dump();
  // 2 × 500 = 1000 is paid in full, so the note is settled. The check below then shows that an
  // unknown account is reported even on a paid note.
  EXPECT_EQ(paid.body["status"], "LUNAS");
  // An account the store does not have is still refused.
  EXPECT_EQ(api.post(p, {{"intent", "pay_full"}, {"jumlah", 1}, {"metode", "TRANSFER"}, {"bank", "XX"}}, owner, h).body["message"], "Rekening tidak ditemukan.");
}

// A purchase that updates a buying price leaves a price-history row naming the note; one that keeps it, or that
// pays what the product already costs, leaves none.
TEST(Purchasing, AChangedBuyingPriceIsWrittenToThePriceHistoryWithItsNote) {
  Beli b;
  // Reads a product's history rows with no field filter, so a row for any of its prices would
  // count.
  auto history = [&](const std::string& kode) {
    auto r = b.api.get("/api/mobile/price-history?kode=" + kode, b.owner, b.h);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body["rows"];
  };
  std::string nota = b.buat({b.item("A1", 2, 3500)});
  json rows = history("A1");
  // The seeded price was 3000, and one note at 3500 makes one row.
  ASSERT_EQ(rows.size(), 1u) << rows.dump();
  EXPECT_EQ(rows[0]["field"], "hargabeli");
  EXPECT_EQ(rows[0]["oldValue"], 3000);
  EXPECT_EQ(rows[0]["newValue"], 3500);
  EXPECT_EQ(rows[0]["source"], "purchase");
  EXPECT_EQ(rows[0]["refNota"], nota);

  // Would change 3500 to 4000, but the line asks to keep the buying price, so neither the product
  // nor the history changes.
  b.buat({b.item("A1", 1, 4000, {{"updateBuyPrice", false}})});
  // Asks for an update to the price already in force, so there is no change to record.
  b.buat({b.item("A1", 1, 3500)});
  EXPECT_EQ(history("A1").size(), 1u);
  EXPECT_EQ(b.produk("A1")["hargabeli"], 3500);

  // A box of 12 at 60,000: the history, like the product, holds 5,000 a piece.
  b.buat({b.item("AIR", 1, 60000, {{"unitName", "Dus (isi 12)"}, {"unitQtyDasar", 12}})});
  json air = history("AIR");
  ASSERT_EQ(air.size(), 1u) << air.dump();
  // AIR was seeded without a buying price, which the history shows as 0.
  EXPECT_EQ(air[0]["oldValue"], 0);
  EXPECT_EQ(air[0]["newValue"], 5000);
}
