// The desktop's default handler for URLs and folders. Never goes through a shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kovra::platform {

// Opens a URL (https://..., mailto:...) with the default handler; the error text on failure.
std::optional<std::string> open_url(const std::string& url);
// Opens a folder in the file manager; the error text when it does not exist or cannot be opened.
std::optional<std::string> open_folder(const std::filesystem::path& path);

}  // namespace kovra::platform
