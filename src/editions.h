// Which edition this is, whether it may update itself and where its data lives. Every function reads its
// inputs afresh (environment, sku.json, packaging) and falls back to fixed defaults instead of failing.
// The *_from forms are the rules on their own, over given inputs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kovra {

class App;

// The parsed sku.json of the program folder, or nullopt (no folder, unreadable, not JSON).
std::optional<nlohmann::json> read_sku_json(const App& app);
std::optional<nlohmann::json> parse_sku_bytes(std::string_view bytes);

// A string member of a top-level object; nullopt when absent, not a string, or the document is no object.
std::optional<std::string> sku_member(const std::optional<nlohmann::json>& sku, const char* key);

bool is_online_edition(const App& app);
// `qiro_sku` is the raw environment value (nullopt when unset).
bool is_online_edition_from(const std::optional<std::string>& qiro_sku, const std::optional<nlohmann::json>& sku);

bool updates_allowed(const App& app);
bool updates_allowed_from(const std::optional<nlohmann::json>& sku, bool packaged);

bool updater_active(const App& app);

std::optional<std::filesystem::path> data_dir();

struct DataDirInputs {
  bool packaged = false;
  std::optional<std::filesystem::path> local_app_data;  // %LOCALAPPDATA% (or its Linux stand-in)
  std::optional<std::filesystem::path> app_data;        // %APPDATA% (or its Linux stand-in)
  std::optional<std::filesystem::path> program_data;    // %PROGRAMDATA%, no stand-in
  std::function<bool(const std::filesystem::path&)> exists;
};
std::optional<std::filesystem::path> data_dir_from(const DataDirInputs& in);

// Text helpers the rules rest on.
bool is_valid_utf8(std::string_view s);
std::string trim_unicode_whitespace(std::string_view s);  // expects valid UTF-8
bool equals_ascii_ignore_case(std::string_view a, std::string_view b);

}  // namespace kovra
