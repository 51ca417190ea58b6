#include "system_reset.h"

#include <cstring>

#include "alloc_fail.h"
#include "display/palette.h"
#include "display/video.h"
#include "engine3d/engine.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "image/fire.h"
#include "image/image_table.h"
#include "host/headless.h"

namespace firedemo::test {

void ResetSystemToProgramStart() {
  StopFailingCalloc();
  headless::ResetMachine();
  FreeImages();
  for (Image& image : ImageTable) image = Image{0, 0, nullptr};
  highestAllocatedSlot = -1;
  randState = 1;
  PaletteReadBack = PaletteColour{0, 0, 0};
  std::memset(FaceTable, 0, sizeof FaceTable);
  std::memset(ObjectTable, 0, sizeof ObjectTable);
  faceCount = 0;
  lastObject = -1;
  std::memset(VisibleList, 0, sizeof VisibleList);
  visibleCount = 0;
  centreX = centreY = viewerZ = focal = clipMaxX = clipMaxY = 0;
  farLimit = 0.0f;
  std::memset(cosTable, 0, sizeof cosTable);
  std::memset(sinTable, 0, sizeof sinTable);
}

}  // namespace firedemo::test
