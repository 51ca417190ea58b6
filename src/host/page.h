// The web host's start, from the page program's entry.
#pragma once

namespace firedemo::page {

// The file a page writes (in the module's current folder, before the run)
// to have a recording replayed.
constexpr const char* kReplayFile = "replay.fdr";

// When the page wrote kReplayFile: reads it and queues its keys (warning
// on standard error when it was made with other data files). False, with
// the message written, when it is malformed; the program then ends.
bool StartReplay();

}  // namespace firedemo::page
