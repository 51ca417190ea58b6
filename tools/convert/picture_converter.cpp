// Pictures converted for the scene's roles: fitted or stretched, quantised, written as .uta.
#include "picture_converter.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

#include "driver/scene_layout.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "uta.h"

namespace firedemo::convert {

// The scene draws the mural at column 20, row 4 and the caption at column
// 131, row 56, so the rest of the screen is the most of them it shows. The
// chrome is laid on the screen, not on the ball: texture row = screen row,
// and each face's spans read along a row from its left end (from column 0
// right of the texture's width), so it is stretched over 200 rows to reach
// every row the ball can cover, 80 wide as the built-in one (up to 320 x 200
// asked for). All stay within the loader's 65535 pixels.
using namespace scene;
constexpr int kMuralWidth = kGraphicsWidth - kMuralX, kMuralHeight = kGraphicsHeight - kMuralY;
constexpr int kTextWidth = kGraphicsWidth - kTextX, kTextHeight = kGraphicsHeight - kTextY;
const Role kRoles[3] = {
    {"chrome", kChromeFile, kChromeColourCount, false, true, 80, 200, 320, 200, 2, 0, -1, -1},
    {"mural", kMuralFile, kMuralColourCount, true, false, kMuralWidth, kMuralHeight, kMuralWidth, kMuralHeight, 1, 15,
     kMuralX, kMuralY},
    {"text", kTextFile, kTextColourCount, true, false, kTextWidth, kTextHeight, kTextWidth, kTextHeight, 1, 0, kTextX,
     kTextY},
};

const Role* FindRole(const std::string& name) {
  for (const Role& role : kRoles) {
    if (name == role.name) return &role;
  }
  return nullptr;
}

namespace {

// Larger inputs are refused before decoding (each pixel takes 4 bytes).
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = 50000000;

// The hottest fire pixels reach the first 16 entries of the mural's range,
// so its entries 1 to 15 go on with the fire's magenta ramp (the picture
// may use them too); entry 0 is see-through and shows as its first step.
Colour6 FireColour(int i) { return {63, static_cast<uint8_t>(4 * i), 63}; }

uint8_t To6(uint8_t c) { return static_cast<uint8_t>((c * 63 + 127) / 255); }
// The 8-bit value libimagequant's 6-bit posterisation keeps for c6.
uint8_t Posterised(uint8_t c6) { return static_cast<uint8_t>(c6 << 2 | c6 >> 4); }

bool Same(const Colour6& a, const Colour6& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

int Distance(const Colour6& a, const uint8_t* rgb) {
  const int dr = DacTo8Bit(a.r) - rgb[0], dg = DacTo8Bit(a.g) - rgb[1], db = DacTo8Bit(a.b) - rgb[2];
  return dr * dr + dg * dg + db * db;
}

// Alpha made all or nothing: see-through below half for the overlays; the
// chrome has no see-through colour and is laid over black.
std::vector<uint8_t> Prepared(const RgbaPicture& in, bool transparent) {
  std::vector<uint8_t> px = in.pixels;
  for (size_t i = 0; i < px.size(); i += 4) {
    if (transparent) {
      if (px[i + 3] < 128) {
        std::memset(&px[i], 0, 4);
      } else {
        px[i + 3] = 255;
      }
    } else {
      for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>((px[i + c] * px[i + 3] + 127) / 255);
      px[i + 3] = 255;
    }
  }
  return px;
}

uint32_t Big32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
         static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}
int32_t Little(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[at + k]);
  return static_cast<int32_t>(v);
}

// A JPEG's size, from its first frame header.
bool JpegSize(const std::string& b, int& width, int& height) {
  auto byte = [&](size_t at) { return static_cast<uint8_t>(b[at]); };
  size_t at = 2;
  while (at + 4 <= b.size() && byte(at) == 0xFF) {
    const uint8_t marker = byte(at + 1);
    if (marker == 0xFF) {  // fill
      ++at;
      continue;
    }
    const size_t length = static_cast<size_t>(byte(at + 2)) << 8 | byte(at + 3);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return false;
      height = byte(at + 5) << 8 | byte(at + 6);
      width = byte(at + 7) << 8 | byte(at + 8);
      return true;
    }
    if (marker == 0xDA || marker == 0xD9) return false;  // the image data, or its end, before any frame
    at += (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 ? 2 : 2 + length;
  }
  return false;
}

// The size a PNG, JPEG, BMP or TGA header gives, when it gives 0 for a
// side: the decoder refuses such files as unknown, which would hide the
// reason.
bool ZeroSized(const std::string& b, int& width, int& height) {
  if (b.size() >= 3 && b.compare(0, 3, "\xff\xd8\xff") == 0) {
    if (!JpegSize(b, width, height)) return false;
  } else if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
    width = static_cast<int>(std::min<uint32_t>(Big32(b, 16), 0x7FFFFFFF));
    height = static_cast<int>(std::min<uint32_t>(Big32(b, 20), 0x7FFFFFFF));
  } else if (b.size() >= 26 && b.compare(0, 2, "BM") == 0) {
    width = Little(b, 18, 4);
    height = Little(b, 22, 4);
  } else if (b.size() >= 18 && static_cast<uint8_t>(b[1]) <= 1 &&
             std::string("\x01\x02\x03\x09\x0a\x0b").find(b[2]) != std::string::npos) {
    width = Little(b, 12, 2);
    height = Little(b, 14, 2);
  } else {
    return false;
  }
  return width == 0 || height == 0;
}

