// firedemo-icon OUTDIR: writes the program's icon as OUTDIR/firedemo.png (for
// the desktop's icon theme) and OUTDIR/firedemo_icon.inc (its RGBA bytes, for
// the window to show without reading a file).
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets.h"

int main(int argc, char** argv) {
  using namespace firedemo::assets;
  if (argc != 2) {
    std::fprintf(stderr, "usage: firedemo-icon OUTDIR\n");
    return 2;
  }
  constexpr int kSize = 64;
  const Picture icon = MakeIcon(kSize);
  const size_t clear = icon.colours.size() - 1;
  std::vector<uint8_t> rgba;
  for (uint8_t index : icon.pixels) {
    const Rgb c = icon.colours[index];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<uint8_t>(index == clear ? 0 : 255)});
  }
  const std::string dir = argv[1];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSize;
  image.height = kSize;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, (dir + "/firedemo.png").c_str(), 0, rgba.data(), kSize * 4, nullptr)) {
    std::fprintf(stderr, "firedemo-icon: %s/firedemo.png: %s\n", dir.c_str(), image.message);
    return 1;
  }
  const std::string inc = dir + "/firedemo_icon.inc";
  std::FILE* f = std::fopen(inc.c_str(), "w");
  bool ok = f != nullptr;
  for (size_t i = 0; ok && i < rgba.size(); ++i) ok = std::fprintf(f, "%u,%s", rgba[i], i % 16 == 15 ? "\n" : "") > 0;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "firedemo-icon: cannot write %s\n", inc.c_str());
    return 1;
  }
  return 0;
}
