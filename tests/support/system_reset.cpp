// Brings every module back to program start through its own reset.
#include "system_reset.h"

#include "alloc_fail.h"
#include "display/palette.h"
#include "display/video.h"
#include "engine3d/engine.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "host/headless.h"
#include "image/image_table.h"
#include "image/random.h"

namespace firedemo::test {

void ResetSystemToProgramStart() {
  StopFailingCalloc();
  headless::ResetMachine();  // the headless host and the emulated PC
  ResetVideo();
  ResetPalette();
  ResetImageTable();
  ResetRandom();
  ResetEngine();
  ResetModelTables();
  ResetVisibility();
}

}  // namespace firedemo::test
