/*
 * Decides whether a window may call a command, judged by its label, the URL of its page and, for
 * the opener, the URL to be opened. The grants are built once, on the first call of
 * capabilities(), and only read afterwards. check_call looks for a grant whose command, window and
 * origin all match, then applies the opener scope if that grant asks for it; with no match the
 * call is refused. URL comparisons go through parse_url, so a URL it rejects matches no origin and
 * no pattern.
 */
#include "kovra_config/capabilities.hpp"

#include <algorithm>
#include <charconv>

#include "build_settings.hpp"

namespace kovra::config {
namespace {

// Folds ASCII only, so the result does not depend on the locale and bytes above 0x7f pass through
// unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Percent escapes and non-ASCII bytes are refused along with an empty host, which lets hosts be
// compared as plain text once they are lowercased.
bool valid_reg_name(std::string_view host) {
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return is_alpha(c) || is_digit(c) || c == '.' || c == '-' || c == '_';
  });
}

// The brackets belong to the host, so "[::1]" passes and "::1" does not. Only the characters are
// checked; the address is not normalised, and two spellings of one address remain different hosts.
bool valid_ipv6_literal(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
    return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f') || c == ':' || c == '.';
  });
}

constexpr std::string_view kRemoteLoopbackIp = "http://127.0.0.1:*";
constexpr std::string_view kRemoteLocalhost = "http://localhost:*";

// "http://<host>:*": http, exactly that host, and the server's port (written or, for 80, implied).
bool remote_pattern_matches(std::string_view pattern, const UrlParts& url, std::optional<std::uint16_t> server_port) {
  constexpr std::string_view any_port = ":*";
  // Until the server's port is known, no remote page can match.
  if (!server_port) return false;
  if (pattern.size() <= any_port.size() || !pattern.ends_with(any_port)) return false;
  // Without ":*" the pattern must be a bare http host. A pattern with its own port or a path is
  // refused rather than partly applied.
  auto base = parse_url(pattern.substr(0, pattern.size() - any_port.size()));
  if (!base || base->port || !base->rest.empty() || base->scheme != "http") return false;
  return url.scheme == base->scheme && url.host == base->host && url.port.value_or(80) == *server_port;
}

// A local grant ignores server_port; a remote one needs both a page URL that parses and a known
// port.
bool origin_matches(const Grant& grant, std::string_view page_url, std::optional<std::uint16_t> server_port) {
  if (grant.origin == OriginKind::local) return is_local_page(page_url);
  auto url = parse_url(page_url);
  return url && remote_pattern_matches(grant.remote_pattern, *url, server_port);
}

std::vector<Grant> build_grants() {
  std::vector<Grant> grants;
  const std::string_view main_commands[] = {
      "cs_gateway_keadaan", "cs_gateway_lepas",    "cs_gateway_pasang", "display_mode",       "google_hasil",
      "google_mulai",       "google_tersedia",     "list_printers",     "print_raw",
      kOpenerOpenUrl,       kWindowClose,          kWindowMinimize,     kWindowStartDragging,
      kWindowToggleMaximize,
  };
  for (std::string_view command : main_commands) {
    const bool scoped = command == kOpenerOpenUrl;
    // Each main command gets one grant per accepted origin. The scoped flag has to be the same in
    // all three, because check_call applies the opener scope only if the grant it finds asks for
    // it.
    grants.push_back({command, "main", OriginKind::local, {}, scoped});
    grants.push_back({command, "main", OriginKind::remote, kRemoteLoopbackIp, scoped});
    grants.push_back({command, "main", OriginKind::remote, kRemoteLocalhost, scoped});
  }
  const std::string_view splash_commands[] = {
      "open_logs", "quit_app", kEventEmit, kEventEmitTo, kEventListen, kEventUnlisten,
  };
  for (std::string_view command : splash_commands) {
    // Local origin only, so a page loaded from the local server gets none of these commands even
    // in the splash window.
    grants.push_back({command, "splash", OriginKind::local, {}, false});
  }
  return grants;
}

// Each entry covers one exact https host, without its subdomains. With nothing denied, the allow
// list alone decides.
UrlScope build_opener_scope() {
  return UrlScope{
      .allow = {"https://" + std::string(kGoogleSignInHost) + "/*", "https://" + std::string(kWebHost) + "/*"},
      .deny = {},
  };
}

