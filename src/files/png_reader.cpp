// 320x200 indexed PNGs read back through libpng's simplified API.
#include "files/png_reader.h"

#include <png.h>

#include "pc/pc.h"

namespace firedemo {

bool ReadIndexedPng(const std::string& path, uint8_t* videoMemory, machine::Dac& dac, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The size is checked before a byte is written into video memory.
  if (!png_image_begin_read_from_file(&image, path.c_str()) || image.width != kGraphicsWidth ||
      image.height != kGraphicsHeight) {
    error = path + ": not a 320x200 picture" + (image.message[0] != '\0' ? std::string(": ") + image.message : "");
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB_COLORMAP;
  uint8_t palette[256 * 3] = {};
  if (!png_image_finish_read(&image, nullptr, videoMemory, 0, palette)) {
    error = path + ": " + image.message;
    return false;
  }
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) dac[i][c] = static_cast<uint8_t>((palette[i * 3 + c] * 63 + 127) / 255);
  }
  return true;
}

}  // namespace firedemo
