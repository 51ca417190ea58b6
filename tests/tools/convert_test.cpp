// The converter's steps on small pictures and meshes made to show each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_table.h"
#include "image/texture_loader.h"
#include "model_converter.h"
#include "pc/machine.h"
#include "picture_converter.h"
#include "picture_file.h"
#include "system_reset.h"
#include "temp_dir.h"

namespace firedemo::convert {
namespace {

// The result of FindRole is dereferenced unchecked, so the name must be that of an existing role.
const Role& RoleNamed(const char* name) { return *FindRole(name); }

// Pixels are stored row by row as four bytes each, r, g, b, a, so pixel (x, y) starts at (y * w +
// x) * 4. The tests below index pictures that way.
RgbaPicture Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  RgbaPicture p{w, h, {}};
  for (int i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), {r, g, b, a});
  return p;
}

// A round trip: the encoder's bytes go to a real file, the demo's own loader reads them back, and
// the result is looked up in the image table and the DAC. The loader is given 100 as the first
// colour and 4 as the table entry, so pixel value i must come back as 100 + i and colour i must
// sit in DAC entry 100 + i.
TEST(UtaEncodingTest, EveryColourAndPixelReachesTheDemoExactlyAsConverted) {
  IndexedPicture picture;
  picture.width = 16;
  picture.height = 4;  // not square, so rows and columns cannot swap unseen
  for (int i = 0; i < 64; ++i) {
    // In each channel the 64 values are all different (5 and 64 share no factor, so i * 5 % 64
    // repeats nothing; i = 13 gives 1). Two entries exchanged, or red and green swapped, therefore
    // cannot pass unnoticed.
    picture.colours.push_back(
        {static_cast<uint8_t>(i), static_cast<uint8_t>(63 - i), static_cast<uint8_t>(i * 5 % 64)});
    picture.pixels.push_back(static_cast<uint8_t>(i));
  }
  test::TempDir dir;
  const std::string uta = EncodeUta(picture);
  // The image table and the DAC are global state, so they are put back to the program's start and
  // the images allocated before the loader fills them.
  test::ResetSystemToProgramStart();
  AllocateImages();
  ASSERT_EQ(
      LoadTexture(dir.Write("all.uta", std::vector<unsigned char>(uta.begin(), uta.end())).c_str(), 1, 64, 100, 4), 4);
  const Image& image = ImageTable[4];
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 4);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(image.pixels[i], 100 + i) << "pixel " << i;
    const uint8_t* entry = machine::DacEntries()[100 + i];
    EXPECT_EQ(entry[0], picture.colours[i].r) << i;
    EXPECT_EQ(entry[1], picture.colours[i].g) << i;
    EXPECT_EQ(entry[2], picture.colours[i].b) << i;
    // Programs other than the demo see the colour the demo shows.
    EXPECT_EQ(static_cast<uint8_t>(uta[18 + 3 * i + 2]), DacTo8Bit(picture.colours[i].r)) << i;
  }
}

