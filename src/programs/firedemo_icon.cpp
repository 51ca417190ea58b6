// firedemo-icon OUTDIR: writes the program's icon as OUTDIR/NxN/firedemo.png
// at each size the desktop's icon theme asks for, OUTDIR/firedemo.ico (those
// PNGs in one icon file, for the Windows programs' resources) and
// OUTDIR/firedemo_icon.inc (the 64x64 icon's RGBA bytes, for the window to
// show without reading a file).
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kWindowIconSize = 64;  // the window host's kIconSize

std::vector<uint8_t> IconRgba(int size) {
  using namespace firedemo::assets;
  const Picture icon = MakeIcon(size);
  const size_t clear = icon.colours.size() - 1;
  std::vector<uint8_t> rgba;
  for (uint8_t index : icon.pixels) {
    const Rgb c = icon.colours[index];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<uint8_t>(index == clear ? 0 : 255)});
  }
  return rgba;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f == nullptr || std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "firedemo-icon: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: firedemo-icon OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint8_t> windowIcon;
  std::vector<std::vector<uint8_t>> pngs;
  for (int size : kSizes) {
    std::vector<uint8_t> rgba = IconRgba(size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> png(rgba.size() + 4096);
    png_alloc_size_t pngSize = png.size();
    if (!png_image_write_to_memory(&image, png.data(), &pngSize, 0, rgba.data(), size * 4, nullptr)) {
      std::fprintf(stderr, "firedemo-icon: the %dx%d PNG: %s\n", size, size, image.message);
      return 1;
    }
    png.resize(pngSize);
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    if (!WriteFile(dir + "/" + name + "/firedemo.png", png)) return 1;
    pngs.push_back(std::move(png));
    if (size == kWindowIconSize) windowIcon = std::move(rgba);
  }
  // An icon file whose entries hold the PNGs as they are (Windows Vista on);
  // a size of 256 is written as 0.
  std::vector<uint8_t> ico;
  PutLittleEndian(ico, 0, 2);
  PutLittleEndian(ico, 1, 2);  // an icon, not a cursor
  PutLittleEndian(ico, static_cast<uint32_t>(pngs.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (size_t i = 0; i < pngs.size(); ++i) {
    const uint8_t side = static_cast<uint8_t>(kSizes[i] & 0xFF);
    ico.insert(ico.end(), {side, side, 0, 0});  // no palette, reserved
    PutLittleEndian(ico, 1, 2);                 // colour planes
    PutLittleEndian(ico, 32, 2);                // bits a pixel
    PutLittleEndian(ico, static_cast<uint32_t>(pngs[i].size()), 4);
    PutLittleEndian(ico, offset, 4);
    offset += static_cast<uint32_t>(pngs[i].size());
  }
  for (const std::vector<uint8_t>& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
  if (!WriteFile(dir + "/firedemo.ico", ico)) return 1;

  std::string inc;
  for (size_t i = 0; i < windowIcon.size(); ++i) inc += std::to_string(windowIcon[i]) + (i % 16 == 15 ? ",\n" : ",");
  return WriteFile(dir + "/firedemo_icon.inc", std::vector<uint8_t>(inc.begin(), inc.end())) ? 0 : 1;
}
