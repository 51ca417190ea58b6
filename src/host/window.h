// The window host's settings from the window program's command line.
#pragma once
#include "host/options.h"

namespace firedemo::window {

// Takes the settings and connects to the display before the demo starts.
// False, with the message written, when there is no display to open a
// window on; the program then ends before the demo runs.
bool Start(const options::Options& options);

}  // namespace firedemo::window
