// The GIF's timing: at every 1/50 s it shows the refresh that was on the
// screen then, repeats lengthen a frame, and colours follow the DAC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "decoders.h"
#include "gif_writer.h"
#include "temp_dir.h"

namespace firedemo::capture {
namespace {

constexpr double kRefreshSeconds = 449.0 * 800.0 / 25175000.0;  // 70.086 Hz

struct Refresh {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> dac;  // 768 six-bit components
};

// Refresh k draws its number into a band; refreshes 20 to 29 repeat 19; the
// colours change from refresh 40 on.
std::vector<Refresh> MakeRefreshes(int count) {
  std::vector<Refresh> refreshes;
  for (int k = 0; k < count; ++k) {
    const int shown = k >= 20 && k < 30 ? 19 : k;
    Refresh r{std::vector<uint8_t>(test::kFrameBytes, 0), std::vector<uint8_t>(768)};
    for (int x = 0; x < 320; ++x) r.pixels[100 * 320 + x] = static_cast<uint8_t>(shown + 1);
    r.pixels[shown] = 200;
    for (int i = 0; i < 256; ++i) {
      r.dac[i * 3] = static_cast<uint8_t>(i % 64);
      r.dac[i * 3 + 1] = static_cast<uint8_t>(i / 64 * 16);
      r.dac[i * 3 + 2] = static_cast<uint8_t>(k >= 40 ? 63 - i % 64 : i % 64);
    }
    refreshes.push_back(r);
  }
  return refreshes;
}

TEST(GifWriterTest, EachFiftiethOfASecondShowsTheRefreshOnTheScreenThen) {
  constexpr int kRefreshes = 60;
  const std::vector<Refresh> refreshes = MakeRefreshes(kRefreshes);
  test::TempDir dir;
  const std::string path = dir.File("run.gif");
  GifWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, error)) << error;
  machine::Dac dac;
  for (const Refresh& r : refreshes) {
    std::memcpy(dac, r.dac.data(), sizeof dac);
    ASSERT_TRUE(writer.AddRefresh(r.pixels.data(), dac, error)) << error;
  }
  ASSERT_TRUE(writer.Close(error)) << error;

  test::Gif gif;
  ASSERT_TRUE(test::ReadGif(path, gif));
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  // Lay the frames out on the 1/50 s ticks they cover.
  std::vector<const test::GifFrame*> ticks;
  for (const test::GifFrame& f : gif.frames) {
    EXPECT_GE(f.delay, 2);
    EXPECT_EQ(f.delay % 2, 0);
    for (int t = 0; t < f.delay / 2; ++t) ticks.push_back(&f);
  }
  // As many ticks as begin while the refreshes are shown.
  const double seconds = kRefreshes * kRefreshSeconds;
  EXPECT_EQ(static_cast<int>(ticks.size()), static_cast<int>(std::ceil(seconds / 0.02)));
  for (size_t j = 0; j < ticks.size(); ++j) {
    const int k = static_cast<int>(std::floor(j * 0.02 / kRefreshSeconds));
    EXPECT_EQ(ticks[j]->rgb, test::RgbOf(refreshes[k].pixels.data(), refreshes[k].dac.data())) << "tick " << j;
  }
  // The repeat of refreshes 19 to 29 is one frame; frames after the colour
  // change carry their own table, earlier ones use the first refresh's.
  int repeatFrames = 0;
  for (const test::GifFrame& f : gif.frames) {
    if (f.rgb == test::RgbOf(refreshes[19].pixels.data(), refreshes[19].dac.data())) ++repeatFrames;
  }
  EXPECT_EQ(repeatFrames, 1);
  EXPECT_FALSE(gif.frames.front().ownColours);
  EXPECT_TRUE(gif.frames.back().ownColours);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gif.globalColours[i * 3 + c], test::Scale6To8(refreshes[0].dac[i * 3 + c]));
  }
}

}  // namespace
}  // namespace firedemo::capture
