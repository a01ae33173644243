// The Windows spooler (winspool) behind the spooler interface. Its calls go to the local spooler service and
// cannot be interrupted; the deadline is checked before each one, so a call that comes too late fails at
// its first step and a job is not started once the time is up.
#include "platform/spooler.h"

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "printing.h"

namespace kovra::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "winspool speaks UTF-16");

std::string from_wide(const wchar_t* text) { return wide_to_string(reinterpret_cast<const char16_t*>(text)); }

std::wstring to_wide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

bool late(Deadline deadline) { return std::chrono::steady_clock::now() >= deadline; }

class WinSpooler final : public Spooler {
 public:
  SpoolerListing list(Deadline deadline) override {
    SpoolerListing out;
    if (late(deadline)) {
      out.ok = false;
      out.error_code = ERROR_TIMEOUT;
      return out;
    }
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    // Only asks for the size; this call normally fails for lack of space.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return out;
    std::vector<BYTE> buffer(needed, 0);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
      out.ok = false;
      out.error_code = GetLastError();
      return out;
    }
    const auto* entries = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) out.names.push_back(from_wide(entries[i].pPrinterName));
    return out;
  }

  std::string default_printer(Deadline deadline) override {
    if (late(deadline)) return {};
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size, L'\0');
    if (!GetDefaultPrinterW(buffer.data(), &size)) return {};
    return from_wide(buffer.data());
  }

  JobOutcome print_raw(const std::string& printer, const std::string& document,
                       std::span<const std::uint8_t> data, Deadline deadline) override {
    JobOutcome out;
    if (late(deadline)) {
      out.failed = JobStep::open;
      return out;
    }
    std::wstring name = to_wide(printer);
    std::wstring doc_name = to_wide(document);
    wchar_t raw[] = L"RAW";
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) {
      out.failed = JobStep::open;
      return out;
    }
    DOC_INFO_1W info{};
    info.pDocName = doc_name.data();
    info.pOutputFile = nullptr;
    info.pDatatype = raw;
    if (late(deadline) || StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
      out.failed = JobStep::start_doc;
    } else if (!StartPagePrinter(handle)) {
      EndDocPrinter(handle);
      out.failed = JobStep::start_page;
    } else {
      DWORD written = 0;
      BOOL ok = WritePrinter(handle, const_cast<std::uint8_t*>(data.data()), static_cast<DWORD>(data.size()),
                             &written);
      EndPagePrinter(handle);
      EndDocPrinter(handle);
      if (!ok) out.failed = JobStep::write;
      out.written = written;
    }
    ClosePrinter(handle);
    return out;
  }
};

}  // namespace

Spooler& system_spooler() {
  static WinSpooler spooler;
  return spooler;
}

}  // namespace kovra::platform
