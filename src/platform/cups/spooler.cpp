// CUPS behind the spooler interface. Every name reaches libcups as an API argument; nothing goes through a
// shell or a command line. One connection per call (a lookup the scheduler hung up on asks once more on a
// second), held to the call's deadline: a scheduler that stalls
// or answers a byte at a time is given up on once the deadline has passed, and one that keeps sending
// faster than the wait slice has its socket shut down.
#include "platform/spooler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kovra::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Connecting never takes longer than this, whatever is left of the deadline.
constexpr std::chrono::milliseconds kConnectTimeout{10000};
// A read or write asks whether the deadline has passed every time nothing has moved for this long. It is
// short so that a scheduler answering a byte now and then still meets the question often, including on a
// connection libcups opens again by itself within one call.
constexpr double kWaitSliceS = 0.01;
// Cancelling a half-sent job gets this long of its own, even after the call's deadline.
constexpr std::chrono::seconds kCancelTime{5};

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

int until_deadline(http_t*, void* data) { return Clock::now() < *static_cast<Deadline*>(data) ? 1 : 0; }

// The timeout callback runs only while nothing arrives, so a scheduler that never stops sending would
// never be given up on; this shuts the socket down at the deadline. It acts on a duplicate of the
// descriptor that it alone owns, so a descriptor number reused elsewhere in the process is never hit.
class Watchdog {
 public:
  Watchdog(int fd, Deadline deadline) : fd_(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1) {
    if (fd_ < 0) return;
    thread_ = std::thread([this, deadline] {
      std::unique_lock lock(mutex_);
      if (!done_cv_.wait_until(lock, deadline, [this] { return done_; })) ::shutdown(fd_, SHUT_RDWR);
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Declared in this order so that the watchdog stops before the deadline it reads goes and before the
// connection closes.
struct Connection {
  std::unique_ptr<Deadline> deadline;
  Http http;
  std::unique_ptr<Watchdog> watchdog;
  http_t* get() const { return http.get(); }
  explicit operator bool() const { return static_cast<bool>(http); }
};

Connection connect_scheduler(Deadline deadline) {
  Connection c;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return c;
  const int msec = static_cast<int>(std::min(left, kConnectTimeout).count());
  http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
  if (!h) return c;
  c.deadline = std::make_unique<Deadline>(deadline);
  c.http.reset(h);
  httpSetTimeout(h, kWaitSliceS, until_deadline, c.deadline.get());
  c.watchdog = std::make_unique<Watchdog>(httpGetFd(h), deadline);
  return c;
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

// A scheduler may hang up on a request, as on a kept connection it closed just as it was used again; libcups
// then reports an internal error (its text a stale errno) or, when it cannot connect again, an unavailable
// service. A request that only asks is asked once more on a fresh connection while the deadline allows; a
// job's submission is never sent again.
bool hung_up(ipp_status_t s) { return s == IPP_STATUS_ERROR_INTERNAL || s == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }
constexpr int kAskings = 2;

// Whether the scheduler holds a queue of this name, asked on this connection only: cupsGetNamedDest would
// fall back to a lookup on libcups's own default connection, which no deadline of ours reaches.
enum class Queue { found, absent, hung_up };

Queue queue_exists(http_t* http, const std::string& name) {
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                       name.c_str()) != HTTP_URI_STATUS_OK)
    return Queue::absent;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  const Queue q = response && !failed_status(ippGetStatusCode(response)) ? Queue::found
                  : !response && hung_up(cupsLastError())                 ? Queue::hung_up
                                                                          : Queue::absent;
  ippDelete(response);
  return q;
}

class CupsSpooler final : public Spooler {
 public:
  SpoolerListing list(Deadline deadline) override {
    for (int asking = 1;; ++asking) {
      SpoolerListing out;
      Connection http = connect_scheduler(deadline);
      if (!http) {
        out.ok = false;
        ipp_status_t s = cupsLastError();
        out.error_code = static_cast<unsigned long>(failed_status(s) ? s : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
        return out;
      }
      Dests dests;
      dests.n = cupsGetDests2(http.get(), &dests.d);
      if (dests.n == 0) {
        ipp_status_t s = cupsLastError();
        if (hung_up(s) && asking < kAskings && Clock::now() < deadline) continue;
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
  }

  std::string default_printer(Deadline deadline) override {
    for (int asking = 1;; ++asking) {
      Connection http = connect_scheduler(deadline);
      if (!http) return {};
      // The user's own default (LPDEST, PRINTER, lpoptions) before the scheduler's, as lp does.
      cups_dest_t* dest = cupsGetNamedDest(http.get(), nullptr, nullptr);
      if (!dest && hung_up(cupsLastError()) && asking < kAskings && Clock::now() < deadline) continue;
      std::string name = dest && dest->name ? dest->name : "";
      cupsFreeDests(dest ? 1 : 0, dest);
      return name;
    }
  }

  JobOutcome print_raw(const std::string& printer, const std::string& document,
                       std::span<const std::uint8_t> data, Deadline deadline) override {
    JobOutcome out;
    Connection http;
    Queue queue = Queue::absent;
    for (int asking = 1; plausible_queue_name(printer); ++asking) {
      http = connect_scheduler(deadline);
      if (!http) break;
      queue = queue_exists(http.get(), printer);
      if (queue != Queue::hung_up || asking >= kAskings || Clock::now() >= deadline) break;
    }
    if (!http || queue != Queue::found) {
      out.failed = JobStep::open;
      return out;
    }

    int job = cupsCreateJob(http.get(), printer.c_str(), document.c_str(), 0, nullptr);
    if (job <= 0) {
      out.failed = JobStep::start_doc;
      return out;
    }
    if (cupsStartDocument(http.get(), printer.c_str(), job, document.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      http = Connection{};
      cancel(printer, job);
      out.failed = JobStep::start_page;
      return out;
    }
    bool wrote = cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(data.data()), data.size()) ==
                 HTTP_STATUS_CONTINUE;
    ipp_status_t finished = cupsFinishDocument(http.get(), printer.c_str());
    if (!wrote || failed_status(finished)) {
      // Nothing half-sent may print, nor a job the page was already told had failed. The connection goes
      // first: its watchdog may be past the deadline already.
      http = Connection{};
      cancel(printer, job);
      out.failed = JobStep::write;
      return out;
    }
    out.written = data.size();
    return out;
  }

 private:
  static void cancel(const std::string& printer, int job) {
    Connection http = connect_scheduler(Clock::now() + kCancelTime);
    if (http) cupsCancelJob2(http.get(), printer.c_str(), job, 0);
  }
};

}  // namespace

Spooler& system_spooler() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace kovra::platform
