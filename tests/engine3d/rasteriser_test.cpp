// Textured triangles: their rows and columns, their samples, and nothing outside the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "display/video.h"
#include "engine3d/rasteriser.h"
#include "engine_fixture.h"
#include "image/image_table.h"
#include "slots.h"

namespace firedemo {
namespace {

using test::CountDrawn;
using test::GiveSlot;
using test::RowSpan;
using test::Span;

constexpr Span kEmpty{-1, -1};

class RasteriserTest : public test::EngineTest {
 protected:
  // Slot 0: an 80 x 100 texture whose colour is 100 + its column; slot 1: one
  // whose colour is 1 + its row.
  void SetUp() override {
    EngineTest::SetUp();
    GiveSlot(0, 80, 100, [](int x, int) { return static_cast<uint8_t>(100 + x); });
    GiveSlot(1, 80, 100, [](int, int y) { return static_cast<uint8_t>(1 + y); });
  }

  static uint8_t Pixel(int x, int y) { return VirtualScreen[y * kScreenWidth + x]; }

  // The texture columns sampled along row y from column first on.
  static std::vector<int> Columns(int y, int first, int count) {
    std::vector<int> columns;
    for (int x = first; x < first + count; ++x) columns.push_back(Pixel(x, y) - 100);
    return columns;
  }