// libimagequant shares its work among OpenMP threads, whose sums can come
// in any order; on one thread the same input always gives the same bytes.
// OpenMP comes with the library (when it was built with it), so it is
// looked up rather than linked.
void OneThread() {
  using SetThreads = void (*)(int);
  if (void* set = dlsym(RTLD_DEFAULT, "omp_set_num_threads")) reinterpret_cast<SetThreads>(set)(1);
}

}  // namespace

bool DecodePicture(const std::string& bytes, RgbaPicture& picture, std::string& error) {
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
  int w = 0, h = 0, channels = 0;
  if (bytes.empty()) {
    error = "the file is empty";
    return false;
  }
  if (ZeroSized(bytes, w, h)) {
    error = "the picture has no pixels (" + std::to_string(w) + " x " + std::to_string(h) + ")";
    return false;
  }
  if (stbi_info_from_memory(data, size, &w, &h, &channels) == 0) {
    const std::string reason = stbi_failure_reason() ? stbi_failure_reason() : "";
    error = reason == "unknown image type" ? "not a PNG, JPEG, TGA or BMP picture"
                                           : "damaged or unsupported picture (" + reason + ")";
    return false;
  }
  if (w > kMaxSide || h > kMaxSide || static_cast<int64_t>(w) * h > kMaxPixels) {
    error = "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + ", at most " +
            std::to_string(kMaxSide) + " a side and 50 million pixels)";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
  if (pixels == nullptr) {
    error = std::string("damaged or unsupported picture (") + stbi_failure_reason() + ")";
    return false;
  }
  picture.width = w;
  picture.height = h;
  picture.pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

void FitSize(int width, int height, const PictureOptions& options, int& outWidth, int& outHeight) {
  const Role& role = *options.role;
  const int left = options.column >= 0 ? options.column - role.column : 0;
  const int top = options.row >= 0 ? options.row - role.row : 0;
  const int boxW = std::clamp(options.boxWidth > 0 ? options.boxWidth : role.width, role.minSide, role.maxWidth - left);
  const int boxH =
      std::clamp(options.boxHeight > 0 ? options.boxHeight : role.height, role.minSide, role.maxHeight - top);
  if (role.fill) {
    outWidth = boxW;
    outHeight = boxH;
    return;
  }
  const double shownHeight = options.squeeze ? height * 5.0 / 6.0 : height;
  const double scale = std::min({1.0, boxW / static_cast<double>(width), boxH / shownHeight});
  auto side = [&](double v, int box) {
    return std::clamp(static_cast<int>(std::lround(v * scale)), std::max(1, role.minSide), box);
  };
  outWidth = side(width, boxW);
  outHeight = side(shownHeight, boxH);
}

RgbaPicture ScalePicture(const RgbaPicture& in, int width, int height) {
  if (width == in.width && height == in.height) return in;
  RgbaPicture out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  // sRGB-aware and weighted by alpha, so see-through pixels lend no colour.
  stbir_resize_uint8_srgb(in.pixels.data(), in.width, in.height, 0, out.pixels.data(), width, height, 0, 4, 3, 0);
  return out;
}

bool QuantisePicture(const RgbaPicture& in, const PictureOptions& options, IndexedPicture& out, std::string& error) {
  const Role& role = *options.role;
  OneThread();
  std::vector<uint8_t> px = Prepared(in, role.transparent);
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, role.colours);
  liq_set_min_posterization(attr, 2);  // the colour table keeps 6 bits
  liq_set_speed(attr, 3);
  liq_image* image = liq_image_create_rgba(attr, px.data(), in.width, in.height, 0);
  if (role.transparent && image != nullptr) liq_image_add_fixed_color(image, liq_color{0, 0, 0, 0});
  const bool fire = role.fireEntries > 0;
  for (int i = 1; i <= role.fireEntries && image != nullptr; ++i) {
    const Colour6 c = FireColour(i);
    liq_image_add_fixed_color(image, liq_color{Posterised(c.r), Posterised(c.g), Posterised(c.b), 255});
  }
  liq_result* result = nullptr;
  std::vector<uint8_t> mapped(static_cast<size_t>(in.width) * in.height);
  const bool ok = image != nullptr && liq_image_quantize(image, attr, &result) == LIQ_OK &&
                  liq_set_dithering_level(result, options.dither ? 1.0f : 0.0f) == LIQ_OK &&
                  liq_write_remapped_image(result, image, mapped.data(), mapped.size()) == LIQ_OK;
  std::vector<Colour6> colours;
  int seeThrough = -1;
  if (ok) {
    const liq_palette* palette = liq_get_palette(result);
    for (unsigned i = 0; i < palette->count; ++i) {
      const liq_color& c = palette->entries[i];
      if (c.a == 0 && seeThrough < 0) seeThrough = static_cast<int>(i);
      colours.push_back({To6(c.r), To6(c.g), To6(c.b)});
    }
  }
  if (result != nullptr) liq_result_destroy(result);
  if (image != nullptr) liq_image_destroy(image);
  liq_attr_destroy(attr);
  if (!ok || (role.transparent && seeThrough < 0)) {
    error = "the colours could not be reduced";
    return false;
  }

  // Entry order: the see-through entry first, then the fire's steps, then
  // the rest as the quantiser gave them.
  std::vector<int> order;
  if (role.transparent) order.push_back(seeThrough);
  if (fire) {
    for (int i = 1; i <= role.fireEntries; ++i) {
      for (int k = 0; k < static_cast<int>(colours.size()); ++k) {
        if (k != seeThrough && Same(colours[k], FireColour(i)) &&
            std::find(order.begin(), order.end(), k) == order.end()) {
          order.push_back(k);
          break;
        }
      }
      if (static_cast<int>(order.size()) != i + 1) {
        error = "the colours could not be reduced (a fire colour went missing)";
        return false;
      }
    }
  }
  for (int k = 0; k < static_cast<int>(colours.size()); ++k) {
    if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
  }
  std::vector<uint8_t> newIndex(colours.size());
  out.colours.clear();
  for (size_t n = 0; n < order.size(); ++n) {
    newIndex[order[n]] = static_cast<uint8_t>(n);
    out.colours.push_back(colours[order[n]]);
  }
  if (role.transparent) out.colours[0] = fire ? FireColour(0) : Colour6{0, 0, 0};

  out.width = in.width;
  out.height = in.height;
  out.pixels.resize(mapped.size());
  for (size_t i = 0; i < mapped.size(); ++i) {
    uint8_t index = newIndex[mapped[i]];
    const uint8_t* rgba = &px[i * 4];
    if (role.transparent && (rgba[3] == 0) != (index == 0)) {
      // See-through exactly where the picture is: else the nearest opaque colour.
      index = 0;
      if (rgba[3] != 0) {
        index = 1;
        for (size_t k = 2; k < out.colours.size(); ++k) {
          if (Distance(out.colours[k], rgba) < Distance(out.colours[index], rgba)) index = static_cast<uint8_t>(k);
        }
      }
    }
    out.pixels[i] = index;
  }
  return true;
}

std::string EncodeUta(const IndexedPicture& picture) {
  std::vector<uint8_t> colourMap;
  for (const Colour6& c : picture.colours) {
    // The loader keeps the top six bits; other programs see the colour
    // the demo shows.
    colourMap.insert(colourMap.end(), {DacTo8Bit(c.b), DacTo8Bit(c.g), DacTo8Bit(c.r)});
  }
  return uta::Encode(picture.width, picture.height, colourMap, picture.pixels);
}

IndexedPicture Padded(const IndexedPicture& picture, int left, int top) {
  IndexedPicture out{picture.width + left, picture.height + top, picture.colours, {}};
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(&picture.pixels[static_cast<size_t>(y) * picture.width], picture.width,
                &out.pixels[static_cast<size_t>(y + top) * out.width + left]);
  }
  return out;
}

bool ConvertPicture(const std::string& bytes, const PictureOptions& options, IndexedPicture& out, std::string& error) {
  RgbaPicture decoded;
  if (!DecodePicture(bytes, decoded, error)) return false;
  int width = 0, height = 0;
  FitSize(decoded.width, decoded.height, options, width, height);
  IndexedPicture picture;
  if (!QuantisePicture(ScalePicture(decoded, width, height), options, picture, error)) return false;
  const Role& role = *options.role;
  out = Padded(picture, options.column >= 0 ? options.column - role.column : 0,
               options.row >= 0 ? options.row - role.row : 0);
  return true;
}

}  // namespace firedemo::convert
