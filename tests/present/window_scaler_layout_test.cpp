// Where the window scaler puts the picture: the box for each shape and
// scaling (--aspect, --integer).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "present/window_scaler.h"

namespace firedemo {
namespace {

TEST(WindowScalerLayoutTest, LaysTheBoxOutForEachShapeAndScaling) {
  const struct {
    int width, height;
    ScalerLayout layout;
    int x, y, boxWidth, boxHeight;
  } cases[] = {
      {1280, 960, {}, 0, 0, 1280, 960},
      {1600, 960, {}, 160, 0, 1280, 960},
      {800, 500, {}, 67, 0, 666, 499},
      {1280, 960, {false, true}, 0, 80, 1280, 800},
      {1000, 1000, {false, true}, 0, 187, 1000, 625},
      // Whole factors a across, b down: b nearest 6/5 of a at 4:3.
      {1280, 960, {true, false}, 160, 80, 960, 800},     // 3 x 4
      {1280, 1000, {true, false}, 0, 0, 1280, 1000},     // 4 x 5
      {1600, 1200, {true, false}, 0, 0, 1600, 1200},     // 5 x 6: exactly 4:3
      {1919, 1199, {true, false}, 319, 99, 1280, 1000},  // 5 x 6 is one pixel too many
      {639, 399, {true, false}, 159, 99, 320, 200},      // 1 x 1
      {640, 480, {true, false}, 0, 40, 640, 400},        // --scale 2: 2 x 2, no room for 2 x 3
      {960, 720, {true, false}, 0, 60, 960, 600},        // --scale 3: 3 x 3 nearer than 2 x 3, and larger
      {1920, 1440, {true, false}, 0, 20, 1920, 1400},    // --scale 6: 6 x 7
      {3840, 2160, {true, false}, 480, 80, 2880, 2000},  // 9 x 10, larger than the exact 5 x 6
      {1280, 960, {true, true}, 0, 80, 1280, 800},       // 4 x 4
      {1000, 820, {true, true}, 20, 110, 960, 600},      // 3 x 3
      // Smaller than one whole factor: the smooth box.
      {300, 240, {true, false}, 0, 7, 300, 225},
      {1, 1, {true, true}, 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    WindowScaler scaler;
    scaler.Resize(c.width, c.height, c.layout);
    EXPECT_EQ((std::vector<int>{scaler.boxX(), scaler.boxY(), scaler.boxWidth(), scaler.boxHeight()}),
              (std::vector<int>{c.x, c.y, c.boxWidth, c.boxHeight}))
        << c.width << "x" << c.height << " integer " << c.layout.integer << " square " << c.layout.square;
  }
}

}  // namespace
}  // namespace firedemo
