// The program entry: brings the display up, runs the frame loop until
// Escape and takes everything down again.
#include <cstdio>
#include <cstdlib>

#include "display/video.h"
#include "driver/demo.h"
#include "driver/scene.h"
#include "pc/pc.h"

namespace firedemo {

namespace {
constexpr uint8_t kEscape = 27;
}

int RunDemo() {
  if (InitVideo() != 0) {
    printf("Not enough memory available to allocate virtual screen.\n");
    exit(1);
  }
  SetUpScene();
  ClearScreen(0);
  PresentFrame();
  uint8_t lastCharacter = 0;

  do {
    ClearScreen(0);
    DrawSceneFrame();
    PresentFrame();
    if (kbhit()) {
      lastCharacter = static_cast<uint8_t>(getch());
      HandleSceneKey(lastCharacter);
    }
  } while (lastCharacter != kEscape);

  TearDownScene();
  ShutdownVideo();
  return 0;
}

}  // namespace firedemo
