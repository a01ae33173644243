#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qiro {

// An environment variable, or none when it is unset (a set but empty variable is a value).
std::optional<std::string> env(const char* name);
// A numeric setting; none when unset or not a whole number.
std::optional<long long> env_int(const char* name);

std::string trim(const std::string& s);
std::string to_lower(std::string s);

// The folder that holds this executable.
std::filesystem::path exe_dir();

// Local time in a strftime format (at most 31 bytes long).
std::string local_time(const char* format);
// Local time as yyyyMMdd-HHmmss (backup file names).
std::string local_stamp();
// Current UTC time as ISO 8601 with milliseconds and "Z".
std::string iso_now();
std::string iso_from_ms(int64_t ms);
int64_t now_ms();

// Random bytes as lower-case hex (libsodium's generator).
std::string random_hex(size_t bytes);
// A random version-4 UUID.
std::string uuid4();
// SHA-256 of a text as lower-case hex.
std::string sha256_hex(const std::string& text);

// Control characters (and DEL) as \n, \r, \t or \xNN, so that an outside value can never start a line of its
// own in a log; backslashes are doubled so the escaping cannot be forged either.
std::string escape_controls(const std::string& s);

// One line for the console: control characters escaped as above, so an outside value cannot start a line of
// its own, but backslashes kept, so a Windows path reaches the shell as it is (it reads the backup's path
// from these lines).
std::string console_line(const std::string& s);

// Percent-encodes everything but unreserved characters (a URI component).
std::string url_encode(const std::string& s);

// Writes one line and flushes, so a parent reading a pipe sees it at once.
void out_line(const std::string& line);
void err_line(const std::string& line);

}  // namespace qiro
