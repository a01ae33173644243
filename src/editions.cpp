#include "editions.h"

#include "app.h"
#include "platform/system.h"

namespace kovra {

std::optional<nlohmann::json> parse_sku_bytes(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  auto v = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::optional<nlohmann::json> read_sku_json(const App&) {
  auto folder = platform::program_folder();
  if (!folder) return std::nullopt;
  auto bytes = platform::read_file_bytes(*folder / "sku.json");
  if (!bytes) return std::nullopt;
  return parse_sku_bytes(*bytes);
}

std::optional<std::string> sku_member(const std::optional<nlohmann::json>& sku, const char* key) {
  if (!sku || !sku->is_object()) return std::nullopt;
  auto it = sku->find(key);
  if (it == sku->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool is_online_edition_from(const std::optional<std::string>& qiro_sku, const std::optional<nlohmann::json>& sku) {
  if (qiro_sku && is_valid_utf8(*qiro_sku)) {
    auto t = trim_unicode_whitespace(*qiro_sku);
    return t.size() == 6 && equals_ascii_ignore_case(t, "online");
  }
  auto v = sku_member(sku, "sku");
  return v && v->size() == 6 && equals_ascii_ignore_case(*v, "online");
}

bool is_online_edition(const App& app) {
  auto env = platform::env_var("QIRO_SKU");
  if (env && is_valid_utf8(*env)) return is_online_edition_from(env, std::nullopt);
  return is_online_edition_from(env, read_sku_json(app));
}

bool updates_allowed_from(const std::optional<nlohmann::json>& sku, bool packaged) {
  if (auto v = sku_member(sku, "sku"); v && *v == "offline") return false;
  return !packaged;
}

bool updates_allowed(const App& app) { return updates_allowed_from(read_sku_json(app), platform::is_packaged()); }

bool updater_active(const App& app) {
  if (!updates_allowed(app)) return false;
  auto flag = app.state<UpdaterAktif>();
  return flag && flag->value;
}

std::optional<std::filesystem::path> data_dir_from(const DataDirInputs& in) {
  if (in.packaged) {
    if (!in.local_app_data) return std::nullopt;
    return *in.local_app_data / "QIRO-Store";
  }
  if (in.app_data && in.exists && in.exists(*in.app_data / "QIRO")) return *in.app_data / "QIRO";
  if (in.program_data) return *in.program_data / "QIRO";
  if (in.app_data) return *in.app_data / "QIRO";
  return std::nullopt;
}

std::optional<std::filesystem::path> data_dir() {
  DataDirInputs in;
  in.packaged = platform::is_packaged();
  in.local_app_data = platform::local_app_data();
  in.app_data = platform::roaming_app_data();
  if (auto pd = platform::env_var("PROGRAMDATA")) in.program_data = std::filesystem::path(*pd);
  in.exists = [](const std::filesystem::path& p) { return platform::entry_exists(p); };
  return data_dir_from(in);
}

// --- text helpers ---

namespace {
// Decodes one code point at s[i]; returns its length, 0 when the sequence is invalid.
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) { cp = c; return 1; }
  size_t len;
  char32_t min;
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}
}  // namespace

bool is_valid_utf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    size_t n = decode_utf8(s, i, cp);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string trim_unicode_whitespace(std::string_view s) {
  size_t start = 0, end = 0;
  bool seen = false;
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    size_t n = decode_utf8(s, i, cp);
    if (!n) n = 1, cp = 0xFFFD;
    if (!is_unicode_whitespace(cp)) {
      if (!seen) start = i, seen = true;
      end = i + n;
    }
    i += n;
  }
  if (!seen) return {};
  return std::string(s.substr(start, end - start));
}

bool equals_ascii_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto low = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (low(static_cast<unsigned char>(a[i])) != low(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace kovra
