// The concrete demonstration the frame loop runs.
#pragma once
#include <cstdint>

namespace firedemo {

// Bounds the movement keys; equals object 0's offsets.
struct SceneTrackerRecord {
  int16_t x;
  int16_t y;
  int16_t z;
};
extern SceneTrackerRecord SceneTracker;

void SetUpScene();
void DrawSceneFrame();
void HandleSceneKey(uint8_t key);
void TearDownScene();

}  // namespace firedemo
