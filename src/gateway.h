// The WhatsApp gateway's supervision and its three page commands. At most one gateway runs, started with its
// configuration in its environment and its output on gateway.log; a watchdog restarts it after 2, 4, 8, 16,
// 32, 60, 60, ... seconds while it keeps ending, and never after a stop or a newer start.
//
// Ending a gateway is bounded: the ordinary request to end (SIGTERM on Linux), a short grace, the end that
// cannot be refused, a short wait for it to be reaped, and a console line if even that did not end it. The
// state lock is never held while waiting, and the commands that stop or start a gateway answer from a queue
// of their own, so a gateway that will not die never holds up the till.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "gateway_config.h"
#include "platform/process.h"

namespace kovra {

class App;

struct GatewayState {
  std::mutex mutex;
  std::unique_ptr<platform::BackgroundChild> child;
  std::uint64_t generation = 0;  // raised by every successful start; a watchdog keeps the one of its start
  bool running = false;          // from a successful start until the next stop
  // A fault escaped while the lock was held: nothing changes the state any more.
  bool damaged = false;
  // The shell is exiting: no gateway may be started after the final stop.
  bool closed = false;
};

// What the supervision reaches outside itself; system_gateway_services() gives the real ones, tests their own.
struct GatewayServices {
  std::function<std::optional<std::filesystem::path>()> program_folder;
  std::function<std::optional<std::filesystem::path>()> gateway_dir;
  std::function<std::variant<std::unique_ptr<platform::BackgroundChild>, platform::BackgroundSpawnError>(
      const platform::BackgroundSpawn&)>
      spawn;
  std::function<void(const std::filesystem::path& program)> end_strays;
  std::function<std::vector<std::pair<std::string, std::string>>()> environment;
  bool environment_names_ignore_case = false;
  std::function<std::optional<std::string>(const char* name)> env_var;
  std::function<void(std::chrono::milliseconds)> sleep;  // the watchdog's clock
  std::function<void(const std::string& line)> console;
  // Ending a gateway: the grace after the ordinary request, then the wait after the forced end.
  std::chrono::milliseconds stop_grace{2000};
  std::chrono::milliseconds stop_reap{2000};
};
GatewayServices system_gateway_services();

// Rotates gateway.log in `folder` once it holds at least kGatewayLogLimit bytes: its content becomes
// gateway.log.1 (replacing the older one) and gateway.log starts empty. `written` says whether a gateway may
// be writing to it: its output is opened for appending, so the file is copied and then cut to nothing in
// place (what it writes meanwhile goes on at the new end); with no writer it is simply renamed. Failures are
// ignored: the log is not worth stopping the gateway for. True when it rotated.
bool rotate_gateway_log(const std::filesystem::path& folder, bool written);

// The gateway's environment: this process's own with DATABASE_URL removed and the table's variables set,
// in the table's order (a variable already present is replaced where it stands).
std::vector<std::pair<std::string, std::string>> gateway_environment(
    std::vector<std::pair<std::string, std::string>> base, bool names_ignore_case, const Konfig& konfig,
    const std::filesystem::path& gateway_folder, const std::optional<std::string>& qiro_cloud_url);

class Gateway : public std::enable_shared_from_this<Gateway> {
 public:
  explicit Gateway(GatewayServices services) : services_(std::move(services)) {}

  // Ends supervision and the supervised process (bounded; see above).
  void stop_gateway();
  // Replaces whatever gateway ran before; the error text on failure.
  std::optional<std::string> start_gateway(const Konfig& konfig);
  std::variant<std::unique_ptr<platform::BackgroundChild>, std::string> spawn_gateway(const Konfig& konfig);
  // The body of a watchdog thread.
  void gateway_watchdog(std::uint64_t generation, Konfig konfig);
  // The final stop at exit: no gateway starts after it.
  void close();

  // The command bodies. `cs_gateway_pasang` answers its error text; the other two never fail.
  std::optional<std::string> cs_gateway_pasang(const std::string& store_id, const std::string& token,
                                               const std::string& webhook_secret);
  void cs_gateway_lepas();
  nlohmann::ordered_json cs_gateway_keadaan();

  GatewayState& state() { return state_; }

 private:
  void end_child(std::unique_ptr<platform::BackgroundChild> child);
  void delete_in_gateway_dir(std::initializer_list<const char*> names);

  GatewayServices services_;
  GatewayState state_;
};

// The shell's one gateway, over the system's services.
std::shared_ptr<Gateway> process_gateway();

// Registers the three commands (the stopping and starting ones answer from the gateway's queue) and the
// start-at-boot and stop-at-exit hooks.
void install_gateway(const App& app, std::shared_ptr<Gateway> gateway);
void register_gateway_commands(std::shared_ptr<Gateway> gateway);

}  // namespace kovra