// Squeezing takes the height times 5/6 before the fit. A 640 x 480 mural becomes 640 x 400, and a
// width of 300 then gives 300 * 400 / 640 = 187.5, rounded to 188. Unsqueezed, the height of 196
// binds first: 640 * 196 / 480 = 261.
TEST(PictureFitTest, KeepsProportionsWithinTheRolesBoxAndNeverEnlarges) {
  struct Case {
    const char* role;
    int w, h;
    bool squeeze;
    // Zero leaves the size of the box to the role.
    int boxW, boxH;
    int wantW, wantH;
    // -1 means no position is given. With column 200 and row 150 on the 320 x 200 screen only 120
    // x 50 is left, so 640 x 400 shrinks to 80 x 50.
    int column = -1, row = -1;
  };
  const Case cases[] = {
      {"mural", 640, 480, true, 0, 0, 300, 188},   // width-bound, rows 5/6
      {"mural", 640, 480, false, 0, 0, 261, 196},  // height-bound
      {"mural", 100, 60, true, 0, 0, 100, 50},     // small: only squeezed
      {"mural", 100, 60, false, 0, 0, 100, 60},
      {"mural", 640, 480, true, 160, 40, 64, 40},
      {"text", 70, 46, true, 0, 0, 70, 38},
      {"text", 2000, 100, true, 0, 0, 189, 8},
      {"text", 1, 5000, true, 0, 0, 1, 144},    // a side never rounds to 0
      {"chrome", 70, 46, true, 0, 0, 80, 200},  // the chrome fills its box
      {"chrome", 4000, 10, true, 320, 200, 320, 200},
      {"chrome", 1, 1, true, 2, 2, 2, 2},
      {"text", 640, 480, true, 0, 0, 80, 50, 200, 150},  // the box ends at the screen's edge
  };
  for (const Case& c : cases) {
    PictureOptions options;
    options.role = &RoleNamed(c.role);
    options.squeeze = c.squeeze;
    options.boxWidth = c.boxW;
    options.boxHeight = c.boxH;
    options.column = c.column;
    options.row = c.row;
    int w = 0, h = 0;
    FitSize(c.w, c.h, options, w, h);
    EXPECT_EQ(w, c.wantW) << c.role << " " << c.w << "x" << c.h;
    EXPECT_EQ(h, c.wantH) << c.role << " " << c.w << "x" << c.h;
    // The pixel count has to fit in 16 bits; the largest case, 320 x 200, makes 64000.
    EXPECT_LE(w * h, 65535);
  }
}

// 32 x 16: colours across, alpha stepping through 0, 127, 128, 255 down.
RgbaPicture GradientWithAlpha() {
  RgbaPicture p{32, 16, {}};
  // 127 and 128 lie on either side of the half at which a pixel turns opaque, so a threshold off
  // by one is caught.
  const uint8_t alphas[] = {0, 127, 128, 255};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The cast wraps the blue product: 31 * 15 = 465 is stored as 209. The alpha index uses x +
      // y, so the four alphas also alternate along a row and each meets many colours.
      p.pixels.insert(p.pixels.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(255 - y * 16),
                                       static_cast<uint8_t>(x * y), alphas[(x + y) % 4]});
    }
  }
  return p;
}

// Entry 0 is the see-through colour of the overlay roles. Dithering is tried both ways because the
// error it spreads must not move a pixel into or out of entry 0.
TEST(PictureQuantiseTest, OverlaysSeeThroughExactlyWhereAlphaIsUnderHalf) {
  const RgbaPicture in = GradientWithAlpha();
  for (const char* name : {"mural", "text"}) {
    for (bool dither : {false, true}) {
      PictureOptions options;
      options.role = &RoleNamed(name);
      options.dither = dither;
      IndexedPicture out;
      std::string error;
      ASSERT_TRUE(QuantisePicture(in, options, out, error)) << error;
      ASSERT_LE(out.colours.size(), static_cast<size_t>(options.role->colours)) << name;
      // The least possible is the see-through entry and one real colour.
      ASSERT_GE(out.colours.size(), 2u) << name;
      for (size_t i = 0; i < out.pixels.size(); ++i) {
        // The comparison works in both directions: a pixel under half alpha must be 0, and an
        // opaque one must never be 0, however near its colour is to that of entry 0.
        ASSERT_EQ(out.pixels[i] == 0, in.pixels[i * 4 + 3] < 128) << name << " dither " << dither << " pixel " << i;
        ASSERT_LT(out.pixels[i], out.colours.size());
      }
    }
  }
}

TEST(PictureQuantiseTest, MuralKeepsTheFiresStepsInItsFirstEntries) {
  PictureOptions options;
  options.role = &RoleNamed("mural");
  IndexedPicture out;
  std::string error;
  ASSERT_TRUE(QuantisePicture(Filled(8, 8, 0, 200, 0, 255), options, out, error)) << error;
  // Sixteen fixed entries and at least one for the green. This has to stop the test before the
  // loop below indexes the colours.
  ASSERT_GE(out.colours.size(), 17u);
  // The magenta ramp 74..137 ends at (63, 0, 63); the fire's hottest
  // pixels, 140 to 155, go on from there.
  for (int i = 0; i <= 15; ++i) {
    // The fixed entries run from (63, 0, 63) at 0 to (63, 60, 63) at 15, in 6-bit components.
    EXPECT_EQ(out.colours[i].r, 63) << i;
    EXPECT_EQ(out.colours[i].g, 4 * i) << i;
    EXPECT_EQ(out.colours[i].b, 63) << i;
  }
  for (uint8_t p : out.pixels) EXPECT_GE(p, 16) << "the green is none of the fire's colours";
}

