// Setting up a headless run from the capture tools' options.
#include "host/headless_run.h"

#include <algorithm>

#include "host/headless.h"
#include "pc/keys.h"

namespace firedemo::headless {

namespace {

// The key check that reads a replay's first Escape, or the one put after its
// last key: check N follows picture N, from 1 on, and reads one key given at
// or before N.
int64_t EscapeReadAt(const std::vector<machine::PictureKey>& keys) {
  int64_t check = 0;
  for (const machine::PictureKey& key : keys) {
    check = std::max({check + 1, key.picture, int64_t{1}});
    if (key.code == kKeyEscape) return check;
  }
  return std::max({check + 1, keys.empty() ? 0 : keys.back().picture, int64_t{1}});
}

}  // namespace

bool PrepareRun(const options::Options& options, Run* run, std::string* error) {
  if (!options.replay.empty() && !recording::Load(options.replay, run->replay, *error)) return false;
  // A replay runs to its end (its Escape, or its last key) unless --frames says otherwise.
  run->toReplayEnd = !options.replay.empty() && !options.framesGiven;
  run->loopFrames = run->toReplayEnd ? EscapeReadAt(run->replay.keys) : options.frames;
  return true;
}

void StartRun(const options::Options& options, const Run& run, const char* program) {
  TypeKeys(options.keys);
  if (!options.replay.empty()) recording::StartReplay(run.replay, options.replay, program, run.toReplayEnd);
  EndAfterRetraceStarts(run.toReplayEnd ? 0 : options.frames + 1);
}

}  // namespace firedemo::headless
