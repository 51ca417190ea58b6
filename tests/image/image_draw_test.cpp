// Drawing image slots into the frame, and mirroring a band of it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/video.h"
#include "image/image_draw.h"
#include "image/image_table.h"
#include "slots.h"
#include "system_reset.h"

namespace firedemo {
namespace {

constexpr uint8_t kBackground = 0xEE;  // never an image pixel here

// Pixel (c, r) of a patterned slot: distinct along rows and columns, never
// kBackground.
uint8_t Pattern(int c, int r) { return static_cast<uint8_t>((c + 3 * r) % 200 + 1); }

class ImageDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSystemToProgramStart();
    ASSERT_EQ(InitVideo(), 0);
    AllocateImages();
    ClearScreen(kBackground);
  }
  void TearDown() override {
    FreeImages();
    ShutdownVideo();
  }

  // Gives the slot a width x height image holding the pattern.
  static void PatternSlot(int16_t slot, uint16_t width, uint16_t height) {
    test::GiveSlot(slot, width, height, Pattern);
  }

  static uint8_t Screen(int column, int row) { return VirtualScreen[row * 320 + column]; }

  // Fails unless every screen pixel is either kBackground or, where
  // `drawn` says so, the expected value.
  template <typename Expected>
  static void ExpectScreen(Expected expected) {
    for (int row = 0; row < 200; ++row) {
      for (int column = 0; column < 320; ++column) {
        const int want = expected(column, row);  // -1: not drawn
        ASSERT_EQ(Screen(column, row), want < 0 ? kBackground : want) << "column " << column << " row " << row;
      }
    }
  }
};

TEST_F(ImageDrawTest, MaskedSkipsTheTransparentColourOnly) {
  PatternSlot(2, 10, 4);
  const uint8_t transparent = Pattern(2, 1);
  DrawImageMasked(2, 50, 60, transparent);
  ExpectScreen([&](int column, int row) {
    const int c = column - 50, r = row - 60;
    if (c < 0 || c >= 10 || r < 0 || r >= 4 || Pattern(c, r) == transparent) return -1;
    return static_cast<int>(Pattern(c, r));
  });
  for (int noMatch : {256, -1, transparent + 256}) {
    ClearScreen(kBackground);
    DrawImageMasked(2, 50, 60, static_cast<int16_t>(noMatch));
    EXPECT_EQ(Screen(52, 61), transparent) << noMatch;
  }
}

TEST_F(ImageDrawTest, MaskedIsCutAtEveryScreenEdge) {
  PatternSlot(2, 80, 100);
  struct Case {
    int16_t x, y;
  };
  // Left, right and bottom edges as the routine walks them; far off the
  // screen, nothing is drawn and nothing wraps into another row.
  const Case cases[] = {{-5, 10},  {300, 10}, {100, 150}, {-30, -40}, {319, 199},
                        {320, 10}, {10, 200}, {400, 300}, {-80, 10},  {10, -100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << k.x << ", " << k.y);
    ClearScreen(kBackground);
    DrawImageMasked(2, k.x, k.y, 256);
    ExpectScreen([&](int column, int row) {
      const int c = column - k.x, r = row - k.y;
      return c < 0 || c >= 80 || r < 0 || r >= 100 ? -1 : static_cast<int>(Pattern(c, r));
    });
  }
}

TEST_F(ImageDrawTest, ScaledWritesOneRowPerBandAndRunsOfScalePixels) {
  for (int16_t rowOffset : {0, 1}) {
    SCOPED_TRACE(rowOffset);
    PatternSlot(0, 80, 100);
    ClearScreen(kBackground);
    DrawImageScaled(0, 10, 20, 2, rowOffset);
    // Columns 20 to 179 of rows 20 + rowOffset, +2, ... up to 199.
    ExpectScreen([&](int column, int row) {
      const int c = column / 2 - 10, r = (row - 20 - rowOffset) / 2;
      if (column < 20 || column > 179 || row < 20 + rowOffset || (row - 20 - rowOffset) % 2 != 0) return -1;
      return static_cast<int>(Pattern(c, r));
    });
  }
}

TEST_F(ImageDrawTest, ScaledRunsAreCutAtTheScreenEdges) {
  PatternSlot(1, 40, 30);
  struct Case {
    int16_t x, y, scale, rowOffset;
  };
  // A run over column 319, a negative x or y, rows past 199, a row offset
  // beyond the screen; scale 0 or less draws nothing. The bottom test leaves
  // the row offset out, which a negative one shows.
  const Case cases[] = {{100, 0, 3, 0}, {-5, 10, 2, 0},   {0, -20, 2, 1}, {5, 150, 3, 2},
                        {0, 0, 1, 250}, {0, 190, 2, -20}, {0, 0, 0, 0},   {10, 10, -2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.x << ", " << k.y << " scale " << k.scale << " offset " << k.rowOffset);
    ClearScreen(kBackground);
    DrawImageScaled(1, k.x, k.y, k.scale, k.rowOffset);
    ExpectScreen([&](int column, int row) {
      if (k.scale < 1) return -1;
      const int band = row - k.y - k.rowOffset;
      if (band < 0 || band % k.scale != 0) return -1;
      const int r = band / k.scale;
      // The row loop stops at the first band starting at or past row 200.
      if (r >= 30 || r * k.scale + k.y >= 200) return -1;
      const int c = column / k.scale - k.x;
      if (column < 0 || c < 0 || c >= 40 || (k.x + c) * k.scale >= 320) return -1;
      return static_cast<int>(Pattern(c, r));
    });
  }
}

