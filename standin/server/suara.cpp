// Voice: the transcription of a spoken command and the voice log. The recogniser is pocketsphinx with its
// English acoustic model over a grammar of the words voice commands use: Indonesian spelling is turned into
// English phones by letter rules, which is enough for a fixed vocabulary. Test control can queue answers
// ahead of it, so page tests know exactly what is heard.
#include "suara.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <pocketsphinx.h>
}
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <unistd.h>

#include "auth.h"
#include "fields.h"
#include "stores.h"
#include "util.h"

namespace qiro {

namespace {

// Turns an uploaded recording into text and keeps a log of voice commands, both behind HTTP
// routes. A transcription passes the Base64, type and store checks, then takes a queued test
// answer if there is one; otherwise FFmpeg decodes the audio to samples and recognise() runs
// pocketsphinx over a vocabulary widened with the store's product names. The decoder and the
// answer queue are shared by the whole process, each behind its own mutex. Log entries are rebuilt
// field by field before they are stored, and the table is created before the routes that use it
// are registered.
const char* const kKosakata =
#include "kosakata.inc"
    ;

// Without a readable model here ps_init() fails, and recognise() answers every request with a 500.
constexpr const char* kModelDir = "/usr/share/pocketsphinx/model/en-us/en-us";
// Limit for one log request; a longer list is refused whole, before its entries are looked at.
constexpr size_t kMaxEntries = 50;

// ---- decoding ----

struct MemoryInput {
  // Borrowed, not copied: the string must outlive the AVIOContext that reads through this struct.
  const std::string* bytes;
  // Stays within 0..size; at size itself the next read reports the end.
  int64_t pos = 0;
};

// FFmpeg's read callback. It may hand over fewer bytes than asked, but at the end it must return
// AVERROR_EOF, since 0 is not an end marker there.
int read_memory(void* opaque, uint8_t* buf, int size) {
  auto* in = static_cast<MemoryInput*>(opaque);
  int64_t left = static_cast<int64_t>(in->bytes->size()) - in->pos;
  if (left <= 0) return AVERROR_EOF;
  int n = static_cast<int>(std::min<int64_t>(left, size));
  std::memcpy(buf, in->bytes->data() + in->pos, n);
  in->pos += n;
  return n;
}

// FFmpeg's seek callback, needed by containers such as MP4 whose index may stand after the audio.
// With 100 bytes, SEEK_END and offset -10 give position 90; a target outside 0..100 returns -1 and
// leaves the position as it was.
int64_t seek_memory(void* opaque, int64_t offset, int whence) {
  auto* in = static_cast<MemoryInput*>(opaque);
  const int64_t size = static_cast<int64_t>(in->bytes->size());
  // A size query, not a move: it has to be answered before whence is read as a direction.
  if (whence & AVSEEK_SIZE) return size;
  // The mask drops flag bits such as AVSEEK_FORCE, which FFmpeg may add to whence.
  int64_t to = (whence & 3) == SEEK_SET ? offset : (whence & 3) == SEEK_CUR ? in->pos + offset : size + offset;
  if (to < 0 || to > size) return -1;
  in->pos = to;
  return to;
}

}  // namespace

// Demuxes, decodes and resamples in one pass over memory. A recording that opens but holds no
// sound yields an empty vector, which differs from nullopt and which recognise() turns into "".
std::optional<std::vector<int16_t>> decode_to_16k_mono(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  MemoryInput input{&bytes};
  constexpr int kChunk = 1 << 14;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kChunk));
  AVIOContext* io = avio_alloc_context(buffer, kChunk, 0, &input, read_memory, nullptr, seek_memory);
  AVFormatContext* fmt = avformat_alloc_context();
  fmt->pb = io;
  // Marks the I/O context as the caller's, so closing the format context leaves it for cleanup to
  // free.
  fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVCodecContext* dec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Runs once on every path after the allocations. The FFmpeg free functions used here take a
  // pointer that is still null, so a break at an early stage needs no cleanup of its own.
  auto cleanup = [&] {
    av_frame_free(&frame);
    av_packet_free(&pkt);
    swr_free(&swr);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    // Frees the buffer through io, not through the local pointer, because FFmpeg may have replaced
    // the buffer while probing.
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  };
  std::vector<int16_t> out;
  bool ok = false;
  // A one-pass loop: each break leaves with ok still false and falls through to the cleanup.
  do {
    if (avformat_open_input(&fmt, nullptr, nullptr, nullptr) < 0) break;
    if (avformat_find_stream_info(fmt, nullptr) < 0) break;
    const AVCodec* codec = nullptr;
    int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) break;
    dec = avcodec_alloc_context3(codec);
    if (!dec || avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar) < 0) break;
    if (avcodec_open2(dec, codec, nullptr) < 0) break;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Some streams carry no channel layout; the resampler needs one, so such a stream is read as
    // mono.
    if (dec->ch_layout.nb_channels == 0) av_channel_layout_default(&dec->ch_layout, 1);
    if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, 16000, &dec->ch_layout, dec->sample_fmt, dec->sample_rate,
                            0, nullptr) < 0 || swr_init(swr) < 0)
      break;
    // Appends one frame, resampled, to out. The room is an upper bound, so the vector is grown
    // first and then cut to what was really written: with room 400 and 320 samples got, the last
    // 80 go. A null frame asks for the samples the resampler still holds.
    auto take = [&](const AVFrame* f) {
      const int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
      if (room <= 0) return;
      const size_t at = out.size();
      out.resize(at + room);
      uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
      int got = swr_convert(swr, &dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                            f ? f->nb_samples : 0);
      out.resize(at + std::max(got, 0));
    };
    // One packet can give several frames, and the decoder may refuse the next packet until they
    // are fetched, so this runs after each packet sent.
    auto drain = [&] {
      while (avcodec_receive_frame(dec, frame) == 0) {
        take(frame);
        av_frame_unref(frame);
      }
    };
    // Packets of other streams, and those the decoder rejects, are passed over without ending the
    // decoding.
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == stream && avcodec_send_packet(dec, pkt) == 0) drain();
      av_packet_unref(pkt);
    }
    // The null packet tells the decoder that the input is over, so it releases its delayed frames.
    // Only then is the resampler flushed, or its tail would land before the last frames.
    avcodec_send_packet(dec, nullptr);
    drain();
    take(nullptr);
    ok = true;
  } while (false);
  cleanup();
  if (!ok) return std::nullopt;
  return out;
}

