// The two file formats the demo reads.
#include <cstdio>

#include "assets.h"
#include "uta.h"

namespace firedemo::assets {

namespace {

// The error flag is read first because fclose frees the stream. fclose also writes out what is
// still buffered, so its result counts too, and the writers below need not check their single
// writes.
bool Close(std::FILE* f) {
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteTga(const std::string& path, const Picture& picture) {
  std::vector<uint8_t> colourMap;
  // The file keeps its colour map as blue, green, red.
  for (const Rgb& c : picture.colours) colourMap.insert(colourMap.end(), {c.b, c.g, c.r});
  const std::string bytes = uta::Encode(picture.width, picture.height, colourMap, picture.pixels);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return Close(f);
}

bool WriteModel(const std::string& path, const std::vector<Triangle>& faces) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (const Triangle& t : faces) {
    // The space after z separates the numbers, so a line holds ten: nine coordinates and the slot.
    for (const Vertex& v : t.v) std::fprintf(f, "%d %d %d ", v.x, v.y, v.z);
    std::fprintf(f, "%d\n", kTextureSlot);
  }
  return Close(f);
}

}  // namespace firedemo::assets
