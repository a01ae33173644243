// WebKitGTK's downloads (downloads.h): every download of the shared web context is saved into the user's
// download folder. The file is made exclusively first, so a name that is taken, even one taken between
// looking and writing, is never written over; WebKit then writes into that reserved file.
#include "platform/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/bridge.h"
#include "platform/gtk/internal.h"
#include "platform/test_hooks.h"

namespace kovra::platform::gtk {

namespace {

constexpr const char* kWindowKey = "kovra-window";
// Used on two kinds of object: on a download it holds the Job, on the web context it only marks
// that the signal is connected.
constexpr const char* kJobKey = "kovra-download";
constexpr int kMaxNumbered = 9999;

// State of one download, shared by its signal handlers and freed with the download object. The
// path stays empty until a file has been reserved, so a non-empty path means there is a file of
// ours to remove on failure.
struct Job {
  std::string window;
  std::string url;
  std::string name;
  std::string path;
  bool failed = false;
  std::string error;
};

// An unset or empty XDG download folder falls back to Downloads under the home directory.
std::string download_folder() {
  const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (xdg && *xdg) return xdg;
  gchar* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::string out = fallback;
  g_free(fallback);
  return out;
}

// The result is journaled first, so it is recorded even when the download has no view left to
// tell.
void tell_page(WebKitDownload* download, const Job& job) {
  nlohmann::ordered_json detail = {{"url", job.url}, {"ok", !job.failed}, {"nama", job.name},
                           {"pesan", job.failed ? job.error : ""}};
  journal("download", {{"window", job.window}, {"url", job.url}, {"ok", !job.failed}, {"name", job.name},
                       {"path", job.path}, {"error", job.failed ? job.error : ""}});
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  // File names and system messages may hold bytes that are not UTF-8; the replace handler
  // substitutes them where a plain dump would throw.
  std::string text = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Dumping the text a second time quotes and escapes it into a script string literal: {"ok":true}
  // becomes "{\"ok\":true}". The event's detail is therefore a string of JSON, not an object.
  std::string literal = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string script = std::string("window.dispatchEvent(new CustomEvent('") + kDownloadEvent +
                       "', { detail: " + literal + " }));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

// Returns TRUE on every path, which tells WebKit the destination is settled here. A failure is
// written to the job before the cancel, because cancelling raises "failed" and on_failed keeps a
// reason that is already there.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* job = static_cast<Job*>(data);
  std::string folder = download_folder();
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    job->failed = true;
    job->error = "folder unduhan " + folder + " tidak bisa dibuat: " + std::strerror(errno);
    webkit_download_cancel(download);
    return TRUE;
  }
  std::string base = download_base_name(suggested ? suggested : "");
  for (int n = 1; n <= kMaxNumbered; ++n) {
    std::string name = numbered_download_name(base, n);
    gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    int fd = g_open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Saved before g_free, which may change errno. Only a taken name moves on to the next
      // number; another error, such as a folder without write permission, ends the download at
      // once.
      int err = errno;
      g_free(path);
      if (err == EEXIST) continue;
      job->failed = true;
      job->error = name + " tidak bisa dibuat: " + std::strerror(err);
      webkit_download_cancel(download);
      return TRUE;
    }
    close(fd);
    // Set only after the exclusive create succeeded, so on_finished can never unlink a file that
    // was there before this download.
    job->name = name;
    job->path = path;
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    g_free(path);
    // The file is ours now (made empty just above): WebKit may replace it, nothing else.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
  }
  job->failed = true;
  job->error = "semua nama untuk " + base + " sudah dipakai";
  webkit_download_cancel(download);
  return TRUE;
}

// The first reason wins: after a cancel from on_decide_destination the page gets that function's
// message, not WebKit's text about the cancellation.
void on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (!job->failed) {
    job->failed = true;
    job->error = error && error->message ? error->message : "unduhan gagal";
  }
}

// WebKit emits "finished" after "failed" as well, so this is the single place that reports either
// outcome. The file is removed before the page is told.
void on_finished(WebKitDownload* download, gpointer data) {
  auto* job = static_cast<Job*>(data);
  // A failed download leaves no empty or partial file under the name it had reserved.
  if (job->failed && !job->path.empty()) g_unlink(job->path.c_str());
  tell_page(download, *job);
}

// The job is attached to the download before the handlers get the bare pointer, so it lives as
// long as they can be called. A download without a labelled view keeps an empty window name.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  auto* job = new Job;
  g_object_set_data_full(G_OBJECT(download), kJobKey, job, [](gpointer p) { delete static_cast<Job*>(p); });
  WebKitURIRequest* request = webkit_download_get_request(download);
  if (request && webkit_uri_request_get_uri(request)) job->url = webkit_uri_request_get_uri(request);
  if (WebKitWebView* view = webkit_download_get_web_view(download)) {
    if (auto* label = static_cast<std::string*>(g_object_get_data(G_OBJECT(view), kWindowKey))) job->window = *label;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), job);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), job);
}

}  // namespace

void watch_downloads(WebKitWebView* view, const std::string& label) {
  g_object_set_data_full(G_OBJECT(view), kWindowKey, new std::string(label),
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  WebKitWebContext* context = webkit_web_view_get_context(view);
  // Views can share one context, and the signal belongs to the context. A second connection would
  // run on_download_started twice per download, and the second Job would replace and free the one
  // the first set of handlers still points to.
  if (g_object_get_data(G_OBJECT(context), kJobKey)) return;
  g_object_set_data(G_OBJECT(context), kJobKey, GINT_TO_POINTER(1));
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace kovra::platform::gtk
