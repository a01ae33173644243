// Which window, from which page origin, may call which command or platform operation, and what the link
// opener may open. The platform layer checks every page call here before anything runs; the shell's own
// native code never goes through these lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::config {

// The shell's own asset protocol. Compiled-in pages live at kovra://localhost/<path>; the platform layer
// registers this scheme and serves the asset table under it, and a page counts as local only there.
inline constexpr std::string_view kAssetScheme = "kovra";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::string_view kAssetOrigin = "kovra://localhost";
inline constexpr std::string_view kAssetBaseUrl = "kovra://localhost/";

// Platform operations the pages may be granted, besides the shell's own command names.
inline constexpr std::string_view kOpenerOpenUrl = "plugin:opener|open_url";
inline constexpr std::string_view kEventEmit = "plugin:event|emit";
inline constexpr std::string_view kEventEmitTo = "plugin:event|emit_to";
inline constexpr std::string_view kEventListen = "plugin:event|listen";
inline constexpr std::string_view kEventUnlisten = "plugin:event|unlisten";
inline constexpr std::string_view kWindowClose = "plugin:window|close";
inline constexpr std::string_view kWindowMinimize = "plugin:window|minimize";
inline constexpr std::string_view kWindowStartDragging = "plugin:window|start_dragging";
inline constexpr std::string_view kWindowToggleMaximize = "plugin:window|toggle_maximize";

// The shell's ten command names, as the dispatcher matches them.
inline constexpr std::string_view kShellCommands[] = {
    "quit_app",        "open_logs",   "print_raw",         "list_printers",     "google_tersedia",
    "google_mulai",    "google_hasil", "cs_gateway_pasang", "cs_gateway_lepas", "cs_gateway_keadaan",
};

enum class OriginKind { local, remote };

struct Grant {
  std::string_view command;         // a shell command name or "plugin:<module>|<operation>"
  std::string_view window;          // exact window label
  OriginKind origin = OriginKind::local;
  std::string_view remote_pattern;  // for remote grants: "http://127.0.0.1:*" or "http://localhost:*", the
                                    // "*" being the local server's port at run time
  bool uses_opener_scope = false;
};

struct UrlScope {
  std::vector<std::string> allow;  // URL patterns, "*" standing for any rest of the URL
  std::vector<std::string> deny;
};

struct Permission {
  std::string identifier;  // "allow-print-raw", "deny-print-raw"
  std::string command;     // "print_raw"
  bool allow = true;
};

// A URL split for origin decisions. Only hierarchical "scheme://authority/..." URLs parse; anything with
// user information, whitespace, control characters, backslashes or a malformed port does not.
struct UrlParts {
  std::string scheme;               // lower case
  std::string host;                 // lower case; IPv6 literals keep their brackets
  std::optional<std::uint16_t> port;
  std::string rest;                 // path, query and fragment as given ("" or starting with / ? #)
};
std::optional<UrlParts> parse_url(std::string_view url);

// True for a page served by the shell's asset protocol from the compiled-in assets.
bool is_local_page(std::string_view page_url);

class CapabilitySet {
 public:
  CapabilitySet(std::vector<Grant> grants, UrlScope opener_scope, std::vector<Permission> app_permissions);

  std::span<const Grant> grants() const { return grants_; }
  const UrlScope& opener_scope() const { return opener_scope_; }
  std::span<const Permission> app_permissions() const { return app_permissions_; }

  // Whether any grant admits this command for this window label and page URL. The "*" of the remote
  // patterns stands for one port only, fixed at run time: the local server's (`server_port`). Without a
  // running server (none) no remote page is admitted, so another local program, or another user's, on
  // some other loopback port never gets the cashier's commands.
  bool allows(std::string_view window_label, std::string_view page_url, std::string_view command,
              std::optional<std::uint16_t> server_port) const;

  // Whether the link opener may open this URL: an allow pattern matches and no deny pattern does.
  bool opener_allows(std::string_view url) const;

  // The whole check of one page call. `opener_url` is the call's "url" argument for the link opener
  // (nullopt when the call carried none). Returns nullopt when the call may go on, otherwise the refusal
  // text that the page's promise rejects with.
  std::optional<std::string> check_call(std::string_view window_label, std::string_view page_url,
                                        std::string_view command, std::optional<std::uint16_t> server_port,
                                        std::optional<std::string_view> opener_url = std::nullopt) const;

 private:
  std::vector<Grant> grants_;
  UrlScope opener_scope_;
  std::vector<Permission> app_permissions_;
};

// The compiled-in lists, built on first use.
const CapabilitySet& capabilities();

// Shorthand for capabilities().allows(...).
bool capability_allows(std::string_view window_label, std::string_view page_url, std::string_view command,
                       std::optional<std::uint16_t> server_port);

// "Command <name> not allowed by ACL"
std::string acl_refusal(std::string_view command);
// "Not allowed to open url <url>"
std::string opener_refusal(std::string_view url);

// Matches one opener-scope pattern ("https://host/*") against a URL, both parsed; no string globbing.
bool url_pattern_matches(std::string_view pattern, std::string_view url);

}  // namespace kovra::config
