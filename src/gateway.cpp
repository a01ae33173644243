#include "gateway.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <thread>

#include "app.h"
#include "dispatcher.h"
#include "editions.h"
#include "gateway_hooks.h"
#include "kovra_config/app_config.hpp"
#include "platform/random.h"
#include "platform/system.h"
#include "work_queue.h"

namespace kovra {
namespace {

using nlohmann::ordered_json;

// The state's lock. A fault that escapes while it is held marks the state damaged for good: whatever it
// left half done must not be built upon.
class StateLock {
 public:
  explicit StateLock(GatewayState& state)
      : state_(state), lock_(state.mutex), exceptions_(std::uncaught_exceptions()) {}
  ~StateLock() {
    if (std::uncaught_exceptions() > exceptions_) state_.damaged = true;
  }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  GatewayState& state_;
  std::lock_guard<std::mutex> lock_;
  int exceptions_;
};

constexpr std::chrono::seconds kTick{1};
constexpr std::chrono::seconds kFirstBackoff{2};
constexpr std::chrono::seconds kLongestBackoff{60};

bool same_name(const std::string& a, const std::string& b, bool ignore_case) {
  return ignore_case ? equals_ascii_ignore_case(a, b) : a == b;
}

std::string hex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) out += digits[bytes[i] >> 4], out += digits[bytes[i] & 15];
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> gateway_environment(
    std::vector<std::pair<std::string, std::string>> env, bool names_ignore_case, const Konfig& konfig,
    const std::filesystem::path& gateway_folder, const std::optional<std::string>& qiro_cloud_url) {
  auto remove = [&](const std::string& name) {
    std::erase_if(env, [&](const auto& e) { return same_name(e.first, name, names_ignore_case); });
  };
  auto set = [&](const std::string& name, const std::string& value) {
    auto it = std::find_if(env.begin(), env.end(), [&](const auto& e) { return same_name(e.first, name, names_ignore_case); });
    if (it == env.end()) {
      env.emplace_back(name, value);
      return;
    }
    it->second = value;
    // A name given twice would leave the child to choose between them.
    env.erase(std::remove_if(std::next(it), env.end(),
                             [&](const auto& e) { return same_name(e.first, name, names_ignore_case); }),
              env.end());
  };
  remove("DATABASE_URL");
  set("SQLITE_PATH", platform::path_utf8(gateway_folder / kGatewayDatabaseFiles[0]));
  set("LISTEN_ADDR", "127.0.0.1:0");
  // Used exactly as set, an empty value included; a value that is not text counts as unset.
  set("WEBHOOK_URL", qiro_cloud_url && is_valid_utf8(*qiro_cloud_url) ? *qiro_cloud_url : config::cloud_origin());
  set("WEBHOOK_PATH", "/api/cs/webhook");
  set("WEBHOOK_SECRET", konfig.webhook_secret);
  set("GATEWAY_TOKEN", konfig.gateway_token);
  set("CLOUD_TOKEN", konfig.token);
  set("TUNNEL_STORE_ID", konfig.store_id);
  return env;
}

GatewayServices system_gateway_services() {
  GatewayServices s;
  s.program_folder = [] { return platform::program_folder(); };
  s.gateway_dir = [] { return gateway_dir(); };
  s.spawn = [](const platform::BackgroundSpawn& spawn) { return platform::spawn_background(spawn); };
  s.end_strays = [](const std::filesystem::path& program) { platform::end_processes_running(program); };
  s.environment = [] { return platform::current_environment(); };
  s.environment_names_ignore_case = platform::environment_names_ignore_case();
  s.env_var = [](const char* name) { return platform::env_var(name); };
  s.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  s.console = [](const std::string& line) { platform::console_error_line(line); };
  return s;
}

bool rotate_gateway_log(const std::filesystem::path& folder, bool written) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path log = folder / kGatewayLogFile, old = folder / kGatewayOldLogFile;
  const std::uintmax_t size = fs::file_size(log, ec);
  if (ec || size < kGatewayLogLimit) return false;
  if (!written) {
    fs::rename(log, old, ec);
    return !ec;
  }
  fs::copy_file(log, old, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::resize_file(log, 0, ec);
  return !ec;
}

std::variant<std::unique_ptr<platform::BackgroundChild>, std::string> Gateway::spawn_gateway(const Konfig& konfig) {
  std::optional<std::filesystem::path> exe = gateway_exe(services_.program_folder());
  if (!exe) return std::string("Installer ini tidak membawa gateway WhatsApp.");
  std::optional<std::filesystem::path> dir = services_.gateway_dir();
  if (!dir) return std::string("Folder data tidak ditemukan.");
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return *io_error_to_text(ec);
  // Its database holds the store's WhatsApp session: the folder, the log and all it writes are private.
  (void)platform::make_private_folder(*dir);
  // A gateway that writes much and dies, restarted again and again, must not fill the disk that holds the
  // store's database. The gateway this one replaces has ended by now.
  rotate_gateway_log(*dir, /*written=*/false);
  platform::BackgroundSpawn spawn;
  spawn.program = *exe;
  spawn.environment = gateway_environment(services_.environment(), services_.environment_names_ignore_case, konfig,
                                          *dir, services_.env_var("QIRO_CLOUD_URL"));
  spawn.output = *dir / kGatewayLogFile;
  spawn.private_files = true;
  auto started = services_.spawn(spawn);
  if (auto* error = std::get_if<platform::BackgroundSpawnError>(&started)) {
    if (error->output_failed) return error->text;
    return "Gateway WhatsApp gagal dijalankan: " + error->text;
  }
  return std::move(std::get<std::unique_ptr<platform::BackgroundChild>>(started));
}

void Gateway::end_child(std::unique_ptr<platform::BackgroundChild> child) {
  child->terminate();
  if (child->wait_for_end(services_.stop_grace)) return;
  child->kill();
  if (child->wait_for_end(services_.stop_reap)) return;
  // Stuck in the kernel, most likely; it is reaped whenever it does end. Nothing more can be done here.
  services_.console("[cs-gateway] gateway (pid " + std::to_string(child->pid()) +
                    ") belum berakhir setelah dihentikan paksa");
}

void Gateway::stop_gateway() {
  std::unique_ptr<platform::BackgroundChild> child;
  {
    StateLock lock(state_);
    if (state_.damaged) return;
    state_.running = false;
    child = std::move(state_.child);
  }
  // Ended outside the lock: the status question and the watchdog never wait for a gateway that is slow
  // to die. The watchdog cannot bring it back, since `running` is already false.
  if (child) end_child(std::move(child));
}

void Gateway::close() {
  {
    StateLock lock(state_);
    state_.closed = true;
  }
  stop_gateway();
}

std::optional<std::string> Gateway::start_gateway(const Konfig& konfig) {
  stop_gateway();
  // Gateways this shell does not supervise (one left by an earlier run) would fight the new one over its
  // database and its WhatsApp session.
  if (std::optional<std::filesystem::path> exe = gateway_exe(services_.program_folder())) services_.end_strays(*exe);
  auto spawned = spawn_gateway(konfig);
  if (auto* error = std::get_if<std::string>(&spawned)) return *error;
  std::unique_ptr<platform::BackgroundChild> child = std::move(std::get<0>(spawned));
  std::uint64_t generation = 0;
  bool closed = false;
  {
    StateLock lock(state_);
    // Released, not ended: it runs on unwatched until a later start ends it with the strays.
    if (state_.damaged) return "kunci keadaan rusak";
    closed = state_.closed;
    if (!closed) {
      state_.child = std::move(child);  // a record a concurrent start left is released, its process kept
      state_.running = true;
      generation = ++state_.generation;
    }
  }
  if (closed) {
    // The final stop has passed: nobody would ever end this one.
    end_child(std::move(child));
    return "Aplikasi sedang ditutup.";
  }
  try {
    std::thread([self = shared_from_this(), generation, konfig] { self->gateway_watchdog(generation, konfig); })
        .detach();
  } catch (const std::system_error&) {
    // No thread: the gateway runs unwatched until the next start or stop.
  }
  return std::nullopt;
}

void Gateway::gateway_watchdog(std::uint64_t generation, Konfig konfig) {
  std::chrono::milliseconds backoff = kFirstBackoff;
  try {
    for (;;) {
      services_.sleep(kTick);
      {
        StateLock lock(state_);
        if (state_.damaged || !state_.running || state_.generation != generation) return;
        if (state_.child && state_.child->has_ended() == std::optional<bool>(false)) {
          backoff = kFirstBackoff;
          // One that lives on and writes on is held to the same bound.
          if (std::optional<std::filesystem::path> dir = services_.gateway_dir()) rotate_gateway_log(*dir, /*written=*/true);
          continue;
        }
        state_.child.reset();
      }
      services_.sleep(backoff);
      backoff = std::min<std::chrono::milliseconds>(backoff * 2, kLongestBackoff);
      {
        StateLock lock(state_);
        if (state_.damaged || !state_.running || state_.generation != generation) return;
        // Under the lock, so that a stop or start coming meanwhile waits for the new process and ends it.
        auto spawned = spawn_gateway(konfig);
        if (auto* child = std::get_if<std::unique_ptr<platform::BackgroundChild>>(&spawned))
          state_.child = std::move(*child);
      }
    }
  } catch (...) {
    // The lock marked the state damaged if the fault came while it was held; this watchdog ends either way.
  }
}

std::optional<std::string> Gateway::cs_gateway_pasang(const std::string& store_id, const std::string& token,
                                                      const std::string& webhook_secret) {
  if (trim_unicode_whitespace(store_id).empty() || token.size() < 20 || webhook_secret.size() < 20)
    return "Kredensial gateway tidak lengkap.";
  std::optional<Konfig> old = read_konfig();
  if (old && old->store_id != store_id) {
    stop_gateway();
    // The database belongs to the old store's WhatsApp session.
    delete_in_gateway_dir({kGatewayDatabaseFiles[0], kGatewayDatabaseFiles[1], kGatewayDatabaseFiles[2]});
  }
  Konfig konfig{store_id, token, webhook_secret, {}};
  if (old && old->gateway_token.size() >= 32) {
    konfig.gateway_token = old->gateway_token;
  } else {
    unsigned char bytes[32];
    if (!platform::random_bytes(bytes, sizeof bytes)) return *io_error_to_text(std::make_error_code(std::errc::io_error));
    konfig.gateway_token = hex(bytes, sizeof bytes);
  }
  if (std::optional<std::string> error = write_konfig(konfig)) return error;
  return start_gateway(konfig);
}

void Gateway::cs_gateway_lepas() {
  stop_gateway();
  delete_in_gateway_dir(
      {kGatewayConfigFile, kGatewayDatabaseFiles[0], kGatewayDatabaseFiles[1], kGatewayDatabaseFiles[2]});
}

ordered_json Gateway::cs_gateway_keadaan() {
  std::optional<Konfig> konfig = read_konfig();
  bool berjalan = false;
  {
    StateLock lock(state_);
    if (!state_.damaged && state_.child) berjalan = state_.child->has_ended() == std::optional<bool>(false);
  }
  ordered_json out = ordered_json::object();
  out["tersedia"] = gateway_exe(services_.program_folder()).has_value();
  out["terpasang"] = konfig.has_value();
  out["berjalan"] = berjalan;
  out["store_id"] = konfig ? ordered_json(konfig->store_id) : ordered_json(nullptr);
  return out;
}

void Gateway::delete_in_gateway_dir(std::initializer_list<const char*> names) {
  std::optional<std::filesystem::path> dir = services_.gateway_dir();
  if (!dir) return;
  for (const char* name : names) {
    std::error_code ignored;
    std::filesystem::remove(*dir / name, ignored);
  }
}

std::shared_ptr<Gateway> process_gateway() {
  static std::shared_ptr<Gateway> gateway = std::make_shared<Gateway>(system_gateway_services());
  return gateway;
}

namespace {

// Starts and stops wait for processes: they run here, one after another in the order asked, never on the
// user-interface thread.
WorkQueue& gateway_queue() {
  static WorkQueue* queue = new WorkQueue("cs-gateway");  // never destroyed: its thread may still run at exit
  return *queue;
}

}  // namespace

void install_gateway(const App& app, std::shared_ptr<Gateway> gateway) {
  GatewayHooks hooks;
  hooks.start_at_boot = [gateway](const App&) {
    gateway_queue().post([gateway] {
      std::optional<Konfig> konfig = read_konfig();
      if (!konfig) return;
      if (std::optional<std::string> error = gateway->start_gateway(*konfig))
        platform::console_error_line("[cs-gateway] gagal dihidupkan saat boot: " + *error);
    });
  };
  // The final exit: bounded, and after it nothing the queue still holds can start a gateway.
  hooks.stop = [gateway](const App&) { gateway->close(); };
  app.manage(std::make_shared<GatewayHooks>(std::move(hooks)));
  register_gateway_commands(std::move(gateway));
}

void register_gateway_commands(std::shared_ptr<Gateway> gateway) {
  register_deferred_command("cs_gateway_pasang", [gateway](const App&, CommandCall call, CommandResponder respond) {
    std::string store_id, token, webhook_secret;
    if (auto refusal = arg_text(call, "storeId", store_id)) return respond(CommandResult::error(*refusal));
    if (auto refusal = arg_text(call, "token", token)) return respond(CommandResult::error(*refusal));
    if (auto refusal = arg_text(call, "webhookSecret", webhook_secret)) return respond(CommandResult::error(*refusal));
    gateway_queue().post([gateway, store_id = std::move(store_id), token = std::move(token),
                          webhook_secret = std::move(webhook_secret), respond = std::move(respond)] {
      try {
        std::optional<std::string> error = gateway->cs_gateway_pasang(store_id, token, webhook_secret);
        respond(error ? CommandResult::error(*error) : CommandResult::null());
      } catch (const std::exception& e) {
        respond(CommandResult::error(e.what()));
      }
    });
  });
  register_deferred_command("cs_gateway_lepas", [gateway](const App&, CommandCall, CommandResponder respond) {
    gateway_queue().post([gateway, respond = std::move(respond)] {
      try {
        gateway->cs_gateway_lepas();
      } catch (const std::exception&) {
        // Removal answers null whatever failed on the way.
      }
      respond(CommandResult::null());
    });
  });
  // Reads a file and asks the process without waiting: answered at once, also while a start or stop runs.
  register_command("cs_gateway_keadaan", [gateway](const App&, const CommandCall&) {
    return CommandResult::of(gateway->cs_gateway_keadaan());
  });
}

}  // namespace kovra
