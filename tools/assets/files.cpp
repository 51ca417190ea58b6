// The two file formats the demo reads.
#include <cstdio>

#include "assets.h"

namespace firedemo::assets {

namespace {

void PutWord(std::FILE* f, int value) {
  std::fputc(value & 0xFF, f);
  std::fputc((value >> 8) & 0xFF, f);
}

bool Close(std::FILE* f) {
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteTga(const std::string& path, const Picture& picture) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fputc(0, f);  // no id field
  std::fputc(1, f);  // colour map present
  std::fputc(1, f);  // uncompressed, colour-mapped
  PutWord(f, 0);     // first colour-map entry
  PutWord(f, static_cast<int>(picture.colours.size()));
  std::fputc(24, f);  // bits per colour-map entry
  PutWord(f, 0);      // x origin
  PutWord(f, 0);      // y origin
  PutWord(f, picture.width);
  PutWord(f, picture.height);
  std::fputc(8, f);     // bits per pixel
  std::fputc(0x20, f);  // top row first
  for (const Rgb& c : picture.colours) {
    std::fputc(c.b, f);
    std::fputc(c.g, f);
    std::fputc(c.r, f);
  }
  std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), f);
  return Close(f);
}

bool WriteModel(const std::string& path, const std::vector<Triangle>& faces) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (const Triangle& t : faces) {
    for (const Vertex& v : t.v) std::fprintf(f, "%d %d %d ", v.x, v.y, v.z);
    std::fprintf(f, "%d\n", kTextureSlot);
  }
  return Close(f);
}

}  // namespace firedemo::assets
