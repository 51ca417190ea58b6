// Loading colour-mapped TGA pictures into slots and the palette.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "image/image_table.h"
#include "image/texture_loader.h"
#include "pc/machine.h"
#include "system_reset.h"
#include "temp_dir.h"
#include "tga.h"

namespace firedemo {
namespace {

using test::TgaPicture;

// Colour-map entry i as blue, green, red: distinct in every component.
uint8_t EntryBlue(int i) { return static_cast<uint8_t>(255 - i); }
uint8_t EntryGreen(int i) { return static_cast<uint8_t>(i); }
// The cast wraps, as for entry 37, where 262 becomes 6. Because 7 is odd, all 256 entries still
// get different values.
uint8_t EntryRed(int i) { return static_cast<uint8_t>(i * 7 + 3); }

// A 16 x 16 picture holding every pixel value 0..255 once, row by row, with
// a colour map of `entries` entries.
TgaPicture AllValuesPicture(int entries) {
  TgaPicture picture;
  picture.width = 16;
  picture.height = 16;
  for (int i = 0; i < entries; ++i) {
    // The map is stored as blue, green, red, three bytes an entry, while the colour table is read
    // back as red, green, blue. Entry 1 is written as 254, 1, 10, so swapped components would
    // show.
    picture.colourMap.insert(picture.colourMap.end(), {EntryBlue(i), EntryGreen(i), EntryRed(i)});
  }
  // Value v ends up at column v % 16 and row v / 16, which is how the tests find its pixel again:
  // 200 is at (8, 12).
  for (int v = 0; v < 256; ++v) picture.pixels.push_back(static_cast<uint8_t>(v));
  return picture;
}

// What a refused load must leave alone: the colour table, the ports and
// every slot, buffer pointer and contents included.
struct LoaderTargets {
  std::vector<uint8_t> dac;
  int64_t portAccesses;
  // Shallow copies: each pixels pointer still refers to the table's own buffer. The snapshot does
  // not own it and compares it only as an address; the contents are copied into the vectors below.
  Image slots[kImageSlots];
  std::vector<uint8_t> pixels[kImageSlots];

  static LoaderTargets Now() {
    LoaderTargets state;
    // The table is read as 768 consecutive bytes, so component k of entry i is at i * 3 + k in the
    // snapshot.
    const uint8_t* dac = &machine::DacEntries()[0][0];
    state.dac.assign(dac, dac + 256 * 3);
    state.portAccesses = machine::PortAccesses();
    for (int slot = 0; slot < kImageSlots; ++slot) {
      const Image& image = ImageTable[slot];
      state.slots[slot] = image;
      // The test is on the pointer, not the size, because a slot whose allocation failed keeps its
      // 80 x 100 size with a null buffer.
      if (image.pixels != nullptr) {
        state.pixels[slot].assign(image.pixels, image.pixels + image.width * image.height);
      }
    }
    return state;
  }
};

// Takes a second snapshot and compares it with the first. An equal pointer rules out a replaced
// buffer, and equal contents rule out one overwritten in place, so both are needed.
void ExpectUnchanged(const LoaderTargets& before) {
  const LoaderTargets after = LoaderTargets::Now();
  EXPECT_EQ(after.dac, before.dac);
  EXPECT_EQ(after.portAccesses, before.portAccesses);
  for (int slot = 0; slot < kImageSlots; ++slot) {
    EXPECT_EQ(after.slots[slot].width, before.slots[slot].width) << "slot " << slot;
    EXPECT_EQ(after.slots[slot].height, before.slots[slot].height) << "slot " << slot;
    EXPECT_EQ(after.slots[slot].pixels, before.slots[slot].pixels) << "slot " << slot;
    EXPECT_EQ(after.pixels[slot], before.pixels[slot]) << "slot " << slot;
  }
}

void ExpectDacEntry(int index, int red, int green, int blue) {
  const machine::Dac& dac = machine::DacEntries();
  EXPECT_EQ(dac[index][0], red) << "entry " << index;
  EXPECT_EQ(dac[index][1], green) << "entry " << index;
  EXPECT_EQ(dac[index][2], blue) << "entry " << index;
}

class TextureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSystemToProgramStart();
    AllocateImages();
    ImageTable[2].pixels[0] = 42;  // so a kept buffer can be told from a fresh one
  }
  void TearDown() override { FreeImages(); }