TEST_F(ImageDrawTest, MirrorCopiesASinglePixelWhenTheRangesAreEmpty) {
  VirtualScreen[5 * 320 + 5] = 9;
  MirrorScreen(5, 5, 5, 5, 20);
  ExpectScreen([](int column, int row) { return (column == 5 || column == 15) && row == 5 ? 9 : -1; });
}

TEST_F(ImageDrawTest, MirrorReadsBackWhatItHasJustWritten) {
  for (int i = 0; i < 64000; ++i) VirtualScreen[i] = static_cast<uint8_t>(i * 7 % 251);
  const std::vector<uint8_t> before(VirtualScreen, VirtualScreen + 64000);
  MirrorScreen(10, 20, 159, 199, 310);
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      // Columns 152 to 155 keep their values: 156 to 158 are read back
      // after they took the values of 154 to 152.
      const bool mirrored = row >= 20 && row <= 198 && column >= 156 && column <= 300;
      const int source = mirrored ? 310 - column : column;
      ASSERT_EQ(VirtualScreen[row * 320 + column], before[row * 320 + source]) << column << ", " << row;
    }
  }
  for (int column = 10; column <= 300; ++column)
    EXPECT_EQ(VirtualScreen[100 * 320 + column], VirtualScreen[100 * 320 + 310 - column]);
}

TEST_F(ImageDrawTest, MirrorSkipsPixelsWithAnEndOffTheScreen) {
  for (int column = 0; column < 320; ++column) VirtualScreen[10 * 320 + column] = static_cast<uint8_t>(column % 200);
  // Targets 400 down to 320 and sources -10 to -1 are off the screen: they
  // are skipped and never wrap into the rows around.
  MirrorScreen(-10, 10, 100, 10, 400);
  ExpectScreen([](int column, int row) {
    if (row != 10) return -1;
    return column >= 301 ? 400 - column : column % 200;
  });
  // Rows above and below the screen are skipped; the right half of every
  // screen row reads back the left half just written.
  for (int i = 0; i < 64000; ++i) VirtualScreen[i] = static_cast<uint8_t>((i % 320 + i / 320) % 200);
  MirrorScreen(0, -5, 320, 300, 319);
  ExpectScreen([](int column, int row) { return ((column < 160 ? column : 319 - column) + row) % 200; });
}

// The mirror pixel by pixel in the order it is defined in, every row left
// to right reading back what it has written, against the mirror's reversed
// runs: axes that put the middle before, inside and past the columns, and
// runs that end part way through every width of run.
TEST_F(ImageDrawTest, MirrorMatchesThePixelByPixelOrder) {
  const int16_t axes[] = {0, 1, 40, 100, 159, 160, 250, 310, 319, 330, 639};
  const int16_t spans[][2] = {{-20, 340}, {0, 320}, {3, 200}, {10, 159}, {77, 78}, {5, 60}};
  for (int16_t axis : axes) {
    for (const auto& span : spans) {
      SCOPED_TRACE(::testing::Message() << "columns " << span[0] << " to " << span[1] << ", axis " << axis);
      for (int i = 0; i < 64000; ++i) VirtualScreen[i] = static_cast<uint8_t>(i * 13 % 251);
      std::vector<uint8_t> want(VirtualScreen, VirtualScreen + 64000);
      for (int row = 0; row < 200; ++row) {
        for (int column = span[0]; column < span[1]; ++column) {
          const int target = axis - column;
          if (column >= 0 && column < 320 && target >= 0 && target < 320) {
            want[row * 320 + target] = want[row * 320 + column];
          }
        }
      }
      MirrorScreen(span[0], 0, span[1], 200, axis);
      ASSERT_EQ(std::vector<uint8_t>(VirtualScreen, VirtualScreen + 64000), want);
    }
  }
}

TEST_F(ImageDrawTest, ClippedCopiesRowsCutAtTheEdgesAndNeverRowZero) {
  PatternSlot(3, 80, 100);
  struct Case {
    int16_t x, y;
  };
  const Case cases[] = {{-10, 30}, {300, 30},  {320, 30},  {-80, 30},  {-79, 30},   {100, -3},
                        {100, 0},  {100, 150}, {100, 200}, {100, 199}, {32750, 10}, {-32768, 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << k.x << ", " << k.y);
    ClearScreen(kBackground);
    DrawImageClipped(3, k.x, k.y);
    ExpectScreen([&](int column, int row) {
      const int c = column - k.x, r = row - k.y;
      if (row == 0 || c < 0 || c >= 80 || r < 0 || r >= 100) return -1;
      return static_cast<int>(Pattern(c, r));
    });
  }
}

TEST_F(ImageDrawTest, ClippedCutsImagesWiderThanTheScreen) {
  PatternSlot(3, 400, 3);
  for (int16_t x : {0, -50, 10}) {
    SCOPED_TRACE(x);
    ClearScreen(kBackground);
    DrawImageClipped(3, x, 5);
    ExpectScreen([&](int column, int row) {
      const int c = column - x, r = row - 5;
      return c < 0 || r < 0 || r >= 3 ? -1 : static_cast<int>(Pattern(c, r));
    });
  }
}

TEST_F(ImageDrawTest, SlotsWithoutPixelsDrawNothing) {
  FreeImages();
  for (int16_t slot : {-1, 0, 5}) {
    DrawImageMasked(slot, 0, 0, 256);
    DrawImageScaled(slot, 0, 0, 2, 0);
    DrawImageClipped(slot, 0, 0);
  }
  ExpectScreen([](int, int) { return -1; });
}

}  // namespace
}  // namespace firedemo