TEST(PictureQuantiseTest, ChromeHasNoSeeThroughColourAndLaysAlphaOverBlack) {
  PictureOptions options;
  options.role = &RoleNamed("chrome");
  IndexedPicture out;
  std::string error;
  // The input is pure red with alpha 0. Laid over black nothing of the red remains, whereas a
  // quantiser that ignored alpha would give red.
  ASSERT_TRUE(QuantisePicture(Filled(4, 4, 255, 0, 0, 0), options, out, error)) << error;
  for (uint8_t p : out.pixels) {
    const Colour6& c = out.colours[p];
    // The components are unsigned, so a sum of 0 means that all three are 0.
    EXPECT_EQ(c.r + c.g + c.b, 0) << "a see-through red is black on the ball";
  }
}

// Changes of colour along each row of a grey ramp quantised to two.
int ColourChanges(bool dither) {
  RgbaPicture ramp{64, 4, {}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Greys run from 0 to 252 in steps of 4, the same in all four rows.
      const uint8_t v = static_cast<uint8_t>(x * 4);
      ramp.pixels.insert(ramp.pixels.end(), {v, v, v, 255});
    }
  }
  PictureOptions options;
  options.role = &RoleNamed("text");
  options.dither = dither;
  IndexedPicture out;
  std::string error;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
  // returns an int.
  EXPECT_TRUE(QuantisePicture(ramp, options, out, error)) << error;
  int changes = 0;
  for (int y = 0; y < 4; ++y) {
    // Starting at x = 1 compares each pixel with its left neighbour in the same row, so the step
    // from one row to the next is not counted.
    for (int x = 1; x < 64; ++x) changes += out.pixels[y * 64 + x] != out.pixels[y * 64 + x - 1];
  }
  return changes;
}

TEST(PictureQuantiseTest, DitherMixesTheColoursWhereWithoutItEachRowChangesOnce) {
  // One change from dark to light in each of the four rows makes 4. The dithered bound of 20 asks
  // for more than five changes a row on average, without fixing the exact pattern.
  EXPECT_EQ(ColourChanges(false), 4);
  EXPECT_GT(ColourChanges(true), 20);
}

