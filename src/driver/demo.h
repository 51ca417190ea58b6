// The program entry: start-up, frame loop and shut-down.
#pragma once

namespace firedemo {

// Runs the demo until Escape; returns the exit status.
int RunDemo();

}  // namespace firedemo
