// The updater both update paths use: built behind the edition gates (`prepare_updater`), it checks the
// feed, downloads a package with a size limit and verifies its minisign signature in memory against the
// compiled-in key, and installs it by starting the installer, which ends this process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "minisign.h"
#include "update_feed.h"

namespace kovra {

class App;

// The refusal texts of the gates, exactly.
inline constexpr const char* kStoreEditionText = "Edisi Microsoft Store diperbarui otomatis oleh Microsoft Store.";
inline constexpr const char* kOfflineEditionText =
    "Edisi Offline tidak memeriksa pembaruan lewat internet. Mintalah installer terbaru ke penjual.";
inline constexpr const char* kUpdaterInactiveText =
    "Pembaruan otomatis tidak aktif pada build ini. Mintalah installer terbaru ke penjual.";
// "Pembaruan otomatis tidak aktif pada build ini (<error>)."
std::string updater_build_refusal(const std::string& error);

// The largest feed and package the updater reads.
inline constexpr std::uint64_t kMaxFeedBytes = 1u << 20;
inline constexpr std::uint64_t kMaxPackageBytes = 256ull << 20;

// One GET, whole body, with a limit on what is read. Answers the body of a 200, or an error text.
struct FetchRequest {
  std::string url;
  std::uint64_t max_bytes = 0;  // reading stops (and fails) past this many body bytes
  std::chrono::milliseconds timeout{30000};
  std::optional<std::string> ca_file;  // trust only this CA (test stand-ins)
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> progress;
};
struct FetchReply {
  std::optional<std::string> body;  // set for a whole 200 answer
  std::string error;                // otherwise
};

// What the installer start needs; `program_folder` is replaced by the package.
struct InstallPlan {
  std::string version;
  std::string install_mode;  // "passive"
  std::string program_folder;
};

// The updater's ways out to the network and the installer. Registered as managed state by start-up;
// tests register their own.
struct UpdaterServices {
  std::function<FetchReply(const FetchRequest&)> fetch;
  // Writes the package out and starts it; answers an error text, or ends the process (exit status 0).
  std::function<std::optional<std::string>(const std::string& package, const InstallPlan& plan)> launch_installer;
  std::string platform_key;  // the feed's key for this build ("linux-x86_64")
  // Test stand-ins: a feed address and the only CA to trust (set only under the test control channel).
  std::optional<std::string> feed_override;
  std::optional<std::string> ca_file;
};

// The platform's HTTPS client and installer start (the test stand-ins only under the test control channel).
std::shared_ptr<UpdaterServices> system_updater_services();

// What the check answers when the feed offers a newer version.
struct UpdateRecord {
  std::string version;          // offered
  std::string current_version;  // running
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  FeedPackage package;
};

struct NoUpdate {};
struct UpdaterError {
  std::string text;
};

class Updater {
 public:
  Updater(std::shared_ptr<const UpdaterServices> services, std::string endpoint, MinisignKey key,
          std::string install_mode, std::string current_version);

  std::variant<NoUpdate, UpdateRecord, UpdaterError> check() const;
  // The whole package, its signature verified; nothing is written anywhere.
  std::variant<std::string, UpdaterError> download(
      const UpdateRecord& update,
      std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> progress = {}) const;
  // Starts the installer and ends the process; answers only on failure.
  std::optional<UpdaterError> install(const UpdateRecord& update, const std::string& package) const;

  const std::string& endpoint() const { return endpoint_; }

 private:
  std::shared_ptr<const UpdaterServices> services_;
  std::string endpoint_;
  MinisignKey key_;
  std::string install_mode_;
  std::string current_version_;
};

// The gates, then the updater built from the compiled-in updater section; or one refusal text.
std::variant<Updater, std::string> prepare_updater(const App& app);

}  // namespace kovra
