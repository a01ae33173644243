/*
 * Hands URLs and folders to the user's default program through GIO. A folder is turned into a file
 * URI and takes the same path as a URL; the result is empty on success and an error text
 * otherwise.
 */
#include "platform/opener.h"

#include <gio/gio.h>

#include <filesystem>

#include "platform/process.h"

namespace kovra::platform {

std::optional<std::string> open_url(const std::string& url) {
  GError* error = nullptr;
  // The user's program starts with the user's environment, not with what this process set for its toolkit.
  GAppLaunchContext* launch = g_app_launch_context_new();
  for (const auto& name : own_environment_variables()) g_app_launch_context_unsetenv(launch, name.c_str());
  const bool opened = g_app_info_launch_default_for_uri(url.c_str(), launch, &error);
  g_object_unref(launch);
  if (opened) return std::nullopt;
  std::string text = error ? error->message : "cannot open " + url;
  if (error) g_error_free(error);
  return text;
}

std::optional<std::string> open_folder(const std::filesystem::path& path) {
  std::error_code ec;
  // A path that exists but is not a directory gets the same "no such file" text as a missing one.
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
