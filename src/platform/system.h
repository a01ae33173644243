// Facts about the running process and its surroundings: environment, program folder, packaging, files.
// Every call reads afresh; nothing is cached.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kovra::platform {

// The raw value of an environment variable; nullopt when unset.
std::optional<std::string> env_var(const char* name);

// The folder that holds the running executable (the dir of /proc/self/exe); nullopt when unknown.
std::optional<std::filesystem::path> program_folder();

// A program's file name on this system: the stem as it is on Linux, with ".exe" on Windows.
std::string executable_file_name(std::string_view stem);

// Whether this process runs packaged (inside a Flatpak sandbox on Linux).
bool is_packaged();

// Whether any kind of file-system entry exists at the path (a dangling symlink counts too).
bool entry_exists(const std::filesystem::path& p);

// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& p);

// Replaces the file's whole content in one step: the bytes go to a temporary file in the same folder,
// are flushed to the disk and renamed over the path, so a crash leaves the old content or the new, never a
// part. The new file is the user's alone (0600 on Linux). The error, or an empty code.
std::error_code write_file_replacing(const std::filesystem::path& p, std::string_view bytes);

// Folders standing in for %APPDATA% and %LOCALAPPDATA%: the variable as written when set, else
// $XDG_DATA_HOME, else ~/.local/share. nullopt when none of them can be found.
std::optional<std::filesystem::path> roaming_app_data();
std::optional<std::filesystem::path> local_app_data();
// %PROGRAMDATA% as written; nullopt when unset (no default on Linux).
std::optional<std::filesystem::path> program_data();

// A path as UTF-8 text (for messages, the journal and a child's environment): on Windows a path's narrow
// form is in the ANSI code page, which cannot hold every letter of a user's name.
std::string path_utf8(const std::filesystem::path& p);

// Makes the folder the user's alone: created when missing (its parents as usual), itself and every folder
// below it 0700, every file below it without group or other rights; links are not followed. Data written
// by earlier versions with looser rights is tightened too. False when the folder cannot be made.
bool make_private_folder(const std::filesystem::path& p);

// One line (a line break is added) on the process's standard error, written in one piece.
void console_error_line(std::string_view text);

}  // namespace kovra::platform
