// Handing this installation over to a downloaded installer: which package of the feed belongs to this
// build, and starting that installer so that it outlives this process.
#pragma once

#include <optional>
#include <string>

namespace kovra::platform {

// The feed's key for this build: "linux-x86_64", "linux-aarch64", "windows-x86_64".
std::string update_platform_key();

struct InstallerStart {
  std::string package;         // the whole verified installer
  std::string version;         // the signed version: the file name, and what the installer must find inside
  std::string install_mode;    // "passive": progress only, no questions
  std::string program_folder;  // what the installer replaces
};

// Writes the installer into a folder of the user's alone and starts it detached in the install mode. On
// Linux it waits for this process to end (the end of an inherited pipe), replaces the program folder and
// starts the new shell. Answers the error text when it could not be started; on success the caller ends
// the process.
std::optional<std::string> start_installer(const InstallerStart& start);

}  // namespace kovra::platform
