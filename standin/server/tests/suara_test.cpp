// Voice: transcription of real recordings (espeak-ng speech encoded as WebM/Opus and MP4/AAC by ffmpeg), the
// refusals, the queued answers of test control, and the voice log that keeps each entry once.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>

#include "api.h"
#include "suara.h"

using namespace qiro::test;

namespace {

// Binary mode keeps the bytes of a recording as they are. A file that cannot be opened yields an
// empty string rather than an error.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Standard alphabet with padding. For 3 input bytes libsodium asks for a 5-byte buffer, 4
// characters and a terminating NUL, and the result is the 4 characters.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the NUL that libsodium writes at the end. It would otherwise stay in
  // the string and travel inside the JSON value.
  out.resize(out.size() - 1);
  return out;
}

// Speaks the phrase with espeak-ng's Indonesian voice and encodes it as a browser would record it.
std::string spoken(const TempDir& dir, const std::string& phrase, const std::string& kind) {
  // The counter lives as long as the process, so repeated calls with one directory do not
  // overwrite each other. It is raised once per call and then reused, which pairs u1.wav with
  // u1.webm.
  static int n = 0;
  const auto wav = dir.path / ("u" + std::to_string(++n) + ".wav");
  const auto out = dir.path / ("u" + std::to_string(n) + (kind == "webm" ? ".webm" : ".mp4"));
  std::string speak = "espeak-ng -v id -w '" + wav.string() + "' '" + phrase + "'";
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After a
  // failure the function goes on and the caller sees an unusable recording.
  EXPECT_EQ(std::system(speak.c_str()), 0) << speak;
  // The two kinds differ in container, codec and sample rate: WebM with Opus at 48000 Hz, MP4 with
  // AAC at 44100 Hz. The movflags make a fragmented MP4 whose header comes first, the shape a live
  // recorder produces because it cannot go back to fill it in.
  std::string enc = kind == "webm"
                        ? "ffmpeg -loglevel error -y -i '" + wav.string() + "' -ar 48000 -c:a libopus -b:a 32k '" + out.string() + "'"
                        : "ffmpeg -loglevel error -y -i '" + wav.string() + "' -ar 44100 -c:a aac -b:a 32k -movflags +frag_keyframe+empty_moov '" + out.string() + "'";
  EXPECT_EQ(std::system(enc.c_str()), 0) << enc;
  return read_all(out);
}

// One owner with two stores: the first sells the product whose name the phrases speak, the second
// has the assistant switched off. Both header sets go with the same token, so a test picks the
// store by choosing toko or tokoMati.
struct Suara {
  Api api;
  std::string owner, store, mati;
  httplib::Headers toko, tokoMati;
  Suara() {
    auto s = api.seed({{"users", {{{"email", "o@suara.id"}, {"password", "pemilik-123"}}}},
                       {"stores",
                        {{{"name", "Toko Suara"}, {"owner", "o@suara.id"},
                          {"products", {{{"kode", "M1"}, {"nama", "Mi Lezato"}, {"hargajual", 3500}, {"hargabeli", 3000}, {"sisa", 10}}}}},
                         {{"name", "Toko Sepi"}, {"owner", "o@suara.id"}, {"settings", {{"asistenAktif", false}}}}}}});
    owner = s["users"][0]["token"];
    store = s["stores"][0]["id"];
    mati = s["stores"][1]["id"];
    toko = {{"x-store-id", store}};
    tokoMati = {{"x-store-id", mati}};
  }
  // Sends as the owner. Tests that need another token, or a body that is not a real recording,
  // post to the route themselves.
  Answer transcribe(const std::string& bytes, const std::string& type, const httplib::Headers& h) const {
    return api.post("/api/ai/suara/transkripsi", {{"audioBase64", base64(bytes)}, {"mimetype", type}}, owner, h);
  }
};

// A complete entry that the log accepts. Tests vary the id to make a new entry, or break one field
// at a time to see it refused.
json entry(const std::string& id, const std::string& hasil = "navigasi") {
  return {{"id", id}, {"transkrip", "buka kasir"}, {"diucapkanAt", "2026-12-19T10:00:00.000Z"}, {"hasil", hasil},
          {"target", "Kasir"}, {"langkah", 1}, {"petunjuk", 3}, {"layar", "index"}, {"tindak", "tutup"}};
}

}  // namespace

