// Writing, reading and changing colour-mapped TGA pictures for tests.
#include "tga.h"

namespace firedemo::test {

namespace {

// Turns a TgaPicture into file bytes and back, with one layout both ways: 18 header bytes, id
// field, colour map, pixels, trailer. The two tables pair a name with a function that takes a good
// picture and returns a variant's bytes. Changed edits a copy before writing, Cut shortens the
// bytes after writing, so one good picture serves every entry.
constexpr size_t kHeaderBytes = 18;

// Low byte first, as TGA stores its words: 300 is 0x012C and goes out as 0x2C, 0x01.
void PutWord(Bytes& out, uint16_t word) {
  out.push_back(static_cast<unsigned char>(word & 0xFF));
  out.push_back(static_cast<unsigned char>(word >> 8));
}

// The bytes of the picture as changed.
std::function<Bytes(const TgaPicture&)> Changed(void (*change)(TgaPicture&)) {
  // The pointer is captured by value, so the result stays valid after Changed returns.
  return [change](const TgaPicture& p) {
    TgaPicture q = p;
    change(q);
    return TgaBytes(q);
  };
}

// The picture's bytes cut to the length keep gives for it.
std::function<Bytes(const TgaPicture&)> Cut(size_t (*keep)(const TgaPicture&)) {
  return [keep](const TgaPicture& p) {
    Bytes b = TgaBytes(p);
    // keep must not give more than the full length, or resize would append zeros instead of
    // cutting.
    b.resize(keep(p));
    return b;
  };
}

// Without an id field and with 256 entries of three bytes, the pixels start at 18 + 0 + 768 = 786.
size_t PixelsAt(const TgaPicture& p) { return kHeaderBytes + p.idLength + p.colourMap.size(); }

// Stores the rows bottom first, as the descriptor then says.
void StoreBottomRowFirst(TgaPicture& p, uint8_t descriptor) {
  // Rows move whole, with their pixels in the same order: rows 1 2 and 3 4 become 3 4 and 1 2.
  std::vector<uint8_t> flipped;
  for (int y = p.height - 1; y >= 0; --y) {
    flipped.insert(flipped.end(), p.pixels.begin() + y * p.width, p.pixels.begin() + (y + 1) * p.width);
  }
  p.pixels = flipped;
  p.descriptor = descriptor;
}

}  // namespace

Bytes TgaBytes(const TgaPicture& picture) {
  Bytes out = {picture.idLength, picture.colourMapType, picture.imageType};
  PutWord(out, picture.firstEntry);
  // Counts three bytes an entry whatever entrySize says, so 3000 bytes give 1000.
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

bool ParseTga(const Bytes& b, TgaPicture* picture) {
  if (b.size() < kHeaderBytes) return false;
  // The highest offset read is 14, so the size check above covers the second byte too.
  auto word = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  TgaPicture p;
  p.idLength = b[0];
  p.colourMapType = b[1];
  p.imageType = b[2];
  p.firstEntry = word(3);
  p.entrySize = b[7];
  p.xOrigin = word(8);
  p.yOrigin = word(10);
  p.width = word(12);
  p.height = word(14);
  p.pixelDepth = b[16];
  p.descriptor = b[17];
  const size_t map = kHeaderBytes + p.idLength;
  const size_t pixels = map + 3 * static_cast<size_t>(word(5));
  // Widened before multiplying, since 65535 x 65535 does not fit a 32-bit int.
  const size_t end = pixels + static_cast<size_t>(p.width) * p.height;
  // Must come before the slices below, which would otherwise run past the end of b. A false return
  // leaves *picture as it was.
  if (b.size() < end) return false;
  p.colourMap.assign(b.begin() + map, b.begin() + pixels);
  p.pixels.assign(b.begin() + pixels, b.begin() + end);
  p.trailer.assign(b.begin() + end, b.end());
  *picture = p;
  return true;
}

TgaPicture SolidPicture(uint16_t width, uint16_t height, uint8_t firstValue, int values) {
  TgaPicture p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < values; ++i) p.colourMap.insert(p.colourMap.end(), {200, 100, 50});
  // With firstValue 1 and values 3 the pixels run 1, 2, 3, 1, 2 and so on. values must not be 0
  // when there are pixels.
  for (int i = 0; i < width * height; ++i) p.pixels.push_back(static_cast<uint8_t>(firstValue + i % values));
  return p;
}

const std::vector<PictureChange>& RefusedPictureChanges() {
  static const std::vector<PictureChange> changes = {
      {"no colour map", Changed([](TgaPicture& p) { p.colourMapType = 0; })},
      {"run-length coded", Changed([](TgaPicture& p) { p.imageType = 9; })},
      {"true colour pixels", Changed([](TgaPicture& p) { p.pixelDepth = 24; })},
      {"width 0", Changed([](TgaPicture& p) { p.width = 0; })},
      {"height 0", Changed([](TgaPicture& p) { p.height = 0; })},
      {"256 x 256, one pixel too many", Changed([](TgaPicture& p) {
         // 65536 is one more than 16 bits can count. All the pixels are supplied, so only the size
         // is left as a reason to refuse.
         p.width = p.height = 256;
         p.pixels.assign(65536, 1);
       })},
      {"300 x 300, 24464 pixels in 16 bits", Changed([](TgaPicture& p) {
         // 90000 - 65536 = 24464, so a count kept in 16 bits would look like a size that fits.
         p.width = p.height = 300;
         p.pixels.assign(90000, 1);
       })},
      {"65535 x 65535 without the pixels", Changed([](TgaPicture& p) { p.width = p.height = 65535; })},
      {"empty file", Cut([](const TgaPicture&) -> size_t { return 0; })},
      {"cut in the first byte of a word", Cut([](const TgaPicture&) -> size_t { return 4; })},
      {"cut before the descriptor", Cut([](const TgaPicture&) -> size_t { return kHeaderBytes - 1; })},
      {"cut in the id field",
       [](const TgaPicture& p) {
         TgaPicture q = p;
         // The header promises 255 id bytes and the cut leaves 100. Cut cannot do this alone, as
         // idLength has to change before the bytes are written.
         q.idLength = 255;
         Bytes b = TgaBytes(q);
         b.resize(kHeaderBytes + 100);
         return b;
       }},
      {"cut in the colour map", Cut([](const TgaPicture& p) { return kHeaderBytes + p.colourMap.size() / 2; })},
      {"cut after the colour map", Cut([](const TgaPicture& p) { return kHeaderBytes + p.colourMap.size(); })},
      {"cut in the pixels", Cut([](const TgaPicture& p) { return PixelsAt(p) + p.pixels.size() / 2; })},
      {"one pixel short", Cut([](const TgaPicture& p) { return PixelsAt(p) + p.pixels.size() - 1; })},
      {"one pixel short, bottom row first",
       [](const TgaPicture& p) {
         TgaPicture q = p;
         // Only the descriptor changes, so the missing last byte now belongs to the top row
         // instead of the bottom one.
         q.descriptor = 0;
         Bytes b = TgaBytes(q);
         b.resize(PixelsAt(q) + q.pixels.size() - 1);
         return b;
       }},
  };
  return changes;
}

const std::vector<PictureChange>& SamePictureChanges() {
  static const std::vector<PictureChange> changes = {
      {"bottom row first", Changed([](TgaPicture& p) { StoreBottomRowFirst(p, 0x00); })},
      {"bottom row first, with attribute bits", Changed([](TgaPicture& p) { StoreBottomRowFirst(p, 0x08); })},
      {"top row first, with attribute bits", Changed([](TgaPicture& p) { p.descriptor = 0x28; })},
      {"non-zero origins", Changed([](TgaPicture& p) {
         p.xOrigin = 40;
         p.yOrigin = 65535;
       })},
      {"id length 255", Changed([](TgaPicture& p) { p.idLength = 255; })},
      {"colour map of 1000 entries", Changed([](TgaPicture& p) { p.colourMap.resize(3 * 1000, 0xEE); })},
      {"trailing bytes", Changed([](TgaPicture& p) { p.trailer.assign(5000, 0xAB); })},
  };
  return changes;
}

}  // namespace firedemo::test
