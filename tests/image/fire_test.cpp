// The fire effect and its random generator.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/fire.h"
#include "image/image_table.h"
#include "image/random.h"
#include "slots.h"
#include "system_reset.h"

namespace firedemo {
namespace {

class FireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSystemToProgramStart();
    AllocateImages();
  }
  void TearDown() override { FreeImages(); }

  static std::vector<int> Column(int16_t slot, int16_t x, int16_t firstRow, int16_t lastRow) {
    std::vector<int> values;
    for (int16_t y = firstRow; y <= lastRow; ++y) values.push_back(GetImagePixel(slot, x, y));
    return values;
  }
  static std::vector<int> Row(int16_t slot, int16_t y, int16_t firstColumn, int16_t lastColumn) {
    std::vector<int> values;
    for (int16_t x = firstColumn; x <= lastColumn; ++x) values.push_back(GetImagePixel(slot, x, y));
    return values;
  }
  // The generator's state after `count` values from program start.
  static uint32_t StateAfter(int count) {
    const uint32_t saved = randState;
    ResetRandom();
    for (int i = 0; i < count; ++i) rand();
    const uint32_t state = randState;
    randState = saved;
    return state;
  }
};

TEST_F(FireTest, GeneratorStartsWithTheKnownSequence) {
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(rand());
  EXPECT_EQ(values, (std::vector<int>{346, 130, 10982, 1090, 11656, 7117, 17595, 6415}));
}

// The scene's first two steps from program start: seeds from the generator,
// and an in-place smoothing whose left neighbour already holds its new value.
TEST_F(FireTest, FirstTwoSceneStepsGiveTheKnownValues) {
  UpdateFire(0, 4, 0, 100, 1);
  const std::vector<int> seeds0 = {100, 100, 0, 100, 0, 100, 0, 100};
  EXPECT_EQ(Row(0, 96, 0, 7), seeds0);
  EXPECT_EQ(Row(0, 97, 0, 7), seeds0);
  EXPECT_EQ(Column(0, 3, 92, 95), (std::vector<int>{16, 33, 33, 33}));
  EXPECT_EQ(Column(0, 3, 0, 91), std::vector<int>(92, 0));

  test::GiveSlot(1, 80, 100, 74);
  UpdateFire(1, 4, 74, 155, -1);
  const std::vector<int> seeds1 = {155, 155, 74, 74, 74, 74, 74, 74, 155, 155, 74, 74};
  EXPECT_EQ(Row(1, 96, 0, 11), seeds1);
  EXPECT_EQ(Row(1, 97, 0, 11), seeds1);
  EXPECT_EQ(Row(1, 95, 8, 10), (std::vector<int>{101, 105, 79}));
}

TEST_F(FireTest, EachColumnDrawsOneValue) {
  UpdateFire(0, 4, 0, 100, 1);
  EXPECT_EQ(randState, StateAfter(80));
  UpdateFire(1, 4, 74, 155, -1);
  EXPECT_EQ(randState, StateAfter(160));  // the scene's frame takes 160 values
  test::GiveSlot(2, 13, 9, 0);
  UpdateFire(2, 4, 0, 100, 1);
  EXPECT_EQ(randState, StateAfter(173));
}

TEST_F(FireTest, ChanceOneOrZeroSeedsEveryColumnHot) {
  for (int16_t chance : {1, 0}) {
    UpdateFire(0, chance, 10, 90, 1);
    EXPECT_EQ(Row(0, 96, 0, 79), std::vector<int>(80, 90)) << chance;
    EXPECT_EQ(Row(0, 97, 0, 79), std::vector<int>(80, 90)) << chance;
  }
}

TEST_F(FireTest, LeavesTheEdgesAndBottomRowsAlone) {
  test::GiveSlot(0, 80, 100, 200);
  UpdateFire(0, 4, 0, 100, 1);
  EXPECT_EQ(Row(0, 98, 0, 79), std::vector<int>(80, 200));
  EXPECT_EQ(Row(0, 99, 0, 79), std::vector<int>(80, 200));
  for (int16_t x : {0, 1, 2, 77, 78, 79}) EXPECT_EQ(Column(0, x, 0, 95), std::vector<int>(96, 200)) << x;
}

// A 7-column image smooths column 3 only; its left side holds 0 and its
// right side 120, so each row shows which side it averaged: 70 for the
// right, 50 for the left. The side flips every 21 rows.
TEST_F(FireTest, SideNeighbourFlipsEvery21Rows) {
  for (int16_t drift : {1, 2, 3, -1, -2, -3, 0}) {
    SCOPED_TRACE(drift);
    test::GiveSlot(0, 7, 100, 60);
    for (int16_t y = 0; y < 100; ++y) {
      for (int16_t x = 0; x < 3; ++x) SetImagePixel(0, x, y, 0);
      for (int16_t x = 4; x < 7; ++x) SetImagePixel(0, x, y, 120);
    }
    UpdateFire(0, 4, 60, 60, drift);
    const int first = drift > 0 ? 70 : drift < 0 ? 50 : 60;
    const int second = drift > 0 ? 50 : drift < 0 ? 70 : 60;
    for (int16_t y = 0; y < 96; ++y) ASSERT_EQ(GetImagePixel(0, 3, y), (y / 21) % 2 == 0 ? first : second) << y;
  }
}