TEST(Suara, RecordingsOfBothBrowsersAreDecodedAndHeard) {
  Suara t;
  TempDir dir;
  struct Case { std::string phrase, kind, type; };
  // The media types cover a codecs parameter without a space, one with a space after the
  // semicolon, and none at all. The whole body is compared below, so an additional field in the
  // answer would fail too.
  for (const Case& c : {Case{"buka kasir", "webm", "audio/webm;codecs=opus"}, Case{"buka kasir", "mp4", "audio/mp4"},
                        Case{"tambah dua mi lezato", "webm", "audio/webm"}, Case{"buka stok", "mp4", "audio/mp4; codecs=mp4a"}}) {
    auto r = t.transcribe(spoken(dir, c.phrase, c.kind), c.type, t.toko);
    ASSERT_EQ(r.status, 200) << c.type << r.body.dump();
    EXPECT_EQ(r.body, (json{{"available", true}, {"teks", c.phrase}})) << c.kind;
  }
  // A recording of silence hears nothing.
  EXPECT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=48000:cl=mono -t 1.5 -c:a libopus '" +
                         (dir.path / "diam.webm").string() + "'").c_str()), 0);
  // Silence is an ordinary success with an empty text; it must not be confused with an unreadable
  // recording, which is refused.
  auto diam = t.transcribe(read_all(dir.path / "diam.webm"), "audio/webm", t.toko);
  EXPECT_EQ(diam.body, (json{{"available", true}, {"teks", ""}})) << diam.body.dump();
}

TEST(Suara, TheMeasurementScriptIsHeardWithAKnownScore) {
  Suara t;
  TempDir dir;
  // Amounts, commands and product names. Of the three product names at the end only "mi lezato" is
  // seeded in the store.
  const std::vector<std::string> script = {
      "seratus lima puluh ribu", "dua belas ribu lima ratus", "dua juta lima ratus ribu", "lima puluh ribu", "dua setengah",
      "tiga", "buka kasir", "buka laporan penjualan", "tambah dua", "hapus baris terakhir", "bayar tunai", "buka stok",
      "mi lezato", "beras premium", "minyak goreng"};
  int exact = 0;
  std::string misses;
  for (const auto& phrase : script) {
    auto r = t.transcribe(spoken(dir, phrase, "webm"), "audio/webm", t.toko);
    // A refused recording ends the test instead of counting as a miss, so the score speaks about
    // recognition alone.
    ASSERT_EQ(r.status, 200) << r.body.dump();
    // Only an identical text scores; a nearly right one is a miss and is collected with what was
    // heard, to be printed if the score moves.
    if (r.body["teks"] == phrase) ++exact; else misses += phrase + " → " + r.body["teks"].get<std::string>() + "; ";
  }
  // The figure of this recogniser with its letter rules and phrase model (11 of 15; the misses are long numbers,
  // "dua setengah" and "tambah dua"); a change in either shows here.
  EXPECT_EQ(exact, 11) << misses;
}

// How fast this runs is bench/pages/suara-bench.mjs's to measure; a bound here only failed on a busy machine.
TEST(Suara, FiveSecondsOfSpeechAreHeardInOnePass) {
  TempDir dir;
  std::string audio = spoken(dir, "buka kasir lalu tambah dua mi lezato lalu bayar tunai lalu buka laporan penjualan", "webm");
  // Decoder and recogniser are called directly here, without a server, so the product name has to
  // be handed over as an argument.
  auto samples = qiro::decode_to_16k_mono(audio);
  ASSERT_TRUE(samples);
  // At 16000 samples a second this is 64000 samples, or more than four seconds. It guards against
  // a decoder that stops early and still returns something.
  EXPECT_GT(samples->size(), 16000u * 4);
  std::string heard = qiro::recognise(*samples, {"Mi Lezato"});
  // Only the opening command is looked for; the rest of the long sentence may be misheard without
  // failing the test.
  EXPECT_NE(heard.find("buka kasir"), std::string::npos) << heard;
}

