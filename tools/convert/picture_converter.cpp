// Pictures converted for the scene's roles: fitted or stretched, quantised, written as .uta.
#include "picture_converter.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <unordered_map>
#include <utility>

#include "driver/scene_layout.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "picture_file.h"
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
// A picture whose most common colours, as many as the role has room for,
// cover this share (per cent) of its opaque pixels is drawn in them alone:
// a caption of white on black stays white on black, the greys of its
// edges and of scaling going to the nearer.
constexpr size_t kMainColoursShare = 80;
// --see-through auto takes the border's colour when this share (per cent)
// of the border is of it.
constexpr size_t kBorderShare = 90;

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

// libimagequant shares its work among OpenMP threads, whose sums can come
// in any order; on one thread the same input always gives the same bytes.
// OpenMP comes with the library (when it was built with it), so it is
// looked up rather than linked. WebAssembly's build of it has no threads.
void OneThread() {
#ifndef __EMSCRIPTEN__
  using SetThreads = void (*)(int);
  if (void* set = dlsym(RTLD_DEFAULT, "omp_set_num_threads")) reinterpret_cast<SetThreads>(set)(1);
#endif
}

}  // namespace

bool DecodePicture(const std::string& bytes, RgbaPicture& picture, std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty";
    return false;
  }
  const PictureFormat format = FormatOf(bytes);
  int w = 0, h = 0, channels = 0;
  if (!DeclaredSize(bytes, format, w, h, error)) return false;
  if (w == 0 || h == 0) {
    error = "the picture has no pixels (" + std::to_string(w) + " x " + std::to_string(h) + ")";
    return false;
  }
  if (w > kMaxSide || h > kMaxSide || static_cast<int64_t>(w) * h > kMaxPixels) {
    error = "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + ", at most " +
            std::to_string(kMaxSide) + " a side and 50 million pixels)";
    return false;
  }
  if (!DataMatchesHeader(bytes, format, w, h, error)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
  stbi_uc* pixels = stbi_info_from_memory(data, size, &w, &h, &channels) != 0
                        ? stbi_load_from_memory(data, size, &w, &h, &channels, 4)
                        : nullptr;
  if (pixels == nullptr && format == PictureFormat::kJpeg && bytes.find("\xff\xd9") == std::string::npos) {
    error = "a cut JPEG: the file ends before its data does";
    return false;
  }
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    error = std::string("a damaged or unsupported ") + FormatName(format) + " picture (" +
            (reason != nullptr ? reason : "unreadable") + ")";
    return false;
  }
  picture.width = w;
  picture.height = h;
  picture.pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  if (format == PictureFormat::kJpeg) picture = Oriented(picture, JpegOrientation(bytes));
  return true;
}

RgbaPicture Oriented(const RgbaPicture& in, int orientation) {
  if (orientation <= 1 || orientation > 8) return in;
  const bool across = orientation >= 5;  // a quarter turn: rows become columns
  RgbaPicture out{across ? in.height : in.width, across ? in.width : in.height, {}};
  out.pixels.resize(in.pixels.size());
  const int W = in.width, H = in.height;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // The stored pixel shown at x, y for each of EXIF's eight orientations.
      const int from[9][2] = {{0, 0}, {x, y},         {W - 1 - x, y},         {W - 1 - x, H - 1 - y}, {x, H - 1 - y},
                              {y, x}, {y, H - 1 - x}, {W - 1 - y, H - 1 - x}, {W - 1 - y, x}};
      const int sx = from[orientation][0], sy = from[orientation][1];
      std::memcpy(&out.pixels[(static_cast<size_t>(y) * out.width + x) * 4],
                  &in.pixels[(static_cast<size_t>(sy) * W + sx) * 4], 4);
    }
  }
  return out;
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

bool ParseSeeThrough(const std::string& text, int& seeThrough) {
  if (text == "auto" || text == "white" || text == "black") {
    seeThrough = text == "auto" ? kSeeThroughBorder : text == "white" ? 0xFFFFFF : 0;
    return true;
  }
  const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  seeThrough = static_cast<int>(std::stoul(hex, nullptr, 16));
  return true;
}