// Scans left to right and takes the first rule that fits, so "nyanyi" gives "N Y AA N Y IY". A new
// two-letter spelling must stand above the single letters, or its first letter would be read
// alone.
std::string phones_of(const std::string& w) {
  // Longest spelling first; every letter of the alphabet has a reading, so no word is left without phones.
  static const std::vector<std::pair<std::string, std::string>> rules = {
      {"ng", "NG"}, {"ny", "N Y"}, {"kh", "K HH"}, {"sy", "SH"}, {"ai", "AY"}, {"au", "AW"}, {"oi", "OY"},
      {"a", "AA"},  {"b", "B"},    {"c", "CH"},    {"d", "D"},   {"e", "EH"},  {"f", "F"},   {"g", "G"},
      {"h", "HH"},  {"i", "IY"},   {"j", "JH"},    {"k", "K"},   {"l", "L"},   {"m", "M"},   {"n", "N"},
      {"o", "OW"},  {"p", "P"},    {"q", "K"},     {"r", "R"},   {"s", "S"},   {"t", "T"},   {"u", "UW"},
      {"v", "F"},   {"w", "W"},    {"x", "K S"},   {"y", "Y"},   {"z", "Z"}};
  std::string out;
  for (size_t i = 0; i < w.size();) {
    bool hit = false;
    for (const auto& [spell, ph] : rules) {
      if (w.compare(i, spell.size(), spell) == 0) {
        if (!out.empty()) out += ' ';
        out += ph;
        i += spell.size();
        hit = true;
        break;
      }
    }
    // A character without a rule, such as a digit or a capital, is skipped so that the loop moves
    // on.
    if (!hit) ++i;
  }
  return out;
}

