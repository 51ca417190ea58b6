// The crt look's layout at every size, and its pictures against the stored ones, so that a change of the look
// shows. FIREDEMO_UPDATE_CRT_GOLDENS=1 writes the stored pictures again from the current look.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/png_reader.h"
#include "pc/pc.h"
#include "present/crt_look.h"

namespace firedemo {
namespace {

const std::string kGoldens = std::string(FIREDEMO_SOURCE_DIR) + "/tests/present/crt_goldens/";
constexpr int kTolerance = 2;  // per channel: what float rounding may move between compilers and libraries

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // r, g, b
};

bool ReadRgb(const std::string& path, Rgb& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

void WriteRgb(const std::string& path, const Rgb& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) << path;
}

// A fixed picture as video memory and DAC.
struct Fixture {
  const char* name;
  std::vector<uint8_t> frame = std::vector<uint8_t>(kVideoMemorySize);
  machine::Dac dac = {};
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> fixtures(4);
  fixtures[0].name = "demo";  // the README's picture of the demo, 320x200 with its palette
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(kGoldens + "demo-picture.png", fixtures[0].frame.data(), fixtures[0].dac, error)) << error;
  fixtures[1].name = "grid";  // one-pixel checks of white and black
  fixtures[1].dac[1][0] = fixtures[1].dac[1][1] = fixtures[1].dac[1][2] = 63;
  for (int i = 0; i < kVideoMemorySize; ++i) fixtures[1].frame[i] = ((i % 320) + (i / 320)) % 2;
  fixtures[2].name = "white";
  fixtures[2].dac[0][0] = fixtures[2].dac[0][1] = fixtures[2].dac[0][2] = 63;
  fixtures[3].name = "black";
  return fixtures;
}

struct Size {
  int width, height;
  double ratio;
  const char* name;
};
// clang-format off
const Size kSizes[] = {
  {640, 480, 1, "640x480"},       {1280, 960, 1, "1280x960"},  {1600, 1200, 1, "1600x1200"},
  {1920, 1080, 1, "1920x1080"},   {1280, 960, 2, "640x480-2x"},
};
// clang-format on

Rgb Render(const Fixture& fixture, const Size& size, CrtLook& look) {
  look.Resize(size.width, size.height, size.ratio);
  std::vector<uint8_t> window(static_cast<size_t>(size.width) * size.height * 4, 0x5A);
  look.Draw(fixture.frame.data(), fixture.dac, CrtPixelFormat{}, window.data(), size.width * 4);
  Rgb box{look.boxWidth(), look.boxHeight(), {}};
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      const uint8_t* p = &window[(static_cast<size_t>(look.boxY() + y) * size.width + look.boxX() + x) * 4];
      box.pixels.insert(box.pixels.end(), p, p + 3);
    }
  }
  return box;
}

// What is stored of a box: three 64x64 crops side by side (its corner, its middle, a third in) above the box
// shrunk eight times (means of 8x8 blocks).
Rgb Sheet(const Rgb& box) {
  constexpr int kCrop = 64, kShrink = 8;
  const int thumbWidth = box.width / kShrink, thumbHeight = box.height / kShrink;
  Rgb sheet{std::max(3 * kCrop, thumbWidth), kCrop + thumbHeight, {}};
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0);
  const int corners[3][2] = {{0, 0}, {box.width / 2, box.height / 2}, {box.width / 3, box.height / 3}};
  for (int k = 0; k < 3; ++k) {
    for (int y = 0; y < kCrop; ++y) {
      for (int x = 0; x < kCrop; ++x) {
        const int sx = std::min(corners[k][0] + x, box.width - 1), sy = std::min(corners[k][1] + y, box.height - 1);
        for (int c = 0; c < 3; ++c)
          sheet.pixels[(static_cast<size_t>(y) * sheet.width + k * kCrop + x) * 3 + c] =
              box.pixels[(static_cast<size_t>(sy) * box.width + sx) * 3 + c];
      }
    }
  }
  for (int ty = 0; ty < thumbHeight; ++ty) {
    for (int tx = 0; tx < thumbWidth; ++tx) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int y = 0; y < kShrink; ++y) {
          for (int x = 0; x < kShrink; ++x)
            sum += box.pixels[(static_cast<size_t>(ty * kShrink + y) * box.width + tx * kShrink + x) * 3 + c];
        }
        sheet.pixels[(static_cast<size_t>(kCrop + ty) * sheet.width + tx) * 3 + c] =
            static_cast<uint8_t>((sum + kShrink * kShrink / 2) / (kShrink * kShrink));
      }
    }
  }
  return sheet;
}