bool ApplySeeThrough(RgbaPicture& picture, const PictureOptions& options, std::string& error) {
  if (options.seeThrough == kNoSeeThrough) return true;
  uint8_t* px = picture.pixels.data();
  const int w = picture.width, h = picture.height;
  auto near = [](const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) <= kSeeThroughReach && std::abs(a[1] - b[1]) <= kSeeThroughReach &&
           std::abs(a[2] - b[2]) <= kSeeThroughReach;
  };
  uint8_t colour[3] = {static_cast<uint8_t>(options.seeThrough >> 16 & 0xFF),
                       static_cast<uint8_t>(options.seeThrough >> 8 & 0xFF),
                       static_cast<uint8_t>(options.seeThrough & 0xFF)};
  if (options.seeThrough == kSeeThroughBorder) {
    // The border's commonest colour, when nearly all the border is near it
    // (the picture itself may touch an edge here and there).
    std::vector<const uint8_t*> border;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; x += (y == 0 || y == h - 1 || x == w - 1) ? 1 : w - 1) {
        border.push_back(&px[(static_cast<size_t>(y) * w + x) * 4]);
      }
    }
    std::unordered_map<uint32_t, size_t> counts;
    uint32_t commonest = 0;
    size_t most = 0;
    for (const uint8_t* p : border) {
      const uint32_t c = static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
      const size_t n = ++counts[c];
      if (n > most || (n == most && c < commonest)) most = n, commonest = c;
    }
    colour[0] = static_cast<uint8_t>(commonest >> 16);
    colour[1] = static_cast<uint8_t>(commonest >> 8);
    colour[2] = static_cast<uint8_t>(commonest);
    const size_t nearBy = static_cast<size_t>(
        std::count_if(border.begin(), border.end(), [&](const uint8_t* p) { return near(p, colour); }));
    if (nearBy * 100 < border.size() * kBorderShare) {
      char text[64];
      std::snprintf(text, sizeof text, "its commonest, #%02x%02x%02x, is %zu%% of it", colour[0], colour[1], colour[2],
                    nearBy * 100 / border.size());
      error = std::string("--see-through auto: the picture's border is not of one colour (") + text +
              "): name the colour instead";
      return false;
    }
  }
  for (size_t i = 0; i < picture.pixels.size(); i += 4) {
    if (near(&px[i], colour)) px[i + 3] = 0;
  }
  return true;
}

bool KeepOwnColours(const RgbaPicture& original, const RgbaPicture& scaled, const PictureOptions& options,
                    IndexedPicture& out) {
  const Role& role = *options.role;
  const size_t room = static_cast<size_t>(role.colours - (role.transparent ? 1 : 0) - role.fireEntries);
  // Each opaque colour's count and first place.
  std::unordered_map<uint32_t, std::pair<size_t, size_t>> counts;
  const std::vector<uint8_t> px = Prepared(original, role.transparent);
  size_t opaque = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] == 0) continue;
    ++opaque;
    auto& c = counts.try_emplace(static_cast<uint32_t>(px[i] << 16 | px[i + 1] << 8 | px[i + 2]), 0, i).first->second;
    ++c.first;
  }
  std::vector<std::pair<uint32_t, std::pair<size_t, size_t>>> byCount(counts.begin(), counts.end());
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
    return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second < b.second.second;
  });
  if (byCount.size() > room) byCount.resize(room);
  size_t covered = 0;
  for (const auto& c : byCount) covered += c.second.first;
  if (byCount.empty() || covered * 100 < opaque * kMainColoursShare) return false;

  std::vector<std::array<int, 3>> own;
  for (const auto& c : byCount) {
    own.push_back(
        {static_cast<int>(c.first >> 16), static_cast<int>(c.first >> 8 & 0xFF), static_cast<int>(c.first & 0xFF)});
  }
  out = IndexedPicture{scaled.width, scaled.height, {}, {}};
  if (role.transparent) out.colours.push_back(role.fireEntries > 0 ? FireColour(0) : Colour6{0, 0, 0});
  for (int i = 1; i <= role.fireEntries; ++i) out.colours.push_back(FireColour(i));
  const size_t first = out.colours.size();
  for (const auto& c : own) {
    out.colours.push_back(
        {To6(static_cast<uint8_t>(c[0])), To6(static_cast<uint8_t>(c[1])), To6(static_cast<uint8_t>(c[2]))});
  }
  const std::vector<uint8_t> shown = Prepared(scaled, role.transparent);
  out.pixels.resize(static_cast<size_t>(scaled.width) * scaled.height);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = &shown[i * 4];
    size_t best = 0;
    int bestDistance = INT32_MAX;
    for (size_t k = 0; k < own.size() && p[3] != 0; ++k) {
      const int dr = own[k][0] - p[0], dg = own[k][1] - p[1], db = own[k][2] - p[2];
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) bestDistance = d, best = k;
    }
    out.pixels[i] = static_cast<uint8_t>(p[3] == 0 ? 0 : first + best);
  }
  return true;
}

