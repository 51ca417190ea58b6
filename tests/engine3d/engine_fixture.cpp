// The engine tests' fixture and screen readers.
#include "engine_fixture.h"

#include <ostream>

#include "display/video.h"
#include "engine3d/engine.h"
#include "image/image_table.h"
#include "system_reset.h"

namespace firedemo::test {

// Starts each engine test from program-start state, with the display up before the engine is
// initialised, and reads results straight from VirtualScreen, so the readers need a live display.
void EngineTest::SetUp() {
  ResetSystemToProgramStart();
  ASSERT_EQ(InitVideo(), 0);
  InitEngine();
}

void EngineTest::TearDown() {
  ShutdownVideo();
  FreeImages();
}

std::vector<uint8_t> Screen() { return std::vector<uint8_t>(VirtualScreen, VirtualScreen + kFrameSize); }

int CountDrawn() {
  int drawn = 0;
  for (int32_t i = 0; i < kFrameSize; ++i) drawn += VirtualScreen[i] != 0;
  return drawn;
}

// The scan runs to the row's end, so gaps count as inside: pixels at 3 and 7 alone give 3..7.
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
