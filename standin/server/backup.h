#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace qiro {

// `qiro --backup`: copies the database with SQLite's online backup into <data_dir>/backups and reports
// "[backup] Selesai: <path>". Answers the process exit code. `mode` is the test setting QIRO_BACKUP_MODE.
int run_backup(const std::optional<std::filesystem::path>& data_dir, const std::optional<std::string>& mode);

// The copy itself: answers the written file, or throws with an explanation.
std::filesystem::path backup_database(const std::filesystem::path& db_file, const std::filesystem::path& dest_dir);

}  // namespace qiro
