// The stand-in server program `qiro`: boots, reports "[boot] Siap. http://127.0.0.1:<port>", serves the
// pages and the API, and ends on the line "shutdown" on its standard input. `qiro --backup` copies its
// database. Test settings (environment variables) script its boot and its backup; see README.md.
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "app.h"
#include "backup.h"
#include "data_dir.h"
#include "db.h"
#include "log.h"
#include "platform.h"
#include "routes.h"
#include "seed.h"
#include "util.h"

using namespace qiro;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void finish(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  log_close();
  // Worker threads may still sit in blocking reads (standard input); skip global destructors.
  std::_Exit(code);
}

void boot_delay(long long ms) {
  const int steps = 4;
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms / steps));
    out_line("[boot] Menyiapkan layanan... (" + std::to_string(i) + "/" + std::to_string(steps) + ")");
  }
}

// Opens the data folder's database beside a running server (SQLite in WAL mode allows it) and renews the demo
// owner's password.
int renew_demo_password_at(const std::optional<fs::path>& dir) {
  if (!dir) {
    err_line("[demo] Gagal: folder data tidak dapat ditentukan (APPDATA dan HOME tidak diset).");
    return 1;
  }
  try {
    std::error_code ec;
    fs::create_directories(*dir / "logs", ec);
    log_open(*dir / "logs");
    Db db(*dir / "qiro.db");
    migrate(db);
    renew_demo_password(db);
  } catch (const std::exception& e) {
    err_line(std::string("[demo] Gagal: ") + e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_process();

  if (argc > 1) {
    if (std::strcmp(argv[1], "--backup") == 0 && argc == 2) return run_backup(data_dir(), env("QIRO_BACKUP_MODE"));
    if (std::strcmp(argv[1], "--demo-password") == 0 && argc == 2) return renew_demo_password_at(data_dir());
    err_line(std::string("[boot] Argumen tidak dikenal: ") + argv[1] + " (yang dikenal: --backup, --demo-password)");
    return 2;
  }

  out_line("[boot] Kovra PoS server (qiro, stand-in) dimulai.");
  auto dir = data_dir();
  if (!dir) {
    err_line("[boot] Gagal: folder data tidak dapat ditentukan (APPDATA dan HOME tidak diset).");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(*dir / "logs", ec);
  if (ec) {
    err_line("[boot] Gagal: folder data tidak bisa dibuat: " + platform::path_text(*dir) + " (" + ec.message() + ")");
    return 1;
  }
  log_open(*dir / "logs");
  log_write("boot: data folder " + platform::path_text(*dir));
  log_write("boot: process " + std::to_string(platform::process_id()));
  out_line("[boot] Folder data: " + platform::path_text(*dir));
  if (auto extra = env("QIRO_BOOT_STDERR")) err_line(*extra);

  fs::path db_file = *dir / "qiro.db";
  err_line("[db] Membuka database " + platform::path_text(db_file));
  std::unique_ptr<Db> db;
  try {
    db = std::make_unique<Db>(db_file);
    migrate(*db);
  } catch (const std::exception& e) {
    err_line(std::string("[db] Gagal membuka database: ") + e.what());
    log_write(std::string("boot: database failed: ") + e.what());
    finish(1);
  }
  out_line("[boot] Database siap.");

  if (auto code = env_int("QIRO_EXIT_BEFORE_READY")) {
    out_line("[boot] Berhenti sebelum siap (kode " + std::to_string(*code) + ").");
    finish(static_cast<int>(*code));
  }
  if (auto ms = env_int("QIRO_BOOT_DELAY_MS"); ms && *ms > 0) boot_delay(*ms);

  long long port = 3000;
  if (auto p = env("QIRO_PORT")) {
    auto n = env_int("QIRO_PORT");
    if (!n || *n < 0 || *n > 65535) {
      err_line("[boot] Gagal: QIRO_PORT tidak sah: " + *p);
      finish(2);
    }
    port = *n;
  }

  if (env("QIRO_SEED_DEMO").value_or("") == "1") {
    try {
      seed_demo(*db);
    } catch (const std::exception& e) {
      err_line(std::string("[demo] Gagal menyiapkan Toko Demo: ") + e.what());
    }
  }

  Settings settings;
  settings.data_dir = *dir;
  auto pages = env("QIRO_PAGES_DIR");
  settings.pages_dir = pages && !pages->empty() ? platform::path_of(*pages) : exe_dir() / "build" / "kasir";
  settings.test_control = env("QIRO_TEST_CONTROL").value_or("") == "1";

  App app(*db, settings);
  install_routes(app);
  finish_routes(app);
  // A start without a reachable API (the pages are still served), for a restart of a till that is offline.
  if (settings.test_control) {
    std::string rest = env("QIRO_TEST_DROP").value_or("");
    for (size_t at = 0; at <= rest.size();) {
      size_t end = rest.find(',', at);
      if (end == std::string::npos) end = rest.size();
      if (end > at) {
        Fault f;
        f.path = rest.substr(at, end - at);
        f.mode = "drop";
        app.add_fault(f);
      }
      at = end + 1;
    }
  }

  int bound = app.bind(static_cast<int>(port));
  if (bound <= 0) {
    err_line("[boot] Gagal: port " + std::to_string(port) +
             " di 127.0.0.1 sudah dipakai atau tidak bisa dibuka. Tutup program lain yang memakainya.");
    log_write("boot: port " + std::to_string(port) + " unavailable");
    finish(1);
  }

  // A stop request ends the server like "shutdown" does.
  platform::on_stop([&app](const std::string& what) {
    out_line("[boot] Sinyal " + what + " diterima, berhenti...");
    log_write("shutdown: " + what);
    app.stop();
  });

  const bool ignore_shutdown = env("QIRO_IGNORE_SHUTDOWN").value_or("") == "1";
  // End of input on a pipe means whoever started the server is gone, so it stops as on "shutdown". A
  // terminal or /dev/null (the run command without a display) ends nothing.
  const bool supervised = platform::stdin_is_pipe();
  std::thread([&app, ignore_shutdown, supervised] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (trim(line) != "shutdown") continue;
      if (ignore_shutdown) {
        out_line("[boot] Perintah shutdown diabaikan.");
        continue;
      }
      out_line("[boot] Perintah shutdown diterima, berhenti...");
      log_write("shutdown: command on standard input");
      app.stop();
      return;
    }
    if (!supervised || ignore_shutdown) return;
    out_line("[boot] Masukan standar berakhir, berhenti...");
    log_write("shutdown: standard input ended");
    app.stop();
  }).detach();

  log_write("boot: ready on 127.0.0.1:" + std::to_string(bound));
  out_line("[boot] Siap. http://127.0.0.1:" + std::to_string(bound));

  if (auto code = env_int("QIRO_EXIT_AFTER_READY")) {
    long long after = env_int("QIRO_EXIT_AFTER_READY_MS").value_or(0);
    int c = static_cast<int>(*code);
    std::thread([c, after] {
      if (after > 0) std::this_thread::sleep_for(std::chrono::milliseconds(after));
      out_line("[boot] Berhenti setelah siap (kode " + std::to_string(c) + ").");
      finish(c);
    }).detach();
  }

  if (!app.run()) {
    err_line("[boot] Gagal: layanan HTTP tidak bisa dimulai.");
    finish(1);
  }
  out_line("[boot] Server berhenti.");
  log_write("shutdown: server stopped");
  db.reset();
  finish(0);
}