  // Each call writes the same file name, so a test has one picture at a time and an earlier path
  // then leads to the newer picture. The returned string lives until the end of the calling
  // expression, long enough for c_str() to be passed straight to LoadTexture.
  std::string WriteFile(const TgaPicture& picture) const { return dir_.Write("t.uta", test::TgaBytes(picture)); }

  test::TempDir dir_;
};

struct MappingCase {
  const char* name;
  int16_t setPalette;
  // Serves as both the number of palette entries to program and the inclusive ceiling for pixel
  // values. With 20 and base 219 the palette gets 219 to 238, while pixels reach 239, one index
  // further.
  int16_t colourCount;
  int16_t paletteBase;
  // Size of the colour map in the file, which may be smaller than colourCount; then just the
  // entries present are programmed.
  int entries;
};

// Every pixel becomes (min(v, colourCount) + paletteBase) mod 256, and with
// setPalette 1 exactly the first colourCount entries program the palette
// from paletteBase on, wrapping past 255.
TEST_F(TextureLoaderTest, MapsPixelsAndProgramsTheRequestedEntries) {
  // Base 250 with 10 colours programs 250 to 255 and then 0 to 3, and its pixels go up to 260 mod
  // 256 = 4. The last case has 5 entries for 20 colours, so it programs 100 to 104 and leaves the
  // rest, while its pixels are still limited at 20.
  const MappingCase cases[] = {
      {"text picture", 1, 3, 251, 4},
      {"model texture, all 256 entries read", 1, 20, 219, 256},
      {"no colours", 1, 0, 77, 256},
      {"palette left alone (0)", 0, 20, 219, 256},
      {"palette left alone (2)", 2, 20, 219, 256},
      {"base wraps past 255", 1, 10, 250, 256},
      {"fewer entries than colours", 1, 20, 100, 5},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset puts highestAllocatedSlot back to -1, so the slots must be allocated again or the
    // load would be refused. The snapshot comes after both, giving each case its own starting
    // palette to compare with.
    test::ResetSystemToProgramStart();
    AllocateImages();
    const LoaderTargets before = LoaderTargets::Now();
    ASSERT_EQ(
        LoadTexture(WriteFile(AllValuesPicture(c.entries)).c_str(), c.setPalette, c.colourCount, c.paletteBase, 3), 3);
    ASSERT_EQ(ImageWidth(3), 16);
    ASSERT_EQ(ImageHeight(3), 16);
    for (int v = 0; v < 256; ++v) {
      const int expected = (std::min(v, static_cast<int>(c.colourCount)) + c.paletteBase) & 0xFF;
      ASSERT_EQ(GetImagePixel(3, static_cast<int16_t>(v % 16), static_cast<int16_t>(v / 16)), expected)
          << "value " << v;
    }
    // Just the value 1 turns programming on; 2 leaves the palette alone as 0 does.
    const int programmed = c.setPalette == 1 ? std::min<int>(c.colourCount, c.entries) : 0;
    const machine::Dac& dac = machine::DacEntries();
    for (int index = 0; index < 256; ++index) {
      // Works back from a palette index to the file entry that should have set it. With base 250,
      // index 2 gives -248 & 0xFF = 8, so entry 8; index 249 gives 255, which is beyond the
      // programmed entries and must be unchanged.
      const int i = (index - c.paletteBase) & 0xFF;
      if (i < programmed) {
        // The file has eight bits a component and the colour table six, hence the shift by 2.
        ExpectDacEntry(index, EntryRed(i) >> 2, EntryGreen(i) >> 2, EntryBlue(i) >> 2);
      } else {
        EXPECT_EQ(0, std::memcmp(dac[index], &before.dac[index * 3], 3)) << "entry " << index;
      }
    }
  }
}

TEST_F(TextureLoaderTest, SpotValuesOfTheSceneLoads) {
  ASSERT_EQ(LoadTexture(WriteFile(AllValuesPicture(256)).c_str(), 1, 20, 219, 4), 4);
  // Values 200 and 128 are both limited to 20, giving 20 + 219 = 239; 19 is under the limit and
  // gives 238.
  EXPECT_EQ(GetImagePixel(4, 8, 12), 239);  // value 200
  EXPECT_EQ(GetImagePixel(4, 0, 8), 239);   // value 128
  EXPECT_EQ(GetImagePixel(4, 3, 1), 238);   // value 19
  ASSERT_EQ(LoadTexture(WriteFile(AllValuesPicture(256)).c_str(), 1, 10, 250, 4), 4);
  // 9 + 250 = 259, which wraps to 3.
  EXPECT_EQ(GetImagePixel(4, 9, 0), 3);  // value 9
}

