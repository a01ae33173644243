#pragma once
// The printer list and raw printing behind the commands `list_printers` and `print_raw`. The pages send
// ready-made ESC/POS byte streams; they go to one printer unchanged, as a single RAW job.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/spooler.h"

namespace kovra {

// Every job of the shell carries this document name in the print queue.
inline constexpr const char* kJobTitle = "Kovra PoS \xE2\x80\x94 struk";

struct PrinterEntry {
  std::string name;
  bool is_default = false;
  bool operator==(const PrinterEntry&) const = default;
};

struct PrinterList {
  std::vector<PrinterEntry> printers;
  std::optional<std::string> error;  // set instead of printers when the list cannot be read
};

// How long a page waits at most for a printer list or a job, from the moment it asked; the spooler's
// calls give up then and the page gets the same error text as for a spooler that failed at that step.
inline constexpr std::chrono::seconds kSpoolerDeadline{20};

// Printers in the spooler's order; nameless entries are left out; is_default exactly when the name equals
// the default printer's name byte for byte.
PrinterList list_printers(platform::Spooler& spooler, platform::Deadline deadline);
PrinterList list_printers();

// The answer of `list_printers`: one object per printer with "name" then "is_default", in that order (the
// pages read the keys as written); the error text, a JSON string, when the list could not be read.
nlohmann::ordered_json printer_list_json(const PrinterList& list);

// One RAW job on `printer` (absent, empty or blank: the default printer). Answers the error text, or
// nothing on success.
std::optional<std::string> print_raw(platform::Spooler& spooler, const std::optional<std::string>& printer,
                                     std::span<const std::uint8_t> data, platform::Deadline deadline);
std::optional<std::string> print_raw(const std::optional<std::string>& printer,
                                     std::span<const std::uint8_t> data);

// The default printer's name, empty when there is none.
std::string default_printer();

// NUL-terminated UTF-16 to UTF-8; a null pointer gives "", every unpaired surrogate becomes U+FFFD.
std::string wide_to_string(const char16_t* text);

// True when the UTF-8 text holds nothing but Unicode white space (or nothing at all).
bool is_blank(const std::string& text);

}  // namespace kovra
