/*
 * Serialises a TgaPicture into bytes: header fields, then id field, colour map, pixels and
 * trailer. No field is checked against another, so width and height may disagree with the pixels
 * given.
 */
#include "tga_writer.h"

namespace firedemo::test {

namespace {

// Low byte first, as TGA stores words: 0x0140 goes out as 40 01.
void PutWord(std::vector<unsigned char>& out, uint16_t word) {
  out.push_back(static_cast<unsigned char>(word & 0xFF));
  out.push_back(static_cast<unsigned char>(word >> 8));
}

}  // namespace

std::vector<unsigned char> TgaBytes(const TgaPicture& picture) {
  std::vector<unsigned char> out = {picture.idLength, picture.colourMapType, picture.imageType};
  PutWord(out, picture.firstEntry);
  // A partial entry isn't counted, though its bytes are still written: 7 bytes give length 2.
  PutWord(out, static_cast<uint16_t>(picture.colourMap.size() / 3));
  out.push_back(picture.entrySize);
  PutWord(out, picture.xOrigin);
  PutWord(out, picture.yOrigin);
  PutWord(out, picture.width);
  PutWord(out, picture.height);
  out.push_back(picture.pixelDepth);
  out.push_back(picture.descriptor);
  out.insert(out.end(), picture.idLength, 0x77);
  out.insert(out.end(), picture.colourMap.begin(), picture.colourMap.end());
  out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
  out.insert(out.end(), picture.trailer.begin(), picture.trailer.end());
  return out;
}

}  // namespace firedemo::test