namespace {

// The lower-case words of a text made of letters only; a word holding anything else is left out.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool clean = true;
  auto flush = [&] {
    if (!cur.empty() && clean) out.push_back(cur);
    cur.clear();
    clean = true;
  };
  // The unsigned type matters: a negative char passed to isspace() or isalpha() is undefined
  // behaviour.
  for (unsigned char ch : text) {
    if (std::isspace(ch)) {
      flush();
    } else if (std::isalpha(ch)) {
      cur += static_cast<char>(std::tolower(ch));
    } else {
      // The odd character marks the whole word, so "250ml" disappears instead of leaving "ml":
      // "Kopi Susu 250ml" becomes kopi, susu.
      clean = false;
      cur += static_cast<char>(ch);
    }
  }
  // The last word has no space after it to trigger the flush.
  flush();
  return out;
}

// The vocabulary: every word of the list, and the phrases (lines starting with "= ") that give the language
// model its word pairs, so a command is heard as the words that usually follow one another.
struct Vocabulary {
  std::set<std::string> words;
  std::vector<std::vector<std::string>> phrases;
  // Lets the recogniser keep its decoder while nothing has changed. Phrases compare in order, so
  // the same names in another order count as a change.
  bool operator==(const Vocabulary& o) const { return words == o.words && phrases == o.phrases; }
};

// Lines that are empty or start with '#' are skipped. A line "= tambah dua" adds both words and
// also the phrase; a line "tambah dua" adds just the words.
Vocabulary base_vocabulary() {
  Vocabulary v;
  std::istringstream in(kKosakata);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const bool phrase = line.rfind("= ", 0) == 0;
    auto ws = words_of(phrase ? line.substr(2) : line);
    for (auto& w : ws) v.words.insert(w);
    if (phrase && !ws.empty()) v.phrases.push_back(ws);
  }
  return v;
}

// A bigram model in ARPA form with absolute discounting: every word of the vocabulary is possible anywhere,
// the pairs of the phrases are likelier.
std::string arpa_of(const Vocabulary& v) {
  // Taken off each pair count to leave probability for unseen pairs. Pair counts start at 1, so
  // the rest stays above zero and has a logarithm.
  constexpr double kDiscount = 0.5;
  std::map<std::string, double> uni;
  std::map<std::string, std::map<std::string, double>> bi;
  // One count for each word, so a word that occurs in no phrase still gets a probability.
  for (const auto& w : v.words) uni[w] += 1;
  for (const auto& p : v.phrases) {
    // Each phrase is framed by <s> and </s>, so the model also learns which words open and close a
    // command.
    std::string prev = "<s>";
    for (const auto& w : p) {
      uni[w] += 1;
      bi[prev][w] += 1;
      prev = w;
    }
    bi[prev]["</s>"] += 1;
    uni["</s>"] += 1;
  }
  // Keeps the sentence end possible even when there is no phrase at all.
  uni["</s>"] += 1;
  double total = 0;
  for (auto& [w, c] : uni) total += c;
  auto p_uni = [&](const std::string& w) { return uni.count(w) ? uni[w] / total : 0.0; };
  std::map<std::string, double> backoff;
  size_t n2 = 0;
  for (auto& [w1, nexts] : bi) {
    double c1 = 0, seen_uni = 0;
    for (auto& [w2, c] : nexts) c1 += c, seen_uni += p_uni(w2);
    // Spreads the discounted share over words not seen after w1. With the one phrase "tambah dua",
    // the words and </s> count 2 of 6 each; after tambah, dua keeps 0.5 and the weight is 0.5 / (1
    // - 1/3) = 0.75, so the other two get 2/3 * 0.75 = 0.5 together. The floor prevents a division
    // by zero when the followers cover all words.
    backoff[w1] = (kDiscount * nexts.size() / c1) / std::max(1e-9, 1.0 - seen_uni);
    n2 += nexts.size();
  }
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(6);
  // The extra unigram is <s>, which is written separately because it never follows a word and so
  // is not in uni. These counts must match the lines below.
  o << "\\data\\\nngram 1=" << uni.size() + 1 << "\nngram 2=" << n2 << "\n\n\\1-grams:\n";
  // -99 is the ARPA convention for a probability of zero: <s> is context, never a predicted word.
  o << "-99.000000 <s> " << std::log10(backoff.count("<s>") ? backoff["<s>"] : 1.0) << "\n";
  for (auto& [w, c] : uni) {
    o << std::log10(c / total) << ' ' << w;
    // A word that opens no pair gets no weight, which ARPA readers take as log 0, a factor of 1.
    if (backoff.count(w)) o << ' ' << std::log10(backoff[w]);
    o << '\n';
  }
  o << "\n\\2-grams:\n";
  for (auto& [w1, nexts] : bi) {
    double c1 = 0;
    for (auto& [w2, c] : nexts) c1 += c;
    // A follower seen 3 times out of 4 gets (3 - 0.5) / 4 = 0.625.
    for (auto& [w2, c] : nexts) o << std::log10((c - kDiscount) / c1) << ' ' << w1 << ' ' << w2 << '\n';
  }
  o << "\n\\end\\\n";
  return o.str();
}

