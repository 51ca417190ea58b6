// The texture loader: colour-mapped 8-bit TGA files read, checked whole, then put in a slot and the palette.
#include "image/texture_loader.h"

#include <cstdio>
#include <cstdlib>

#include "display/palette.h"
#include "image/image_table.h"

namespace firedemo {

namespace {

constexpr uint8_t kColourMapped = 1;  // both the colour map type and the image type
constexpr uint8_t kPixelDepth = 8;
constexpr uint8_t kTopRowFirst = 0x20;
constexpr int32_t kMaxPixels = 65535;  // offsets into a slot are 16-bit
constexpr int32_t kPaletteEntries = 256;

// The twelve header fields, in file order.
struct TextureHeader {
  uint8_t idLength;
  uint8_t colourMapType;
  uint8_t imageType;
  uint16_t colourMapFirstEntry;
  uint16_t colourMapLength;
  uint16_t colourMapEntrySize;
  uint16_t xOrigin;
  uint16_t yOrigin;
  uint16_t width;
  uint16_t height;
  uint8_t pixelDepth;
  uint8_t imageDescriptor;
};

// A 16-bit little-endian word; a missing byte leaves the stream at its end,
// which the caller checks once per section.
uint16_t ReadWord(FILE* file) {
  const int low = getc(file);
  const int high = getc(file);
  return static_cast<uint16_t>((low & 0xFF) | (high & 0xFF) << 8);
}

bool StreamFailed(FILE* file) { return feof(file) != 0 || ferror(file) != 0; }

// Everything is read and checked before the palette or a slot changes, so a
// short or unreadable file leaves the palette and every slot as they were.
int16_t ReadTexture(FILE* file, int16_t setPalette, int16_t colourCount, int16_t paletteBase, int16_t slot) {
  TextureHeader header = {};
  header.idLength = static_cast<uint8_t>(getc(file));
  header.colourMapType = static_cast<uint8_t>(getc(file));
  header.imageType = static_cast<uint8_t>(getc(file));
  header.colourMapFirstEntry = ReadWord(file);
  header.colourMapLength = ReadWord(file);
  header.colourMapEntrySize = static_cast<uint8_t>(getc(file));
  header.xOrigin = ReadWord(file);
  header.yOrigin = ReadWord(file);
  header.width = ReadWord(file);
  header.height = ReadWord(file);
  header.pixelDepth = static_cast<uint8_t>(getc(file));
  header.imageDescriptor = static_cast<uint8_t>(getc(file));
  if (StreamFailed(file)) return -1;
  if (header.colourMapType != kColourMapped || header.imageType != kColourMapped || header.pixelDepth != kPixelDepth) {
    return -1;
  }
  const int64_t pixelCount = static_cast<int64_t>(header.width) * header.height;
  if (pixelCount == 0 || pixelCount > kMaxPixels) return -1;
  if (slot < 0 || slot > highestAllocatedSlot) slot = highestAllocatedSlot;
  if (slot < 0) return -1;

  if (header.idLength != 0 && fseek(file, header.idLength, SEEK_CUR) != 0) return -1;

  // Only the entries that get programmed are kept; the rest are read past.
  uint8_t colours[kPaletteEntries][3];  // red, green, blue
  int32_t programmed = 0;
  for (uint16_t i = 0; i < header.colourMapLength; ++i) {
    const int blue = getc(file);
    const int green = getc(file);
    const int red = getc(file);
    if (setPalette == 1 && i < colourCount && programmed < kPaletteEntries) {
      colours[programmed][0] = static_cast<uint8_t>(red);
      colours[programmed][1] = static_cast<uint8_t>(green);
      colours[programmed][2] = static_cast<uint8_t>(blue);
      ++programmed;
    }
  }
  if (StreamFailed(file)) return -1;

  uint8_t* pixels = static_cast<uint8_t*>(calloc(static_cast<uint16_t>(pixelCount), 1));
  if (pixels == nullptr) return -1;
  // Origins are ignored. A picture stored bottom row first is flipped, so
  // row 0 of the slot is always the picture's top row.
  const bool topRowFirst = (header.imageDescriptor & kTopRowFirst) != 0;
  for (int32_t fileRow = 0; fileRow < header.height; ++fileRow) {
    const int32_t y = topRowFirst ? fileRow : header.height - 1 - fileRow;
    for (int32_t x = 0; x < header.width; ++x) {
      int32_t v = getc(file) & 0xFF;
      if (v > colourCount) v = colourCount;
      pixels[x + y * header.width] = static_cast<uint8_t>(v + paletteBase);
    }
  }
  if (StreamFailed(file)) {
    free(pixels);
    return -1;
  }

  for (int32_t i = 0; i < programmed; ++i) {
    SetPaletteEntryClamped(static_cast<int16_t>((paletteBase + i) & 0xFF), colours[i][0] >> 2, colours[i][1] >> 2,
                           colours[i][2] >> 2);
  }
  Image& image = ImageTable[slot];
  free(image.pixels);
  image = Image{header.width, header.height, pixels};
  return slot;
}

}  // namespace

int16_t LoadTexture(const char* fileName, int16_t setPalette, int16_t colourCount, int16_t paletteBase, int16_t slot) {
  FILE* file = fopen(fileName, "rb");
  if (file == nullptr) return -1;
  const int16_t loaded = ReadTexture(file, setPalette, colourCount, paletteBase, slot);
  fclose(file);
  return loaded;
}

}  // namespace firedemo
