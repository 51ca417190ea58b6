// Colour-mapped TGA pictures for tests: one writer, one reader, and the two
// tables of changed pictures that the loader's test and the whole-run test
// both go through.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace firedemo::test {

using Bytes = std::vector<unsigned char>;

struct TgaPicture {
  uint8_t idLength = 0;
  uint8_t colourMapType = 1;
  uint8_t imageType = 1;
  uint16_t firstEntry = 0;
  uint8_t entrySize = 24;
  uint16_t xOrigin = 0;
  uint16_t yOrigin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelDepth = 8;
  uint8_t descriptor = 0x20;       // top row first
  std::vector<uint8_t> colourMap;  // blue, green, red per entry
  std::vector<uint8_t> pixels;     // in file order
  std::vector<uint8_t> trailer;    // after the pixel data
};

// The file's bytes; the id field is filled with 0x77 and the colour map
// length is the number of whole entries in colourMap.
Bytes TgaBytes(const TgaPicture& picture);

// The picture a file holds, for files with 24-bit colour-map entries and
// 8-bit pixels; whatever follows the pixels goes to the trailer. False when
// the file is shorter than its header says.
bool ParseTga(const Bytes& bytes, TgaPicture* picture);

// width x height pixels cycling through `values` colour-map entries from
// firstValue on, row by row.
TgaPicture SolidPicture(uint16_t width, uint16_t height, uint8_t firstValue, int values);

// A change to a good picture, giving the bytes of the changed file.
struct PictureChange {
  const char* name;
  std::function<Bytes(const TgaPicture&)> bytes;
};
// Files the loader must refuse, whatever the good picture was: wrong kinds,
// sizes it cannot hold, and files cut short anywhere.
const std::vector<PictureChange>& RefusedPictureChanges();
// Files that hold the same picture in another form (bottom row first,
// origins, an id field, a longer colour map, trailing bytes): they must
// load exactly as the good one.
const std::vector<PictureChange>& SamePictureChanges();

}  // namespace firedemo::test
