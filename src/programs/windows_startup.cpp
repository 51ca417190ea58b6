// What every Windows program does before main: files opened in binary, as on
// every other system, messages shown as UTF-8, and the one check of the C
// runtime that the frames need. Linked into each Windows program as an object of its own.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The command line's words as they were typed: mingw-w64's start-up would
// otherwise expand * and ? in them as file names (--keys 'a*').
extern "C" int _CRT_glob = 0;

namespace {

// The engine's degree in single precision (engine3d/engine.cpp). A C runtime
// whose sine of 90 of them is 1.0, one unit above the correctly rounded
// 1 - 2^-53, changes frames; every other entry within one unit changes none
// (docs/PRECISION.md). Computed as the engine computes it, at run time.
constexpr float kDegree = 0x1.1DF46Ap-6f;
volatile double ninety = 90.0;

UINT consoleCodePage = 0;  // the console's own, given back at the end

struct Startup {
  Startup() {
    // Text mode would turn each 13 10 of a file into 10 and end it at its
    // first 26: the demo reads its model with "r", and must read the bytes
    // that Linux reads. Standard input may carry a recording.
    _fmode = _O_BINARY;
    _setmode(_fileno(stdin), _O_BINARY);
    // The messages are UTF-8 (the manifest's code page), which a console
    // shows only in its UTF-8 code page.
    const UINT before = GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      consoleCodePage = before;
      std::atexit([] { SetConsoleOutputCP(consoleCodePage); });
    }
    const double sine = std::sin(ninety * static_cast<double>(kDegree));
    if (sine != std::nextafter(1.0, 0.0)) {
      std::fprintf(stderr,
                   "firedemo: this C runtime's sine of 90 degrees is %a, not 0x1.fffffffffffffp-1: its frames "
                   "would differ from the demo's; not running\n",
                   sine);
      std::exit(1);
    }
  }
} startup;

}  // namespace
