#include "paket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace kovra::paket {

namespace {

constexpr std::string_view kPayloadMagic = "KVPK";
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kChunk = 1 << 16;
constexpr std::uint32_t kMaxPath = 4096;

std::string os_error(const std::string& what, int e = errno) { return what + ": " + std::strerror(e); }

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint64_t get_le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Compresses what it is given straight into the output file.
class Deflater {
 public:
  explicit Deflater(int fd) : fd_(fd) {
    ok_ = deflateInit(&z_, 6) == Z_OK;
  }
  ~Deflater() { deflateEnd(&z_); }
  bool put(const void* data, std::size_t size) { return pump(data, size, Z_NO_FLUSH); }
  bool put(const std::string& s) { return put(s.data(), s.size()); }
  bool finish() { return pump(nullptr, 0, Z_FINISH); }
  std::uint64_t written() const { return written_; }

 private:
  bool pump(const void* data, std::size_t size, int flush) {
    if (!ok_) return false;
    z_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z_.avail_in = static_cast<uInt>(size);
    unsigned char out[kChunk];
    for (;;) {
      z_.next_out = out;
      z_.avail_out = sizeof out;
      int rc = deflate(&z_, flush);
      if (rc == Z_STREAM_ERROR) return ok_ = false;
      std::size_t have = sizeof out - z_.avail_out;
      if (have && !write_all(fd_, out, have)) return ok_ = false;
      written_ += have;
      if (flush == Z_FINISH ? rc == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) return true;
    }
  }
  int fd_;
  z_stream z_{};
  bool ok_ = false;
  std::uint64_t written_ = 0;
};

struct Entry {
  std::string rel;
  std::string abs;
  bool dir;
  bool exec;
  std::uint64_t size;
};

std::optional<std::string> walk(const std::string& abs, const std::string& rel, int depth, std::vector<Entry>& out) {
  if (depth > 64) return "folder terlalu dalam: " + rel;
  DIR* d = ::opendir(abs.c_str());
  if (!d) return os_error("tidak dapat membaca " + abs);
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    std::string a = abs + "/" + n, r = rel.empty() ? n : rel + "/" + n;
    struct stat st {};
    if (::stat(a.c_str(), &st) != 0) return os_error("tidak dapat membaca " + a);
    if (S_ISDIR(st.st_mode)) {
      out.push_back({r, a, true, false, 0});
      if (auto err = walk(a, r, depth + 1, out)) return err;
    } else if (S_ISREG(st.st_mode)) {
      out.push_back({r, a, false, (st.st_mode & 0111) != 0, static_cast<std::uint64_t>(st.st_size)});
    } else {
      return "bukan berkas biasa: " + a;
    }
  }
  return std::nullopt;
}

// Reads the decompressed payload in order.
class Inflater {
 public:
  Inflater(int fd, std::uint64_t size, std::function<void(const ExtractProgress&)> progress)
      : fd_(fd), left_(size), total_(size), progress_(std::move(progress)) {
    ok_ = inflateInit(&z_) == Z_OK;
  }
  ~Inflater() { inflateEnd(&z_); }

  // Exactly `size` bytes, or an error text.
  std::optional<std::string> read(void* into, std::size_t size) {
    auto* p = static_cast<unsigned char*>(into);
    while (size) {
      if (!ok_) return std::string("paket rusak");
      if (pos_ == buf_.size()) {
        if (auto err = refill()) return err;
        continue;
      }
      std::size_t n = std::min(size, buf_.size() - pos_);
      std::memcpy(p, buf_.data() + pos_, n);
      pos_ += n, p += n, size -= n;
    }
    return std::nullopt;
  }
  bool at_end() const { return ended_ && pos_ == buf_.size(); }

