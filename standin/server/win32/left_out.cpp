// The route groups the Windows build leaves out: they need libraries Debian has no mingw build of (the
// product import's spreadsheet readers, the voice recogniser and its decoder, the store display's PNG
// backgrounds, the assistant's charts, the XLSX and PDF report files). Their routes stay registered, with
// the same sign-in rule, and answer 501 in words a cashier can act on, rather than a 404 that reads like
// a wrong address.
#include <string>
#include <vector>

#include "app.h"
#include "assistant.h"
#include "impor.h"
#include "report_files.h"
#include "signage.h"
#include "suara.h"

namespace qiro {

namespace {

const char* const kLeftOut = "Fitur ini tidak tersedia di server versi Windows. Gunakan server Kovra PoS di Linux.";

struct LeftOutRoute {
  const char* method;
  const char* pattern;
  bool open;
};

void left_out(App& app, const std::vector<LeftOutRoute>& routes) {
  for (const auto& r : routes)
    app.on(r.method, r.pattern, {.open = r.open, .max_body = kFixtureBodyLimit},
           [](Ctx&) { throw ApiError(501, kLeftOut, "NOT_AVAILABLE_ON_WINDOWS"); });
}

}  // namespace

void install_import_routes(App& app) { left_out(app, {{"POST", "/api/mobile/products/impor", false}}); }

void install_suara_routes(App& app) {
  left_out(app, {{"POST", "/api/ai/suara/transkripsi", false},
                 {"POST", "/api/ai/suara/log", false},
                 {"POST", "/api/_test/suara", true},
                 {"DELETE", "/api/_test/suara", true},
                 {"GET", "/api/_test/suara/log", true}});
}

void install_signage_routes(App& app) {
  left_out(app, {{"POST", "/api/signage/pair", true},
                 {"GET", "/api/signage/playlist", true},
                 {"POST", "/api/signage/exit", true},
                 {"GET", "/resources/bg-template", true},
                 {"POST", "/api/_test/signage/code", true},
                 {"POST", "/api/_test/signage/slides", true},
                 {"POST", "/api/_test/signage/image", true},
                 {"GET", "/api/_test/signage/displays", true},
                 {"POST", "/api/_test/signage/revoke", true}});
}

void install_assistant_routes(App& app) {
  left_out(app, {{"POST", "/api/ai/chat", false},
                 {"GET", "/api/mobile/settings/ai", false},
                 {"PUT", "/api/mobile/settings/ai", false},
                 {"POST", "/api/mobile/settings/ai", false},
                 {"POST", "/api/_test/ai", true}});
}

std::string report_xlsx(const ReportTable&) { throw ApiError(501, kLeftOut, "NOT_AVAILABLE_ON_WINDOWS"); }
std::string report_pdf(const ReportTable&) { throw ApiError(501, kLeftOut, "NOT_AVAILABLE_ON_WINDOWS"); }

}  // namespace qiro
