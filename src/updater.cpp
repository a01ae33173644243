/*
 * Takes an update from the feed to a started installer in three calls: `check` yields a record,
 * `download` turns that record into verified package bytes, and `install` hands those bytes to the
 * installer. `prepare_updater` is the gate in front, and answers a refusal text instead of an
 * updater when one of its conditions fails. The updater remembers nothing between calls, so the
 * caller carries the record and the bytes along. Network and installer are reached only through
 * the injected services, which lets tests replace them.
 */
#include "updater.h"

#include "app.h"
#include "editions.h"
#include "kovra_config/app_config.hpp"
#include "platform/system.h"

namespace kovra {

std::string updater_build_refusal(const std::string& error) {
  return "Pembaruan otomatis tidak aktif pada build ini (" + error + ").";
}

Updater::Updater(std::shared_ptr<const UpdaterServices> services, std::string endpoint, MinisignKey key,
                 std::string install_mode, std::string current_version)
    : services_(std::move(services)),
      endpoint_(std::move(endpoint)),
      key_(key),
      install_mode_(std::move(install_mode)),
      current_version_(std::move(current_version)) {}

std::variant<NoUpdate, UpdateRecord, UpdaterError> Updater::check() const {
  FetchRequest request;
  request.url = endpoint_;
  request.max_bytes = kMaxFeedBytes;
  request.timeout = std::chrono::seconds(30);
  request.ca_file = services_->ca_file;
  FetchReply reply = services_->fetch(request);
  if (!reply.body) return UpdaterError{reply.error};
  auto parsed = parse_feed(*reply.body, services_->platform_key);
  if (auto* err = std::get_if<std::string>(&parsed)) return UpdaterError{*err};
  Feed& feed = std::get<Feed>(parsed);
  auto current = parse_version(current_version_);
  if (!current) return UpdaterError{"versi berjalan \"" + current_version_ + "\" bukan versi semantik"};
  // Compared before the package is looked at: a feed with an equal or older version means "no
  // update" even if it lists nothing for this platform. Only a newer version without a package is
  // an error.
  if (compare_versions(feed.version, *current) <= 0) return NoUpdate{};
  if (!feed.package) return UpdaterError{"tidak ada paket untuk " + services_->platform_key};
  // Carries the version as written in the feed, because `download` later compares it letter by
  // letter with the signed one.
  return UpdateRecord{feed.version.text, current_version_, feed.notes, feed.pub_date, *feed.package};
}

std::variant<std::string, UpdaterError> Updater::download(
    const UpdateRecord& update, std::function<void(std::uint64_t, std::optional<std::uint64_t>)> progress) const {
  // The announced size is checked before any request, so a package above 256 MiB (268435456 bytes)
  // costs no traffic.
  const std::uint64_t size = update.package.size;
  if (size > kMaxPackageBytes)
    return UpdaterError{"paket terlalu besar (" + std::to_string(size) + " bita, batas " +
                        std::to_string(kMaxPackageBytes) + " bita)"};
  FetchRequest request;
  request.url = update.package.url;
  // Never more than the feed announced: a package that grows on the way is cut off, not kept.
  request.max_bytes = size;
  request.timeout = std::chrono::minutes(30);
  request.ca_file = services_->ca_file;
  request.progress = std::move(progress);
  FetchReply reply = services_->fetch(request);
  if (!reply.body) return UpdaterError{reply.error};
  // The byte limit catches a body that is too long; this catches one that is too short, with a
  // clearer text than a failed signature would give.
  if (reply.body->size() != size)
    return UpdaterError{"ukuran paket tidak sesuai (diterima " + std::to_string(reply.body->size()) +
                        " bita, diumumkan " + std::to_string(size) + " bita)"};
  // The signature has to pass before the trusted comment is used below, since only then is the
  // comment known to come from the key's holder.
  if (auto reason = minisign_verify(key_, update.package.signature, *reply.body)) return UpdaterError{*reason};
  // The feed itself is not signed: a feed that names another version than the signed package carries
  // could roll the till back to an older release. Only the signed version counts.
  auto comment = minisign_trusted_comment(update.package.signature);
  auto signed_version = comment ? signed_package_version(*comment) : std::nullopt;
  if (!signed_version) return UpdaterError{"tanda tangan paket tidak menyebut versinya"};
  // Text equality is stricter than `compare_versions`, which ignores the build part: a package
  // signed as "1.2.0+a" doesn't pass for an offered "1.2.0".
  if (signed_version->text != update.version)
    return UpdaterError{"paket bertanda tangan untuk versi " + signed_version->text + ", bukan " + update.version};
  // Repeats the test from `check` on the signed version, so a record can't bring in an equal or
  // older release whatever the feed said.
  auto current = parse_version(current_version_);
  if (!current || compare_versions(*signed_version, *current) <= 0)
    return UpdaterError{"versi paket " + signed_version->text + " tidak lebih baru dari versi berjalan " + current_version_};
  return std::move(*reply.body);
}

std::optional<UpdaterError> Updater::install(const UpdateRecord& update, const std::string& package) const {
  auto folder = platform::program_folder();
  if (!folder) return UpdaterError{"folder program tidak diketahui"};
  InstallPlan plan{update.version, install_mode_, folder->string()};
  // On success the real service ends the process and never comes back here; a returned text
  // therefore means the installer didn't start. The empty answer below is reached only with a
  // service that returns without an error.
  if (auto err = services_->launch_installer(package, plan)) return UpdaterError{*err};
  return std::nullopt;
}

std::variant<Updater, std::string> prepare_updater(const App& app) {
  // The gates run from the edition to the build to the configuration, so the user reads the most
  // basic reason first. A packaged build gets the store's text, another one the offline text.
  if (!updates_allowed(app)) return std::string(platform::is_packaged() ? kStoreEditionText : kOfflineEditionText);
  if (!updater_active(app)) return std::string(kUpdaterInactiveText);
  const auto& section = app.context().config.plugins.updater;
  if (!section) return updater_build_refusal("konfigurasi tanpa bagian updater");
  auto services = app.state<UpdaterServices>();
  if (!services || !services->fetch || !services->launch_installer)
    return updater_build_refusal("layanan pembaruan tidak tersedia");
  // A test's feed address wins over the configured ones, of which only the first is used. With no
  // endpoint the string is empty and fails the https test below.
  std::string endpoint = services->feed_override ? *services->feed_override
                         : section->endpoints.empty() ? std::string()
                                                      : section->endpoints.front();
  if (!is_https_url(endpoint)) return updater_build_refusal("alamat pembaruan bukan https: \"" + endpoint + "\"");
  auto key = parse_minisign_public_key_base64(section->pubkey);
  if (auto* err = std::get_if<std::string>(&key)) return updater_build_refusal(*err);
  return Updater(services, endpoint, std::get<MinisignKey>(key), section->windows.install_mode,
                 app.context().package.version.text);
}

}  // namespace kovra
