/*
 * Checks how minisign public keys are parsed and how signatures are verified; verification yields
 * nothing on success and a reason text on refusal. Most tests take a fixture signer, pass its key
 * file through the real parser, then verify signature files that are intact or have been altered
 * in one line. The altered lines are decoded, changed by a byte or a field, encoded again and put
 * back in place, so the rest of the file stays valid. The last test repeats the check with files
 * written by the minisign program, independent of the fixture.
 */
#include "minisign.h"

#include "gateway_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/minisign_fixture.h"

using namespace kovra;
using kovra::testing::TestSigner;

namespace {

// A failed parse is recorded by EXPECT, as ASSERT cannot be used in a function that returns a
// value; std::get then throws, so no test goes on with a made-up key.
MinisignKey key_of(const TestSigner& s) {
  auto parsed = parse_minisign_public_key(s.public_key_file());
  EXPECT_TRUE(std::holds_alternative<MinisignKey>(parsed));
  return std::get<MinisignKey>(parsed);
}

// Replaces line `index` (0-based) of a signature file.
std::string with_line(const std::string& file, size_t index, const std::string& line) {
  std::istringstream in(file);
  std::string out, l;
  // Each line is written back with a line break, so the result ends in one even if the input did
  // not. An index past the last line changes nothing else.
  for (size_t i = 0; std::getline(in, l); ++i) out += (i == index ? line : l) + "\n";
  return out;
}

// Counts from 0 and drops the line break, so index 1 is the base64 line of a key or signature
// file. Past the end the answer is an empty string.
std::string line_of(const std::string& file, size_t index) {
  std::istringstream in(file);
  std::string l;
  for (size_t i = 0; std::getline(in, l); ++i)
    if (i == index) return l;
  return {};
}

}  // namespace

TEST(MinisignKey, ReadsThePublicKeyFileAndItsBase64) {
  TestSigner s;
  auto key = key_of(s);
  EXPECT_EQ(0, std::memcmp(key.public_key.data(), s.pk.data(), 32));
  // The base64 here wraps the whole two-line file, comment included, not just the key line.
  auto again = parse_minisign_public_key_base64(kovra::testing::b64(s.public_key_file()));
  ASSERT_TRUE(std::holds_alternative<MinisignKey>(again));
  EXPECT_EQ(std::get<MinisignKey>(again).key_id, key.key_id);
  // The id as minisign names it: the little-endian number in hex.
  std::array<std::uint8_t, 8> id{0xC3, 0xC5, 0x98, 0xE1, 0xBF, 0xF1, 0xB2, 0x0F};
  // The last byte, 0x0F, comes first and keeps its leading zero: 8 bytes always make 16 digits.
  EXPECT_EQ(minisign_key_id_text(id), "0FB2F1BFE198C5C3");
}

TEST(MinisignKey, RefusesWhatIsNotAPublicKeyFile) {
  TestSigner s;
  std::string good = s.public_key_file();
  std::string key_line = line_of(good, 1);
  // In the fourth case the cut of 4 base64 characters removes 3 bytes. The rest still decodes, so
  // it is the length that must be refused.
  for (const std::string& bad : {std::string(""), key_line + "\n", "comment\n" + key_line + "\n",
                                 "untrusted comment: x\n" + key_line.substr(4) + "\n",
                                 good + "extra\n"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_minisign_public_key(bad))) << bad;
  }
  // A key line of another algorithm.
  auto raw = *base64_decode(key_line);
  // The first two bytes name the algorithm. Changing one of them keeps the length right, so only
  // the algorithm check can refuse this line.
  raw[1] = 'X';
  EXPECT_TRUE(std::holds_alternative<std::string>(
      parse_minisign_public_key("untrusted comment: x\n" + kovra::testing::b64(raw) + "\n")));
  EXPECT_TRUE(std::holds_alternative<std::string>(parse_minisign_public_key_base64("not base64!")));
}