// The pronunciations of a word: the letter rules, and the common spoken forms beside them (a weak "e" as a
// schwa, a word-final "k" as a glottal stop).
std::vector<std::string> pronunciations(const std::string& w) {
  // For "besok" the list is "B EH S OW K", "B AH S OW K" and "B EH S OW". Forms that come out
  // equal are kept once, as for a word without "e".
  std::vector<std::string> out;
  auto add = [&](const std::string& ph) {
    if (!ph.empty() && std::find(out.begin(), out.end(), ph) == out.end()) out.push_back(ph);
  };
  const std::string ph = phones_of(w);
  add(ph);
  std::string schwa = ph;
  for (size_t at = 0; (at = schwa.find("EH", at)) != std::string::npos;) schwa.replace(at, 2, "AH");
  add(schwa);
  // Cuts the final " K", two characters, from the full-vowel form. Words ending in "nk" and words
  // of one or two letters keep theirs.
  if (w.size() > 2 && w.back() == 'k' && w[w.size() - 2] != 'n' && ph.size() > 2) add(ph.substr(0, ph.size() - 2));
  return out;
}

// One decoder, rebuilt when the vocabulary changes (a store's products); pocketsphinx decoders are not
// shared between threads, so recognition takes turns.
struct Recogniser {
  // Must be held through prepare() and for as long as ps is used; the methods do not lock it
  // themselves.
  std::mutex mu;
  // The vocabulary of the last decoder that was built successfully.
  Vocabulary vocab;
  ps_decoder_t* ps = nullptr;
  cmd_ln_t* config = nullptr;
  std::filesystem::path dir;

