// The presenter's source for GPU paths: the picture in its colours, and what changed since the last paint.
#include <gtest/gtest.h>

#include <vector>

#include "present/presenter.h"

namespace firedemo {
namespace {

// The steps build on each other: each PaintSource result tells what changed since the call before
// it, so a paint added in between would use up the change the next check expects.
TEST(Presenter, GivesAGpuPathThePictureInItsColoursAndWhatChanged) {
  Presenter presenter;
  presenter.SetLook(Look::kCrt);
  std::vector<uint8_t> frame(kVideoMemorySize, 0);
  frame[321] = 7;
  machine::Dac dac = {};
  dac[7][0] = 63;  // red
  dac[7][2] = 21;
  // A filler that is not the expected black, so source[0] passes below only if pixels of index 0
  // are written too.
  std::vector<uint32_t> source(kVideoMemorySize, 0xDEADBEEF);
  const PixelFormat rgba{0, 8, 16, 0xFF000000u};
  presenter.Take(frame.data(), dac, 1);
  ASSERT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kAll);  // laid out
  // DAC levels run 0 to 63 and are widened to 0 to 255: red 63 gives 0xFF, blue 21 gives 21 * 255
  // / 63 = 85 = 0x55, placed at bits 0 and 16 under the alpha bits.
  EXPECT_EQ(source[321], 0xFF5500FFu);
  EXPECT_EQ(source[0], 0xFF000000u);
  // 960 rows hold 200 lines of 4 (800), not of 5 (1000).
  EXPECT_EQ(presenter.crt().rowPitch(), 4);
  EXPECT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kNothing);
  frame[0] = 7;
  presenter.Take(frame.data(), dac, 2);
  EXPECT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kBox);  // another picture
  EXPECT_EQ(source[0], 0xFF5500FFu);
  // No new picture is taken here; the ratio alone must force a new layout at the same window size.
  presenter.SetPixelRatio(2);
  EXPECT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kAll);
  EXPECT_EQ(presenter.crt().unit(), 2);
}

TEST(Presenter, GivesAGpuPathTheIndicesAndPalettesOfThePictureAndTheOneBefore) {
  Presenter presenter;
  std::vector<uint8_t> first(kVideoMemorySize, 1), second(kVideoMemorySize, 2);
  machine::Dac dac = {};
  dac[2][1] = 63;
  const PixelFormat rgba{0, 8, 16, 0xFF000000u};
  presenter.Take(first.data(), dac, 1, 1, 1);
  EXPECT_EQ(presenter.Changes(640, 480), Presenter::Painted::kAll);  // laid out
  EXPECT_EQ(presenter.boxWidth(), 640);
  EXPECT_EQ(presenter.Changes(640, 480), Presenter::Painted::kNothing);
  // Changed between the two takes, so entry 1 is black for the first picture and red for the
  // second.
  dac[1][0] = 63;
  presenter.Take(second.data(), dac, 2, 2, 2);
  EXPECT_EQ(presenter.Changes(640, 480), Presenter::Painted::kBox);
  EXPECT_EQ(presenter.Indices(false)[0], 2);
  EXPECT_EQ(presenter.Indices(true)[0], 1);
  uint32_t now[256], before[256];
  presenter.Palette(false, now, rgba);
  presenter.Palette(true, before, rgba);
  EXPECT_EQ(now[1], 0xFF0000FFu);
  EXPECT_EQ(before[1], 0xFF000000u);  // the colours the earlier picture was taken with
  EXPECT_EQ(before[2], 0xFF00FF00u);
}

}  // namespace
}  // namespace firedemo
