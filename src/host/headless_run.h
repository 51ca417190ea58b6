// A run on the headless host as the capture tools make it from their
// options: keys typed ahead, a recording replayed, and where the run ends.
#pragma once
#include <cstdint>
#include <string>

#include "programs/options.h"
#include "files/recording.h"

namespace firedemo::headless {

struct Run {
  recording::Recording replay;  // empty without --replay
  bool toReplayEnd = false;     // a replay without --frames runs to its end
  int64_t loopFrames = 0;       // frames of the loop the run shows
};

// Before entering the data folder: reads --replay, if given. False, with
// the message in *error, when it cannot be read.
bool PrepareRun(const options::Options& options, Run* run, std::string* error);
// Right before RunDemo, after the refresh sink is set: types --keys, starts
// the replay and sets the end (after --frames, or the replay's end).
void StartRun(const options::Options& options, const Run& run, const char* program);

}  // namespace firedemo::headless
