// The gateway's config.json: the layout written, what reads as a configuration and what does not, sealing,
// and a write that a reader can never catch half done.
#include "gateway_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/secrets.h"
#include "platform/system.h"
#include "support/temp_env.h"

namespace kovra {
namespace {

// The quote and the tab in the store id force JSON escaping. The secrets are long and distinctive,
// so finding one in the file cannot be chance.
const Konfig kKonfig{"toko \"A\"\tsatu", "token-cloud-0123456789", "rahasia-webhook-0123456789",
                     "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};

// Gives each test its own temporary root, with the data folder under "roaming" and the key under
// "local". SetUp names these places but creates none of them, so tests can check what gets
// created, or put a plain file in the way.
class GatewayFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("APPDATA", (root.path() / "roaming").string());
    // With PROGRAMDATA set, a missing APPDATA/QIRO would send the data folder there, outside the
    // temporary root.
    env.set("PROGRAMDATA", std::nullopt);
    platform::set_secret_key_file(key_file());
  }
  std::filesystem::path key_file() const { return root.path() / "local" / "id.kovrapos.qiro.desktop" / "secrets.key"; }
  std::filesystem::path folder() const { return root.path() / "roaming" / "QIRO" / "cs-gateway"; }
  std::filesystem::path config() const { return folder() / "config.json"; }
  // The unnamed stream is closed at the end of its statement, so the bytes are in the file when
  // put returns. Opening it truncates, so nothing of an earlier, longer content remains.
  void put(const std::string& bytes) {
    std::filesystem::create_directories(folder());
    std::ofstream(config(), std::ios::binary) << bytes;
  }
  // Dereferences without a check, so config.json must exist and be readable when this is called.
  std::string file() const { return *platform::read_file_bytes(config()); }

  testing::TempFolder root;
  testing::ScopedEnv env;
};

// getline drops the line ends, and a final newline adds no extra entry. The count alone therefore
// cannot show one, which is why the layout test looks at the last character separately.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The sealed text of one secret member as the file holds it.
std::string sealed_text(const std::string& file, const std::string& member) {
  auto doc = nlohmann::json::parse(file);
  return doc[member]["sealed"].get<std::string>();
}

TEST_F(GatewayFiles, PathsFollowTheDataFolder) {
  EXPECT_EQ(gateway_dir(), folder());
  EXPECT_EQ(config_path(), config());
  EXPECT_FALSE(std::filesystem::exists(folder()));  // located, not created
}

TEST_F(GatewayFiles, WrittenLayoutLineByLineAndReadBack) {
  ASSERT_EQ(write_konfig(kKonfig), std::nullopt);
  std::string text = file();
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  std::vector<std::string> l = lines(text);
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[0], "{");
  EXPECT_EQ(l[1], R"(  "store_id": "toko \"A\"\tsatu",)");
  const char* secrets[] = {"token", "webhook_secret", "gateway_token"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(secrets[i]);
    EXPECT_EQ(l[2 + 3 * i], std::string("  \"") + secrets[i] + "\": {");
    EXPECT_TRUE(l[3 + 3 * i].starts_with("    \"sealed\": \"")) << l[3 + 3 * i];
    EXPECT_TRUE(l[3 + 3 * i].ends_with("\"")) << l[3 + 3 * i];
    EXPECT_EQ(l[4 + 3 * i], i < 2 ? "  }," : "  }");
  }
  EXPECT_EQ(l[11], "}");
  // No secret in the clear, nor in the base64 of the clear.
  for (const std::string& secret : {kKonfig.token, kKonfig.webhook_secret, kKonfig.gateway_token}) {
    EXPECT_EQ(text.find(secret), std::string::npos);
    // Sixteen base64 characters stand for the first 12 bytes of the secret. Comparing a prefix
    // avoids the end of the text, where padding would depend on the length.
    EXPECT_EQ(text.find(base64_encode(secret).substr(0, 16)), std::string::npos);
  }
  EXPECT_EQ(read_konfig(), kKonfig);
  // The key is the user's alone and lies outside the data folder.
  struct stat st {};
  ASSERT_EQ(stat(key_file().c_str(), &st), 0);
  // The mask removes the file-type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing but the file itself is left in the folder.
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(folder())) entries.push_back(e.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"config.json"});
}

