#pragma once
// Included before every source of the server's Windows build: the POSIX time functions the routes use, by
// their names in the Microsoft C runtime (mingw-w64 offers the _r forms with the POSIX thread-safe
// functions switched on).
#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif
#include <time.h>

// M_PI and friends, as glibc offers them by default.
#ifndef _USE_MATH_DEFINES
#define _USE_MATH_DEFINES
#endif

#ifndef timegm
#define timegm _mkgmtime
#endif