 private:
  std::optional<std::string> refill() {
    if (ended_) return std::string("paket terpotong");
    buf_.resize(kChunk);
    pos_ = 0;
    for (;;) {
      if (z_.avail_in == 0) {
        if (left_ == 0) return std::string("paket terpotong");
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, sizeof in_));
        ssize_t n = ::read(fd_, in_, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? std::string("paket terpotong") : os_error("tidak dapat membaca paket");
        left_ -= static_cast<std::uint64_t>(n);
        z_.next_in = in_;
        z_.avail_in = static_cast<uInt>(n);
        if (progress_) progress_({total_ - left_, total_});
      }
      z_.next_out = buf_.data();
      z_.avail_out = static_cast<uInt>(buf_.size());
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        ok_ = false;
        return std::string("paket rusak");
      }
      std::size_t have = buf_.size() - z_.avail_out;
      if (rc == Z_STREAM_END) ended_ = true;
      if (have || ended_) {
        buf_.resize(have);
        return std::nullopt;
      }
    }
  }

  int fd_;
  std::uint64_t left_, total_;
  std::function<void(const ExtractProgress&)> progress_;
  z_stream z_{};
  bool ok_ = false, ended_ = false;
  unsigned char in_[kChunk];
  std::vector<unsigned char> buf_;
  std::size_t pos_ = 0;
};

struct Trailer {
  std::uint64_t offset = 0, size = 0;
};

std::optional<std::string> read_trailer(int fd, Trailer& t) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_error("tidak dapat membaca paket");
  if (static_cast<std::uint64_t>(st.st_size) < kTrailerSize) return std::string("bukan paket Kovra PoS");
  unsigned char raw[kTrailerSize];
  if (::pread(fd, raw, sizeof raw, st.st_size - static_cast<off_t>(kTrailerSize)) != static_cast<ssize_t>(sizeof raw))
    return os_error("tidak dapat membaca paket");
  if (std::memcmp(raw, kTrailerMagic.data(), kTrailerMagic.size()) != 0) return std::string("bukan paket Kovra PoS");
  t.offset = get_le(raw + 8, 8);
  t.size = get_le(raw + 16, 8);
  if (t.offset > static_cast<std::uint64_t>(st.st_size) || t.size > static_cast<std::uint64_t>(st.st_size) - t.offset ||
      t.offset + t.size + kTrailerSize != static_cast<std::uint64_t>(st.st_size))
    return std::string("paket rusak");
  if (::lseek(fd, static_cast<off_t>(t.offset), SEEK_SET) < 0) return os_error("tidak dapat membaca paket");
  return std::nullopt;
}

std::optional<std::string> read_header(Inflater& in, std::string& version) {
  char magic[4];
  unsigned char num[4];
  if (auto err = in.read(magic, 4)) return err;
  if (std::string_view(magic, 4) != kPayloadMagic) return std::string("bukan paket Kovra PoS");
  if (auto err = in.read(num, 4)) return err;
  if (get_le(num, 4) != kFormat) return std::string("format paket tidak dikenal");
  if (auto err = in.read(num, 4)) return err;
  std::uint32_t len = static_cast<std::uint32_t>(get_le(num, 4));
  if (len == 0 || len > 256) return std::string("paket rusak");
  version.resize(len);
  return in.read(version.data(), len);
}

}  // namespace