  ~Recogniser() { release(); }
  // Clearing the pointers allows a second call, as when the destructor follows a failed prepare().
  void release() {
    if (ps) ps_free(ps);
    if (config) cmd_ln_free_r(config);
    ps = nullptr;
    config = nullptr;
  }
  // Returns true with a decoder ready for the wanted words. After a failed build vocab still holds
  // the older words, so ps is tested too; otherwise a missing decoder could pass as ready.
  bool prepare(const Vocabulary& want) {
    if (ps && want == vocab) return true;
    release();
    if (dir.empty()) {
      // The process id keeps two servers on one machine from overwriting each other's files.
      dir = std::filesystem::temp_directory_path() / ("qiro-suara-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir);
    }
    const auto dict = dir / "kosakata.dict", lm = dir / "ucapan.arpa";
    {
      std::ofstream d(dict);
      for (const auto& w : want.words) {
        int n = 0;
        // The dictionary format numbers alternatives from the second on: besok, besok(2),
        // besok(3).
        for (const auto& ph : pronunciations(w)) d << w << (n++ ? "(" + std::to_string(n) + ")" : "") << ' ' << ph << '\n';
      }
      std::ofstream(lm) << arpa_of(want);
    }
    // One search over the flat lexicon, no tree pass before it and no phone-loop lookahead: with a vocabulary
    // of a few hundred words the flat pass alone hears the script as well as both, and the tree pass took two
    // thirds of the time. Its beams are narrowed while the script's score stays the same, with room (it
    // collapses at 1e-27/1e-18).
    config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", kModelDir, "-dict", dict.c_str(), "-lm", lm.c_str(),
                         "-samprate", "16000", "-fwdtree", "no", "-fwdflatbeam", "1e-35", "-fwdflatwbeam", "1e-23",
                         "-pl_window", "0", "-logfn", "/dev/null", nullptr);
    if (!config) return false;
    ps = ps_init(config);
    if (!ps) {
      release();
      return false;
    }
    vocab = want;
    return true;
  }
};

Recogniser& recogniser() {
  static Recogniser r;
  return r;
}

}  // namespace

// Builds the wanted vocabulary, then decodes the samples as one utterance. The name "Kopi Susu"
// adds its two words and the phrases "kopi susu" and "tambah dua kopi susu", so that it is
// expected after a quantity too. A decoder that cannot be built throws a 500, even for empty
// samples.
std::string recognise(const std::vector<int16_t>& samples, const std::vector<std::string>& extra_words) {
  static const Vocabulary base = base_vocabulary();
  Vocabulary want = base;
  for (const auto& name : extra_words) {
    auto ws = words_of(name);
    if (ws.empty()) continue;
    for (auto& w : ws) want.words.insert(w);
    want.phrases.push_back(ws);
    ws.insert(ws.begin(), {"tambah", "dua"});
    want.phrases.push_back(ws);
  }
  auto& r = recogniser();
  // Held until the return, because hyp points into memory of the decoder, which another request
  // would overwrite.
  std::lock_guard lk(r.mu);
  if (!r.prepare(want)) throw ApiError(500, "Pengenal suara tidak bisa dimuat.", "ASR");
  if (samples.empty()) return "";
  ps_start_utt(r.ps);
  // The last argument says that this is the whole utterance, so features are normalised over all
  // of it.
  ps_process_raw(r.ps, samples.data(), samples.size(), FALSE, TRUE);
  ps_end_utt(r.ps);
  int32 score = 0;
  const char* hyp = ps_get_hyp(r.ps, &score);
  // A null hypothesis means that no words were found.
  return hyp ? trim(hyp) : "";
}

