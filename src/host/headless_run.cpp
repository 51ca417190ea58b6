// Setting up a headless run from the capture tools' options.
#include "host/headless_run.h"

#include "host/headless.h"

namespace firedemo::headless {

bool PrepareRun(const options::Options& options, Run* run, std::string* error) {
  if (!options.replay.empty() && !recording::Load(options.replay, run->replay, *error)) return false;
  // A replay runs to its end (its Escape, or its last key) unless --frames says otherwise.
  run->toReplayEnd = !options.replay.empty() && !options.framesGiven;
  const int64_t replayEnd = run->replay.keys.empty() ? 1 : run->replay.keys.back().picture + 1;
  run->loopFrames = run->toReplayEnd ? replayEnd : options.frames;
  return true;
}

void StartRun(const options::Options& options, const Run& run, const char* program) {
  TypeKeys(options.keys);
  if (!options.replay.empty()) recording::StartReplay(run.replay, options.replay, program, run.toReplayEnd);
  EndAfterRetraceStarts(run.toReplayEnd ? 0 : options.frames + 1);
}

}  // namespace firedemo::headless
