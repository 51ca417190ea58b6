// The virtual screen, the mode switches and presentation at retrace.
#include <gtest/gtest.h>

#include <vector>

#include "alloc_fail.h"
#include "display/video.h"
#include "host/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo {
namespace {

// Checks drawing into the virtual screen and its way to the display on a headless machine with its
// own clock. InitVideo has to succeed before a test draws; PresentFrame then copies VirtualScreen
// to VideoMemory when a retrace starts, and refresh callbacks see that memory. VirtualScreen also
// tells whether video is up: TearDown shuts down only when it is not null, so a failed start or a
// test's own shutdown is not followed by another.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetMachine(); }
  void TearDown() override {
    test::StopFailingCalloc();
    if (VirtualScreen != nullptr) ShutdownVideo();
  }
};

TEST_F(VideoTest, InitVideoGivesABlackFrameInGraphicsMode) {
  ASSERT_EQ(InitVideo(), 0);
  EXPECT_EQ(machine::Mode(), kModeGraphics);
  for (int i = 0; i < kFrameSize; ++i) ASSERT_EQ(VirtualScreen[i], 0) << i;
}

TEST_F(VideoTest, FailedAllocationLeavesTextMode) {
  test::FailCallocOnce(1);
  EXPECT_EQ(InitVideo(), 1);
  EXPECT_EQ(VirtualScreen, nullptr);
  EXPECT_EQ(machine::Mode(), kModeText);
  // No switch at all, not one there and back: the buffer has to be allocated before the mode
  // changes.
  EXPECT_EQ(headless::ModeSwitches(), 0);
}

TEST_F(VideoTest, ClearScreenUsesTheLowByte) {
  ASSERT_EQ(InitVideo(), 0);
  const struct {
    int16_t colour;
    uint8_t expected;
  } cases[] = {{7, 7}, {256, 0}, {511, 255}, {-1, 255}};
  for (const auto& c : cases) {
    ClearScreen(c.colour);
    EXPECT_EQ(VirtualScreen[0], c.expected) << c.colour;
    EXPECT_EQ(VirtualScreen[kFrameSize - 1], c.expected) << c.colour;
  }
}

TEST_F(VideoTest, GetScreenPixelAddressesRowsOf320) {
  ASSERT_EQ(InitVideo(), 0);
  // The factor 7 makes neighbours differ, so a wrong offset shows: pixel 320 holds 2240 mod 256 =
  // 192, not the 0 of pixel 0.
  for (int i = 0; i < kFrameSize; ++i) VirtualScreen[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(GetScreenPixel(0, 0), VirtualScreen[0]);
  EXPECT_EQ(GetScreenPixel(319, 199), VirtualScreen[kFrameSize - 1]);
  EXPECT_EQ(GetScreenPixel(320, 0), GetScreenPixel(0, 1));
  EXPECT_EQ(GetScreenPixel(0, 200), 0);  // past the frame nothing is read
}

TEST_F(VideoTest, PresentFrameCopiesAtSuccessiveRetraceStarts) {
  ASSERT_EQ(InitVideo(), 0);
  std::vector<int64_t> copies;
  for (uint8_t frame = 1; frame <= 3; ++frame) {
    VirtualScreen[100] = frame;
    PresentFrame();
    EXPECT_EQ(VideoMemory[100], frame);
    copies.push_back(headless::Now());
  }
  EXPECT_EQ(copies, (std::vector<int64_t>{machine::LineStart(412), machine::LineStart(449 + 412),
                                          machine::LineStart(2 * 449 + 412)}));
}

TEST_F(VideoTest, PresentFrameDuringARetraceWaitsForTheNextOne) {
  ASSERT_EQ(InitVideo(), 0);
  PresentFrame();                                // at the first retrace start
  headless::AdvanceTo(machine::LineStart(413));  // still in that retrace
  PresentFrame();
  EXPECT_EQ(headless::Now(), machine::LineStart(449 + 412));
}

TEST_F(VideoTest, ShutdownShowsTheLastFrameAndReturnsToText) {
  ASSERT_EQ(InitVideo(), 0);
  std::vector<int> shown;
  headless::OnRefresh([&](const uint8_t* vram, const machine::Dac&) { shown.push_back(vram[5]); });
  VirtualScreen[5] = 9;
  PresentFrame();
  ShutdownVideo();
  // Leaving graphics mode waits for the next refresh, so the presented frame appears exactly once
  // before text mode.
  EXPECT_EQ(shown, (std::vector<int>{9}));
  EXPECT_EQ(machine::Mode(), kModeText);
  EXPECT_EQ(VirtualScreen, nullptr);
}

}  // namespace
}  // namespace firedemo