TEST_F(TextureLoaderTest, ComponentsKeepTheirSixHighBits) {
  TgaPicture picture;
  picture.width = 1;
  picture.height = 1;
  // Blue 255, green 128 and red 4 become 63, 32 and 1 after the shift by 2.
  picture.colourMap = {255, 128, 4};
  picture.pixels = {0};
  ASSERT_EQ(LoadTexture(WriteFile(picture).c_str(), 1, 1, 30, 2), 2);
  ExpectDacEntry(30, 1, 32, 63);
}

TEST_F(TextureLoaderTest, SkipsTheIdFieldAndIgnoresOriginsAndTrailingBytes) {
  TgaPicture picture;
  // The ID field sits between the header and the colour map, so a loader that did not skip its 200
  // bytes would take them for colours.
  picture.idLength = 200;
  picture.xOrigin = 5;
  picture.yOrigin = 3;
  picture.width = 3;
  picture.height = 2;
  picture.colourMap = {8, 16, 32, 12, 24, 48};
  picture.pixels = {0, 1, 1, 1, 0, 0};
  picture.trailer = {9, 9, 9};
  ASSERT_EQ(LoadTexture(WriteFile(picture).c_str(), 1, 2, 60, 2), 2);
  ExpectDacEntry(60, 8, 4, 2);
  ExpectDacEntry(61, 12, 6, 3);
  ASSERT_EQ(ImageWidth(2), 3);
  ASSERT_EQ(ImageHeight(2), 2);
  EXPECT_EQ(std::vector<uint8_t>(ImageTable[2].pixels, ImageTable[2].pixels + 6),
            (std::vector<uint8_t>{60, 61, 61, 61, 60, 60}));
}

TEST_F(TextureLoaderTest, BottomRowFirstIsFlippedUpright) {
  TgaPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.colourMap = {0, 0, 0};
  picture.pixels = {1, 2, 3, 4, 5, 6};  // the bottom row comes first
  // Bit 0x20 of the descriptor marks the top row as first. It is clear in both values here; 0x08
  // sets just the attribute bit count, which must not affect the row order.
  for (uint8_t descriptor : {0x00, 0x08}) {
    picture.descriptor = descriptor;
    // A limit of 255 leaves these values as they are, so each one just gains the base of 10. Rows
    // change places, but the order within a row stays.
    ASSERT_EQ(LoadTexture(WriteFile(picture).c_str(), 0, 255, 10, 1), 1);
    EXPECT_EQ(std::vector<uint8_t>(ImageTable[1].pixels, ImageTable[1].pixels + 6),
              (std::vector<uint8_t>{14, 15, 16, 11, 12, 13}));
  }
  // 0x28 is 0x20 plus 0x08: the top row is first, so the rows keep their file order.
  picture.descriptor = 0x28;
  ASSERT_EQ(LoadTexture(WriteFile(picture).c_str(), 0, 255, 10, 1), 1);
  EXPECT_EQ(std::vector<uint8_t>(ImageTable[1].pixels, ImageTable[1].pixels + 6),
            (std::vector<uint8_t>{11, 12, 13, 14, 15, 16}));
}

TEST_F(TextureLoaderTest, SlotPastTheAllocatedOnesLoadsIntoTheHighest) {
  TgaPicture picture;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = {0, 0};
  for (int16_t slot : {7, -1}) {
    // The return value is the slot really used, not the one asked for, so a caller has to use it
    // to find the picture.
    EXPECT_EQ(LoadTexture(WriteFile(picture).c_str(), 0, 0, 0, slot), 4);
    EXPECT_EQ(ImageWidth(4), 2);
  }
  test::ResetSystemToProgramStart();
  // The fourth calloc is the one for slot 3, so highestAllocatedSlot stays at 2 and a request for
  // slot 3 goes to slot 2.
  test::FailCallocOnce(4);
  AllocateImages();  // slots 0 to 2
  EXPECT_EQ(LoadTexture(WriteFile(picture).c_str(), 0, 0, 0, 3), 2);
  EXPECT_EQ(ImageWidth(2), 2);
  EXPECT_EQ(ImageTable[3].pixels, nullptr);
}