TEST(PicturePaddingTest, MovesThePictureRightAndDownBySeeThroughPixels) {
  const IndexedPicture picture{2, 2, {{0, 0, 0}, {63, 63, 63}}, {1, 0, 0, 1}};
  // Three columns are added on the left and one row on top, giving 5 x 3. The picture's first
  // pixel lands at row 1, column 3, index 8, and its last at row 2, column 4, index 14; the
  // remaining pixels are 0.
  const IndexedPicture padded = Padded(picture, 3, 1);
  EXPECT_EQ(padded.width, 5);
  EXPECT_EQ(padded.height, 3);
  EXPECT_EQ(padded.pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
}

TEST(PictureDecodeTest, RefusesWhatIsNoPictureWithItsReason) {
  struct Case {
    std::string bytes;
    const char* reason;
  };
  // The length is given because the bytes contain zeros: a string built from the bare literal
  // would end at the first one. The same holds for the binary cases below.
  const std::string zeroWidthTga("\0\0\2\0\0\0\0\0\0\0\0\0\0\0\5\0\x18\x20", 18);
  // The two size limits are tested apart. 20480 x 1 has few pixels but too long a side; 12288 x
  // 12288 has sides within 16384 but about 151 million pixels. The headers carry no picture data,
  // so these reasons must come from the header alone.
  const Case cases[] = {
      {"", "the file is empty"},
      {"hello, world", "not a PNG, JPEG, TGA or BMP picture"},
      {zeroWidthTga, "the picture has no pixels (0 x 5)"},
      // A JPEG whose frame comes after another segment and a fill byte.
      {std::string("\xff\xd8\xff\xe0\0\4JF\xff\xff\xc0\0\x0b\x08\0\0\0\x46\1\1\x11\0", 22),
       "the picture has no pixels (70 x 0)"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\1\x08\x06\0\0\0", 29),
       "the picture has no pixels (0 x 1)"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x50\0\0\0\0\1\x08\x06\0\0\0", 29),
       "the picture is too large (20480 x 1, at most 16384 a side and 50 million pixels)"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x30\0\0\0\x30\0\x08\x06\0\0\0", 29),
       "the picture is too large (12288 x 12288, at most 16384 a side and 50 million pixels)"},
  };
  for (const Case& c : cases) {
    RgbaPicture picture;
    std::string error;
    EXPECT_FALSE(DecodePicture(c.bytes, picture, error));
    EXPECT_EQ(error, c.reason);
  }
}

TEST(PictureOrientationTest, EachExifOrientationShowsThePictureUpright) {
  // 3 x 2 pixels numbered 0 to 5 in their red; each case: the shown size
  // and the stored pixels of the shown top row.
  RgbaPicture stored{3, 2, {}};
  // The stored rows are 0 1 2 and 3 4 5, so a value read back tells which stored pixel it was.
  for (uint8_t i = 0; i < 6; ++i) stored.pixels.insert(stored.pixels.end(), {i, 0, 0, 255});
  struct Case {
    int orientation, width, height;
    std::vector<int> topRow;
  };
  // Orientations 5 to 8 exchange width and height. For 6 the stored left column, read upwards,
  // becomes the top row: 3, 0.
  const Case cases[] = {{1, 3, 2, {0, 1, 2}}, {2, 3, 2, {2, 1, 0}}, {3, 3, 2, {5, 4, 3}}, {4, 3, 2, {3, 4, 5}},
                        {5, 2, 3, {0, 3}},    {6, 2, 3, {3, 0}},    {7, 2, 3, {5, 2}},    {8, 2, 3, {2, 5}}};
  for (const Case& c : cases) {
    const RgbaPicture shown = Oriented(stored, c.orientation);
    EXPECT_EQ(shown.width, c.width) << c.orientation;
    EXPECT_EQ(shown.height, c.height) << c.orientation;
    std::vector<int> top;
    for (int x = 0; x < shown.width; ++x) top.push_back(shown.pixels[x * 4]);
    EXPECT_EQ(top, c.topRow) << c.orientation;
  }
}

TEST(PictureOrientationTest, ReadFromTheExifOfEitherByteOrder) {
  const std::string jpegStart("\xff\xd8", 2), frame("\xff\xc0\0\x0b\x08\0\1\0\1\1\1\x11\0", 13);
  // Wraps a TIFF block in a JPEG APP1 segment. The big-endian length counts its own two bytes but
  // not the marker: 26 bytes of TIFF and 6 of "Exif" header make 32, so 34 is written.
  auto exif = [](const std::string& tiff) {
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    return std::string("\xff\xe1", 2) + static_cast<char>((body.size() + 2) >> 8) +
           static_cast<char>((body.size() + 2) & 0xFF) + body;
  };
  // One directory entry: tag 0x0112, SHORT, one value.
  const std::string little("II*\0\x08\0\0\0\1\0\x12\x01\x03\0\1\0\0\0\x06\0\0\0\0\0\0\0", 26);
  // A SHORT sits in the first two bytes of the four-byte value field, in this byte order as well.
  // Reading all four as one number would give 0x00080000 here, not 8.
  const std::string big("MM\0*\0\0\0\x08\0\1\x01\x12\0\x03\0\0\0\1\0\x08\0\0\0\0\0\0", 26);
  EXPECT_EQ(JpegOrientation(jpegStart + exif(little) + frame), 6);
  EXPECT_EQ(JpegOrientation(jpegStart + exif(big) + frame), 8);
  // Without Exif the orientation is 1, the picture as stored.
  EXPECT_EQ(JpegOrientation(jpegStart + frame), 1);
  // A directory said to lie beyond the segment is not read.
  std::string lying = little;
  // Byte 4 is the low byte of the directory's offset. 0x7f moves it to 127, far beyond the 26
  // bytes there are, and the answer must fall back to 1.
  lying[4] = '\x7f';
  EXPECT_EQ(JpegOrientation(jpegStart + exif(lying) + frame), 1);
}

TEST(PictureSeeThroughTest, ANamedColourOrAPlainBorderBecomesSeeThrough) {
  // White around a red square, with one JPEG-like off-white pixel and a
  // red pixel touching the border.
  RgbaPicture logo = Filled(10, 10, 255, 255, 255, 255);
  auto at = [&](int x, int y) { return &logo.pixels[(y * 10 + x) * 4]; };
  for (int y = 3; y < 7; ++y) {
    // Three bytes are copied, so the alpha of 255 stays.
    for (int x = 3; x < 7; ++x) std::memcpy(at(x, y), "\xc0\0\0", 3);
  }
  // It differs from white by at most 15 in a channel and must still count as white, both for the
  // named colour and for the one found from the border.
  std::memcpy(at(1, 1), "\xf0\xf4\xfa", 3);
  // The border has 36 pixels, so one red among 35 white must not keep "auto" from finding white.
  std::memcpy(at(5, 0), "\xc0\0\0", 3);
  for (const char* value : {"auto", "white", "#ffffff"}) {
    PictureOptions options{FindRole("mural")};
    ASSERT_TRUE(ParseSeeThrough(value, options.seeThrough)) << value;
    RgbaPicture picture = logo;
    std::string error;
    ASSERT_TRUE(ApplySeeThrough(picture, options, error)) << error;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // Only the red pixels have 0xc0 in their first byte; white has 0xff and the off-white
        // 0xf0.
        const bool red = picture.pixels[(y * 10 + x) * 4] == 0xc0;
        EXPECT_EQ(picture.pixels[(y * 10 + x) * 4 + 3], red ? 255 : 0) << value << " " << x << "," << y;
      }
    }
  }
  // A border of two colours half and half is no background.
  RgbaPicture halves = logo;
  // The upper five rows turn blue, the red border pixel included, which leaves the border with
  // exactly 18 blue and 18 white pixels.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 10; ++x) std::memcpy(&halves.pixels[(y * 10 + x) * 4], "\0\0\xff", 3);
  }
  PictureOptions options{FindRole("mural")};
  options.seeThrough = kSeeThroughBorder;
  std::string error;
  EXPECT_FALSE(ApplySeeThrough(halves, options, error));
  EXPECT_NE(error.find("the picture's border is not of one colour"), std::string::npos) << error;
  // The whole value must match: a known word with a character added, a three-digit colour and
  // digits that are not hexadecimal are all refused.
  for (const char* bad : {"", "auto2", "#fff", "#gggggg", "transparent"}) {
    int seeThrough = 0;
    EXPECT_FALSE(ParseSeeThrough(bad, seeThrough)) << bad;
  }
}

