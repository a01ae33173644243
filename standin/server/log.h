#pragma once
#include <filesystem>
#include <string>

namespace qiro {

// The server's log file under <data_dir>/logs. Only operational facts go here: never passwords, tokens,
// secrets or request bodies.
void log_open(const std::filesystem::path& logs_dir);
void log_write(const std::string& line);
void log_close();

}  // namespace qiro
