// print_probe [list] | --packaged | print <printer|-> [small|pattern|empty] [file to copy the data to]
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include "platform/system.h"
#include "printing.h"
// Reports whether the process is packaged, sends raw bytes to a printer, or, for any other
// arguments, lists printers with the default starred. Printing and listing errors go to stdout
// with exit code 1; a failed data copy returns 3 before anything is printed.
int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 1 && a[0] == "--packaged") {
    std::puts(kovra::platform::is_packaged() ? "packaged" : "not packaged");
    return 0;
  }
  if (a.size() >= 2 && a[0] == "print") {
    std::optional<std::string> printer;
    if (a[1] != "-") printer = a[1];
    std::string kind = a.size() > 2 ? a[2] : "small";
    std::vector<unsigned char> data;
    if (kind == "pattern") {
      data.resize(1 << 20);
      // Each 256-byte block starts one higher, so lost or shifted blocks show: byte 0 is 0, byte 1
      // is 7, and byte 256 is (1792 + 1) & 255 = 1.
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>((i * 7 + (i >> 8)) & 255);
    } else if (kind != "empty") {
      data = {0x1b, 0x40, 'o', 'k', 0x0a, 0x00, 0xff};
    }
    if (a.size() > 3) {
      std::FILE* f = std::fopen(a[3].c_str(), "wb");
      if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) return 3;
      std::fclose(f);
    }
    auto err = kovra::print_raw(printer, data);
    std::puts(err ? err->c_str() : "ok");
    return err ? 1 : 0;
  }
  auto list = kovra::list_printers();
  if (list.error) { std::puts(list.error->c_str()); return 1; }
  for (auto& p : list.printers) std::printf("%s%s\n", p.name.c_str(), p.is_default ? " *" : "");
  return 0;
}
