// The demo's own data files: a chrome ball, its reflection texture, the
// title mural and the key caption.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/scene_layout.h"

namespace firedemo::assets {

struct Rgb {
  uint8_t r, g, b;  // 8 bits each; the loader keeps the top 6
};

// A colour-mapped picture: one colour-map index per pixel, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> colours;
  std::vector<uint8_t> pixels;  // (x, y) at x + y * width

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Vertex {
  int x, y, z;
};
struct Triangle {
  Vertex v[3];
};

constexpr int kTextureSlot = scene::kChromeSlot;  // the image slot every face names

// The pictures of chrome.uta (the ball's texture), mural.uta (the title)
// and text.uta (the keys' caption), each within its colour range.
Picture MakeChrome();
Picture MakeMural();
Picture MakeCaption();
// The faces of ball.mdl, each wound the same way as seen from outside.
std::vector<Triangle> MakeBall();
// size x size; the colour after the chrome's colours is see-through.
Picture MakeIcon(int size);

// 5 x 7 glyphs, bit 4 of a row is the leftmost column.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
const uint8_t* GlyphRows(char c);  // nullptr for a space

// Uncompressed colour-mapped TGA, 8 bits a pixel, top row first.
bool WriteTga(const std::string& path, const Picture& picture);
// One face a line: three vertices, then the image slot.
bool WriteModel(const std::string& path, const std::vector<Triangle>& faces);

}  // namespace firedemo::assets
