#include "engine_fixture.h"

#include <cstdlib>
#include <ostream>

#include "display/video.h"
#include "engine3d/engine.h"
#include "image/image_table.h"
#include "system_reset.h"

namespace firedemo::test {

void EngineTest::SetUp() {
  ResetSystemToProgramStart();
  ASSERT_EQ(InitVideo(), 0);
  InitEngine();
}

void EngineTest::TearDown() {
  ShutdownVideo();
  FreeImages();
}

void MakeImage(int16_t slot, uint16_t width, uint16_t height, const std::function<uint8_t(int, int)>& colour) {
  Image& image = ImageTable[slot];
  std::free(image.pixels);
  image = Image{width, height, static_cast<uint8_t*>(std::calloc(width * height + 1, 1))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels[x + y * width] = colour(x, y);
  }
}

std::vector<uint8_t> Screen() { return std::vector<uint8_t>(VirtualScreen, VirtualScreen + kFrameSize); }

int CountDrawn() {
  int drawn = 0;
  for (int32_t i = 0; i < kFrameSize; ++i) drawn += VirtualScreen[i] != 0;
  return drawn;
}

Span RowSpan(int y) {
  Span span{-1, -1};
  for (int x = 0; x < kScreenWidth; ++x) {
    if (VirtualScreen[y * kScreenWidth + x] == 0) continue;
    if (span.first < 0) span.first = x;
    span.last = x;
  }
  return span;
}

std::ostream& operator<<(std::ostream& out, const Span& span) {
  return out << "columns " << span.first << ".." << span.last;
}

}  // namespace firedemo::test