TEST(Suara, LetterRulesGivePhonesForIndonesianSpelling) {
  struct Case { const char* word; const char* phones; };
  // Letter pairs have to be taken before single letters: "ngeri" starts with the one phone NG, not
  // with N and G, and the ai of "pakai" ends as AY. A pair may also give two phones, as ny gives N
  // Y. An empty word gives an empty string.
  for (const Case& c : {Case{"ngeri", "NG EH R IY"}, Case{"nyala", "N Y AA L AA"}, Case{"khas", "K HH AA S"},
                        Case{"cari", "CH AA R IY"}, Case{"jual", "JH UW AA L"}, Case{"pakai", "P AA K AY"},
                        Case{"kerbau", "K EH R B AW"}, Case{"syarat", "SH AA R AA T"}, Case{"", ""}}) {
    EXPECT_EQ(qiro::phones_of(c.word), c.phones) << c.word;
  }
}

TEST(Suara, TranscriptionRefusals) {
  Suara t;
  // 3000 equal bytes become 4000 characters of valid Base64 that hold no recording, so they pass
  // the encoding check and fail only at decoding.
  const std::string some = base64(std::string(3000, 'x'));
  struct Case { json body; int status; std::string message; };
  // Wrong characters, a number and a missing field share one message. The audio/wav case carries
  // undecodable bytes and still gets the type message, so the type is judged before the content;
  // the last case passes both checks and fails at decoding.
  for (const Case& c : {Case{{{"audioBase64", "***"}, {"mimetype", "audio/webm"}}, 400, "audioBase64 bukan Base64."},
                        Case{{{"audioBase64", 12}, {"mimetype", "audio/webm"}}, 400, "audioBase64 bukan Base64."},
                        Case{{{"mimetype", "audio/webm"}}, 400, "audioBase64 bukan Base64."},
                        Case{{{"audioBase64", some}, {"mimetype", "audio/wav"}}, 400, "Jenis audio tidak didukung."},
                        Case{{{"audioBase64", some}, {"mimetype", ""}}, 400, "Jenis audio tidak didukung."},
                        Case{{{"audioBase64", some}, {"mimetype", "audio/mp4"}}, 400, "Rekaman tidak bisa dibaca."}}) {
    auto r = t.api.post("/api/ai/suara/transkripsi", c.body, t.owner, t.toko);
    EXPECT_EQ(r.status, c.status) << c.body.dump();
    EXPECT_EQ(r.body["message"], c.message) << r.body.dump();
  }
  EXPECT_EQ(t.api.post("/api/ai/suara/transkripsi", {{"audioBase64", some}, {"mimetype", "audio/webm"}}, "", t.toko).status, 401);
  // The bytes are the same undecodable ones, yet the answer is about the store: its switched-off
  // setting is reported ahead of any trouble with the audio.
  auto off = t.api.post("/api/ai/suara/transkripsi", {{"audioBase64", some}, {"mimetype", "audio/ogg"}}, t.owner, t.tokoMati);
  EXPECT_EQ(off.body, (json{{"available", false}, {"message", "Kovra Voice belum aktif untuk toko ini."}})) << off.body.dump();
}

TEST(Suara, QueuedAnswersComeFirstInOrderUntilCleared) {
  Suara t;
  TempDir dir;
  const std::string audio = spoken(dir, "buka stok", "webm");
  // The two queued texts differ from what the recording says, so each answer shows whether it came
  // from the queue or from the recogniser. Each transcription uses up one, and the third is
  // recognised again.
  EXPECT_EQ(t.api.post("/api/_test/suara", {{"jawaban", {"dua belas ribu", "xyz"}}}).status, 200);
  EXPECT_EQ(t.transcribe(audio, "audio/webm", t.toko).body["teks"], "dua belas ribu");
  EXPECT_EQ(t.transcribe(audio, "audio/webm", t.toko).body["teks"], "xyz");
  EXPECT_EQ(t.transcribe(audio, "audio/webm", t.toko).body["teks"], "buka stok");
  EXPECT_EQ(t.api.post("/api/_test/suara", {{"jawaban", {"halo"}}}).status, 200);
  // Clearing has to drop the unused "halo"; the next transcription proves it by hearing the real
  // phrase.
  EXPECT_EQ(t.api.call("DELETE", "/api/_test/suara").status, 200);
  EXPECT_EQ(t.transcribe(audio, "audio/webm", t.toko).body["teks"], "buka stok");
  // The answers must come as an array; a bare string is refused.
  EXPECT_EQ(t.api.post("/api/_test/suara", {{"jawaban", "satu"}}).status, 400);
}