TEST(MinisignVerify, AcceptsBothFormsAndCarriageReturns) {
  TestSigner s;
  auto key = key_of(s);
  std::string data = "package bytes \x01\x02";
  EXPECT_EQ(minisign_verify(key, s.signature_file(data, true), data), std::nullopt);
  EXPECT_EQ(minisign_verify(key, s.signature_file(data, false), data), std::nullopt);
  std::string crlf;
  // Every line now ends in CR LF. The global signature covers the trusted comment's text, so a
  // carriage return left on that line would make the check fail.
  for (char c : s.signature_file(data)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(minisign_verify(key, crlf, data), std::nullopt);
  // Without the final line break too.
  std::string sig = s.signature_file(data);
  sig.pop_back();
  EXPECT_EQ(minisign_verify(key, sig, data), std::nullopt);
  // Empty data is a valid message with a signature of its own, not a missing input.
  EXPECT_EQ(minisign_verify(key, s.signature_file(""), ""), std::nullopt);
}

TEST(MinisignVerify, RefusesEveryTamperedOrForeignSignature) {
  TestSigner s, other;
  auto key = key_of(s);
  const std::string data = "the installer";
  const std::string good = s.signature_file(data);
  // The decoded line is 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the signature.
  // The edits below rely on these offsets.
  std::string sig_raw = *base64_decode(line_of(good, 1));
  auto flipped_sig = sig_raw;
  // Byte 20 lies inside the signature, which starts at byte 10, so the algorithm and key id still
  // match.
  flipped_sig[20] ^= 1;
  auto as_legacy = sig_raw;
  // Marks the line as the legacy form, where the signature is checked against the data itself
  // instead of its hash.
  as_legacy[1] = 'd';
  auto unknown_alg = sig_raw;
  unknown_alg[1] = 'X';
  // The other key's signature under our key id: only the signature check can catch it.
  std::string forged_raw = *base64_decode(line_of(other.signature_file(data), 1));
  std::memcpy(forged_raw.data() + 2, s.id.data(), 8);

  // Each case breaks one thing, so the reason shows which check refused it. For "three lines", the
  // search for a line break starts before the final one, finds the end of the third line and keeps
  // everything up to there.
  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    // Only the start of the expected text: the "another key" case stops at the bracket and leaves
    // what follows uncompared.
    const char* reason;
  } cases[] = {
      {"other data", good, "the installer!", "tanda tangan paket tidak cocok"},
      {"empty data", good, "", "tanda tangan paket tidak cocok"},
      {"signature bit flipped", with_line(good, 1, kovra::testing::b64(flipped_sig)), data, "tanda tangan paket tidak cocok"},
      {"prehashed signature read as legacy", with_line(good, 1, kovra::testing::b64(as_legacy)), data, "tanda tangan paket tidak cocok"},
      {"unknown algorithm", with_line(good, 1, kovra::testing::b64(unknown_alg)), data, "tanda tangan tidak terbaca: algoritme tidak dikenal"},
      {"another key", other.signature_file(data), data, "tanda tangan dibuat dengan kunci lain ("},
      {"another key under our id", with_line(good, 1, kovra::testing::b64(forged_raw)), data, "tanda tangan paket tidak cocok"},
      {"trusted comment changed", with_line(good, 2, "trusted comment: timestamp:2\tfile:p"), data, "komentar tepercaya tanda tangan tidak cocok"},
      {"trusted comment line missing", with_line(good, 2, "timestamp:1\tfile:p"), data, "tanda tangan tidak terbaca: komentar tepercaya tidak ada"},
      {"untrusted comment missing", with_line(good, 0, "signature"), data, "tanda tangan tidak terbaca: baris komentar tidak ada"},
      {"global signature short", with_line(good, 3, "AAAA"), data, "tanda tangan tidak terbaca: tanda tangan komentar bukan base64 64 bita"},
      {"signature line not base64", with_line(good, 1, "RW!!"), data, "tanda tangan tidak terbaca: baris tanda tangan bukan base64 74 bita"},
      {"three lines", good.substr(0, good.rfind('\n', good.size() - 2) + 1), data, "tanda tangan tidak terbaca: harus terdiri dari empat baris"},
      {"a fifth line", good + "more\n", data, "tanda tangan tidak terbaca: harus terdiri dari empat baris"},
      {"empty", "", data, "tanda tangan tidak terbaca: harus terdiri dari empat baris"},
  };
  for (const auto& c : cases) {
    auto reason = minisign_verify(key, c.signature, c.data);
    // Must be ASSERT, since the next line dereferences the reason.
    ASSERT_TRUE(reason) << c.name;
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(reason->rfind(c.reason, 0), 0u) << c.name << ": " << *reason;
  }
}

// The reference tool's own keys and signatures, both forms, when it is installed.
TEST(MinisignVerify, ReadsWhatTheMinisignToolWrites) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign not installed";
  // The process id keeps test runs going on side by side out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("kovra-minisign-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto read = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  std::string d = dir.string();
  {
    std::ofstream f(dir / "data.bin", std::ios::binary);
    // As 31 is odd, the low byte runs through all 256 values, zero and line breaks included,
    // before it repeats.
    for (int i = 0; i < 100000; ++i) f.put(static_cast<char>(i * 31));
  }
  // -W makes a key without a password, so nothing waits for input; -l asks for the legacy form.
  // The && chain turns a failure of any step into a nonzero status.
  std::string cmd = "cd " + d + " && minisign -G -W -p k.pub -s k.key >/dev/null 2>&1 && "
                    "minisign -S -s k.key -m data.bin -x ed.sig -t 'rilis uji' >/dev/null 2>&1 && "
                    "minisign -S -l -s k.key -m data.bin -x legacy.sig >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto parsed = parse_minisign_public_key(read(dir / "k.pub"));
  ASSERT_TRUE(std::holds_alternative<MinisignKey>(parsed));
  auto key = std::get<MinisignKey>(parsed);
  std::string data = read(dir / "data.bin");
  EXPECT_EQ(minisign_verify(key, read(dir / "ed.sig"), data), std::nullopt);
  EXPECT_EQ(minisign_verify(key, read(dir / "legacy.sig"), data), std::nullopt);
  // Both signatures were accepted for the data just before, so this one bit is the only possible
  // cause of the refusals.
  data[5000] ^= 1;
  EXPECT_TRUE(minisign_verify(key, read(dir / "ed.sig"), data));
  EXPECT_TRUE(minisign_verify(key, read(dir / "legacy.sig"), data));
  std::filesystem::remove_all(dir);
}
