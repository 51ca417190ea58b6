// The three pictures: the ball's reflection texture, the title mural and
// the key caption.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"

namespace firedemo::assets {

namespace {

// Where the ball lies on the screen at its start: centre row 77, about 34
// rows from the centre to the top and bottom (radius 60 at depth 200).
constexpr int kBallCentreRow = 77;
constexpr int kBallScreenRadius = 34;

Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void AddRamp(std::vector<Rgb>& colours, Rgb from, Rgb to, int count) {
  for (int i = 0; i < count; ++i) colours.push_back(Mix(from, to, static_cast<double>(i) / (count - 1)));
}

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// A coverage field, 0 outside and 1 inside.
struct Field {
  int width, height;
  std::vector<double> v;
  Field(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0) {}
  double At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0;
    return v[static_cast<size_t>(y) * width + x];
  }
  double& Ref(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
};

// How text is set: each glyph pixel scaleX by scaleY, widened by `bold`
// on every side, glyphs `gap` pixels apart.
struct Lettering {
  int scaleX, scaleY, bold, gap;
  int Advance() const { return kGlyphWidth * scaleX + 2 * bold + gap; }
  int Width(const std::string& text) const { return static_cast<int>(text.size()) * Advance() - gap; }
  int Height() const { return kGlyphHeight * scaleY + 2 * bold; }
};

// Text with its top left corner at (left, top).
void StampText(Field& field, const std::string& text, int left, int top, const Lettering& l) {
  int x0 = left + l.bold;
  for (char c : text) {
    if (const uint8_t* rows = GlyphRows(c)) {
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          if (!(rows[gy] & (0x10 >> gx))) continue;
          for (int y = -l.bold; y < l.scaleY + l.bold; ++y) {
            for (int x = -l.bold; x < l.scaleX + l.bold; ++x) {
              field.Ref(x0 + gx * l.scaleX + x, top + l.bold + gy * l.scaleY + y) = 1.0;
            }
          }
        }
      }
    }
    x0 += l.Advance();
  }
}

Field BoxBlur(const Field& in, int radius) {
  Field across(in.width, in.height), out(in.width, in.height);
  const double n = 2 * radius + 1;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      double s = 0;
      for (int d = -radius; d <= radius; ++d) s += in.At(x + d, y);
      across.Ref(x, y) = s / n;
    }
  }
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      double s = 0;
      for (int d = -radius; d <= radius; ++d) s += across.At(x, y + d);
      out.Ref(x, y) = s / n;
    }
  }
  return out;
}

// Within `radius` of a covered pixel (for radius 1: the 8 neighbours).
bool Near(const Field& f, int x, int y, int radius) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (dx * dx + dy * dy <= radius * radius + radius && f.At(x + dx, y + dy) >= 0.5) return true;
    }
  }
  return false;
}

}  // namespace

// Chrome reflects the world: sky above the horizon, ground below. The
// rasteriser reads texture row = screen row, so the rows are laid out for
// the rows the ball covers; 200 rows keep the texture from wrapping on the
// screen. Along a row, each span of a face right of column 78 starts at
// texture column 0: facets run from a bright edge to darker, so the ball
// looks cut. The pattern repeats every 26 columns for spans further left,
// which start at their own screen column.
Picture MakeChrome() {
  Picture p(80, 200);
  AddRamp(p.colours, {16, 28, 96}, {200, 224, 255}, 9);  // 0-8: sky, high to low
  p.colours.push_back({255, 255, 255});                  // 9: horizon glare
  AddRamp(p.colours, {36, 20, 12}, {236, 176, 104}, 9);  // 10-18: ground, near to far
  p.colours.push_back({255, 250, 230});                  // 19: edge glint
  constexpr int kSky = 0, kHorizon = 9, kGround = 10, kRampLast = 8, kGlint = 19, kFacetPeriod = 26;

  for (int y = 0; y < p.height; ++y) {
    // -1 at the ball's top row, 1 at its bottom row.
    const double t = static_cast<double>(y - kBallCentreRow) / kBallScreenRadius;
    int first = kHorizon, last = kHorizon;
    double along = 0;  // 0 to 1 along the row's ramp
    if (t < 0.1) {
      first = kSky, last = kSky + kRampLast, along = (t + 1.1) / 1.2;
    } else if (t >= 0.2) {
      first = kGround, last = kGround + kRampLast, along = (t - 0.2) / 0.8;
    }
    const int base = first + Clamp(static_cast<int>(std::lround(along * (last - first))), 0, last - first);
    for (int x = 0; x < p.width; ++x) {
      const int phase = x % kFacetPeriod;
      const int shift = Clamp(static_cast<int>(std::lround(2.0 - phase / 8.0)), -2, 2);
      p.At(x, y) = static_cast<uint8_t>(phase == 0 ? kGlint : Clamp(base + shift, first, last));
    }
  }
  return p;
}

