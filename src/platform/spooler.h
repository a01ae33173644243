#pragma once
// The system print spooler, reduced to what the shell needs: the printer names, the default printer and one
// RAW job. The Windows spooler (win32/) and CUPS (cups/) sit behind it. Decisions and user-visible texts are
// made by the caller (printing.h); a backend only reports where a job stopped.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kovra::platform {

struct SpoolerListing {
  bool ok = true;
  unsigned long error_code = 0;      // the system's error code when !ok
  std::vector<std::string> names;    // in the spooler's order, UTF-8, empty names included
};

// The step of a RAW job that failed, mirroring the spooler's own sequence.
enum class JobStep { done, open, start_doc, start_page, write };

struct JobOutcome {
  JobStep failed = JobStep::done;    // done: every step succeeded (the byte count may still be short)
  std::size_t written = 0;           // bytes the spooler accepted
};

// Every call gives up by its deadline, whatever the spooler does (a scheduler that accepts and never
// answers, or answers a byte at a time): a listing then fails, a job fails at the step it had reached
// and, once accepted, is cancelled rather than left to print later. A call whose deadline has already
// passed fails at its first step without reaching the spooler.
using Deadline = std::chrono::steady_clock::time_point;

class Spooler {
 public:
  virtual ~Spooler() = default;
  // Local and connected printers. An empty list means there is nothing to read (not an error).
  virtual SpoolerListing list(Deadline deadline) = 0;
  // The default printer's name, empty when there is none or it cannot be read.
  virtual std::string default_printer(Deadline deadline) = 0;
  // One job of data type RAW on the named printer, the data written in one piece. The job is always ended
  // once the spooler accepted it, and the printer is always released.
  virtual JobOutcome print_raw(const std::string& printer, const std::string& document,
                               std::span<const std::uint8_t> data, Deadline deadline) = 0;
};

// The system's spooler (CUPS on Linux, winspool on Windows); lives for the whole process.
Spooler& system_spooler();

}  // namespace kovra::platform
