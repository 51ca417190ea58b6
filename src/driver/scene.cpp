#include "driver/scene.h"

namespace firedemo {

SceneTrackerRecord SceneTracker = {100, -40, 200};

void SetUpScene() {}
void DrawSceneFrame() {}
void HandleSceneKey(uint8_t) {}
void TearDownScene() {}

}  // namespace firedemo
