// The demo: brings the display up, runs the frame loop until Escape and
// takes everything down again.
#include "driver/demo.h"

#include <cstdio>

#include "display/video.h"
#include "driver/scene.h"
#include "pc/keys.h"
#include "pc/pc.h"

namespace firedemo {

int RunDemo() {
  if (InitVideo() != 0) {
    printf("Not enough memory available to allocate virtual screen.\n");
    return 1;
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
  } while (lastCharacter != kKeyEscape);

  TearDownScene();
  ShutdownVideo();
  return 0;
}

}  // namespace firedemo
