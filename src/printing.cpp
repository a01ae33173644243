/*
 * Lists the spooler's printers and sends raw bytes to one of them, turning each failure into an
 * Indonesian text for the caller. The overloads that take a spooler and a deadline hold the logic;
 * the shorter ones supply the system spooler and a deadline counted from the call. One deadline
 * covers a whole operation, so time spent looking up the default printer is no longer there for
 * the job.
 */
#include "printing.h"

#include "platform/text.h"

namespace kovra {
namespace {

std::string quoted_text(const char* pattern_head, const std::string& name, const char* pattern_tail) {
  return std::string(pattern_head) + name + pattern_tail;
}

}  // namespace

std::string wide_to_string(const char16_t* text) {
  if (!text) return {};
  return text::utf16_to_utf8(text, std::char_traits<char16_t>::length(text), text::LoneSurrogate::Replace);
}

bool is_blank(const std::string& text) {
  // Steps by decoded character, not by byte, so a two-byte U+00A0 is tested as one character.
  for (std::size_t i = 0; i < text.size();) {
    text::Decoded d = text::decode_utf8(text, i);
    if (!text::is_white_space(d.value)) return false;
    i += d.length;
  }
  return true;
}

PrinterList list_printers(platform::Spooler& spooler, platform::Deadline deadline) {
  PrinterList out;
  platform::SpoolerListing listing = spooler.list(deadline);
  if (!listing.ok) {
    out.error = "EnumPrinters gagal (kode " + std::to_string(listing.error_code) + ")";
    return out;
  }
  // Nothing to list: the default printer is not even asked for.
  if (listing.names.empty()) return out;
  const std::string def = spooler.default_printer(deadline);
  for (std::string& name : listing.names) {
    if (name.empty()) continue;
    // Worked out before `name` is moved into the entry; after the move its content can't be relied
    // on.
    bool is_default = !def.empty() && name == def;
    out.printers.push_back({std::move(name), is_default});
  }
  return out;
}

namespace {
// The steady clock keeps a change of the system time from shortening or stretching the wait.
platform::Deadline from_now() { return std::chrono::steady_clock::now() + kSpoolerDeadline; }
}  // namespace

nlohmann::ordered_json printer_list_json(const PrinterList& list) {
  if (list.error) return *list.error;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const PrinterEntry& p : list.printers) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["name"] = p.name;
    entry["is_default"] = p.is_default;
    out.push_back(std::move(entry));
  }
  return out;
}

PrinterList list_printers() { return list_printers(platform::system_spooler(), from_now()); }

std::string default_printer() { return platform::system_spooler().default_printer(from_now()); }

std::optional<std::string> print_raw(platform::Spooler& spooler, const std::optional<std::string>& printer,
                                     std::span<const std::uint8_t> data, platform::Deadline deadline) {
  // Checked first, so an empty job never reaches the spooler, not even to ask for the default
  // printer.
  if (data.empty()) return "Tidak ada data untuk dicetak.";
  // A chosen name is used as given, surrounding spaces and all; only a blank one means "no choice".
  std::string name = printer && !is_blank(*printer) ? *printer : spooler.default_printer(deadline);
  // Only the default lookup can leave the name empty here, as a blank choice was already replaced
  // by it.
  if (name.empty()) return "Tidak ada printer default di Windows. Pilih printer lebih dulu.";

  platform::JobOutcome job = spooler.print_raw(name, kJobTitle, data, deadline);
  switch (job.failed) {
    case platform::JobStep::open:
      return quoted_text("Printer '", name, "' tidak bisa dibuka.");
    case platform::JobStep::start_doc:
      return quoted_text("Spooler menolak job untuk '", name, "'.");
    case platform::JobStep::start_page:
    case platform::JobStep::write:
      return quoted_text("Gagal mengirim data ke '", name, "'.");
    case platform::JobStep::done:
      break;
  }
  // Every step can report success and still send too little: 512 of 2048 bytes ends in "(512 dari
  // 2048 byte)".
  if (job.written != data.size()) {
    return "Data terkirim sebagian ke '" + name + "' (" + std::to_string(job.written) + " dari " +
           std::to_string(data.size()) + " byte).";
  }
  return std::nullopt;
}

std::optional<std::string> print_raw(const std::optional<std::string>& printer,
                                     std::span<const std::uint8_t> data) {
  return print_raw(platform::system_spooler(), printer, data, from_now());
}

}  // namespace kovra
