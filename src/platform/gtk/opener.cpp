#include "platform/opener.h"

#include <gio/gio.h>

#include <filesystem>

namespace kovra::platform {

std::optional<std::string> open_url(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error ? error->message : "cannot open " + url;
  if (error) g_error_free(error);
  return text;
}

std::optional<std::string> open_folder(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) {
    return std::make_error_code(std::errc::no_such_file_or_directory).message() + " (os error 2)";
  }
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  auto result = open_url(uri);
  g_free(uri);
  g_object_unref(file);
  return result;
}

}  // namespace kovra::platform