namespace {

struct TestAnswers {
  std::mutex mu;
  std::deque<std::string> queued;
};
TestAnswers g_answers;

// Values accepted for hasil; any other refuses the request.
const std::set<std::string> kHasil = {"tidak-dikenal", "navigasi", "aksi", "elemen", "kembali", "berhenti", "rangkaian"};
const std::set<std::string> kTindak = {"tanya", "batal", "tutup", "saran", "produk", "setuju"};

void ensure_tables(Db& db) {
  db.exec(R"(
CREATE TABLE IF NOT EXISTS voice_log (
  id         TEXT PRIMARY KEY,
  store_id   TEXT,
  user_id    TEXT NOT NULL,
  entri      TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)");
}

// Reduces "Audio/WebM; codecs=opus" to "audio/webm", so the comparison with the allowed types
// ignores parameters and case.
std::string base_type(const std::string& mimetype) {
  std::string t = trim(mimetype.substr(0, mimetype.find(';')));
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return t;
}

// Four characters carry three bytes, and the extra three leave room for an incomplete group. No
// characters are ignored, so a space or line break inside the text refuses it, and the end check
// refuses anything left over.
std::optional<std::string> from_base64(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

// One log entry, checked field by field; the stored form keeps the written key order.
json checked_entry(const json& e, size_t i) {
  // Builds the error without throwing it; the message names the place, as in "entri[3].hasil tidak
  // sah."
  auto bad = [&](const std::string& field) {
    return ApiError(400, "entri[" + std::to_string(i) + "]." + field + " tidak sah.", "VALIDATION");
  };
  if (!e.is_object()) throw ApiError(400, "entri[" + std::to_string(i) + "] harus berupa objek.", "VALIDATION");
  // Absent and null count as the same: an error when required, otherwise null for the caller to
  // leave out. The limit counts bytes, so a letter outside ASCII uses more than one.
  auto text = [&](const char* key, size_t max, bool required) -> json {
    auto it = e.find(key);
    if (it == e.end() || it->is_null()) {
      if (required) throw bad(key);
      return nullptr;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().size() > max)
      throw bad(key);
    return *it;
  };
  json out = json::object();
  json id = text("id", 64, true);
  // The length check lets "" through, but the id is the table's primary key and has to tell
  // entries apart.
  if (id.get_ref<const std::string&>().empty()) throw bad("id");
  out["id"] = id;
  out["transkrip"] = text("transkrip", 1000, true);
  out["diucapkanAt"] = text("diucapkanAt", 40, true);
  json hasil = text("hasil", 20, true);
  if (!kHasil.count(hasil.get<std::string>())) throw bad("hasil");
  out["hasil"] = hasil;
  if (json t = text("target", 120 * 4, false); !t.is_null()) out["target"] = t;
  if (e.contains("olehKonteks") && !e["olehKonteks"].is_null()) {
    if (!e["olehKonteks"].is_boolean()) throw bad("olehKonteks");
    out["olehKonteks"] = e["olehKonteks"];
  }
  // A required whole number from min to 1000; 2.0 is refused because it is not an integer in JSON.
  auto count = [&](const char* key, int64_t min) {
    if (!e.contains(key) || !e[key].is_number_integer() || e[key].get<int64_t>() < min || e[key].get<int64_t>() > 1000)
      throw bad(key);
    out[key] = e[key];
  };
  count("langkah", 1);
  count("petunjuk", 0);
  if (json l = text("layar", 120, false); !l.is_null()) out["layar"] = l;
  if (json v = text("versiApp", 40, false); !v.is_null()) out["versiApp"] = v;
  if (json t = text("tindak", 20, false); !t.is_null()) {
    if (!kTindak.count(t.get<std::string>())) throw bad("tindak");
    out["tindak"] = t;
  }
  return out;
}

}  // namespace

void install_suara_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  app.on("POST", "/api/ai/suara/transkripsi", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    (void)s;
    const json audio = c.arg("audioBase64");
    if (!audio.is_string()) throw ApiError(400, "audioBase64 bukan Base64.", "VALIDATION");
    auto bytes = from_base64(audio.get<std::string>());
    if (!bytes) throw ApiError(400, "audioBase64 bukan Base64.", "VALIDATION");
    const std::string type = base_type(c.str("mimetype"));
    if (type != "audio/webm" && type != "audio/mp4" && type != "audio/ogg")
      throw ApiError(400, "Jenis audio tidak didukung.", "VALIDATION");
    StoreAccess a = require_store(app, c);
    // A missing or non-boolean setting counts as switched on; an explicit false is what turns
    // voice off.
    json aktif = store_settings(a.store).value("asistenAktif", json(true));
    if (aktif.is_boolean() && !aktif.get<bool>())
      return c.send({{"available", false}, {"message", "Kovra Voice belum aktif untuk toko ini."}});
    {
      // Comes before decoding, so a test needs valid Base64 and a supported type but no real
      // recording. The block ends the lock before the slow recognition starts.
      std::lock_guard lk(g_answers.mu);
      if (!g_answers.queued.empty()) {
        std::string teks = g_answers.queued.front();
        g_answers.queued.pop_front();
        return c.send({{"available", true}, {"teks", teks}});
      }
    }
    auto samples = decode_to_16k_mono(*bytes);
    if (!samples) throw ApiError(400, "Rekaman tidak bisa dibaca.", "VALIDATION");
    std::vector<std::string> names;
    for (const auto& r : db.query("SELECT nama FROM products WHERE store_id = ?", {a.store_id}))
      if (r["nama"].is_string()) names.push_back(r["nama"]);
    c.send({{"available", true}, {"teks", recognise(*samples, names)}});
  });

