// The demonstration: a mirrored fire, a spinning textured ball and two
// pictures on top; six keys move the ball.
#include "driver/scene.h"

#include "display/palette.h"
#include "driver/scene_layout.h"
#include "engine3d/engine.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "image/fire.h"
#include "image/image_draw.h"
#include "image/image_table.h"
#include "image/texture_loader.h"

namespace firedemo {

// Builds the scene once, then draws and steers it frame by frame. Set-up fills the image slots,
// palette ranges and model that the later calls refer to by fixed numbers, so it must run before
// any drawing or key handling. Each frame is painted back to front, later layers covering earlier
// ones. A key press changes the model's offset and this tracker together; the bounds are tested on
// the tracker alone, so the two have to stay equal.
SceneTrackerRecord SceneTracker = {scene::kBallStartX, scene::kBallStartY, scene::kBallStartZ};

namespace {

using namespace scene;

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
    {'j', kAxisX, -kBallStep, -kBallBoundX}, {'k', kAxisX, kBallStep, kBallBoundX},
    {'i', kAxisY, -kBallStep, -kBallBoundY}, {'m', kAxisY, kBallStep, kBallBoundY},
    {'z', kAxisZ, -kBallStep, -kBallBoundZ}, {'a', kAxisZ, kBallStep, kBallBoundZ},
};

int16_t* TrackerOf(Axis axis) {
  switch (axis) {
    case kAxisX: return &SceneTracker.x;
    case kAxisY: return &SceneTracker.y;
    default: return &SceneTracker.z;
  }
}

void MoveModel(Axis axis, int16_t delta) {
  switch (axis) {
    case kAxisX: MoveObjectX(kModelObject, delta); break;
    case kAxisY: MoveObjectY(kModelObject, delta); break;
    default: MoveObjectZ(kModelObject, delta); break;
  }
}

}  // namespace

void SetUpScene() {
  // Zeroes the object and face records, so it has to come before LoadModel and the moves that
  // place the model.
  InitEngine();
  AllocateImages();
  for (int16_t x = 0; x < kFireWidth; ++x) {
    for (int16_t y = 0; y < kFireHeight; ++y) {
      SetImagePixel(kFireSlotA, x, y, kFireColdA);
      SetImagePixel(kFireSlotB, x, y, kFireColdB);
    }
  }
  // The ramps take entries 0 to 63 and 74 to 137, both below the lowest picture base, 140.
  for (int16_t i = 0; i < kRampLength; ++i) {
    SetPaletteEntry(static_cast<int16_t>(kGreyRampBase + i), i, i, i);
    SetPaletteEntry(static_cast<int16_t>(kMagentaRampBase + i), i, 0, i);
  }
  LoadTexture(kChromeFile, 1, kChromeColourCount, kChromePaletteBase, kChromeSlot);
  LoadTexture(kMuralFile, 1, kMuralColourCount, kMuralPaletteBase, kMuralSlot);
  LoadTexture(kTextFile, 1, kTextColourCount, kTextPaletteBase, kTextSlot);
  SetPaletteEntry(0, 0, 0, 0);  // black once more, over what the pictures gave it
  LoadModel(kModelFile);
  MoveObjectX(kModelObject, kBallStartX);
  MoveObjectY(kModelObject, kBallStartY);
  MoveObjectZ(kModelObject, kBallStartZ);
  // Matches the three moves above; the initial values alone would not do after key presses in an
  // earlier run.
  SceneTracker = {kBallStartX, kBallStartY, kBallStartZ};
}

void DrawSceneFrame() {
  UpdateFire(kFireSlotA, kFireChance, kFireColdA, kFireHotA, kFireDriftA);
  UpdateFire(kFireSlotB, kFireChance, kFireColdB, kFireHotB, kFireDriftB);
  DrawImageScaled(kFireSlotA, kFireX, kFireY, kFireScale, 0);
  DrawImageScaled(kFireSlotB, kFireX, kFireY, kFireScale, 1);
  // Comes after both fire images and before the model and pictures, so only the fire is mirrored.
  MirrorScreen(kMirrorXStart, kMirrorYStart, kMirrorXEnd, kMirrorYEnd, kMirrorAxis);
  RotateObjectX(kModelObject, kBallTurn);
  RotateObjectY(kModelObject, kBallTurn);
  RotateObjectZ(kModelObject, kBallTurn);
  PrepareObject(kModelObject, 0);
  DrawObject(kModelObject);
  DrawImageMasked(kMuralSlot, kMuralX, kMuralY, kMuralPaletteBase);  // index 0 of each picture is see-through
  DrawImageMasked(kTextSlot, kTextX, kTextY, kTextPaletteBase);
}

void HandleSceneKey(uint8_t key) {
  for (const MovementKey& movement : kMovementKeys) {
    int16_t* tracker = TrackerOf(movement.axis);
    // The sign of delta chooses which side is tested. The comparison is strict, so from 100 the k
    // key takes x to exactly 320 in 22 steps, and there it stops acting.
    const bool within = movement.delta < 0 ? *tracker > movement.bound : *tracker < movement.bound;
    if (key == movement.key && within) {
      MoveModel(movement.axis, movement.delta);
      *tracker = static_cast<int16_t>(*tracker + movement.delta);
      return;  // one character moves the model at most once
    }
  }
}

void TearDownScene() { FreeImages(); }

}  // namespace firedemo