TEST(PictureColoursTest, ACaptionOfTwoColoursKeepsThemThroughScalingsGreys) {
  // White text on black with grey edges, as a font draws it, made smaller.
  RgbaPicture caption = Filled(40, 12, 0, 0, 0, 255);
  for (int x = 4; x < 36; ++x) {
    for (int y = 3; y < 9; ++y) {
      // Columns 8, 16, 24 and 32 are grey, so the caption itself already holds a third colour
      // besides those that scaling mixes.
      const uint8_t v = (x % 8 == 0) ? 128 : 255;
      // The temporary vector lives until the end of the full expression, so its data is still
      // valid while memcpy reads it.
      std::memcpy(&caption.pixels[(y * 40 + x) * 4], std::vector<uint8_t>{v, v, v}.data(), 3);
    }
  }
  PictureOptions options{FindRole("text")};
  const RgbaPicture scaled = ScalePicture(caption, 30, 8);
  IndexedPicture out;
  ASSERT_TRUE(KeepOwnColours(caption, scaled, options, out));
  // Entry 0 stays reserved for see-through, then come black and white; the greys get no entries.
  // Opaque black must use entry 1, as the count of zeros below checks.
  ASSERT_EQ(out.colours.size(), 3u);
  EXPECT_TRUE(out.colours[1].r == 0 && out.colours[1].g == 0 && out.colours[1].b == 0);
  EXPECT_TRUE(out.colours[2].r == 63 && out.colours[2].g == 63 && out.colours[2].b == 63);
  EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 0), 0) << "no pixel made see-through";
  // A photograph's colours are many: it goes to the quantiser.
  RgbaPicture photo{64, 64, {}};
  for (int i = 0; i < 64 * 64; ++i) {
    // Red and green wrap at 256 at different rates, which gives far more colours than a caption
    // has. The same picture is passed as original and scaled, so scaling plays no part in the
    // refusal.
    photo.pixels.insert(photo.pixels.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / 3), 90, 255});
  }
  EXPECT_FALSE(KeepOwnColours(photo, photo, options, out));
}

