// The window host's X11 and POSIX side.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstring>
#include <wayland-client.h>

#include "host/window_platform.h"

namespace firedemo::window_platform {

// Fills closed standard streams and asks the X server and the Wayland compositor directly what the
// window host must know; the functions share no state. The descriptors are walked upwards because
// open returns the lowest free number: with 0 open and 1 closed, the null device lands on 1.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // A window without X11 details counts as managed.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // True looks the name up without creating it, so None means no client has used it on this
  // server.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property still returns Success, with a count of 0, hence the check for one item.
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

bool PlacesTheFrame() { return true; }

namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

// The listener needs a handler for this event too.
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

bool WaylandWithoutSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  bool seat = false;
  static const wl_registry_listener listener = {OnGlobal, OnGlobalRemoved};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seat);
  // The compositor's globals arrive as events during this round trip, and OnGlobal sets seat from
  // them. If it fails, a missing seat proves nothing and the answer is false.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && !seat;
}

}  // namespace firedemo::window_platform
