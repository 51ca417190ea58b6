// The demonstration the frame loop runs (demo.cpp): four operations over
// the layout in scene_layout.h.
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

// Once, after InitVideo succeeded: the engine, the image slots, the fire
// images and colour ramps, the three pictures and the model, placed.
void SetUpScene();
// Once a frame, on a cleared frame that is presented afterwards: the fire,
// mirrored, then the turning model, then the two pictures on top.
void DrawSceneFrame();
// For each character read after a frame: j, k, i, m, z, a move the model
// 10 units within the bounds; every other character does nothing.
void HandleSceneKey(uint8_t key);
// Once, after the loop, before ShutdownVideo: releases the image buffers.
void TearDownScene();

}  // namespace firedemo
