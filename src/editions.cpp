/*
 * Answers which edition is installed, whether updates may run and where the data folder lies,
 * using sku.json, the environment and the platform. Functions ending in _from decide from what
 * they are given; their counterparts gather those inputs first. A sku.json that cannot be read or
 * parsed becomes an empty optional, which the deciders treat like a missing member.
 */
#include "editions.h"

#include "app.h"
#include "platform/system.h"
#include "platform/text.h"

namespace kovra {

std::optional<nlohmann::json> parse_sku_bytes(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  // With exceptions off, malformed text comes back as a discarded value, which must be caught
  // before anyone uses it.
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
  // A valid variable settles the answer even when blank: " Online " is true, "lite" is false, and
  // sku.json is not consulted. Only the variable is trimmed; the file's value must match without
  // surrounding space.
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
  // Compared exactly, so "Offline" does not block updates here. A packaged build is refused
  // whatever the file says.
  if (auto v = sku_member(sku, "sku"); v && *v == "offline") return false;
  return !packaged;
}

bool updates_allowed(const App& app) { return updates_allowed_from(read_sku_json(app), platform::is_packaged()); }

bool updater_active(const App& app) {
  if (!updates_allowed(app)) return false;
  auto flag = app.state<UpdaterAktif>();
  // A flag that was never registered comes back null and counts as inactive.
  return flag && flag->value;
}

std::optional<std::filesystem::path> data_dir_from(const DataDirInputs& in) {
  if (in.packaged) {
    if (!in.local_app_data) return std::nullopt;
    return *in.local_app_data / "QIRO-Store";
  }
  // An existing roaming QIRO folder wins, so data already there stays in use. Otherwise program
  // data is preferred, and the roaming path is the last resort even when its folder does not
  // exist.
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
  in.program_data = platform::program_data();
  in.exists = [](const std::filesystem::path& p) { return platform::entry_exists(p); };
  return data_dir_from(in);
}

// --- text helpers ---

bool is_valid_utf8(std::string_view s) { return text::is_valid_utf8(s); }

std::string trim_unicode_whitespace(std::string_view s) {
  // end moves past each non-white character, so inner space survives: for "  a b " start is 2 and
  // end is 5, giving "a b". Stepping by decoded length keeps multi-byte characters whole.
  size_t start = 0, end = 0;
  bool seen = false;
  for (size_t i = 0; i < s.size();) {
    text::Decoded d = text::decode_utf8(s, i);
    if (!text::is_white_space(d.value)) {
      if (!seen) start = i, seen = true;
      end = i + d.length;
    }
    i += d.length;
  }
  if (!seen) return {};
  return std::string(s.substr(start, end - start));
}

bool equals_ascii_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded, independent of the locale; other bytes, including those of multi-byte
  // characters, must match exactly.
  auto low = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (low(static_cast<unsigned char>(a[i])) != low(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace kovra
