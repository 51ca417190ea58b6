/*
 * Writes video memory as a palette PNG through libpng's simplified API. The two public functions
 * differ only in the libpng call, to a path or to an open stream, that they pass to WriteWith as a
 * lambda. WriteWith fills in the header, widens the DAC to 8-bit colours and turns a failure into
 * a message starting with the given name.
 */
#include "host/png_writer.h"

#include <png.h>

#include "pc/pc.h"

namespace firedemo {

namespace {
constexpr int kWidth = 320;
// Rounded down to whole rows, so libpng never reads past the video memory: 64000 bytes give 200
// rows.
constexpr int kHeight = kVideoMemorySize / kWidth;
}  // namespace

namespace {

// Writes through `write` the image set up with the DAC as its palette.
template <typename Write>
bool WriteWith(const std::string& name, const uint8_t* videoMemory, const machine::Dac& dac, std::string& error,
               Write write) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  uint8_t palette[256 * 3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) palette[i * 3 + c] = DacTo8Bit(dac[i][c]);
  }
  if (write(&image, videoMemory, palette)) return true;
  error = name + ": " + image.message;
  png_image_free(&image);
  return false;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* videoMemory, const machine::Dac& dac,
                     std::string& error) {
  return WriteWith(path, videoMemory, dac, error, [&](png_image* image, const uint8_t* pixels, const uint8_t* palette) {
    return png_image_write_to_file(image, path.c_str(), 0, pixels, kWidth, palette) != 0;
  });
}

bool WriteIndexedPng(std::FILE* stream, const std::string& name, const uint8_t* videoMemory,
                     const machine::Dac& dac, std::string& error) {
  return WriteWith(name, videoMemory, dac, error, [&](png_image* image, const uint8_t* pixels, const uint8_t* palette) {
    return png_image_write_to_stdio(image, stream, 0, pixels, kWidth, palette) != 0;
  });
}

}  // namespace firedemo
