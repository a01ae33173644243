// CUPS behind the spooler interface. Every name reaches libcups as an API argument; nothing goes through a
// shell or a command line. One connection per call, with bounded waits, so a stalled scheduler cannot hold
// the user-interface thread forever.
#include "platform/spooler.h"

#include <cups/cups.h>

#include <memory>

namespace kovra::platform {
namespace {

// Connecting and every read or write on the connection give up after this long.
constexpr int kConnectTimeoutMs = 10000;
constexpr double kIoTimeoutS = 30.0;

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

int give_up(http_t*, void*) { return 0; }

Http connect_scheduler() {
  http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           kConnectTimeoutMs, nullptr);
  if (h) httpSetTimeout(h, kIoTimeoutS, give_up, nullptr);
  return Http(h);
}

struct Dests {
  int n = 0;
  cups_dest_t* d = nullptr;
  ~Dests() { cupsFreeDests(n, d); }
};

// CUPS refuses these in queue names; a name holding one cannot name a queue, and some of them would change
// the request's URI, so such a name never leaves this file.
bool plausible_queue_name(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name) {
    if (c <= 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '#' || c == '?' || c == '\'' || c == '"')
      return false;
  }
  return true;
}

bool failed_status(ipp_status_t s) { return s > IPP_STATUS_OK_EVENTS_COMPLETE; }

class CupsSpooler final : public Spooler {
 public:
  SpoolerListing list() override {
    SpoolerListing out;
    Http http = connect_scheduler();
    if (!http) {
      out.ok = false;
      out.error_code = static_cast<unsigned long>(cupsLastError());
      return out;
    }
    Dests dests;
    dests.n = cupsGetDests2(http.get(), &dests.d);
    if (dests.n == 0) {
      ipp_status_t s = cupsLastError();
      if (failed_status(s) && s != IPP_STATUS_ERROR_NOT_FOUND) {
        out.ok = false;
        out.error_code = static_cast<unsigned long>(s);
      }
      return out;
    }
    for (int i = 0; i < dests.n; ++i) {
      // Instances are the user's option sets on a queue, not printers of their own.
      if (dests.d[i].instance) continue;
      out.names.emplace_back(dests.d[i].name ? dests.d[i].name : "");
    }
    return out;
  }

  std::string default_printer() override {
    Http http = connect_scheduler();
    if (!http) return {};
    // The user's own default (LPDEST, PRINTER, lpoptions) before the scheduler's, as lp does.
    cups_dest_t* dest = cupsGetNamedDest(http.get(), nullptr, nullptr);
    std::string name = dest && dest->name ? dest->name : "";
    cupsFreeDests(dest ? 1 : 0, dest);
    return name;
  }

  JobOutcome print_raw(const std::string& printer, const std::string& document,
                       std::span<const std::uint8_t> data) override {
    JobOutcome out;
    Http http;
    if (plausible_queue_name(printer)) http = connect_scheduler();
    cups_dest_t* dest = http ? cupsGetNamedDest(http.get(), printer.c_str(), nullptr) : nullptr;
    if (!dest) {
      out.failed = JobStep::open;
      return out;
    }
    cupsFreeDests(1, dest);

    int job = cupsCreateJob(http.get(), printer.c_str(), document.c_str(), 0, nullptr);
    if (job <= 0) {
      out.failed = JobStep::start_doc;
      return out;
    }
    if (cupsStartDocument(http.get(), printer.c_str(), job, document.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      cancel(printer, job);
      out.failed = JobStep::start_page;
      return out;
    }
    bool wrote = cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(data.data()), data.size()) ==
                 HTTP_STATUS_CONTINUE;
    ipp_status_t finished = cupsFinishDocument(http.get(), printer.c_str());
    if (!wrote || failed_status(finished)) {
      // Nothing half-sent may print: a job the scheduler did not take whole is cancelled.
      cancel(printer, job);
      out.failed = JobStep::write;
      return out;
    }
    out.written = data.size();
    return out;
  }

 private:
  static void cancel(const std::string& printer, int job) {
    Http http = connect_scheduler();
    if (http) cupsCancelJob2(http.get(), printer.c_str(), job, 0);
  }
};

}  // namespace

Spooler& system_spooler() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace kovra::platform
