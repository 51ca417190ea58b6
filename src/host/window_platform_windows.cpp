// The window host's Windows side. firedemo.exe is a program of the Windows
// desktop (no console window of its own when started from the Start menu or
// a .fdr file); started from a console, it writes its messages there.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/window_platform.h"

namespace firedemo::window_platform {

void OpenClosedStandardStreams() {
  // A console's program (cmd, PowerShell) gives none of its handles to a
  // desktop program: the messages then go to its console, when it has one.
  const bool given = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr || GetStdHandle(STD_ERROR_HANDLE) != nullptr;
  if (!given && AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2) {
      std::freopen("NUL", fd == 0 ? "r" : "w", fd == 0 ? stdin : fd == 1 ? stdout : stderr);
    }
  }
}

bool WindowManagerRuns(SDL_Window*) { return true; }

bool WaylandWithoutSeat() { return false; }

bool PlacesTheFrame() { return false; }

}  // namespace firedemo::window_platform
