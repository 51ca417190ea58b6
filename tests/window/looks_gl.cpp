// The window's GPU drawing (window_gl.h) against the software forms: looks_gl PICTURE.png runs in an X display
// (Xvfb: Mesa's software OpenGL), on OpenGL 2.1 and on OpenGL ES 2 where each can be made, and draws the
// picture at several sizes both ways. Crisp must be exact; crt within 2 per channel and a mean of 0.05; blend
// mixes the earlier picture in. Status 0 when every case holds, 1 when one does not, 77 when no context of
// either kind can be made (the test is then skipped).
// looks_gl --compare crisp|crt WINDOW.ppm PICTURE.png compares a screenshot of the window with the software
// form of the picture it showed (F12's), within the same tolerance: status 0 or 1.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/png_reader.h"
#include "host/window_gl.h"
#include "pc/pc.h"
#include "present/presenter.h"

namespace {

using namespace firedemo;

constexpr int kMaxWidth = 1920, kMaxHeight = 1200;
constexpr PixelFormat kRgba = {0, 8, 16, 0xFF000000u};  // the bytes glReadPixels gives, on a little-endian machine

std::vector<uint8_t> frame(kVideoMemorySize);
machine::Dac dac = {}, inverse = {};  // the picture's colours, and the same inverted (the earlier picture in blend)

struct Case {
  const char* what;
  Look look;
  int width, height;
  ScalerLayout layout;
  double ratio;
  double share;  // of the earlier picture
  int largest;   // per channel
  double mean;
};

// Two refreshes: the inverted colours, then the picture's own; the presenter keeps both.
void Take(Presenter& presenter, const Case& c) {
  presenter.SetLook(c.look);
  presenter.SetLayout(c.layout);
  presenter.SetPixelRatio(c.ratio);
  presenter.Take(frame.data(), inverse, 0, 0, 1);
  presenter.Take(frame.data(), dac, 1, 2, 2);
}

// What the software form draws, the earlier picture mixed in (as each source pixel's colour) where it is.
std::vector<uint8_t> Software(const Case& c) {
  std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * 4, 0);
  if (c.share == 0 || c.share == 1) {
    Presenter presenter;
    Take(presenter, c);
    if (c.share == 1) presenter.Take(frame.data(), inverse, 2, 3, 3);
    presenter.Paint(out.data(), c.width * 4, c.width, c.height, kRgba);
    return out;
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    uint32_t colour = kRgba.opaque;
    for (int k = 0; k < 3; ++k) {
      const double mixed = (1 - c.share) * DacTo8Bit(dac[i][k]) + c.share * DacTo8Bit(inverse[i][k]);
      colour |= static_cast<uint32_t>(mixed + 0.5) << (8 * k);
    }
    colours[i] = colour;
  }
  for (size_t i = 0; i < out.size(); i += 4) out[i + 3] = 0xFF;  // the black bars
  WindowScaler scaler;
  scaler.Resize(c.width, c.height, c.layout);
  scaler.Draw(frame.data(), colours, out.data(), c.width * 4);
  return out;
}

bool Holds(const Case& c, const std::vector<uint8_t>& drawn) {
  const std::vector<uint8_t> software = Software(c);
  int largest = 0;
  double sum = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (i % 4 == 3) continue;
    const int d = std::abs(drawn[i] - software[i]);
    largest = std::max(largest, d);
    sum += d;
  }
  const double mean = sum / (3.0 * c.width * c.height);
  const bool ok = largest <= c.largest && mean <= c.mean;
  std::printf("  %s %dx%d at %gx: largest difference %d, mean %.4f%s\n", c.what, c.width, c.height, c.ratio, largest,
              mean, ok ? "" : "  (beyond the tolerance)");
  return ok;
}

bool DrawnHolds(const Case& c) {
  Presenter presenter;
  Take(presenter, c);
  window_gl::Draw(presenter, c.share, c.width, c.height);
  return Holds(c, window_gl::ReadPixels(c.width, c.height));
}

