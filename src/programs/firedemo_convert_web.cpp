// The page's picture converter: firedemo-convert's picture code, called from
// the page's script (web/convert_picture.mjs) with a file's bytes.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "picture_converter.h"

namespace {

std::string result;  // the .uta bytes of the last conversion that worked
std::string said;    // its summary, or why it failed

}  // namespace

extern "C" {

// Converts size bytes at bytes for the role (mural, text or chrome), as
// `firedemo-convert picture --as ROLE` with --dither when dither is 1 and
// --see-through auto when seeThroughBorder is 1. 0 when done, 2 when the
// input cannot be used (fd_said says why).
EMSCRIPTEN_KEEPALIVE int fd_convert_picture(const uint8_t* bytes, int size, const char* role, int dither,
                                            int seeThroughBorder) {
  using namespace firedemo::convert;
  PictureOptions options;
  options.role = FindRole(role);
  options.dither = dither != 0;
  if (seeThroughBorder != 0) options.seeThrough = kSeeThroughBorder;
  result.clear();
  if (options.role == nullptr || size < 0) {
    said = "no such role";
    return 2;
  }
  IndexedPicture picture;
  PictureReport report;
  std::string error;
  if (!ConvertPicture(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)), options, picture,
                      error, &report)) {
    said = error;
    return 2;
  }
  result = EncodeUta(picture);
  said = PictureSummary(picture, report, options);
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* fd_result() { return result.data(); }
EMSCRIPTEN_KEEPALIVE int fd_result_size() { return static_cast<int>(result.size()); }
EMSCRIPTEN_KEEPALIVE const char* fd_said() { return said.c_str(); }

}  // extern "C"