  // Draws one span on row y from L to R: the top row of a flat-topped part.
  static void DrawSpan(float left, float right, int y, int16_t slot = 0) {
    FillTexturedSpans(left, y, right, y, (left + right) / 2, y + 1, slot);
  }
};

TEST_F(RasteriserTest, TriangleOnOneRowDrawsNothing) {
  const int16_t xs[3] = {10, 200, 90};
  std::vector<int> order = {0, 1, 2};
  do {
    DrawTexturedTriangle(xs[order[0]], 50, xs[order[1]], 50, xs[order[2]], 50, 0);
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(CountDrawn(), 0);
}

TEST_F(RasteriserTest, SplitTriangleFillsItsRowsInAnyVertexOrder) {
  const int16_t vertices[3][2] = {{100, 10}, {60, 20}, {140, 40}};
  std::vector<int> order = {0, 1, 2};
  std::vector<uint8_t> first;
  do {
    ClearScreen(0);
    const auto& a = vertices[order[0]];
    const auto& b = vertices[order[1]];
    const auto& c = vertices[order[2]];
    DrawTexturedTriangle(a[0], a[1], b[0], b[1], c[0], c[1], 0);
    if (first.empty()) first = test::Screen();
    EXPECT_EQ(test::Screen(), first);
  } while (std::next_permutation(order.begin(), order.end()));

  for (int y = 0; y < kScreenHeight; ++y) {
    EXPECT_EQ(RowSpan(y).first >= 0, y >= 11 && y <= 39) << "row " << y;  // apex row 10 has no width
  }
  // The lower part starts one row down from the same two edge positions.
  EXPECT_EQ(RowSpan(20), (Span{60, 113}));
  EXPECT_EQ(RowSpan(21), (Span{60, 113}));
}

TEST_F(RasteriserTest, SplitPointAndSlopesAreFormedInDouble) {
  // Xs = 100 + 3 * (94 / -14) rounds once, to 79.8571396 (float arithmetic
  // would give 79.8571472), and the bottom row then holds column 5 alone
  // (5 to 6 otherwise).
  DrawTexturedTriangle(100, 10, 120, 13, 6, 24, 0);
  EXPECT_EQ(RowSpan(24), (Span{5, 5}));
  // The edge slope toward the split point, from the exact difference of the
  // two x positions (in float the difference rounds and row 21 starts at 59).
  ClearScreen(0);
  DrawTexturedTriangle(100, 10, 120, 30, 20, 32, 0);
  EXPECT_EQ(RowSpan(21), (Span{60, 111}));
}

TEST_F(RasteriserTest, BottomVertexOneRowBelowTheMiddleLeavesItsRowEmpty) {
  DrawTexturedTriangle(100, 10, 60, 20, 140, 21, 0);
  EXPECT_NE(RowSpan(20), kEmpty);
  EXPECT_EQ(RowSpan(21), kEmpty);
}

TEST_F(RasteriserTest, SpansAreClippedToTheScreenColumns) {
  struct Case {
    float left, right;
    Span drawn;
  };
  const Case cases[] = {
      {5.3f, 5.7f, {5, 5}},         {-3.0f, 0.5f, {0, 0}},    {-3.0f, 0.0f, kEmpty},        {-5.0f, 40.0f, {0, 40}},
      {300.0f, 400.0f, {300, 319}}, {319.0f, 330.0f, kEmpty}, {318.5f, 330.0f, {318, 319}}, {-50.0f, -10.0f, kEmpty},
      {-100.0f, 1000.0f, {0, 319}}, {7.0f, 7.0f, kEmpty},
  };
  for (const Case& c : cases) {
    ClearScreen(0);
    DrawSpan(c.left, c.right, 50);
    EXPECT_EQ(RowSpan(50), c.drawn) << c.left << " to " << c.right;
  }
}

TEST_F(RasteriserTest, ClampedSpanStepsOverItsClampedWidth) {
  // L = -5 becomes 0, so the step is (78 / 40 + 4) / 5 = 1.19.
  DrawSpan(-5.0f, 40.0f, 50);
  EXPECT_EQ(Columns(50, 0, 6), (std::vector<int>{1, 2, 3, 4, 5, 7}));
}

TEST_F(RasteriserTest, ColumnStepAccumulatesInDouble) {
  // W = 78 and R - L = 39 give the step 1.2; in double the fifth sum stays
  // just below 16.
  DrawSpan(10.0f, 49.0f, 50);
  EXPECT_EQ(Columns(50, 10, 6), (std::vector<int>{11, 12, 13, 14, 15, 17}));
  // R - L = 18: the step rounds down to 1.6666666666666665 in double, so the
  // sixth sum stays below 10 (an extended step would round up and give 10).
  DrawSpan(0.0f, 18.0f, 55);
  EXPECT_EQ(Columns(55, 0, 19),
            (std::vector<int>{1, 3, 5, 6, 8, 9, 11, 13, 14, 16, 18, 20, 21, 23, 25, 26, 28, 30, 31}));
  // Past the limit 78 the column restarts at 0.
  DrawSpan(100.0f, 139.0f, 60);
  EXPECT_EQ(Columns(60, 100, 5), (std::vector<int>{0, 1, 2, 3, 4}));
  // R - L = W: step 1.
  DrawSpan(0.0f, 78.0f, 70);
  EXPECT_EQ(Columns(70, 0, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Pixel(77, 70), 100 + 78);
  EXPECT_EQ(Pixel(78, 70), 100 + 0);
}

TEST_F(RasteriserTest, TextureRowFollowsTheScreenRowAndRestarts) {
  // A wide flat-topped part from row 30: H = 98.
  FillTexturedSpans(-1000, 30, 1000, 30, 160, 150, 1);
  for (int y = 31; y <= 149; ++y) {
    const int expected = y <= 98 ? y : y - 99;
    ASSERT_EQ(Pixel(160, y), 1 + expected) << "row " << y;
  }
  ClearScreen(0);
  FillTexturedSpans(-1000, 120, 1000, 120, 160, 190, 1);
  EXPECT_EQ(Pixel(160, 120), 1 + 0);
  EXPECT_EQ(Pixel(160, 121), 1 + 1);
}

TEST_F(RasteriserTest, RowsAreSteppedButOnlyRows1To198Draw) {
  // Edges from far above the screen: the visible rows come from the
  // accumulation of every row, and rows 0 and 199 stay empty.
  DrawTexturedTriangle(-2000, -30000, 2000, -30000, 160, 30000, 0);
  EXPECT_EQ(RowSpan(0), kEmpty);
  EXPECT_EQ(RowSpan(199), kEmpty);
  for (int y = 1; y <= 198; ++y) ASSERT_EQ(RowSpan(y), (Span{0, 319})) << "row " << y;

  ClearScreen(0);
  DrawTexturedTriangle(0, 199, 300, 199, 150, 5000, 0);
  DrawTexturedTriangle(0, -5000, 300, 0, 150, 0, 0);
  EXPECT_EQ(CountDrawn(), 0);
}

TEST_F(RasteriserTest, PartReachingTheLastSixteenBitRowEnds) {
  FillTexturedSpans(0, 32000, 300, 32000, 150, 32767, 0);
  DrawTexturedTriangle(0, -32768, 319, 32767, -32768, 32767, 0);  // 65535 rows tall
  EXPECT_EQ(RowSpan(0), kEmpty);
  EXPECT_NE(RowSpan(100), kEmpty);
}

TEST_F(RasteriserTest, PartsOfAnyOtherShapeDrawNothing) {
  FillTexturedSpans(0, 10, 100, 20, 50, 30, 0);  // three different rows
  FillTexturedSpans(0, 10, 100, 20, 50, 10, 0);  // a and c on one row
  FillTexturedSpans(0, 10, 100, 10, 50, 10, 0);  // all on one row
  EXPECT_EQ(CountDrawn(), 0);
}

TEST_F(RasteriserTest, SlotWithoutAnImageDrawsNothing) {
  GiveSlot(2, 0, 100, [](int, int) { return uint8_t{5}; });
  for (int16_t slot : {-1, 2, 3, 5, 32767}) DrawTexturedTriangle(10, 10, 300, 20, 100, 190, slot);
  EXPECT_EQ(CountDrawn(), 0);
}

TEST_F(RasteriserTest, TinyTexturesAreSampledInsideTheImage) {
  // A sample outside the image would read 0 and leave a hole in the cover
  // that the 80 x 100 texture of slot 0 gives.
  const auto draw = [](int16_t slot) {
    ClearScreen(0);
    DrawTexturedTriangle(0, 10, 319, 30, 10, 190, slot);
    DrawSpan(5.0f, 5.1f, 195, slot);  // for width 1 the step is far below zero
  };
  draw(0);
  std::vector<bool> cover(kFrameSize);
  for (int32_t i = 0; i < kFrameSize; ++i) cover[i] = VirtualScreen[i] != 0;

  struct Case {
    uint16_t width, height;
  };
  for (const Case c : {Case{1, 1}, Case{1, 100}, Case{80, 1}, Case{1, 2}, Case{2, 1}}) {
    // Every pixel nonzero: 1 + its offset, modulo 255.
    GiveSlot(2, c.width, c.height, [c](int x, int y) { return static_cast<uint8_t>(1 + (x + y * c.width) % 255); });
    draw(2);
    for (int32_t i = 0; i < kFrameSize; ++i) {
      ASSERT_EQ(VirtualScreen[i] != 0, cover[i]) << c.width << "x" << c.height << " at " << i % 320 << ", " << i / 320;
    }
  }
}

TEST_F(RasteriserTest, NoWriteLeavesTheScreenForAnyVertices) {
  // The screen inside a larger block whose margins must stay untouched.
  constexpr int32_t kMargin = 70000;
  std::vector<uint8_t> block(kFrameSize + 2 * kMargin, 0xAA);
  uint8_t* const screen = VirtualScreen;
  VirtualScreen = block.data() + kMargin;
  std::memset(VirtualScreen, 0, kFrameSize);

  std::mt19937 random(4);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> near(-400, 600);
  const int16_t extremes[] = {-32768, 32767, 0, 319, 199, 200, -1};
  for (int t = 0; t < 600; ++t) {
    int16_t v[6];
    for (int16_t& c : v) {
      const int kind = t % 3;
      c = static_cast<int16_t>(kind == 0 ? any(random) : kind == 1 ? near(random) : extremes[random() % 7]);
    }
    DrawTexturedTriangle(v[0], v[1], v[2], v[3], v[4], v[5], 0);
  }
  const bool marginsKept = std::all_of(block.begin(), block.begin() + kMargin, [](uint8_t b) { return b == 0xAA; }) &&
                           std::all_of(block.end() - kMargin, block.end(), [](uint8_t b) { return b == 0xAA; });
  EXPECT_NE(CountDrawn(), 0);
  EXPECT_EQ(RowSpan(0), kEmpty);
  EXPECT_EQ(RowSpan(199), kEmpty);
  VirtualScreen = screen;
  EXPECT_TRUE(marginsKept);
}

}  // namespace
}  // namespace firedemo
