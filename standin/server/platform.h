#pragma once
// What differs between the systems the server runs on, behind one small seam: platform_posix.cpp here, and
// win32/platform.cpp in the Windows build. Text is UTF-8 on both sides; paths are converted only here.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qiro::platform {

// First thing in main, before any thread starts: a client gone mid-answer is an error, not the end of the
// process, and the stop requests are held for `on_stop`.
void prepare_process();
// Calls `stop` once, on a thread of its own, when the process is asked to end (SIGINT or SIGTERM; Ctrl+C,
// Ctrl+Break or the console closing on Windows), with the name of what arrived.
void on_stop(std::function<void(const std::string& what)> stop);
// Standard input is a pipe or a socket, so its end means whoever started the server is gone.
bool stdin_is_pipe();
// This process's id, as the system's process tools show it.
long process_id();
// The running executable.
std::filesystem::path exe_path();
// An environment variable as UTF-8, or none when unset.
std::optional<std::string> env(const char* name);
// A packaged process (Flatpak; an MSIX package on Windows).
bool packaged();
// UTF-8 text and paths, both ways.
std::filesystem::path path_of(const std::string& utf8);
std::string path_text(const std::filesystem::path& p);
// fopen for a path of any letters.
std::FILE* open_file(const std::filesystem::path& p, const char* mode);
// Ends the process at once, as a crash would (the backup's "signal" test mode).
[[noreturn]] void kill_self();

}  // namespace qiro::platform
