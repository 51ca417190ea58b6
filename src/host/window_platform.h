// What the window host does differently on each platform
// (window_platform_x11.cpp on Linux, window_platform_windows.cpp).
#pragma once
#include <SDL.h>

namespace firedemo::window_platform {

// Makes a closed standard stream a harmless one (the null device), so its
// number is never given to the display's connection and nothing the
// program prints lands there.
void OpenClosedStandardStreams();
// Whether something acts on SDL's full screen request for window: a window
// manager under X11 (a bare X server has none), always elsewhere.
bool WindowManagerRuns(SDL_Window* window);
// Whether the place a new window is asked for is its frame's corner (an X11
// window manager's rule) rather than its picture's (Windows).
bool PlacesTheFrame();
// A Wayland compositor is reachable that offers no seat (no keyboard, as
// weston's headless backend): SDL 2.26's Wayland driver dies starting there.
// False where there is no Wayland.
bool WaylandWithoutSeat();

}  // namespace firedemo::window_platform