TEST(StableQsortTest, EqualElementsKeepTheirOrderAsGlibcsMergeSortKeepsThem) {
  // libimagequant sorts its palette by popularity with qsort: equally
  // common colours must stay in order, on every C library.
  struct Entry {
    int key, place;
  };
  std::vector<Entry> entries;
  // The keys run through only 13 values, so each occurs about 77 times, and place records the
  // original position.
  for (int i = 0; i < 1000; ++i) entries.push_back({(i * 7919) % 13, i});
  std::vector<Entry> expected = entries;
  std::stable_sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // The comparison looks at the key alone and returns 0 for ties. The C standard leaves the order
  // of such ties open, so this passes only if the qsort linked in is stable. Keys from 0 to 12
  // cannot overflow the subtraction.
  std::qsort(entries.data(), entries.size(), sizeof(Entry), [](const void* a, const void* b) {
    return static_cast<const Entry*>(a)->key - static_cast<const Entry*>(b)->key;
  });
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(entries[i].place, expected[i].place) << i;
  }
}

// A box of half sides 2, 1 and 1 about (10, 20, 30), wound anticlockwise
// seen from outside as most formats have it.
Mesh OffsetBox() {
  Mesh mesh;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose the high side in x, y and z: corner 0 is (8, 19, 29) and
    // corner 5 is (12, 19, 31). The triangles below rely on this numbering.
    mesh.positions.push_back({10.0 + (i & 1 ? 2 : -2), 20.0 + (i & 2 ? 1 : -1), 30.0 + (i & 4 ? 1 : -1)});
  }
  mesh.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

// The longest half side, 2, becomes 59, so the scale is 29.5 for all three axes. Turning both y
// and z is a half turn about x, not a mirror image, which is why the winding survives.
TEST(ModelFitTest, CentresScalesAlikeAndTurnsYAndZKeepingTheFacesOutward) {
  std::vector<Face> faces;
  double scale = 0;
  std::string error;
  ASSERT_TRUE(FitMesh(OffsetBox(), kBallSize, faces, scale, error)) << error;
  EXPECT_DOUBLE_EQ(scale, 29.5);
  ASSERT_EQ(faces.size(), 12u);
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (const Face& f : faces) {
    // A face holds its three corners as x, y, z in turn, so k % 3 is the axis. Starting the
    // extremes at 0 is enough because the fitted box surrounds the origin.
    for (int k = 0; k < 9; ++k) lo[k % 3] = std::min(lo[k % 3], f.v[k]), hi[k % 3] = std::max(hi[k % 3], f.v[k]);
    // Outward as the built-in ball's faces: (b - a) x (c - a) points away
    // from the centre.
    const long ux = f.v[3] - f.v[0], uy = f.v[4] - f.v[1], uz = f.v[5] - f.v[2];
    const long wx = f.v[6] - f.v[0], wy = f.v[7] - f.v[1], wz = f.v[8] - f.v[2];
    const long nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    // The sum of the corners points from the centre towards the face's middle. Its product with
    // the normal is positive only when the normal points outward; 0 would mean a face without
    // area.
    EXPECT_GT(nx * (f.v[0] + f.v[3] + f.v[6]) + ny * (f.v[1] + f.v[4] + f.v[7]) + nz * (f.v[2] + f.v[5] + f.v[8]), 0);
  }
  EXPECT_EQ(lo[0], -59);
  EXPECT_EQ(hi[0], 59);
  EXPECT_EQ(lo[1], -30);  // 29.5 away from the centre, rounded away from it
  EXPECT_EQ(hi[1], 30);
  EXPECT_EQ(lo[2], -30);
  // The box's first corner, low in x, y and z, is left, down and near.
  EXPECT_EQ(faces[0].v[0], -59);
  EXPECT_EQ(faces[0].v[1], 30);
  EXPECT_EQ(faces[0].v[2], 30);
}

