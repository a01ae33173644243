// The asset protocol: kovra://localhost/<path> served from the compiled-in table. The scheme is registered
// secure (a secure context: workers, crypto, storage) and CORS-enabled (fetch() and module scripts work).
#include <libsoup/soup.h>

#include "kovra_config/app_config.hpp"
#include "kovra_config/assets.hpp"
#include "platform/gtk/internal.h"

namespace kovra::platform::gtk {

namespace {

// The static is filled on the first call, so the app config is built once and later requests reuse
// the same string.
const std::string& configured_policy() {
  static const std::string policy = config::build_app_config().csp;
  return policy;
}

void finish_error(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path is looked up as "/".
  auto hit = config::serve_asset(config::embedded_assets(), path ? path : "/", configured_policy());
  if (!hit) return finish_error(request, "not found");
  // The memory stream reads these bytes in place without copying them, so the body moves to the
  // heap to outlive this handler. Its free function is empty because the string is deleted through
  // the stream's object data, when the last reference to the stream goes.
  auto* body = new std::string(std::move(hit->body));
  GInputStream* stream = g_memory_input_stream_new_from_data(body->data(), static_cast<gssize>(body->size()),
                                                             [](gpointer) {});
  g_object_set_data_full(G_OBJECT(stream), "kovra-body", body, [](gpointer p) { delete static_cast<std::string*>(p); });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  std::string mime(hit->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  // fetch() reads Content-Type from the header map only.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", hit->content_type.c_str());
  if (hit->csp) soup_message_headers_append(headers, "Content-Security-Policy", hit->csp->c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The response takes ownership of the header map, so only the response and the stream are
  // released below. WebKit holds its own references to those two while the page is still reading.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

// Both security flags are set on this context's own security manager, so another context needs its
// own call. The manager belongs to the context and is not released here. The call has to come
// before a page of this scheme is loaded in the context.
void register_asset_scheme(WebKitWebContext* context) {
  std::string scheme(config::kAssetScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_asset_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kovra::platform::gtk
