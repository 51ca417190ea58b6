// The window scaler against the picture it promises, pixel by pixel: each
// box pixel is the area-weighted mix of the source pixels it covers (two at
// most per direction), and nothing outside the box is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "present/window_scaler.h"

namespace firedemo {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The first source pixel output pixel j covers, and its share in 1/256
// (the rest is the next pixel's), worked out from the coverage directly.
void Cover(int j, int sourceSize, int outputSize, int* first, int* weight) {
  const double begin = static_cast<double>(j) * sourceSize / outputSize;
  const double end = static_cast<double>(j + 1) * sourceSize / outputSize;
  *first = static_cast<int>(begin);
  const double covered = std::min<double>(*first + 1, end) - begin;
  *weight = *first + 1 >= sourceSize ? 256 : static_cast<int>(covered * 256 / (end - begin) + 0.5);
}

uint8_t Mix(uint32_t p, uint32_t q, int w, int shift) {
  return static_cast<uint8_t>((((p >> shift) & 0xFF) * w + ((q >> shift) & 0xFF) * (256 - w)) >> 8);
}

uint32_t MixPixels(uint32_t p, uint32_t q, int w) {
  return static_cast<uint32_t>(Mix(p, q, w, 0)) | Mix(p, q, w, 8) << 8 | Mix(p, q, w, 16) << 16 |
         static_cast<uint32_t>(Mix(p, q, w, 24)) << 24;
}

// Whole factors 1, 2, 3, 4 and 7 across, sizes in between, a box far smaller
// than the source, bars on either side, the integer and square layouts.
const struct {
  int width, height;
  ScalerLayout layout;
} kWindows[] = {{320, 240, {}},
                {640, 480, {}},
                {960, 720, {}},
                {1280, 960, {}},
                {2240, 1680, {}},
                {1000, 700, {}},
                {803, 1100, {}},
                {33, 25, {}},
                {1, 1, {}},
                {1300, 1000, {true, false}},
                {1000, 700, {true, true}},
                {900, 500, {false, true}}};

TEST(WindowScalerTest, EveryBoxPixelMixesTheSourcePixelsItCoversAndNothingElseIsWritten) {
  std::mt19937 random(18);
  std::vector<uint8_t> frame(kWidth * kHeight);
  for (auto& p : frame) p = static_cast<uint8_t>(random());
  uint32_t colours[256];
  for (auto& c : colours) c = static_cast<uint32_t>(random());
  constexpr uint32_t kUntouched = 0x5A5A5A5Au;
  for (const auto& window : kWindows) {
    SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " integer " << window.layout.integer
                                    << " square " << window.layout.square);
    WindowScaler scaler;
    scaler.Resize(window.width, window.height, window.layout);
    const int pitch = window.width * 4 + 12;  // rows with spare bytes after them
    std::vector<uint32_t> pixels(static_cast<size_t>(pitch / 4) * window.height + 4, kUntouched);
    scaler.Draw(frame.data(), colours, reinterpret_cast<uint8_t*>(pixels.data()), pitch);
    int mismatches = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < pitch / 4; ++x) {
        const uint32_t got = pixels[static_cast<size_t>(y) * (pitch / 4) + x];
        const int bx = x - scaler.boxX();
        const int by = y - scaler.boxY();
        uint32_t want = kUntouched;
        if (bx >= 0 && bx < scaler.boxWidth() && by >= 0 && by < scaler.boxHeight()) {
          int column, columnWeight, row, rowWeight;
          Cover(bx, kWidth, scaler.boxWidth(), &column, &columnWeight);
          Cover(by, kHeight, scaler.boxHeight(), &row, &rowWeight);
          auto at = [&](int r) {
            const uint8_t* line = &frame[static_cast<size_t>(r) * kWidth];
            return columnWeight == 256 ? colours[line[column]]
                                       : MixPixels(colours[line[column]], colours[line[column + 1]], columnWeight);
          };
          want = rowWeight == 256 ? at(row) : MixPixels(at(row), at(row + 1), rowWeight);
        }
        if (got != want && ++mismatches <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(pixels.back(), kUntouched);
  }
}

// Drawing only the changes over the last picture gives the picture a whole
// drawing gives: single pixels changed at the edges of the 8-column groups
// the scaler compares, at the frame's corners, a band, and then the colours.
TEST(WindowScalerTest, DrawingTheChangesOverTheLastPictureGivesTheWholePicture) {
  std::mt19937 random(7);
  std::vector<uint8_t> first(kWidth * kHeight);
  for (auto& p : first) p = static_cast<uint8_t>(random());
  uint32_t colours[256];
  for (auto& c : colours) c = static_cast<uint32_t>(random());
  std::vector<uint8_t> second = first;
  const int changed[][2] = {{0, 0}, {319, 199}, {7, 50}, {8, 51}, {15, 52}, {16, 52}, {200, 0}, {311, 199}, {312, 120}};
  for (const auto& at : changed) second[at[1] * kWidth + at[0]] ^= 0x55;
  for (int x = 40; x < 90; ++x) second[100 * kWidth + x] = static_cast<uint8_t>(x);
  uint32_t otherColours[256];
  for (int i = 0; i < 256; ++i) otherColours[i] = colours[i] ^ 0x00FF00FFu;

  for (const auto& window : kWindows) {
    SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
    const int pitch = window.width * 4;
    auto whole = [&](const std::vector<uint8_t>& frame, const uint32_t* with) {
      WindowScaler scaler;
      scaler.Resize(window.width, window.height, window.layout);
      std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * window.height);
      scaler.Draw(frame.data(), with, pixels.data(), pitch);
      return pixels;
    };
    WindowScaler scaler;
    scaler.Resize(window.width, window.height, window.layout);
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * window.height);
    scaler.DrawChanges(first.data(), colours, pixels.data(), pitch);  // nothing drawn before: all of it
    EXPECT_EQ(pixels, whole(first, colours));
    scaler.DrawChanges(second.data(), colours, pixels.data(), pitch);
    EXPECT_EQ(pixels, whole(second, colours));
    scaler.DrawChanges(second.data(), otherColours, pixels.data(), pitch);
    EXPECT_EQ(pixels, whole(second, otherColours));
    scaler.DrawChanges(first.data(), otherColours, pixels.data(), pitch);
    EXPECT_EQ(pixels, whole(first, otherColours));
  }
}

}  // namespace
}  // namespace firedemo
