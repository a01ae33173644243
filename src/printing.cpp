#include "printing.h"

namespace kovra {
namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes one UTF-8 sequence at s[i]; an invalid one reads as a single non-space unit.
char32_t next_code_point(const std::string& s, std::size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += extra + 1;
  return c;
}

std::string quoted_text(const char* pattern_head, const std::string& name, const char* pattern_tail) {
  return std::string(pattern_head) + name + pattern_tail;
}

}  // namespace

std::string wide_to_string(const char16_t* text) {
  std::string out;
  if (!text) return out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t u = *p;
    if (u >= 0xD800 && u <= 0xDBFF) {
      char32_t low = p[1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++p;
      } else {
        append_utf8(out, 0xFFFD);
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

bool is_blank(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!is_white_space(next_code_point(text, i))) return false;
  }
  return true;
}

PrinterList list_printers(platform::Spooler& spooler) {
  PrinterList out;
  platform::SpoolerListing listing = spooler.list();
  if (!listing.ok) {
    out.error = "EnumPrinters gagal (kode " + std::to_string(listing.error_code) + ")";
    return out;
  }
  // Nothing to list: the default printer is not even asked for.
  if (listing.names.empty()) return out;
  const std::string def = spooler.default_printer();
  for (std::string& name : listing.names) {
    if (name.empty()) continue;
    bool is_default = !def.empty() && name == def;
    out.printers.push_back({std::move(name), is_default});
  }
  return out;
}

PrinterList list_printers() { return list_printers(platform::system_spooler()); }

std::string default_printer() { return platform::system_spooler().default_printer(); }

std::optional<std::string> print_raw(platform::Spooler& spooler, const std::optional<std::string>& printer,
                                     std::span<const std::uint8_t> data) {
  if (data.empty()) return "Tidak ada data untuk dicetak.";
  // A chosen name is used as given, surrounding spaces and all; only a blank one means "no choice".
  std::string name = printer && !is_blank(*printer) ? *printer : spooler.default_printer();
  if (name.empty()) return "Tidak ada printer default di Windows. Pilih printer lebih dulu.";

  platform::JobOutcome job = spooler.print_raw(name, kJobTitle, data);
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
  if (job.written != data.size()) {
    return "Data terkirim sebagian ke '" + name + "' (" + std::to_string(job.written) + " dari " +
           std::to_string(data.size()) + " byte).";
  }
  return std::nullopt;
}

std::optional<std::string> print_raw(const std::optional<std::string>& printer,
                                     std::span<const std::uint8_t> data) {
  return print_raw(platform::system_spooler(), printer, data);
}

}  // namespace kovra
