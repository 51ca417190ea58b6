// Programming the colour table: plain and clamped writes, read-back, fades.
#include <gtest/gtest.h>

#include <array>

#include "display/palette.h"
#include "host/headless.h"
#include "pc/machine.h"

namespace firedemo {
namespace {

using Rgb = std::array<int, 3>;

// Looks straight into the emulated DAC, so a check adds nothing to the port count and leaves the
// DAC's read and write positions where they were.
Rgb Entry(int index) {
  const machine::Dac& dac = machine::DacEntries();
  return Rgb{dac[index][0], dac[index][1], dac[index][2]};
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetMachine();
    ResetPalette();
  }
};

TEST_F(PaletteTest, SetPaletteEntryWritesIndexThenRedGreenBlue) {
  const int64_t before = machine::PortAccesses();
  SetPaletteEntry(300, 1, 2, 3);  // the index reaches the DAC as its low byte
  EXPECT_EQ(Entry(44), (Rgb{1, 2, 3}));
  // One write for the index and one for each of the three components.
  EXPECT_EQ(machine::PortAccesses() - before, 4);
}

TEST_F(PaletteTest, ClampedWriteLimitsEachLowByteTo63) {
  const struct {
    int16_t component;
    int expected;
  } cases[] = {{0, 0}, {63, 63}, {64, 63}, {200, 63}, {255, 63}, {-1, 63}, {256, 0}};
  for (const auto& c : cases) {
    SetPaletteEntryClamped(7, c.component, 5, c.component);
    EXPECT_EQ(Entry(7), (Rgb{c.expected, 5, c.expected})) << c.component;
  }
}

TEST_F(PaletteTest, ReadBackLeavesTheEntryAlone) {
  SetPaletteEntry(9, 10, 20, 30);
  ReadPaletteEntry(9);
  EXPECT_EQ(PaletteReadBack.red, 10);
  EXPECT_EQ(PaletteReadBack.green, 20);
  EXPECT_EQ(PaletteReadBack.blue, 30);
  EXPECT_EQ(Entry(9), (Rgb{10, 20, 30}));
}

// A component already at its limit stays put while the others move: fading down takes 10, 0, 63 to
// 9, 0, 62, and fading up takes 62, 0, 63 to 63, 1, 63.
TEST_F(PaletteTest, FadesStepEachComponentOneUnit) {
  SetPaletteEntry(1, 0, 0, 0);
  SetPaletteEntry(2, 10, 0, 63);
  SetPaletteEntry(3, 63, 63, 63);
  SetPaletteEntry(4, 62, 0, 63);
  FadePaletteDown(1, 2);
  EXPECT_EQ(Entry(1), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(2), (Rgb{9, 0, 62}));
  FadePaletteUp(3, 4);
  EXPECT_EQ(Entry(3), (Rgb{63, 63, 63}));
  EXPECT_EQ(Entry(4), (Rgb{63, 1, 63}));
}

TEST_F(PaletteTest, FadeRangesAreSignedAndIndicesWrap) {
  for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<int16_t>(i), 20, 20, 20);
  FadePaletteDown(250, 260);  // entries 250..255, then 0..4
  for (int i = 0; i < 256; ++i) {
    const bool stepped = i >= 250 || i <= 4;
    EXPECT_EQ(Entry(i)[0], stepped ? 19 : 20) << i;
  }
  // Both ends belong to the range, so equal ends step one entry once. Entry 5 lay just outside the
  // fade above and goes from 20 to 21.
  FadePaletteUp(5, 5);
  EXPECT_EQ(Entry(5)[0], 21);

  const int64_t before = machine::PortAccesses();
  FadePaletteDown(10, 9);
  FadePaletteUp(-1, -2);
  EXPECT_EQ(machine::PortAccesses(), before);  // first above last: no port touched
}

}  // namespace
}  // namespace firedemo
