// The window host's settings from the window program's command line.
#pragma once
#include <string>

#include "files/settings.h"
#include "programs/options.h"

namespace firedemo::window {

// Takes the settings and connects to the display before the demo starts.
// False, with the message written, when there is no display to open a
// window on; the program then ends before the demo runs.
bool Start(const options::Options& options);

// --replay and --record, once the data folder is entered (their paths made
// absolute before): the recording to play is read and its keys queued, and
// the session's recording begun; it is finished whole when the demo ends,
// whatever ends it. False, with the message written, when either cannot be.
// program names the program and its version in the recording.
bool StartReplayAndRecording(const options::Options& options, const std::string& program);
// The status to exit with: status, or 1 when the recording was not saved.
int EndStatus(int status);
// The window's size, place, full screen, look and sync as it closed; false
// when no window was shown.
bool KeptSettings(settings::Settings& kept);

}  // namespace firedemo::window
