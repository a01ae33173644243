// The updater's real ways out: HTTPS through the platform, the installer start, and the stand-ins a test
// may name.
#include "platform/https.h"
#include "platform/self_update.h"
#include "platform/system.h"
#include "platform/test_hooks.h"
#include "platform/thread.h"
#include "updater.h"

namespace kovra {

namespace {

FetchReply fetch(const FetchRequest& request) {
  platform::HttpsRequest https;
  https.method = "GET";
  https.url = request.url;
  https.total_timeout = request.timeout;
  https.ca_file = request.ca_file;
  https.max_body_bytes = request.max_bytes;
  https.on_progress = request.progress;
  https.stall_timeout = std::chrono::seconds(60);
  platform::HttpsReply reply = platform::https_request(https);
  FetchReply out;
  switch (reply.outcome) {
    case platform::HttpsReply::Outcome::Answered:
      if (reply.status == 200) {
        out.body = std::move(reply.body);
      } else {
        out.error = "server pembaruan menjawab status " + std::to_string(reply.status);
      }
      break;
    case platform::HttpsReply::Outcome::BodyTooLarge:
      out.error = "jawaban melebihi " + std::to_string(request.max_bytes) + " bita";
      break;
    case platform::HttpsReply::Outcome::ClientFailed:
      out.error = "klien HTTPS tidak siap (" + reply.error + ")";
      break;
    case platform::HttpsReply::Outcome::NoReply:
      out.error = "server pembaruan tidak dapat dihubungi (" + reply.error + ")";
      break;
    case platform::HttpsReply::Outcome::BodyFailed:
      out.error = "unduhan terputus (" + reply.error + ")";
      break;
  }
  return out;
}

std::optional<std::string> launch_installer(const std::string& package, const InstallPlan& plan) {
  if (auto err = platform::start_installer({package, plan.version, plan.install_mode, plan.program_folder})) return err;
  platform::journal("installer-started", {{"version", plan.version}, {"mode", plan.install_mode}});
  platform::write_journal_file();
  // The installer waits for this process; the run loop's exit handling is not wanted here (the server is
  // already stopped, the gateway keeps running until the next start ends it).
  platform::end_process(0);
}

}  // namespace

std::shared_ptr<UpdaterServices> system_updater_services() {
  auto services = std::make_shared<UpdaterServices>();
  services->fetch = fetch;
  services->launch_installer = launch_installer;
  services->platform_key = platform::update_platform_key();
  // Only a shell run under the test control channel may be pointed at a stand-in feed, and it then trusts
  // only the stand-in's certificate authority.
  if (platform::test_hooks_enabled()) {
    services->feed_override = platform::env_var("KOVRA_TEST_UPDATE_FEED");
    services->ca_file = platform::env_var("KOVRA_TEST_UPDATE_CA");
    // A shell under test never reaches the real feed: without a stand-in nothing is sent.
    if (!services->feed_override)
      services->fetch = [](const FetchRequest&) { return FetchReply{std::nullopt, "tidak ada feed uji (KOVRA_TEST_UPDATE_FEED)"}; };
  }
  return services;
}

}  // namespace kovra
