# cmake -DCXX=<mingw g++> -DSRC=<src/> -DOUT=<dir> -P cross_compile.cmake
if(NOT CXX OR NOT EXISTS "${CXX}")
  message("SKIPPED: mingw-w64 compiler x86_64-w64-mingw32-g++-posix not installed")
  return()
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/include")
# Only the JSON headers from the host's include folder, never its C library headers.
file(CREATE_LINK "${JSON_INCLUDE}/nlohmann" "${OUT}/include/nlohmann" SYMBOLIC)
file(GLOB sources "${SRC}/platform/win32/*.cpp")
# Plain core files and shared platform files that the Windows backend uses.
list(APPEND sources "${SRC}/printing.cpp" "${SRC}/platform/files.cpp")
set(flags -std=c++20 -Wall -Wextra -Werror -O1 -DUNICODE -D_UNICODE -I${SRC} -isystem ${OUT}/include)
set(objects)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  string(REPLACE "/" "_" obj "${rel}")
  set(obj "${OUT}/${obj}.o")
  execute_process(COMMAND "${CXX}" ${flags} -c "${source}" -o "${obj}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cross-compiling ${rel} failed")
  endif()
  list(APPEND objects "${obj}")
endforeach()

# Link the printing path and the process facts into a tiny program: every winspool and kernel32 import
# (GetCurrentPackageFullName included) must resolve.
file(WRITE "${OUT}/print_probe.cpp" [=[
// print_probe [list] | --packaged | print <printer|-> [small|pattern|empty] [file to copy the data to]
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include "platform/system.h"
#include "printing.h"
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
]=])
set(link_objects)
foreach(obj IN LISTS objects)
  if(obj MATCHES "(printing|spooler|system|files)\\.cpp\\.o$")
    list(APPEND link_objects "${obj}")
  endif()
endforeach()
execute_process(COMMAND "${CXX}" ${flags} "${OUT}/print_probe.cpp" ${link_objects} -static -o "${OUT}/print_probe.exe"
                -lwinspool RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking the printing probe against winspool failed")
endif()
list(LENGTH sources n)
message("cross-compiled ${n} files; linked ${OUT}/print_probe.exe")
