/*
 * Turns a request path into the file that answers it and gives the Content-Type for a file. The
 * path is first checked as text and split into segments, then joined to the canonical root and
 * tried as several candidates in turn. Each candidate must be a regular file whose canonical path
 * lies under the root, so a symbolic link that leads out is refused even though its text passed.
 */
#include "pages.h"

#include <map>
#include <sstream>
#include <vector>

#include "platform.h"
#include "util.h"

namespace qiro {
namespace fs = std::filesystem;

std::string mime_type(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".cjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".webm", "audio/webm"},
      {".pdf", "application/pdf"},
  };
  // Only the last extension counts, in lower case: "LOGO.PNG" is image/png and "app.js.map" is
  // application/json.
  auto it = types.find(to_lower(platform::path_text(file.extension())));
  return it == types.end() ? "application/octet-stream" : it->second;
}

namespace {
// Splits on "/", refusing anything that could climb out of the folder.
std::optional<std::vector<std::string>> safe_segments(const std::string& rel) {
  if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  std::string seg;
  std::istringstream in(rel);
  while (std::getline(in, seg, '/')) {
    // Empty parts vanish, so "/a//b/./c" gives a, b, c and a leading slash cannot make the path
    // absolute.
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") return std::nullopt;
    if (seg.find(':') != std::string::npos) return std::nullopt;
    parts.push_back(seg);
  }
  return parts;
}

// Compares part by part rather than as text, so "/srv/app2" does not pass as inside "/srv/app". A
// path that cannot be resolved, such as a missing file, counts as outside.
bool inside(const fs::path& root_canon, const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  if (ec) return false;
  auto r = root_canon.begin();
  auto q = c.begin();
  for (; r != root_canon.end(); ++r, ++q) {
    if (q == c.end() || *r != *q) return false;
  }
  return true;
}

bool regular_inside(const fs::path& root_canon, const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && inside(root_canon, p);
}
}  // namespace

bool is_safe_relative(const std::string& rel) { return safe_segments(rel).has_value(); }

std::optional<fs::path> resolve_page(const fs::path& root, const std::string& rel) {
  auto parts = safe_segments(rel);
  if (!parts) return std::nullopt;
  std::error_code ec;
  fs::path root_canon = fs::canonical(root, ec);
  if (ec) return std::nullopt;

  fs::path p = root_canon;
  for (const auto& s : *parts) p /= platform::path_of(s);
  if (!parts->empty()) {
    if (regular_inside(root_canon, p)) return p;
    // Appends to the name instead of replacing an extension: "v1.2" becomes "v1.2.html".
    fs::path html = p;
    html += ".html";
    if (regular_inside(root_canon, html)) return html;
  }
  if (regular_inside(root_canon, p / "index.html")) return p / "index.html";
  // An unmatched path gets the root page, so a missing asset is answered with it too.
  if (regular_inside(root_canon, root_canon / "index.html")) return root_canon / "index.html";
  return std::nullopt;
}

}  // namespace qiro