// A binary PPM's pixels as RGBA.
bool ReadPpm(const char* path, int& width, int& height, std::vector<uint8_t>& rgba) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  int maximum = 0;
  const bool header = std::fscanf(file, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255 &&
                      std::fgetc(file) != EOF && width > 0 && height > 0 && width <= 8192 && height <= 8192;
  std::vector<uint8_t> rgb(header ? static_cast<size_t>(width) * height * 3 : 0);
  const bool whole = header && std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
  std::fclose(file);
  rgba.assign(rgb.size() / 3 * 4, 0xFF);
  for (size_t i = 0; i < rgb.size() / 3; ++i) std::copy(&rgb[i * 3], &rgb[i * 3 + 3], &rgba[i * 4]);
  return whole;
}

int CompareScreenshot(const std::string& look, const char* shot) {
  Case c = {"window", look == "crt" ? Look::kCrt : Look::kCrisp, 0, 0, {}, 1, 0, 0, 0};
  if (c.look == Look::kCrt) c.largest = 2, c.mean = 0.05;
  std::vector<uint8_t> drawn;
  if (!ReadPpm(shot, c.width, c.height, drawn)) {
    std::fprintf(stderr, "looks_gl: %s is not a whole binary PPM\n", shot);
    return 2;
  }
  return Holds(c, drawn) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool compare = argc == 5 && std::string(argv[1]) == "--compare";
  if (argc != 2 && !compare) {
    std::fprintf(stderr, "usage: looks_gl PICTURE.png\n       looks_gl --compare crisp|crt WINDOW.ppm PICTURE.png\n");
    return 2;
  }
  std::string error;
  if (!ReadIndexedPng(argv[argc - 1], frame.data(), dac, error)) {
    std::fprintf(stderr, "looks_gl: %s\n", error.c_str());
    return 2;
  }
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) inverse[i][k] = static_cast<uint8_t>(63 - dac[i][k]);
  }
  if (compare) return CompareScreenshot(argv[2], argv[3]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "looks_gl: no display: %s\n", SDL_GetError());
    return 77;
  }
  const ScalerLayout fill, whole{true, false}, square{false, true};
  const Case cases[] = {
      {"crisp", Look::kCrisp, 640, 480, fill, 1, 0, 0, 0},
      {"crisp", Look::kCrisp, 1280, 960, fill, 1, 0, 0, 0},
      {"crisp", Look::kCrisp, 1920, 1080, fill, 1, 0, 0, 0},
      {"crisp", Look::kCrisp, 1600, 1200, fill, 1, 0, 0, 0},
      {"crisp", Look::kCrisp, 333, 251, fill, 1, 0, 0, 0},
      {"crisp --integer", Look::kCrisp, 1366, 768, whole, 1, 0, 0, 0},
      {"crisp square", Look::kCrisp, 1000, 700, square, 1, 0, 0, 0},
      {"crt", Look::kCrt, 640, 480, fill, 1, 0, 2, 0.05},
      {"crt", Look::kCrt, 1280, 960, fill, 1, 0, 2, 0.05},
      {"crt", Look::kCrt, 1920, 1080, fill, 1, 0, 2, 0.05},
      {"crt", Look::kCrt, 1600, 1200, fill, 1, 0, 2, 0.05},
      {"crt", Look::kCrt, 1280, 960, fill, 2, 0, 2, 0.05},
      {"crt", Look::kCrt, 600, 390, fill, 1, 0, 2, 0.05},
      // Blend: a quarter of the earlier picture mixed in (a tie may round either way), and all of it.
      {"crisp blend 0.25", Look::kCrisp, 1280, 960, fill, 1, 0.25, 1, 0.05},
      {"crisp blend 1", Look::kCrisp, 1000, 750, fill, 1, 1, 0, 0},
      {"crt blend 1", Look::kCrt, 1280, 960, fill, 1, 1, 2, 0.05},
  };
  bool within = true, drew = false;
  for (const bool es : {false, true}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
    SDL_Window* window = SDL_CreateWindow("looks_gl", 0, 0, kMaxWidth, kMaxHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    const char* form = es ? "OpenGL ES 2" : "OpenGL 2.1";
    if (context == nullptr) {
      std::printf("%s: no context: %s\n", form, SDL_GetError());
    } else if (!window_gl::Start(es, error)) {
      std::printf("%s: %s\n", form, error.c_str());
      within = false;
    } else {
      std::printf("%s (%s):\n", form, window_gl::Renderer().c_str());
      drew = true;
      for (const Case& c : cases) within = DrawnHolds(c) && within;
      window_gl::Stop();
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
  }
  SDL_Quit();
  if (!drew) return within ? 77 : 1;
  return within ? 0 : 1;
}