TEST_F(GatewayFiles, WhatReadsAsAConfiguration) {
  ASSERT_EQ(write_konfig(kKonfig), std::nullopt);
  const std::string written = file();
  const std::string token = sealed_text(written, "token");
  std::string flipped = *base64_decode(token);
  // Flips one bit in the middle of the decoded seal and encodes it again. The text remains valid
  // base64, so the refusal has to come from opening the seal and not from decoding; the "!!!!"
  // case covers the latter.
  flipped[flipped.size() / 2] ^= 1;
  const std::string corrupted = base64_encode(flipped);
  const std::string plain = R"({"store_id":"s","token":"t","webhook_secret":"w","gateway_token":"g"})";
  // Edits a copy of the written file at the first match. The text must be present: otherwise find
  // answers npos and replace throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = written;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const Konfig plain_konfig{"s", "t", "w", "g"};
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<Konfig> want;
  };
  // Known keys may appear once, and a repeat is refused even with the same value, while unknown
  // keys are ignored and may repeat. A sealed object must hold "sealed" and nothing else. The
  // array form goes by position, in the order store id, token, webhook secret, gateway token, and
  // needs exactly four strings. White space around the value is accepted; a byte-order mark or
  // further text is not.
  const std::vector<Case> cases = {
      {"written by write_konfig", written, kKonfig},
      {"plain strings (before sealing)", plain, plain_konfig},
      {"legacy array", R"(["s","t","w","g"])", plain_konfig},
      {"a fifth key", R"({"store_id":"s","extra":{"x":[1,2]},"token":"t","webhook_secret":"w","gateway_token":"g","extra":1})",
       plain_konfig},
      {"white space around", " \t\r\n" + plain + "\n\n ", plain_konfig},
      {"store id a number", R"({"store_id":5,"token":"t","webhook_secret":"w","gateway_token":"g"})", std::nullopt},
      {"gateway_token missing", R"({"store_id":"s","token":"t","webhook_secret":"w"})", std::nullopt},
      {"token repeated", R"({"store_id":"s","token":"t","webhook_secret":"w","gateway_token":"g","token":"t"})",
       std::nullopt},
      {"store_id repeated with the same value", R"({"store_id":"s","store_id":"s","token":"t","webhook_secret":"w","gateway_token":"g"})",
       std::nullopt},
      {"sealed repeated", replaced("\"sealed\": \"" + token + "\"", "\"sealed\": \"" + token + "\", \"sealed\": \"" + token + "\""),
       std::nullopt},
      {"sealed beside another member", replaced("\"sealed\": \"" + token + "\"", "\"sealed\": \"" + token + "\", \"x\": 1"),
       std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF" + plain, std::nullopt},
      {"empty file", "", std::nullopt},
      {"white space only", " \n\t ", std::nullopt},
      {"trailing text", plain + "x", std::nullopt},
      {"two values", plain + plain, std::nullopt},
      {"not UTF-8", R"({"store_id":"s)" "\xff" R"(","token":"t","webhook_secret":"w","gateway_token":"g"})", std::nullopt},
      {"corrupted seal", replaced(token, corrupted), std::nullopt},
      {"seal not base64", replaced(token, "!!!!"), std::nullopt},
      {"seal without its padding", replaced(token, token.substr(0, token.find('='))), std::nullopt},
      {"secret a number", R"({"store_id":"s","token":1,"webhook_secret":"w","gateway_token":"g"})", std::nullopt},
      {"array of three", R"(["s","t","w"])", std::nullopt},
      {"array with a number", R"(["s","t","w",4])", std::nullopt},
      {"a string", R"("s")", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.bytes);
    EXPECT_EQ(read_konfig(), c.want);
  }
}

TEST_F(GatewayFiles, SealedValuesNeedThisUsersKey) {
  ASSERT_EQ(write_konfig(kKonfig), std::nullopt);
  platform::set_secret_key_file(root.path() / "other" / "secrets.key");
  // Sealing something creates the second key. The read below then fails because the key is a
  // different one, not because there is none.
  ASSERT_TRUE(platform::seal_secret("x").sealed);  // another user's key, made now
  EXPECT_EQ(read_konfig(), std::nullopt);
  platform::set_secret_key_file(key_file());
  // With the first key back the same file reads again, so the failed read did not change or remove
  // it.
  EXPECT_EQ(read_konfig(), kKonfig);
}

TEST_F(GatewayFiles, APlainFileIsSealedAtTheNextWrite) {
  // The spaces around the store id are there on purpose: they must come through reading and
  // writing untrimmed.
  put(R"({"store_id":" s ","token":"token-lama-0123456789","webhook_secret":"rahasia-lama-0123456789","gateway_token":"g"})");
  std::optional<Konfig> old = read_konfig();
  ASSERT_TRUE(old);
  ASSERT_EQ(write_konfig(*old), std::nullopt);
  std::string text = file();
  EXPECT_EQ(text.find("token-lama"), std::string::npos);
  EXPECT_EQ(text.find("rahasia-lama"), std::string::npos);
  EXPECT_EQ(lines(text)[1], R"(  "store_id": " s ",)");
  // The file now holds seals where it had plain strings, yet it must read as the same
  // configuration, so sealing loses nothing.
  EXPECT_EQ(read_konfig(), old);
}