// Permission names use dashes while the command keeps its underscores: a_b yields "allow-a-b" and
// "deny-a-b". allows and check_call do not read this list, so an entry here does not admit a
// command by itself.
std::vector<Permission> build_app_permissions() {
  std::vector<Permission> out;
  for (std::string_view command : kShellCommands) {
    std::string dashed(command);
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    out.push_back({"allow-" + dashed, std::string(command), true});
    out.push_back({"deny-" + dashed, std::string(command), false});
  }
  return out;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
  // Anything a lenient parser might read differently from this one is refused outright.
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return std::nullopt;
  }
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view scheme = url.substr(0, colon);
  if (!is_alpha(scheme.front())) return std::nullopt;
  for (char c : scheme) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  const std::string_view after = url.substr(colon + 3);
  const auto auth_end = after.find_first_of("/?#");
  const std::string_view authority = after.substr(0, auth_end);
  const std::string_view rest = auth_end == std::string_view::npos ? std::string_view{} : after.substr(auth_end);
  // In "localhost@other" the host is "other", although the text starts with a name that may be
  // granted. User info is therefore refused as a whole.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host = authority;
  std::string_view port_text;
  bool has_port_separator = false;
  // An IPv6 host contains colons itself, so the closing bracket marks where a port may start:
  // "[::1]:80" splits into "[::1]" and "80".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view tail = authority.substr(close + 1);
    if (!tail.empty()) {
      if (tail.front() != ':') return std::nullopt;
      has_port_separator = true;
      port_text = tail.substr(1);
    }
    if (!valid_ipv6_literal(host)) return std::nullopt;
  } else {
    const auto sep = authority.find(':');
    if (sep != std::string_view::npos) {
      host = authority.substr(0, sep);
      port_text = authority.substr(sep + 1);
      has_port_separator = true;
    }
    if (!valid_reg_name(host)) return std::nullopt;
  }

  // Scheme and host are case-insensitive and are lowered for comparison; path and query keep their
  // case.
  UrlParts parts{to_lower(scheme), to_lower(host), std::nullopt, std::string(rest)};
  // A colon with no digits after it is accepted and leaves the port unset.
  if (has_port_separator && !port_text.empty()) {
    // Five digits give at most 99999, which fits in unsigned, so from_chars cannot overflow and
    // the next check only has to cut off at 65535.
    if (port_text.size() > 5 || !std::all_of(port_text.begin(), port_text.end(), is_digit)) return std::nullopt;
    unsigned value = 0;
    std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (value > 65535) return std::nullopt;
    parts.port = static_cast<std::uint16_t>(value);
  }
  return parts;
}

// A written port makes the page non-local even when scheme and host match.
bool is_local_page(std::string_view page_url) {
  auto url = parse_url(page_url);
  return url && url->scheme == kAssetScheme && url->host == kAssetHost && !url->port;
}

bool url_pattern_matches(std::string_view pattern, std::string_view url) {
  // Patterns have the form "<scheme>://<host>/*": that scheme and host exactly, default port, any path.
  constexpr std::string_view any_path = "/*";
  if (!pattern.ends_with(any_path)) return false;
  auto want = parse_url(pattern.substr(0, pattern.size() - any_path.size()));
  auto got = parse_url(url);
  if (!want || !got || want->port || !want->rest.empty()) return false;
  // A port number written in the URL is refused even if it is the scheme's default, such as 443
  // for https.
  return got->scheme == want->scheme && got->host == want->host && !got->port;
}

CapabilitySet::CapabilitySet(std::vector<Grant> grants, UrlScope opener_scope,
                             std::vector<Permission> app_permissions)
    : grants_(std::move(grants)),
      opener_scope_(std::move(opener_scope)),
      app_permissions_(std::move(app_permissions)) {}

// Answers from the grants alone. The opener scope is not consulted, so a true result does not mean
// that a particular URL may be opened.
bool CapabilitySet::allows(std::string_view window_label, std::string_view page_url, std::string_view command,
                           std::optional<std::uint16_t> server_port) const {
  return std::any_of(grants_.begin(), grants_.end(), [&](const Grant& g) {
    return g.command == command && g.window == window_label && origin_matches(g, page_url, server_port);
  });
}

// A deny match overrides any allow match, and an empty allow list refuses every URL.
bool CapabilitySet::opener_allows(std::string_view url) const {
  auto matches = [&](const std::string& pattern) { return url_pattern_matches(pattern, url); };
  return std::any_of(opener_scope_.allow.begin(), opener_scope_.allow.end(), matches) &&
         std::none_of(opener_scope_.deny.begin(), opener_scope_.deny.end(), matches);
}

// An empty result means the call is permitted; otherwise the string is the refusal message.
std::optional<std::string> CapabilitySet::check_call(std::string_view window_label, std::string_view page_url,
                                                     std::string_view command,
                                                     std::optional<std::uint16_t> server_port,
                                                     std::optional<std::string_view> opener_url) const {
  const Grant* admitted = nullptr;
  for (const Grant& g : grants_) {
    if (g.command == command && g.window == window_label && origin_matches(g, page_url, server_port)) {
      admitted = &g;
      // The first match decides, including whether the opener scope applies.
      break;
    }
  }
  if (!admitted) return acl_refusal(command);
  if (admitted->uses_opener_scope) {
    // A missing URL is treated as an empty one, which parse_url rejects for lack of "://", so a
    // scoped command without a URL is refused.
    const std::string_view url = opener_url.value_or(std::string_view{});
    if (!opener_allows(url)) return opener_refusal(url);
  }
  return std::nullopt;
}

// The local static is built on the first call, and the language makes that initialisation
// thread-safe. The reference stays valid until static objects are destroyed at exit.
const CapabilitySet& capabilities() {
  static const CapabilitySet set(build_grants(), build_opener_scope(), build_app_permissions());
  return set;
}

bool capability_allows(std::string_view window_label, std::string_view page_url, std::string_view command,
                       std::optional<std::uint16_t> server_port) {
  return capabilities().allows(window_label, page_url, command, server_port);
}

std::string acl_refusal(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string opener_refusal(std::string_view url) { return "Not allowed to open url " + std::string(url); }

}  // namespace kovra::config