TEST(Suara, TheLogKeepsEachEntryOnceAndChecksItsFields) {
  Suara t;
  json two = {entry("e-1"), entry("e-2", "tidak-dikenal")};
  auto first = t.api.post("/api/ai/suara/log", {{"entri", two}}, t.owner, t.toko);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["baru"], 2);
  // The same send again, as after a lost answer: nothing new.
  auto again = t.api.post("/api/ai/suara/log", {{"entri", two}}, t.owner, t.toko);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["baru"], 0);
  auto log = t.api.get("/api/_test/suara/log");
  ASSERT_EQ(log.body["log"].size(), 2u) << log.body.dump();
  // The stored entry must equal the sent one field for field. The store id stands beside it, taken
  // from the request's header and not from the entry.
  EXPECT_EQ(log.body["log"][0]["entri"], entry("e-1"));
  EXPECT_EQ(log.body["log"][0]["storeId"], t.store);

  json many = json::array();
  // 51 entries are one over the limit. The batch is refused as a whole, and removing the last one
  // leaves exactly 50, which must pass.
  for (int i = 0; i < 51; ++i) many.push_back(entry("m-" + std::to_string(i)));
  auto big = t.api.post("/api/ai/suara/log", {{"entri", many}}, t.owner, t.toko);
  EXPECT_EQ(big.status, 400);
  EXPECT_EQ(big.body["message"], "Paling banyak 50 entri sekali kirim.");
  many.erase(many.end() - 1);
  EXPECT_EQ(t.api.post("/api/ai/suara/log", {{"entri", many}}, t.owner, t.toko).status, 200);

  struct Bad { const char* field; json value; };
  // The values probe unknown words, numbers just below the accepted range, an empty id, wrong
  // types and a text that is too long. olehKonteks is not part of entry(), so it may be left out
  // but is checked when present.
  for (const Bad& b : {Bad{"hasil", "menebak"}, Bad{"tindak", "lari"}, Bad{"langkah", 0}, Bad{"petunjuk", -1},
                       Bad{"id", ""}, Bad{"transkrip", 5}, Bad{"olehKonteks", "ya"}, Bad{"target", std::string(500, 'x')}}) {
    // Built anew in each round so that a single field is wrong, and the message must name that
    // field and the entry's index.
    json e = entry("x-1");
    e[b.field] = b.value;
    auto r = t.api.post("/api/ai/suara/log", {{"entri", {e}}}, t.owner, t.toko);
    EXPECT_EQ(r.status, 400) << b.field;
    EXPECT_EQ(r.body["message"], std::string("entri[0].") + b.field + " tidak sah.") << r.body.dump();
  }
  EXPECT_EQ(t.api.post("/api/ai/suara/log", {{"entri", {entry("z")}}}).status, 401);
  // 2 from the first send and 50 from the accepted batch. The repeated, oversized, invalid and
  // unauthenticated sends added nothing.
  EXPECT_EQ(t.api.get("/api/_test/suara/log").body["log"].size(), 52u);
}

TEST(Suara, TestControlRoutesNeedTheSetting) {
  // An explicitly empty set of changes, unlike the default Api of the other tests, leaves the
  // control routes closed. They answer 404, as if they did not exist.
  Api api(EnvChanges{});
  EXPECT_EQ(api.post("/api/_test/suara", {{"jawaban", {"buka kasir"}}}).status, 404);
  EXPECT_EQ(api.call("DELETE", "/api/_test/suara").status, 404);
  EXPECT_EQ(api.get("/api/_test/suara/log").status, 404);
}
