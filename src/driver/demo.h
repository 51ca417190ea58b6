// The demo as one call from a program's main: start-up, frame loop and shut-down.
#pragma once

namespace firedemo {

// Runs the demo until Escape and returns its exit status: 0, or 1 (after
// its message) when the frame buffer cannot be allocated. Each program's
// main calls it once, after setting up its host, and returns the status.
int RunDemo();

}  // namespace firedemo
