// A scene for testing the frame loop: it records every call and marks each
// frame with its number in the first pixel.
#pragma once
#include <string>
#include <vector>

namespace firedemo::test {

struct SceneCalls {
  std::vector<std::string> calls;  // "set-up", "draw", "key 97", "tear-down"
  int framesDrawn = 0;
};
SceneCalls& RecordedScene();

}  // namespace firedemo::test
