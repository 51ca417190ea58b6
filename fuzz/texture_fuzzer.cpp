// LoadTexture on arbitrary bytes: the scene's three loads and one outside
// them, each loaded picture then drawn and laid on a triangle, as the demo
// would use it.
#include <cstdint>

#include "bundle.h"
#include "display/video.h"
#include "driver/scene_layout.h"
#include "engine3d/rasteriser.h"
#include "image/image_draw.h"
#include "image/image_table.h"
#include "image/texture_loader.h"
#include "require.h"
#include "system_reset.h"

namespace {

using namespace firedemo;
using fuzz::Require;

struct Load {
  int16_t setPalette, colourCount, paletteBase, slot;
  int16_t x, y;  // where the picture is drawn
};

using namespace firedemo::scene;
const Load kLoads[] = {
    {1, kChromeColourCount, kChromePaletteBase, kChromeSlot, 0, 0},  // the model's texture
    {1, kMuralColourCount, kMuralPaletteBase, kMuralSlot, kMuralX, kMuralY},
    {1, kTextColourCount, kTextPaletteBase, kTextSlot, kTextX, kTextY},
    {2, 256, 0, 7, -40, 150},  // no palette, every value kept, slot past the table
};

void CheckLoaded(const Load& load, int16_t slot) {
  Require(slot == (load.slot > 4 ? 4 : load.slot), "the load went into another slot");
  const Image& image = ImageTable[slot];
  const int32_t pixels = static_cast<int32_t>(image.width) * image.height;
  Require(image.pixels != nullptr && pixels > 0 && pixels <= 65535, "a loaded slot has no usable buffer");
  for (int32_t i = 0; i < pixels; ++i) {
    Require(((image.pixels[i] - load.paletteBase) & 0xFF) <= load.colourCount, "a pixel outside its colours");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("t.uta", data, size);
  test::ResetSystemToProgramStart();
  Require(InitVideo() == 0, "no frame buffer");
  AllocateImages();
  for (const Load& load : kLoads) {
    const int16_t slot = LoadTexture("t.uta", load.setPalette, load.colourCount, load.paletteBase, load.slot);
    if (slot == -1) continue;
    CheckLoaded(load, slot);
    DrawImageMasked(slot, load.x, load.y, load.paletteBase);
    DrawImageScaled(slot, 10, 20, 2, 0);
    DrawTexturedTriangle(-50, -20, 370, 90, 100, 250, slot);
  }
  FreeImages();
  ShutdownVideo();
  return 0;
}
