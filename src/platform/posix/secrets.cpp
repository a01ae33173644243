// Sealing with libsodium's secretbox (XSalsa20-Poly1305): a sealed value is the 24-byte nonce followed by
// the box. The 32-byte key is a file of the user's own, made once with mode 0600 and never rewritten.
#include "platform/secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/random.h"
#include "platform/posix/write_all.h"

namespace kovra::platform {
namespace {

std::mutex key_mutex;
std::filesystem::path key_file;

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

struct Key {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool read_all(int fd, unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// 0 on success, else the errno. A key file that is not a regular file of exactly the key's size owned by
// this user is refused: a key planted by someone else would let them read what is sealed with it.
int load_key(const std::filesystem::path& path, Key& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size != crypto_secretbox_KEYBYTES) err = EPERM;
  else if (!read_all(fd, key.bytes, sizeof key.bytes)) err = EIO;
  ::close(fd);
  return err;
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) ::fsync(fd), ::close(fd);
}

// Made under a temporary name and linked into place, so two processes that both find no key end up with
// the same one: the loser of the link reads the winner's.
int create_key(const std::filesystem::path& path, Key& key) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return ec.value();
  unsigned char suffix[8];
  if (!random_bytes(suffix, sizeof suffix)) return EIO;
  char hex[sizeof suffix * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, suffix, sizeof suffix);
  std::filesystem::path temp = path;
  temp += std::string(".") + hex + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  crypto_secretbox_keygen(key.bytes);
  int err = 0;
  if (!write_all(fd, key.bytes, sizeof key.bytes)) err = errno ? errno : EIO;
  else if (::fsync(fd) != 0) err = errno;
  ::close(fd);
  if (err == 0 && ::link(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    if (err == EEXIST) err = load_key(path, key);
  }
  ::unlink(temp.c_str());
  if (err == 0) sync_folder(path.parent_path());
  return err;
}

}  // namespace

void set_secret_key_file(const std::filesystem::path& path) {
  std::lock_guard lock(key_mutex);
  key_file = path;
}

SealOutcome seal_secret(std::string_view plain) {
  if (sodium_init() < 0) return {std::nullopt, "libsodium tidak bisa dimulai"};
  Key key;
  {
    std::lock_guard lock(key_mutex);
    if (key_file.empty()) return {std::nullopt, os_error_text(ENOENT)};
    int err = load_key(key_file, key);
    if (err == ENOENT) err = create_key(key_file, key);
    if (err != 0) return {std::nullopt, os_error_text(err)};
  }
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key.bytes);
  return {std::move(out), {}};
}

std::optional<std::string> unseal_secret(std::string_view sealed) {
  if (sodium_init() < 0) return std::nullopt;
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  Key key;
  {
    std::lock_guard lock(key_mutex);
    if (key_file.empty() || load_key(key_file, key) != 0) return std::nullopt;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
  const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
  std::size_t box_size = sealed.size() - crypto_secretbox_NONCEBYTES;
  std::string plain(box_size - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, box_size, nonce, key.bytes) != 0)
    return std::nullopt;
  return plain;
}

}  // namespace kovra::platform
