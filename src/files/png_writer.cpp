// Indexed PNG pictures of video memory, with the DAC as palette.
#include "files/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/pc.h"

namespace firedemo {

// Encodes palette indices and the DAC as an indexed PNG through libpng's simplified API, streaming
// into an OutputFile that gives the picture its name only on Commit. Encoding and committing can
// fail separately; both paths set the error and let the caller's choice decide whether the partial
// file stays. The shorter overload passes the 320-wide screen to the general one.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height, const machine::Dac& dac,
                     std::string& error, host::Sync sync, FailedPng failed) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  uint8_t palette[256 * 3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) palette[i * 3 + c] = DacTo8Bit(dac[i][c]);
  }
  // Whole under its name, or left as path.partial.
  host::OutputFile file;
  if (!file.Open(path, error)) return false;
  if (png_image_write_to_stdio(&image, file.Stream(), 0, pixels, width, palette)) {
    if (file.Commit(error, sync)) return true;
    if (failed == FailedPng::kRemove) {
      if (file.WritingPath() != path) std::remove(file.WritingPath().c_str());  // never a device itself
      error = file.FailureReason();
    }
    return false;
  }
  // Saved first, since the calls below may change errno. The stream's error flag then tells a
  // failed disk write from libpng's own complaint.
  const int reason = errno;
  const bool writeFailed = std::ferror(file.Stream());
  png_image_free(&image);
  error = path + ": " + (writeFailed ? std::strerror(reason) : image.message);
  if (failed == FailedPng::kRemove) {
    file.Discard();
    return false;
  }
  const std::string left = file.Abandon();  // nothing for a device
  if (!left.empty()) error += "; " + left;
  return false;
}

bool WriteIndexedPng(const std::string& path, const uint8_t* videoMemory, const machine::Dac& dac, std::string& error,
                     host::Sync sync) {
  // The height comes from the buffer's size, so the rows cannot reach past video memory.
  return WriteIndexedPng(path, videoMemory, 320, kVideoMemorySize / 320, dac, error, sync);
}

}  // namespace firedemo
