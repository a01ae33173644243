// Downloads the pages start (a link with a download name, an object URL). There is no browser around the
// pages to show a download, so the web view's own downloads are saved here: into the user's download
// folder, under the offered name's last part only, never over a file that is there ("laporan (2).csv");
// and the page that started one is told how it ended through the DOM event kDownloadEvent on its window,
// whose detail is JSON text {"url", "ok", "nama", "pesan"} ("nama" the saved file's name, "pesan" the
// failure's text, "" on success). The page counts its save as done only on that event.
#pragma once

#include <string>

namespace kovra::platform {

inline constexpr const char* kDownloadEvent = "kovra-unduhan";

// The name a download is saved under: the last part of the offered name after any "/" or "\", control
// characters made "-", trimmed; "unduhan" when nothing usable remains ("", ".", "..").
std::string download_base_name(const std::string& offered);

// The n-th candidate for a name (n from 1): the name itself, then "laporan (2).csv", "laporan (3).csv";
// the number goes before the last extension, and a leading dot is no extension (".profil (2)").
std::string numbered_download_name(const std::string& name, int n);

}  // namespace kovra::platform
