// The demonstration: a mirrored fire, a spinning textured ball and two
// pictures on top; six keys move the ball.
#include "driver/scene.h"

#include "display/palette.h"
#include "engine3d/engine.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "image/fire.h"
#include "image/image_draw.h"
#include "image/image_table.h"
#include "image/texture_loader.h"

namespace firedemo {

SceneTrackerRecord SceneTracker = {100, -40, 200};

namespace {

constexpr int16_t kModel = 0;
constexpr int16_t kFireA = 0;
constexpr int16_t kFireB = 1;
constexpr int16_t kMural = 2;
constexpr int16_t kText = 3;
constexpr int16_t kChrome = 4;
constexpr int16_t kMove = 10;
constexpr uint8_t kMatched = '/';

enum Axis : uint8_t { kAxisX, kAxisY, kAxisZ };

// The movement keys, tested in this order; a key acts while its tracker is
// on the inner side of its bound.
struct MovementKey {
  uint8_t key;
  Axis axis;
  int16_t delta;
  int16_t bound;
};
const MovementKey kMovementKeys[] = {
    {'j', kAxisX, -kMove, -320}, {'k', kAxisX, kMove, 320},  {'i', kAxisY, -kMove, -200},
    {'m', kAxisY, kMove, 200},   {'z', kAxisZ, -kMove, -3000}, {'a', kAxisZ, kMove, 3000},
};

int16_t* TrackerOf(Axis axis) {
  switch (axis) {
    case kAxisX:
      return &SceneTracker.x;
    case kAxisY:
      return &SceneTracker.y;
    default:
      return &SceneTracker.z;
  }
}

void MoveModel(Axis axis, int16_t delta) {
  switch (axis) {
    case kAxisX:
      MoveObjectX(kModel, delta);
      break;
    case kAxisY:
      MoveObjectY(kModel, delta);
      break;
    default:
      MoveObjectZ(kModel, delta);
      break;
  }
}

}  // namespace

void SetUpScene() {
  InitEngine();
  AllocateImages();
  for (int16_t x = 0; x <= 79; ++x) {
    for (int16_t y = 0; y <= 99; ++y) {
      SetImagePixel(kFireA, x, y, 0);
      SetImagePixel(kFireB, x, y, 74);
    }
  }
  for (int16_t i = 0; i <= 63; ++i) {
    SetPaletteEntry(i, i, i, i);
    SetPaletteEntry(static_cast<int16_t>(74 + i), i, 0, i);
  }
  LoadTexture("chrome.uta", 1, 20, 219, kChrome);
  LoadTexture("mural.uta", 1, 79, 140, kMural);
  LoadTexture("text.uta", 1, 3, 251, kText);
  SetPaletteEntry(0, 0, 0, 0);
  LoadModel("ball.mdl");
  MoveObjectX(kModel, 100);
  MoveObjectY(kModel, -40);
  MoveObjectZ(kModel, 200);
  SceneTracker = {100, -40, 200};
}

void DrawSceneFrame() {
  UpdateFire(kFireA, 4, 0, 100, 1);
  UpdateFire(kFireB, 4, 74, 155, -1);
  DrawImageScaled(kFireA, 10, 20, 2, 0);
  DrawImageScaled(kFireB, 10, 20, 2, 1);
  MirrorScreen(10, 20, 159, 199, 310);
  RotateObjectX(kModel, 5);
  RotateObjectY(kModel, 5);
  RotateObjectZ(kModel, 5);
  PrepareObject(kModel, 0);
  DrawObject(kModel);
  DrawImageMasked(kMural, 20, 4, 140);
  DrawImageMasked(kText, 131, 56, 251);
}

void HandleSceneKey(uint8_t key) {
  for (const MovementKey& movement : kMovementKeys) {
    int16_t* tracker = TrackerOf(movement.axis);
    const bool within = movement.delta < 0 ? *tracker > movement.bound : *tracker < movement.bound;
    if (key == movement.key && within) {
      MoveModel(movement.axis, movement.delta);
      *tracker = static_cast<int16_t>(*tracker + movement.delta);
      key = kMatched;  // one character moves the model at most once
    }
  }
}

void TearDownScene() { FreeImages(); }

}  // namespace firedemo