TEST_F(FireTest, SceneImagesStayWithinTheirColours) {
  test::GiveSlot(1, 80, 100, 74);
  for (int frame = 0; frame < 300; ++frame) {
    UpdateFire(0, 4, 0, 100, 1);
    UpdateFire(1, 4, 74, 155, -1);
  }
  int low0 = 255, high0 = 0, low1 = 255, high1 = 0;
  for (int16_t y = 0; y < 100; ++y) {
    for (int16_t x = 0; x < 80; ++x) {
      low0 = std::min<int>(low0, GetImagePixel(0, x, y));
      high0 = std::max<int>(high0, GetImagePixel(0, x, y));
      low1 = std::min<int>(low1, GetImagePixel(1, x, y));
      high1 = std::max<int>(high1, GetImagePixel(1, x, y));
    }
  }
  EXPECT_EQ(low0, 0);
  EXPECT_EQ(high0, 100);
  EXPECT_EQ(low1, 74);
  EXPECT_EQ(high1, 155);
}

// Too small an image or too wide a drift would read outside the image: such
// a step changes nothing and leaves the generator alone.
TEST_F(FireTest, RefusedStepsChangeNothing) {
  struct Case {
    uint16_t width, height;
    int16_t drift;
  };
  const Case cases[] = {{6, 100, 1}, {80, 4, 1}, {80, 100, 4}, {80, 100, -4}, {80, 100, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " drift " << c.drift);
    test::GiveSlot(0, c.width, c.height, 33);
    const uint32_t state = randState;
    UpdateFire(0, 4, 0, 100, c.drift);
    EXPECT_EQ(randState, state);
    for (int i = 0; i < c.width * c.height; ++i) ASSERT_EQ(ImageTable[0].pixels[i], 33) << i;
  }
  FreeImages();  // 0 x 0 slots
  const uint32_t state = randState;
  UpdateFire(0, 4, 0, 100, 1);
  EXPECT_EQ(randState, state);
}

// The smoothing as the fire defines it, pixel by pixel in place, column by
// column and each top to bottom, against the fire's blocks and bands: every
// drift, on images whose width and height end blocks, bands and groups of
// lanes part way (seeds all hot, chance 0).
TEST_F(FireTest, SmoothingMatchesThePixelByPixelOrderForEveryDriftAndShape) {
  const uint16_t widths[] = {7, 8, 12, 70, 71, 80, 134, 200};
  const uint16_t heights[] = {5, 6, 25, 26, 29, 47, 100};
  std::mt19937 random(7);
  for (uint16_t w : widths) {
    for (uint16_t h : heights) {
      for (int16_t drift = -3; drift <= 3; ++drift) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h << " drift " << drift);
        std::vector<uint8_t> want(static_cast<size_t>(w) * h);
        for (uint8_t& v : want) v = static_cast<uint8_t>(random());
        test::GiveSlot(0, w, h, [&](int x, int y) { return want[y * w + x]; });
        UpdateFire(0, 0, 10, 200, drift);
        for (int x = 0; x < w; ++x) want[(h - 3) * w + x] = want[(h - 4) * w + x] = 200;
        for (int x = 3; x < w - 3; ++x) {
          for (int y = 0; y < h - 4; ++y) {
            const int d = (y / 21) % 2 == 0 ? drift : -drift;
            int sum = want[y * w + x + d];
            for (int k = 0; k < 5; ++k) sum += want[(y + k) * w + x];
            want[y * w + x] = static_cast<uint8_t>(sum / 6);
          }
        }
        const std::vector<uint8_t> got(ImageTable[0].pixels, ImageTable[0].pixels + want.size());
        ASSERT_EQ(got, want);
      }
    }
  }
}

TEST_F(FireTest, SmallestImageIsStepped) {
  test::GiveSlot(0, 7, 5, 60);
  const uint32_t before = randState;
  UpdateFire(0, 1, 0, 0, -3);  // every seed 0, in rows 1 and 2
  EXPECT_NE(randState, before);
  // (60 + 60 + 0 + 0 + 60 + 60) / 6: only column 3 of row 0 is smoothed.
  EXPECT_EQ(GetImagePixel(0, 3, 0), 40);
  EXPECT_EQ(Row(0, 0, 0, 6), (std::vector<int>{60, 60, 60, 40, 60, 60, 60}));
}

}  // namespace
}  // namespace firedemo