double BallCover(const IndexedPicture& overlay, const Role& role) {
  if (!role.transparent) return 0;
  // The engine's projection (centre 160, 100, eye 256 before the screen)
  // of the built-in ball's bounding box at its start.
  constexpr double kDepth = kBallStartZ + 256.0;
  const int centreX = static_cast<int>(160 + 256.0 * kBallStartX / kDepth);
  const int centreY = static_cast<int>(100 + 256.0 * kBallStartY / kDepth);
  const int reach = static_cast<int>(59 * 256.0 / kDepth);
  int hidden = 0, all = 0;
  for (int y = centreY - reach; y <= centreY + reach; ++y) {
    for (int x = centreX - reach; x <= centreX + reach; ++x) {
      ++all;
      const int px = x - role.column, py = y - role.row;
      if (px >= 0 && py >= 0 && px < overlay.width && py < overlay.height &&
          overlay.pixels[static_cast<size_t>(py) * overlay.width + px] != 0) {
        ++hidden;
      }
    }
  }
  return static_cast<double>(hidden) / all;
}

std::string PictureSummary(const IndexedPicture& picture, const PictureReport& report, const PictureOptions& options) {
  std::string summary = std::to_string(picture.width) + " x " + std::to_string(picture.height) + ", " +
                        std::to_string(report.shownColours) + (report.shownColours == 1 ? " colour" : " colours");
  if (report.keptColours) summary += " (its own, kept)";
  if (report.madeSmallerByAt) summary += "; made smaller to fit between --at and the screen's edges";
  if (report.ballCover >= 0.5) {
    char share[16];
    std::snprintf(share, sizeof share, "%.0f%%", report.ballCover * 100);
    summary += std::string("; it hides ") + share + " of the ball's place" +
               (options.seeThrough == kNoSeeThrough ? " (--see-through makes a plain background see-through)" : "");
  }
  return summary;
}

bool ConvertPicture(const std::string& bytes, const PictureOptions& options, IndexedPicture& out, std::string& error,
                    PictureReport* report) {
  RgbaPicture decoded;
  if (!DecodePicture(bytes, decoded, error) || !ApplySeeThrough(decoded, options, error)) return false;
  int width = 0, height = 0;
  FitSize(decoded.width, decoded.height, options, width, height);
  const RgbaPicture scaled = ScalePicture(decoded, width, height);
  IndexedPicture picture;
  const bool kept = KeepOwnColours(decoded, scaled, options, picture);
  if (!kept && !QuantisePicture(scaled, options, picture, error)) return false;
  const Role& role = *options.role;
  out = Padded(picture, options.column >= 0 ? options.column - role.column : 0,
               options.row >= 0 ? options.row - role.row : 0);
  if (report != nullptr) {
    PictureOptions atTheScenes = options;
    atTheScenes.column = atTheScenes.row = -1;
    int freeWidth = 0, freeHeight = 0;
    FitSize(decoded.width, decoded.height, atTheScenes, freeWidth, freeHeight);
    report->shownColours = static_cast<int>(out.colours.size()) - (role.transparent ? 1 : 0);
    report->keptColours = kept;
    report->madeSmallerByAt = freeWidth > width || freeHeight > height;
    report->ballCover = BallCover(out, role);
  }
  return true;
}

}  // namespace firedemo::convert