struct Difference {
  int largest = 0;
  double mean = 0;
};
Difference Compare(const Rgb& a, const Rgb& b) {
  Difference d;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int e = std::abs(a.pixels[i] - b.pixels[i]);
    d.largest = std::max(d.largest, e);
    d.mean += e;
  }
  d.mean /= static_cast<double>(a.pixels.size());
  return d;
}

TEST(CrtLook, LinesAreWholePixelsAtEverySize) {
  CrtLook look;
  for (int height = 1; height <= 2400; height += 7) {
    for (const int width : {height * 4 / 3, height * 2, height / 2 + 1}) {
      for (const double ratio : {1.0, 2.0}) {
        look.Resize(width, height, ratio);
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(ratio));
        ASSERT_LE(look.boxX() + look.boxWidth(), width);
        ASSERT_LE(look.boxY() + look.boxHeight(), height);
        ASSERT_GE(look.boxX(), 0);
        ASSERT_GE(look.boxY(), 0);
        const int ownRows = look.rowPitch() / look.unit();
        if (look.rowPitch() == 0) {
          ASSERT_LT(std::min(height, width * 3 / 4), 400 * look.unit());  // lines wherever they fit
          continue;
        }
        ASSERT_EQ(look.rowPitch() % look.unit(), 0);
        ASSERT_EQ(look.boxHeight(), 200 * look.rowPitch());
        ASSERT_NEAR(look.boxWidth() * 3, look.boxHeight() * 4, 3);                          // 4:3
        ASSERT_GT(200 * (look.rowPitch() + look.unit()), std::min(height, width * 3 / 4));  // as large as fits
        ASSERT_EQ(look.mask(), ownRows >= 4);
      }
    }
  }
}

TEST(CrtLook, FormsBySize) {
  struct Case {
    int width, height;
    double ratio;
    bool square;
    int boxWidth, boxHeight, rowPitch, unit;
    bool mask;
  };
  // clang-format off
  const Case cases[] = {
    {640, 480, 1, false,     533, 400, 2, 1, false},   // one row a line: the second line dimmer
    {1280, 960, 1, false,   1067, 800, 4, 1, true},
    {1920, 1080, 1, false,  1333, 1000, 5, 1, true},   // lines of three rows and two
    {1600, 1200, 1, false,  1600, 1200, 6, 1, true},
    {1280, 960, 2, false,   1067, 800, 4, 2, false},   // 640x480 of the user's on a 2x screen
    {2560, 1920, 2, false,  2133, 1600, 8, 2, true},
    {600, 390, 1, false,     520, 390, 0, 1, false},   // no room for lines
    {800, 1200, 1, false,    800, 600, 3, 1, false},   // as wide as the window
    {1280, 800, 1, true,    1280, 800, 4, 1, true},    // square pixels
  };
  // clang-format on
  CrtLook look;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    look.Resize(c.width, c.height, c.ratio, c.square);
    EXPECT_EQ(look.boxWidth(), c.boxWidth);
    EXPECT_EQ(look.boxHeight(), c.boxHeight);
    EXPECT_EQ(look.rowPitch(), c.rowPitch);
    EXPECT_EQ(look.unit(), c.unit);
    EXPECT_EQ(look.mask(), c.mask);
  }
}