// "FIREDEMO" in bold bevelled chrome letters with a dark rim, across the
// fire's width (screen columns 20 to 290) and above the ball (rows 4 to 39).
Picture MakeMural() {
  const std::string title = "FIREDEMO";
  const Lettering lettering = {5, 4, 1, 4};
  constexpr int kTop = 2;
  // From column kMuralX to its mirror image about the fire's middle: 271.
  Picture p(scene::kMirrorAxis - 2 * scene::kMuralX + 1, 36);
  // 0-15 continue the magenta fire ramp (entry 0 is also the see-through
  // colour), for the hottest fire pixels that reach these entries.
  for (int i = 0; i < 16; ++i) p.colours.push_back({252, static_cast<uint8_t>(i * 16), 252});
  p.colours.push_back({20, 4, 28});  // 16: rim and shadow
  constexpr int kRim = 16, kSky = 17, kGround = 48, kShades = 31;
  AddRamp(p.colours, {24, 40, 120}, {240, 248, 255}, kShades);  // 17-47
  AddRamp(p.colours, {48, 24, 8}, {255, 200, 120}, kShades);    // 48-78

  Field hard(p.width, p.height);
  StampText(hard, title, (p.width - lettering.Width(title)) / 2, kTop, lettering);
  const Field shape = BoxBlur(BoxBlur(hard, 1), 1);  // rounded corners
  const Field relief = BoxBlur(shape, 2);            // for the bevel's slope

  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (shape.At(x, y) >= 0.5) {
        const double t = static_cast<double>(y - kTop) / lettering.Height();
        // Light from the top left: slopes facing it are brighter.
        const double slope = (relief.At(x + 1, y) - relief.At(x - 1, y)) + (relief.At(x, y + 1) - relief.At(x, y - 1));
        const double lit = std::clamp(t < 0.55 ? 0.05 + t * 1.5 : (t - 0.55) * 1.6, 0.0, 1.0);
        const int shade = Clamp(static_cast<int>(std::lround((lit + slope) * (kShades - 1))), 0, kShades - 1);
        p.At(x, y) = static_cast<uint8_t>((t < 0.55 ? kSky : kGround) + shade);
      } else if (Near(shape, x, y, 1) || Near(shape, x - 2, y - 2, 1)) {
        p.At(x, y) = kRim;
      }
    }
  }
  return p;
}

// The keys, in pale letters with a black outline so they read over the
// fire, centred under the ball (column 216).
Picture MakeCaption() {
  const std::string lines[] = {"J K I M Z A  MOVE", "ESC  QUITS"};
  constexpr int kLeft = scene::kTextX, kTop = scene::kTextY, kBallColumn = 216, kFirstRow = 122, kLineStep = 11;
  const Lettering kSmall = {1, 1, 0, 1};
  Picture p(170, 90);
  p.colours = {{0, 0, 0}, {0, 0, 0}, {255, 244, 160}};  // see-through, outline, letters
  Field letters(p.width, p.height);
  for (int i = 0; i < 2; ++i) {
    const int width = kSmall.Width(lines[i]);
    StampText(letters, lines[i], kBallColumn - kLeft - width / 2, kFirstRow - kTop + i * kLineStep, kSmall);
  }
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (letters.At(x, y) >= 0.5) {
        p.At(x, y) = 2;
      } else if (Near(letters, x, y, 1)) {
        p.At(x, y) = 1;
      }
    }
  }
  return p;
}

}  // namespace firedemo::assets
