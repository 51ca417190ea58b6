// The web host's start, from the page program's entry.
#pragma once

namespace firedemo::page {

// The file a page writes (in the module's current folder, before the run)
// to have a recording replayed.
constexpr const char* kReplayFile = "replay.fdr";

// Starts the page's session: every key read is kept for the page's
// recording and, when the page wrote kReplayFile, its keys are queued
// (with a warning on standard error when it was made with other data
// files). False, with the message written, when the file is malformed;
// the program then ends.
bool StartSession();

}  // namespace firedemo::page