TEST(CrtLook, PicturesAsStored) {
  const bool update = std::getenv("FIREDEMO_UPDATE_CRT_GOLDENS") != nullptr;
  CrtLook look;
  for (const Fixture& fixture : Fixtures()) {
    for (const Size& size : kSizes) {
      const std::string name = std::string(fixture.name) + "-" + size.name + ".png";
      SCOPED_TRACE(name);
      const Rgb sheet = Sheet(Render(fixture, size, look));
      if (update) WriteRgb(kGoldens + name, sheet);
      Rgb stored;
      ASSERT_TRUE(ReadRgb(kGoldens + name, stored)) << "missing: run with FIREDEMO_UPDATE_CRT_GOLDENS=1";
      ASSERT_EQ(stored.width, sheet.width);
      ASSERT_EQ(stored.height, sheet.height);
      const Difference d = Compare(sheet, stored);
      if (d.largest > kTolerance) WriteRgb(std::string(FIREDEMO_BINARY_DIR) + "/crt-" + name, sheet);
      EXPECT_LE(d.largest, kTolerance) << "the look changed; this one is in the build folder as crt-" << name;
    }
  }
}

TEST(CrtLook, TheBoxOnlyIsWritten) {
  const Fixture white = Fixtures()[2];
  CrtLook look;
  const Size size{700, 500, 1, ""};
  look.Resize(size.width, size.height);
  std::vector<uint8_t> window(static_cast<size_t>(size.width) * size.height * 4, 0x5A);
  look.Draw(white.frame.data(), white.dac, CrtPixelFormat{}, window.data(), size.width * 4);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const bool inBox = x >= look.boxX() && x < look.boxX() + look.boxWidth() && y >= look.boxY() &&
                         y < look.boxY() + look.boxHeight();
      if (!inBox) {
        ASSERT_EQ(window[(static_cast<size_t>(y) * size.width + x) * 4], 0x5A) << x << "," << y;
      }
    }
  }
}

TEST(CrtLook, DrawingTheChangesGivesTheWholeDrawing) {
  // Rows at the top, in the middle and at the bottom changed, and a pixel's glow reaching the rows around it.
  const Fixture demo = Fixtures()[0];
  for (const Size& size : {kSizes[0], kSizes[3]}) {
    for (const int row : {0, 1, 99, 198, 199}) {
      SCOPED_TRACE(std::string(size.name) + ", row " + std::to_string(row));
      CrtLook look;
      look.Resize(size.width, size.height, size.ratio);
      const size_t bytes = static_cast<size_t>(size.width) * size.height * 4;
      std::vector<uint8_t> changes(bytes, 0), whole(bytes, 0);
      look.Draw(demo.frame.data(), demo.dac, CrtPixelFormat{}, changes.data(), size.width * 4);
      std::vector<uint8_t> frame = demo.frame;
      for (int x = 100; x < 140; ++x) frame[row * 320 + x] = frame[row * 320 + x] == 255 ? 0 : 255;
      look.DrawChanges(frame.data(), demo.dac, CrtPixelFormat{}, changes.data(), size.width * 4);
      CrtLook fresh;
      fresh.Resize(size.width, size.height, size.ratio);
      fresh.Draw(frame.data(), demo.dac, CrtPixelFormat{}, whole.data(), size.width * 4);
      EXPECT_TRUE(changes == whole);
    }
  }
}

TEST(CrtLook, AHighDpiScreenShowsTheSameLook) {
  // 640x480 of the user's on a 2x screen, shrunk to its size, against the same at 1x: the same lines, spread
  // and glow, sampled twice as finely (which the one-pixel grid, far finer than 1x can sample, is left out of).
  CrtLook look;
  for (const Fixture& fixture : Fixtures()) {
    if (fixture.name == std::string("grid")) continue;
    SCOPED_TRACE(fixture.name);
    const Rgb one = Render(fixture, kSizes[0], look), two = Render(fixture, kSizes[4], look);
    Rgb shrunk{one.width, one.height, {}};
    for (int y = 0; y < one.height; ++y) {
      for (int x = 0; x < one.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int k = 0; k < 4; ++k)
            sum += two.pixels[(static_cast<size_t>(2 * y + k / 2) * two.width + 2 * x + k % 2) * 3 + c];
          shrunk.pixels.push_back(static_cast<uint8_t>((sum + 2) / 4));
        }
      }
    }
    const Difference d = Compare(one, shrunk);
    EXPECT_LE(d.mean, 2.0);
  }
}

}  // namespace
}  // namespace firedemo
