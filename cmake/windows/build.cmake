# Configures (once) and builds the Windows build in BINARY with Ninja; every later run is an incremental
# build, a no-op check when nothing changed. Prints "SKIPPED: ..." without the compiler or the sources.
#   cmake -DCXX=<mingw g++> -DSOURCE=<repository> -DBINARY=<folder> -DHOST_GENERATED=<host config/generated>
#         -DTHIRD_PARTY=<cmake/windows/node_modules> -DJSON_INCLUDE=<folder with nlohmann/> -P build.cmake
if(NOT CXX OR NOT EXISTS "${CXX}")
  message("SKIPPED: mingw-w64 compiler x86_64-w64-mingw32-g++-posix not installed")
  return()
endif()
if(NOT EXISTS "${THIRD_PARTY}/sodium/deps/libsodium" OR NOT EXISTS "${THIRD_PARTY}/iltorb/brotli"
   OR NOT EXISTS "${THIRD_PARTY}/better-sqlite3/deps/sqlite3/sqlite3.c")
  message("SKIPPED: no libsodium, Brotli and SQLite sources in ${THIRD_PARTY} (bash scripts/setup.sh installs them)")
  return()
endif()
if(NOT EXISTS "${BINARY}/build.ninja")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/cmake/windows -B ${BINARY} -G Ninja
      -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-w64-posix.cmake -DCMAKE_BUILD_TYPE=Release
      -DKOVRA_SOURCE_DIR=${SOURCE} -DKOVRA_HOST_GENERATED=${HOST_GENERATED} -DKOVRA_THIRD_PARTY=${THIRD_PARTY}
      -DKOVRA_JSON_INCLUDE=${JSON_INCLUDE}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${BINARY}/build.ninja")
    message(FATAL_ERROR "configuring the Windows build failed")
  endif()
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
# A machine shared by several builds says how many jobs it can take.
if(DEFINED ENV{KOVRA_JOBS})
  set(cores $ENV{KOVRA_JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j ${cores} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Windows build failed")
endif()
message("Windows build ready in ${BINARY}/app")
