// LoadModel on arbitrary bytes, twice (objects 0 and 1 share the face
// table), then the model turned, moved nearer and drawn as the demo does.
#include <cstdint>

#include "bundle.h"
#include "display/video.h"
#include "driver/scene_layout.h"
#include "engine3d/engine.h"
#include "engine3d/face_renderer.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "image/image_table.h"
#include "require.h"
#include "system_reset.h"

namespace {

using namespace firedemo;
using fuzz::Require;

// Checks that each load gives its object the face range just added to the shared table, and that
// the visibility list stays inside that range. The second load must start at the faceCount the
// first one left, which would expose overlapping ranges. Every input begins from a full reset,
// since the expected object numbers 0 and 1 depend on it, and the frame and images are set up
// before any drawing.
void CheckObject(int16_t object, int16_t firstFace) {
  const Object3D& o = ObjectTable[object];
  Require(o.firstFace == firstFace && o.endFace == faceCount && faceCount <= kMaxFaces,
          "the object's faces are not those just read");
}

void DrawTurning(int16_t object) {
  const Object3D& o = ObjectTable[object];
  MoveObjectX(object, scene::kBallStartX);
  MoveObjectY(object, scene::kBallStartY);
  MoveObjectZ(object, scene::kBallStartZ);
  for (int step = 0; step < 4; ++step) {
    RotateObjectX(object, 90);
    RotateObjectY(object, 65);
    RotateObjectZ(object, 5);
    MoveObjectZ(object, -60);  // from well in front of the eye to past it
    // Alternates keepBackHalf 0, 1, 0, 1, so both the pass that drops back faces and the one that
    // keeps them run.
    PrepareObject(object, static_cast<uint8_t>(step & 1));
    // Checked before DrawObject, which goes through this list to find its faces.
    Require(visibleCount >= 0 && visibleCount <= o.endFace - o.firstFace, "more faces listed than there are");
    for (int16_t i = 0; i < visibleCount; ++i) {
      Require(VisibleList[i] >= o.firstFace && VisibleList[i] < o.endFace, "a listed face of another object");
    }
    DrawObject(object);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Runs once per process, so all inputs overwrite the same model file in one folder.
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("m.mdl", data, size);
  test::ResetSystemToProgramStart();
  Require(InitVideo() == 0, "no frame buffer");
  InitEngine();
  AllocateImages();
  Require(LoadModel("m.mdl") == 0, "the first model is not object 0");
  CheckObject(0, 0);
  DrawTurning(0);
  // Saved now because the next LoadModel moves faceCount on.
  const int16_t firstOfSecond = faceCount;
  Require(LoadModel("m.mdl") == 1, "the second model is not object 1");
  CheckObject(1, firstOfSecond);
  DrawTurning(1);
  // Many inputs share one process, so each run releases what it allocated.
  FreeImages();
  ShutdownVideo();
  return 0;
}