// Every refusal returns -1 and leaves the palette and all slots as they were.
TEST_F(TextureLoaderTest, RefusedFilesChangeNothing) {
  const TgaPicture good = AllValuesPicture(4);
  for (const test::PictureChange& change : test::RefusedPictureChanges()) {
    SCOPED_TRACE(change.name);
    const std::string file = dir_.Write("t.uta", change.bytes(good));
    const LoaderTargets before = LoaderTargets::Now();
    // The unchanged picture loads with these same arguments in the next test, so a -1 here comes
    // from the change made to the file.
    EXPECT_EQ(LoadTexture(file.c_str(), 1, 4, 100, 2), -1);
    ExpectUnchanged(before);
  }
}

// Another form of the same picture loads the same pixels and colours.
TEST_F(TextureLoaderTest, OtherFormsOfAPictureLoadAlike) {
  const TgaPicture good = AllValuesPicture(4);
  ASSERT_EQ(LoadTexture(WriteFile(good).c_str(), 1, 4, 100, 2), 2);
  const LoaderTargets plain = LoaderTargets::Now();
  for (const test::PictureChange& change : test::SamePictureChanges()) {
    SCOPED_TRACE(change.name);
    // Starting again gives slot 2 a zeroed buffer, so the pixels compared below come from this
    // load and not from the plain one.
    test::ResetSystemToProgramStart();
    AllocateImages();
    const std::string file = dir_.Write("t.uta", change.bytes(good));
    ASSERT_EQ(LoadTexture(file.c_str(), 1, 4, 100, 2), 2);
    // Contents are compared but not buffer addresses, since each pass allocates its own buffers.
    const LoaderTargets loaded = LoaderTargets::Now();
    EXPECT_EQ(loaded.dac, plain.dac);
    EXPECT_EQ(loaded.pixels[2], plain.pixels[2]);
    EXPECT_EQ(ImageWidth(2), 16);
    EXPECT_EQ(ImageHeight(2), 16);
  }
}

TEST_F(TextureLoaderTest, MissingOrUnreadableFilesChangeNothing) {
  const LoaderTargets before = LoaderTargets::Now();
  EXPECT_EQ(LoadTexture(dir_.File("missing.uta").c_str(), 1, 4, 100, 2), -1);
  EXPECT_EQ(LoadTexture(dir_.path().c_str(), 1, 4, 100, 2), -1);  // a folder opens but cannot be read
  ExpectUnchanged(before);
}

TEST_F(TextureLoaderTest, FileWithoutReadPermissionChangesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  const std::string file = WriteFile(AllValuesPicture(4));
  // Mode 0 takes read permission from the owner as well. Deleting a file depends on the
  // permissions of its folder, so this does not stop its removal.
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  const LoaderTargets before = LoaderTargets::Now();
  EXPECT_EQ(LoadTexture(file.c_str(), 1, 4, 100, 2), -1);
  ExpectUnchanged(before);
}

TEST_F(TextureLoaderTest, NoAllocatedSlotRefusesTheLoad) {
  // Undoes the allocation made by SetUp. With highestAllocatedSlot at -1 there is no slot to fall
  // back to, so even slot 0 is refused.
  test::ResetSystemToProgramStart();
  const LoaderTargets before = LoaderTargets::Now();
  EXPECT_EQ(LoadTexture(WriteFile(AllValuesPicture(4)).c_str(), 1, 4, 100, 0), -1);
  ExpectUnchanged(before);
}

TEST_F(TextureLoaderTest, FailedAllocationKeepsTheOldBufferAndPalette) {
  const std::string file = WriteFile(AllValuesPicture(4));
  const LoaderTargets before = LoaderTargets::Now();
  // Set after the file is written and the snapshot taken, so that the failure falls on the load
  // itself. An unchanged pointer and palette then show that the new buffer is obtained before the
  // old one is given up and before a colour is programmed.
  test::FailCallocOnce(1);
  EXPECT_EQ(LoadTexture(file.c_str(), 1, 4, 100, 2), -1);
  ExpectUnchanged(before);
  EXPECT_EQ(GetImagePixel(2, 0, 0), 42);
}

}  // namespace
}  // namespace firedemo