  app.on("POST", "/api/ai/suara/log", [&app, &db](Ctx& c) {
    Session& s = app.auth(c);
    const json entri = c.arg("entri");
    if (!entri.is_array()) throw ApiError(400, "entri harus berupa daftar.", "VALIDATION");
    if (entri.size() > kMaxEntries)
      throw ApiError(400, "Paling banyak " + std::to_string(kMaxEntries) + " entri sekali kirim.", "VALIDATION");
    std::vector<json> rows;
    // Everything is checked before the first insert, so one bad entry refuses the batch with
    // nothing stored. Fields that checked_entry() does not know are dropped.
    for (size_t i = 0; i < entri.size(); ++i) rows.push_back(checked_entry(entri[i], i));
    // An entry may be logged without a store; store_id is then null.
    auto a = optional_store(app, c);
    int64_t baru = 0;
    // Keyed by the client's id: a send whose answer was lost comes again and must not count twice.
    for (const auto& e : rows)
      baru += db.run("INSERT OR IGNORE INTO voice_log(id, store_id, user_id, entri, created_at) VALUES (?,?,?,?,?)",
                     {e["id"], a ? json(a->store_id) : json(nullptr), s.user_id, e.dump(), iso_now()});
    // Three entries sent, one of them already known, give diterima 3 and baru 2.
    c.send({{"success", true}, {"diterima", static_cast<int64_t>(rows.size())}, {"baru", baru}});
  });

  if (!app.settings().test_control) return;

  // {jawaban: [text…]}: what the next transcriptions hear, in order, before the recogniser is asked.
  app.on("POST", "/api/_test/suara", [](Ctx& c) {
    const json list = c.arg("jawaban");
    if (!list.is_array()) throw ApiError(400, "jawaban harus berupa daftar.", "VALIDATION");
    std::lock_guard lk(g_answers.mu);
    for (const auto& t : list) {
      if (!t.is_string()) throw ApiError(400, "jawaban harus berupa teks.", "VALIDATION");
      g_answers.queued.push_back(t.get<std::string>());
    }
    c.send({{"ok", true}, {"antre", g_answers.queued.size()}});
  });
  app.on("DELETE", "/api/_test/suara", [](Ctx& c) {
    std::lock_guard lk(g_answers.mu);
    g_answers.queued.clear();
    c.send({{"ok", true}});
  });
  app.on("GET", "/api/_test/suara/log", [&db](Ctx& c) {
    json out = json::array();
    // The rowid follows the order of insertion, which the client-made ids do not.
    for (const auto& r : db.query("SELECT entri, store_id, created_at FROM voice_log ORDER BY rowid", {})) {
      json e = json::parse(r["entri"].get<std::string>());
      out.push_back({{"entri", e}, {"storeId", r["store_id"]}, {"diterimaAt", r["created_at"]}});
    }
    c.send({{"log", out}});
  });
  // Run by the reset route, so an answer left unused by one test is not heard in the next.
  app.reset_hooks.push_back([] {
    std::lock_guard lk(g_answers.mu);
    g_answers.queued.clear();
  });
}

}  // namespace qiro