TEST_F(GatewayFiles, NoDataFolder) {
  env.set("APPDATA", std::nullopt);
  // Clearing APPDATA alone is not enough: these variables must be gone as well before no data
  // folder can be found.
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("HOME", std::nullopt);
  EXPECT_EQ(gateway_dir(), std::nullopt);
  EXPECT_EQ(config_path(), std::nullopt);
  EXPECT_EQ(read_konfig(), std::nullopt);
  EXPECT_EQ(write_konfig(kKonfig), "Folder data tidak ditemukan.");
  // Reading and writing must both stop before creating anything, so the path SetUp had pointed to
  // is still missing.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "roaming"));
}

TEST_F(GatewayFiles, FailuresAnswerTheSystemsText) {
  // The data folder is a file: its gateway folder cannot be made.
  std::filesystem::create_directories(root.path() / "roaming");
  std::ofstream(root.path() / "roaming" / "QIRO") << "x";
  EXPECT_EQ(write_konfig(kKonfig), "Not a directory (os error 20)");
  // Clears the first obstacle, so the next failure can come from the key alone.
  std::filesystem::remove(root.path() / "roaming" / "QIRO");
  // No key can be made: nothing is written at all, rather than the secrets in the clear.
  std::ofstream(root.path() / "local") << "x";
  EXPECT_EQ(write_konfig(kKonfig), "Not a directory (os error 20)");
  // Shows the order inside write_konfig: sealing has to succeed before config.json appears.
  EXPECT_FALSE(std::filesystem::exists(config()));
  std::filesystem::remove(root.path() / "local");
  // config.json is a folder: nothing can replace it, and no temporary file is left behind.
  std::filesystem::create_directories(config() / "inner");
  // A file cannot be renamed over a folder, so the last step of the write fails after the new
  // content was prepared.
  EXPECT_EQ(write_konfig(kKonfig), "Is a directory (os error 21)");
  // The one entry is the config.json folder itself; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
  // A default error code means success, so there is no text to give.
  EXPECT_EQ(io_error_to_text({}), std::nullopt);
}

// Written in place, a reader meeting the file between truncation and the last byte reads "not configured"
// and a crash there loses the configuration; replaced whole, every read finds one or the other.
TEST_F(GatewayFiles, AReaderNeverSeesAWriteHalfDone) {
  // Differs from kKonfig in the store id alone, so a read that mixed old and new content would
  // equal neither, unless it matched one of them in full.
  const Konfig other{"toko B", kKonfig.token, kKonfig.webhook_secret, kKonfig.gateway_token};
  ASSERT_EQ(write_konfig(kKonfig), std::nullopt);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, missing{0};
  std::thread reader([&] {
    while (!done) {
      std::optional<Konfig> k = read_konfig();
      ++reads;
      // Counts a read that found no configuration as well as one that found something other than
      // the two written values.
      if (!k || (*k != kKonfig && *k != other)) ++missing;
    }
  });
  // Even rounds write the other configuration and odd ones kKonfig. As the file starts with
  // kKonfig, each write really changes the content.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(write_konfig(i % 2 ? kKonfig : other), std::nullopt);
  // Has to come before the join, since the reader loops until it sees this flag.
  done = true;
  reader.join();
  // Without at least one read, a count of zero missing would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(missing.load(), 0);
}

TEST_F(GatewayFiles, GatewayProgramBesideTheShell) {
  std::filesystem::path program = root.path() / "app";
  std::filesystem::create_directories(program);
  EXPECT_EQ(gateway_exe(std::nullopt), std::nullopt);
  EXPECT_EQ(gateway_exe(program), std::nullopt);
  std::filesystem::create_directories(program / "wa-gateway");  // a folder of that name counts
  EXPECT_EQ(gateway_exe(program), program / "wa-gateway");
  std::filesystem::remove(program / "wa-gateway");
  // The link's target does not exist. The check follows the link, so the entry in the folder does
  // not count as a program.
  std::filesystem::create_symlink(program / "nowhere", program / "wa-gateway");
  EXPECT_EQ(gateway_exe(program), std::nullopt);
}

TEST(Base64, StandardWithPaddingOnly) {
  // The lengths 0 to 6 go through the three padding forms: "f" ends in two signs, "fo" in one,
  // "foo" in none. The last string needs its explicit length because it starts with a zero byte.
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(base64_decode(base64_encode(s)), s);
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  // Besides missing or misplaced padding, this covers the "-" and "_" of the URL alphabet, a
  // leading space and stray bits. In "Zm9vYh==" the last letter h is 33, binary 100001; two signs
  // of padding mean its low four bits must be zero, as in g, which is 32.
  for (const char* bad : {"Zm9vYg", "Zm9vYg=", "Zm9v=g==", "Zm9vYh==", "Zm9-Yg==", "Zm9_", "====", " Zm9v", "Zg=a"})
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace kovra