bool safe_relative_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxPath || path.front() == '/') return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (c == '\0') return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<std::string> write_package(const std::string& installer_path, const std::string& folder,
                                         const std::string& version, const std::string& out_path) {
  if (version.empty() || version.size() > 256) return std::string("versi tidak sah");
  std::vector<Entry> entries;
  if (auto err = walk(folder, "", 0, entries)) return err;
  Fd in(::open(installer_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return os_error("tidak dapat membaca pemasang " + installer_path);
  Fd out(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
  if (out.fd < 0) return os_error("tidak dapat menulis " + out_path);
  std::uint64_t offset = 0;
  char buf[kChunk];
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error("tidak dapat membaca pemasang");
    if (n == 0) break;
    if (!write_all(out.fd, buf, static_cast<std::size_t>(n))) return os_error("tidak dapat menulis " + out_path);
    offset += static_cast<std::uint64_t>(n);
  }
  Deflater z(out.fd);
  std::string head(kPayloadMagic);
  put_u32(head, kFormat);
  put_u32(head, static_cast<std::uint32_t>(version.size()));
  head += version;
  if (!z.put(head)) return os_error("tidak dapat menulis " + out_path);
  for (const Entry& e : entries) {
    std::string rec(1, e.dir ? 'D' : 'F');
    put_u32(rec, e.dir || e.exec ? 0755 : 0644);
    put_u32(rec, static_cast<std::uint32_t>(e.rel.size()));
    rec += e.rel;
    if (!e.dir) put_u64(rec, e.size);
    if (!z.put(rec)) return os_error("tidak dapat menulis " + out_path);
    if (e.dir) continue;
    Fd f(::open(e.abs.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return os_error("tidak dapat membaca " + e.abs);
    std::uint64_t left = e.size;
    while (left) {
      ssize_t n = ::read(f.fd, buf, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buf)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return "berkas berubah saat dikemas: " + e.abs;
      if (!z.put(buf, static_cast<std::size_t>(n))) return os_error("tidak dapat menulis " + out_path);
      left -= static_cast<std::uint64_t>(n);
    }
  }
  if (!z.put("E", 1) || !z.finish()) return os_error("tidak dapat menulis " + out_path);
  std::string trailer(kTrailerMagic);
  put_u64(trailer, offset);
  put_u64(trailer, z.written());
  if (!write_all(out.fd, trailer.data(), trailer.size()) || ::fsync(out.fd) != 0) return os_error("tidak dapat menulis " + out_path);
  return std::nullopt;
}

std::optional<std::string> package_version(const std::string& package_path) {
  Fd fd(::open(package_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return std::nullopt;
  Trailer t;
  if (read_trailer(fd.fd, t)) return std::nullopt;
  Inflater in(fd.fd, t.size, {});
  std::string version;
  if (read_header(in, version)) return std::nullopt;
  return version;
}

std::optional<std::string> extract_package(const std::string& package_path, const std::string& into, std::string* version_out,
                                           const std::function<void(const ExtractProgress&)>& progress) {
  Fd fd(::open(package_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return os_error("tidak dapat membuka paket");
  Trailer t;
  if (auto err = read_trailer(fd.fd, t)) return err;
  Fd root(::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root.fd < 0) return os_error("tidak dapat membuka " + into);
  Inflater in(fd.fd, t.size, progress);
  std::string version;
  if (auto err = read_header(in, version)) return err;
  if (version_out) *version_out = version;
  std::vector<char> buf(kChunk);
  for (;;) {
    char type;
    if (auto err = in.read(&type, 1)) return err;
    if (type == 'E') break;
    if (type != 'D' && type != 'F') return std::string("paket rusak");
    unsigned char num[8];
    if (auto err = in.read(num, 4)) return err;
    const mode_t mode = static_cast<mode_t>(get_le(num, 4)) == 0755 ? 0755 : 0644;
    if (auto err = in.read(num, 4)) return err;
    std::uint32_t len = static_cast<std::uint32_t>(get_le(num, 4));
    if (len == 0 || len > kMaxPath) return std::string("paket rusak");
    std::string path(len, '\0');
    if (auto err = in.read(path.data(), len)) return err;
    if (!safe_relative_path(path)) return "jalur tidak sah dalam paket: " + path;
    // Relative to the folder being filled, never through a link: the parts were checked above, and the
    // folder holds only what this loop made.
    if (type == 'D') {
      if (::mkdirat(root.fd, path.c_str(), 0755) != 0 && errno != EEXIST) return os_error("tidak dapat membuat " + path);
      struct stat st {};
      if (::fstatat(root.fd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return "bukan folder: " + path;
      ::fchmodat(root.fd, path.c_str(), 0755, 0);
      continue;
    }
    if (auto err = in.read(num, 8)) return err;
    std::uint64_t size = get_le(num, 8);
    Fd out(::openat(root.fd, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return os_error("tidak dapat menulis " + path);
    while (size) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, buf.size()));
      if (auto err = in.read(buf.data(), n)) return err;
      if (!write_all(out.fd, buf.data(), n)) return os_error("tidak dapat menulis " + path);
      size -= n;
    }
    if (::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0) return os_error("tidak dapat menulis " + path);
  }
  if (!in.at_end()) {
    // Only the end of the stream may follow the end record.
    char extra;
    if (!in.read(&extra, 1)) return std::string("paket rusak");
  }
  return std::nullopt;
}

}  // namespace kovra::paket
