// The presenter's source for GPU paths: the picture in its colours, and what changed since the last paint.
#include <gtest/gtest.h>

#include <vector>

#include "present/presenter.h"

namespace firedemo {
namespace {

TEST(Presenter, GivesAGpuPathThePictureInItsColoursAndWhatChanged) {
  Presenter presenter;
  presenter.SetLook(Look::kCrt);
  std::vector<uint8_t> frame(kVideoMemorySize, 0);
  frame[321] = 7;
  machine::Dac dac = {};
  dac[7][0] = 63;  // red
  dac[7][2] = 21;
  std::vector<uint32_t> source(kVideoMemorySize, 0xDEADBEEF);
  const PixelFormat rgba{0, 8, 16, 0xFF000000u};
  presenter.Take(frame.data(), dac, 1);
  ASSERT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kAll);  // laid out
  EXPECT_EQ(source[321], 0xFF5500FFu);
  EXPECT_EQ(source[0], 0xFF000000u);
  EXPECT_EQ(presenter.crt().rowPitch(), 4);
  EXPECT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kNothing);
  frame[0] = 7;
  presenter.Take(frame.data(), dac, 2);
  EXPECT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kBox);  // another picture
  EXPECT_EQ(source[0], 0xFF5500FFu);
  presenter.SetPixelRatio(2);
  EXPECT_EQ(presenter.PaintSource(source.data(), 1280, 960, rgba), Presenter::Painted::kAll);
  EXPECT_EQ(presenter.crt().unit(), 2);
}

}  // namespace
}  // namespace firedemo
