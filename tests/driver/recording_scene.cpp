// A scene of calls recorded, in place of the demo's own, for the frame loop's tests.
#include "recording_scene.h"

#include "display/video.h"
#include "driver/scene.h"

namespace firedemo {

namespace test {
SceneCalls& RecordedScene() {
  static SceneCalls scene;
  return scene;
}
}  // namespace test

void SetUpScene() { test::RecordedScene().calls.push_back("set-up"); }

void DrawSceneFrame() {
  test::SceneCalls& scene = test::RecordedScene();
  scene.calls.push_back("draw");
  VirtualScreen[0] = static_cast<uint8_t>(++scene.framesDrawn);
}

void HandleSceneKey(uint8_t key) { test::RecordedScene().calls.push_back("key " + std::to_string(key)); }

void TearDownScene() { test::RecordedScene().calls.push_back("tear-down"); }

}  // namespace firedemo
