// Reading the capture tool's PNG and GIF outputs with libpng and giflib.
#include "decoders.h"

#include <gif_lib.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace firedemo::test {

// Turns captured pixels and picture files into plain byte vectors that tests can compare. Raw
// frames are coloured through a 6-bit DAC, PNGs keep their stored form beside their palette, and
// GIF frames are painted one over another into full RGB pictures. Both readers return false on
// failure, and the output may then be partly filled.
int Scale6To8(int v) { return static_cast<int>(std::lround(v * 255.0 / 63.0)); }

std::vector<uint8_t> RgbOf(const uint8_t* pixels, const uint8_t* dac) {
  std::vector<uint8_t> rgb(kFrameBytes * 3);
  for (size_t i = 0; i < kFrameBytes; ++i) {
    // Each pixel is an index to three DAC components. A component of 32 becomes 129, since 32 *
    // 255 / 63 is 129.5 in binary-free terms rounded by lround.
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<uint8_t>(Scale6To8(dac[pixels[i] * 3 + c]));
  }
  return rgb;
}

bool ReadPng(const std::string& path, Png& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // libpng reports an error in any call below by jumping back here, where the reader and the file
  // are released. The rows vector is declared above this point so that the jump does not skip its
  // destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  out.palette.clear();
  if (png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i)
      out.palette.insert(out.palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
  }
  const size_t rowBytes = png_get_rowbytes(png, info);
  out.pixels.assign(rowBytes * out.height, 0);
  // The row pointers are taken after assign, which may move the buffer.
  for (int y = 0; y < out.height; ++y) rows.push_back(out.pixels.data() + y * rowBytes);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

bool ReadGif(const std::string& path, Gif& out) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) return false;
  if (DGifSlurp(gif) == GIF_ERROR) {
    DGifCloseFile(gif, &code);
    return false;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.globalColours.clear();
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      out.globalColours.insert(out.globalColours.end(), {c.Red, c.Green, c.Blue});
    }
  }
  // One canvas serves all frames, since a GIF frame may cover only the part that changed.
  std::vector<uint8_t> canvas(static_cast<size_t>(out.width) * out.height * 3, 0);
  out.frames.clear();
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& image = gif->SavedImages[n];
    // These defaults stand when a frame has no control block: no delay and no transparent index.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, n, &control);
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    // Checked before painting, because a frame reaching past the screen would write outside the
    // canvas.
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > out.width || d.Top + d.Height > out.height || map == nullptr) {
      DGifCloseFile(gif, &code);
      return false;
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        // A transparent pixel leaves what earlier frames painted there.
        if (index == control.TransparentColor) continue;
        // On a 320-wide screen, the first pixel of a frame at left 5, top 10 lands at (10 * 320 +
        // 5) * 3 = 9615.
        const size_t at = (static_cast<size_t>(d.Top + y) * out.width + d.Left + x) * 3;
        canvas[at] = map->Colors[index].Red;
        canvas[at + 1] = map->Colors[index].Green;
        canvas[at + 2] = map->Colors[index].Blue;
      }
    }
    // Stores a copy of the canvas, so later frames do not alter this one.
    out.frames.push_back({control.DelayTime, image.ImageDesc.ColorMap != nullptr, canvas});
  }
  DGifCloseFile(gif, &code);
  return true;
}

}  // namespace firedemo::test
