// The emulated VGA: mode switches, the DAC ports and the retrace timing.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo {
namespace {

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetMachine(); }
};

TEST_F(VgaTest, GraphicsModeClearsMemoryAndLoadsTheDefaultColours) {
  // A dirty byte and a changed entry 1 make the clearing and the reloading visible; with untouched
  // state the checks below could pass without either.
  VideoMemory[123] = 7;
  WritePort(kPortDacWriteIndex, 1);
  for (int i = 0; i < 3; ++i) WritePort(kPortDacData, 9);
  SetVideoMode(kModeGraphics);
  EXPECT_EQ(machine::Mode(), kModeGraphics);
  EXPECT_EQ(VideoMemory[123], 0);
  const machine::Dac& dac = machine::DacEntries();
  EXPECT_EQ(dac[1][2], 42);   // entry 1 is dark blue
  EXPECT_EQ(dac[15][0], 63);  // entry 15 white
  EXPECT_EQ(dac[31][1], 63);
  EXPECT_EQ(dac[255][0], 0);
}

TEST_F(VgaTest, DacWriteIndexAdvancesAndWraps) {
  WritePort(kPortDacWriteIndex, 255);
  const uint8_t values[] = {1, 2, 3, 4, 5, 6};
  for (uint8_t v : values) WritePort(kPortDacData, v);
  // Three writes fill one entry, so 1, 2, 3 go to entry 255 and the index then moves on by itself
  // for 4, 5, 6.
  const machine::Dac& dac = machine::DacEntries();
  EXPECT_EQ(dac[255][0], 1);
  EXPECT_EQ(dac[255][2], 3);
  EXPECT_EQ(dac[0][0], 4);  // 255 wraps to 0
  EXPECT_EQ(dac[0][2], 6);
}

TEST_F(VgaTest, DacKeepsSixBitsAndReadsBackAdvancing) {
  WritePort(kPortDacWriteIndex, 10);
  const uint8_t values[] = {64, 65, 255, 63, 0, 32};
  for (uint8_t v : values) WritePort(kPortDacData, v);
  WritePort(kPortDacReadIndex, 10);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(ReadPort(kPortDacData));
  // The low six bits are kept: 64 becomes 0, 65 becomes 1 and 255 becomes 63. The six reads cross
  // from entry 10 into 11 without the index being set again.
  EXPECT_EQ(read, (std::vector<int>{0, 1, 63, 63, 0, 32}));
}

TEST_F(VgaTest, RetraceLastsLines412To413OfEach449) {
  SetVideoMode(kModeGraphics);
  EXPECT_EQ(ReadPort(kPortInputStatus1) & kRetraceBit, 0);  // line 0
  // Each further read sleeps until the bit changes.
  EXPECT_NE(ReadPort(kPortInputStatus1) & kRetraceBit, 0);
  // The clock stands exactly at the edge, so the sleeping read neither wakes early nor overshoots.
  EXPECT_EQ(headless::Now(), machine::LineStart(412));
  EXPECT_EQ(ReadPort(kPortInputStatus1) & kRetraceBit, 0);
  EXPECT_EQ(headless::Now(), machine::LineStart(414));
  EXPECT_NE(ReadPort(kPortInputStatus1) & kRetraceBit, 0);
  EXPECT_EQ(headless::Now(), machine::LineStart(449 + 412));
  EXPECT_EQ(machine::RetraceStartsSeen(), 2);
  // 63.6 microseconds of retrace, 14.268 ms a frame.
  EXPECT_NEAR(machine::LineStart(414) - machine::LineStart(412), 63555, 2);
  // Averaged over some 1000 seconds so that a rounded line time would show: 31778 ns instead of
  // about 31777.56 would make each frame roughly 199 ns too long.
  EXPECT_NEAR(machine::LineStart(449 * 70086) / 70086.0, 14268123.1, 1.0);
}

TEST_F(VgaTest, ALateWakeStillSeesTheRetrace) {
  SetVideoMode(kModeGraphics);
  ReadPort(kPortInputStatus1);                   // bit 0 at line 0
  headless::AdvanceTo(machine::LineStart(420));  // past the retrace, unseen
  EXPECT_NE(ReadPort(kPortInputStatus1) & kRetraceBit, 0);
  EXPECT_EQ(ReadPort(kPortInputStatus1) & kRetraceBit, 0);
  EXPECT_EQ(machine::RetraceStartsSeen(), 1);
}

TEST_F(VgaTest, ALateWakeDoesNotShowTheFrameBeforeTheCopy) {
  std::vector<int> shown;
  headless::OnRefresh([&](const uint8_t* vram, const machine::Dac&) { shown.push_back(vram[0]); });
  SetVideoMode(kModeGraphics);
  ReadPort(kPortInputStatus1);
  headless::WakeLateBy(machine::LineStart(40));  // wakes past the next refresh start
  EXPECT_NE(ReadPort(kPortInputStatus1) & kRetraceBit, 0);
  EXPECT_GT(headless::Now(), machine::LineStart(449));
  EXPECT_TRUE(shown.empty());
  VideoMemory[0] = 7;  // the copy the program waited for
  // The held-back refresh runs at this next call into the machine, so it shows the 7 just copied
  // and not the old 0.
  kbhit();
  EXPECT_EQ(shown, (std::vector<int>{7}));
}

TEST_F(VgaTest, RefreshShowsMemoryAndColoursAsTheyStandAtItsStart) {
  std::vector<int> shown;
  headless::OnRefresh(
      [&](const uint8_t* vram, const machine::Dac& dac) { shown.push_back(vram[0] * 100 + dac[5][0]); });
  SetVideoMode(kModeGraphics);
  VideoMemory[0] = 3;
  // One nanosecond before the refresh, to pin down the edge from both sides.
  headless::AdvanceTo(machine::LineStart(449) - 1);
  WritePort(kPortDacWriteIndex, 5);  // still in frame 0: refresh 1 not started
  EXPECT_TRUE(shown.empty());
  headless::AdvanceTo(machine::LineStart(449));
  WritePort(kPortDacData, 17);  // the refresh starts before this write lands
  // 3 * 100 + 42: memory holds 3 and entry 5 still has its default red of 42, as the 17 arrives
  // after the refresh.
  EXPECT_EQ(shown, (std::vector<int>{342}));
  WritePort(kPortDacData, 0);
  WritePort(kPortDacData, 0);
  headless::AdvanceTo(machine::LineStart(3 * 449));
  ReadPort(0x3CC);
  EXPECT_EQ(shown, (std::vector<int>{342, 317, 317}));
}

TEST_F(VgaTest, LeavingGraphicsModeShowsTheFramePresentedLast) {
  int shown = 0;
  headless::OnRefresh([&](const uint8_t*, const machine::Dac&) { ++shown; });
  SetVideoMode(kModeGraphics);
  headless::AdvanceTo(machine::LineStart(412));
  SetVideoMode(kModeText);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(headless::Now(), machine::LineStart(449));
  EXPECT_EQ(machine::Mode(), kModeText);
  EXPECT_EQ(headless::ModeSwitches(), 2);
}

}  // namespace
}  // namespace firedemo