TEST(ModelFitTest, FacesThatRoundToNothingAreLeftOut) {
  Mesh mesh;
  // The second triangle is only 0.1 long in a model 100 wide, so at size 10 its corners round to
  // the same point.
  mesh.positions = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {50, 50, 0}, {50.1, 50, 0}, {50, 50.1, 0}};
  mesh.triangles = {{0, 1, 2}, {3, 4, 5}};
  std::vector<Face> faces;
  double scale = 0;
  std::string error;
  ASSERT_TRUE(FitMesh(mesh, 10, faces, scale, error)) << error;
  EXPECT_EQ(faces.size(), 1u);

  // Two slivers far apart: the model is 100 wide, each sliver nothing.
  mesh.positions = {{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}, {100, 0, 0}, {100, 1e-9, 0}, {100, 0, 1e-9}};
  mesh.triangles = {{0, 1, 2}, {3, 4, 5}};
  // The model does have an extent, so a scale exists, but rounding leaves no face. That must be an
  // error, not a success with an empty list.
  EXPECT_FALSE(FitMesh(mesh, 1, faces, scale, error));
  EXPECT_EQ(error, "no face is left at size 1: every one is thinner than a unit");
}

// A sphere of rings x segments quads cut into triangles, each triangle with
// corners of its own, as STL has them.
Mesh Sphere(int rings, int segments) {
  std::vector<std::array<double, 3>> grid;
  for (int r = 0; r <= rings; ++r) {
    for (int s = 0; s <= segments; ++s) {
      // Taking s modulo segments makes the last column use the very angle of the first, so the
      // seam's positions are equal to the bit and not merely close.
      const double a = M_PI * r / rings, b = 2 * M_PI * (s % segments) / segments;
      // sin(pi) is not exactly 0 in floating point. Forcing 0 at both poles puts the whole ring on
      // one point, so welding can join it.
      const double across = r == 0 || r == rings ? 0.0 : std::sin(a);
      grid.push_back({across * std::cos(b), std::cos(a), across * std::sin(b)});
    }
  }
  Mesh mesh;
  // Adds a fresh copy of the grid point at every use, so no two triangles share an index until the
  // mesh is welded.
  auto corner = [&](unsigned k) {
    mesh.positions.push_back(grid[k]);
    return static_cast<unsigned>(mesh.positions.size() - 1);
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // Grid rows are segments + 1 long; i is a quad's corner on this ring and j the one below it
      // on the next.
      const unsigned i = r * (segments + 1) + s, j = i + segments + 1;
      mesh.triangles.push_back({corner(i), corner(i + 1), corner(j)});
      mesh.triangles.push_back({corner(i + 1), corner(j + 1), corner(j)});
    }
  }
  return mesh;
}

TEST(ModelSimplifyTest, ThousandsOfTrianglesComeWithinTheTableKeepingTheOutline) {
  Mesh mesh = Sphere(48, 96);  // seam and poles give repeated positions
  // Welding must come first: with corners of their own the triangles have no common edges along
  // which they could be merged.
  WeldMesh(mesh);
  // 47 rings between the poles with 96 points each, and the two poles: 4514.
  EXPECT_EQ(mesh.positions.size(), 47u * 96 + 2);
  SimplifyMesh(mesh, kMaxModelFaces);
  EXPECT_LE(mesh.triangles.size(), 300u);
  // The lower bound catches a simplifier that throws away far more than the table requires.
  EXPECT_GE(mesh.triangles.size(), 250u);
  double reach[3] = {0, 0, 0};
  for (const auto& t : mesh.triangles) {
    for (unsigned k : t) {
      // Reach is measured over corners that triangles still use, since a position no triangle
      // refers to says nothing about the outline. The sphere's radius is 1.
      for (int c = 0; c < 3; ++c) reach[c] = std::max(reach[c], std::fabs(mesh.positions[k][c]));
    }
  }
  for (double r : reach) EXPECT_GT(r, 0.95) << "the outline shrank";
}

