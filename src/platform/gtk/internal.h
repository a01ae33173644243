// Pieces the GTK backend files share.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace kovra::platform::gtk {

// Registers the asset protocol on the context (scheme, security flags, request handler).
void register_asset_scheme(WebKitWebContext* context);

// Handles a page's alert (non-blocking box) and confirm (asynchronous native question).
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer window_title);

// The page of this window went (another page committed, or the window closed): its open alert or confirm
// box goes with it, a confirm answering "no".
void close_page_dialogs(GtkWindow* owner);

// Asks the user about a page's request for location, microphone or camera.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer window);

// Under test control a page's file chooser is journaled ("file-chooser" {request, window, mimeTypes, multiple})
// and waits for the test's "choose-files" {request, files} instead of opening the toolkit's chooser; without
// test control the toolkit's chooser opens as usual.
void watch_file_choosers(WebKitWebView* view, const std::string& label);

// Lets a page's print request open the toolkit's print dialog for the frame that asked (print_dialog.h).
void watch_print_requests(WebKitWebView* view, const std::string& label);

// Saves the downloads the view's page starts into the user's download folder and tells the page (downloads.h).
void watch_downloads(WebKitWebView* view, const std::string& label);

}  // namespace kovra::platform::gtk