TEST(ModelSimplifyTest, ManySeparatePartsStillComeWithinTheTable) {
  Mesh mesh;
  for (int part = 0; part < 200; ++part) {  // 800 triangles no edge collapse can join
    const unsigned base = static_cast<unsigned>(mesh.positions.size());
    // The parts stand on a grid of 20 x 10 at a spacing of 1 and are 0.5 wide, so no two touch.
    const double x = part % 20, y = part / 20;
    for (const auto& p : {std::array<double, 3>{x, y, 0}, {x + 0.5, y, 0}, {x, y + 0.5, 0}, {x, y, 0.5}}) {
      mesh.positions.push_back(p);
    }
    for (const auto& t : {std::array<unsigned, 3>{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
      mesh.triangles.push_back({base + t[0], base + t[1], base + t[2]});
    }
  }
  SimplifyMesh(mesh, kMaxModelFaces);
  EXPECT_LE(mesh.triangles.size(), 300u);
  EXPECT_GE(mesh.triangles.size(), 100u);
}

TEST(ModelStandUpTest, TheNamedUpAxisBecomesUpByTurnsThatKeepTheWinding) {
  // The tips of x, y and z; each case: where up goes is +y, and where the
  // other two go.
  struct Case {
    const char* up;
    int quarterTurns;
    std::array<double, 3> x, y, z;
  };
  // The quarter turns are applied after standing up, about the new vertical. For "z" with 2, y
  // first goes to (0, 0, -1) and the half turn then brings it to (0, 0, 1), while z stays up.
  const Case cases[] = {
      {"y", 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {"z", 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {"-z", 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {"x", 0, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {"-x", 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {"-y", 0, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
      {"y", 1, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {"z", 2, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    UpAxis up;
    ASSERT_TRUE(ParseUpAxis(c.up, up));
    Mesh mesh;
    mesh.positions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    StandUp(mesh, up, c.quarterTurns);
    // Exact comparison of doubles works because these turns come down to swapping and negating
    // coordinates; a negative zero compares equal to zero.
    EXPECT_EQ(mesh.positions[0], c.x) << c.up << " " << c.quarterTurns;
    EXPECT_EQ(mesh.positions[1], c.y) << c.up << " " << c.quarterTurns;
    EXPECT_EQ(mesh.positions[2], c.z) << c.up << " " << c.quarterTurns;
    // A rotation: x cross y is still z, so every face keeps its winding.
    const auto& a = mesh.positions[0];
    const auto& b = mesh.positions[1];
    // A mirror image would also carry the axes onto axes but would give -z here, and the model's
    // faces would turn inward.
    EXPECT_EQ((std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}),
              c.z);
  }
  UpAxis up;
  for (const char* bad : {"", "w", "+z", "-", "zz"}) EXPECT_FALSE(ParseUpAxis(bad, up)) << bad;
}

TEST(ModelLoadTest, BrokenModelsAreRefusedWithTheirReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // NaN is tested apart from the range because it fails every comparison with a limit. Points and
  // lines are valid OBJ elements but give no faces, and a model without extent has no finite
  // scale.
  const Case cases[] = {
      {"v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "a coordinate is not a number (NaN)"},
      {"v 1e30 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "a coordinate is 1e+30, beyond the 1e+20 a model may reach"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\nl 1 2\n", "the file has no triangles"},
      {"v 0 0 0\nv 0 0 0\nv 0 0 0\nf 1 2 3\n", "every point of the model is at the same place"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    std::string text, error;
    ModelReport report;
    // Runs the whole conversion from a real file with default options, so a refusal from any step
    // must reach the caller with its text unchanged.
    EXPECT_FALSE(ConvertModel(dir.Write("model.obj", std::string(c.text)), ModelOptions{}, text, report, error));
    EXPECT_EQ(error, c.reason) << c.text;
  }
}

}  // namespace
}  // namespace firedemo::convert
