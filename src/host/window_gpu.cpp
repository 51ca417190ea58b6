// The window's pictures through SDL's renderer, presented with vsync.
#include "host/window_gpu.h"

#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace firedemo::window_gpu {

namespace {

constexpr PixelFormat kTextureFormat = {16, 8, 0, 0xFF000000u};  // SDL_PIXELFORMAT_ARGB8888

struct Gpu {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* pictures[2] = {};    // the earlier and the later picture, 320 x 200
  SDL_Texture* enlarged = nullptr;  // a picture at whole factors, scaled smoothly into the box
  int enlargedWidth = 0, enlargedHeight = 0;
  SDL_Texture* drawn = nullptr;  // the whole window drawn in software (the crt look)
  int drawnWidth = 0, drawnHeight = 0;
};

Gpu gpu;

// OpenGL's renderer string names the rasterisers that run on the CPU.
bool DrawsInSoftware(const SDL_RendererInfo& info) {
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (name == nullptr) return false;
  const char* text = reinterpret_cast<const char*>(name);
  return std::strstr(text, "llvmpipe") != nullptr || std::strstr(text, "softpipe") != nullptr ||
         std::strstr(text, "Software Rasterizer") != nullptr;
}

SDL_Texture* MakeTexture(int access, int width, int height, SDL_ScaleMode scale) {
  SDL_Texture* texture = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height);
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, scale);
  return texture;
}

void Upload(SDL_Texture* texture, const Presenter& presenter, bool earlier) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  presenter.Expand(earlier, static_cast<uint8_t*>(pixels), pitch, kTextureFormat);
  SDL_UnlockTexture(texture);
}

// The crisp look: the picture enlarged by whole factors (nearest), then
// scaled smoothly into the box, so each screen pixel blends at most two.
void DrawCrisp(Presenter& presenter, double earlierShare) {
  const int factorX = (presenter.boxWidth() + kGraphicsWidth - 1) / kGraphicsWidth;
  const int factorY = (presenter.boxHeight() + kGraphicsHeight - 1) / kGraphicsHeight;
  const int width = kGraphicsWidth * factorX, height = kGraphicsHeight * factorY;
  if (gpu.enlarged == nullptr || width != gpu.enlargedWidth || height != gpu.enlargedHeight) {
    if (gpu.enlarged != nullptr) SDL_DestroyTexture(gpu.enlarged);
    gpu.enlarged = MakeTexture(SDL_TEXTUREACCESS_TARGET, width, height, SDL_ScaleModeLinear);
    gpu.enlargedWidth = width;
    gpu.enlargedHeight = height;
  }
  if (gpu.enlarged == nullptr) return;
  const bool mix = earlierShare > 0;
  Upload(gpu.pictures[1], presenter, false);
  if (mix) Upload(gpu.pictures[0], presenter, true);
  SDL_SetRenderTarget(gpu.renderer, gpu.enlarged);
  SDL_SetTextureBlendMode(gpu.pictures[1], SDL_BLENDMODE_NONE);
  SDL_RenderCopy(gpu.renderer, gpu.pictures[1], nullptr, nullptr);
  if (mix) {
    SDL_SetTextureBlendMode(gpu.pictures[0], SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(gpu.pictures[0], static_cast<Uint8>(earlierShare * 255 + 0.5));
    SDL_RenderCopy(gpu.renderer, gpu.pictures[0], nullptr, nullptr);
  }
  SDL_SetRenderTarget(gpu.renderer, nullptr);
  const SDL_Rect box = {presenter.boxX(), presenter.boxY(), presenter.boxWidth(), presenter.boxHeight()};
  SDL_RenderCopy(gpu.renderer, gpu.enlarged, nullptr, &box);
}

// A look drawn in software: the whole window's pixels in a texture.
void DrawInSoftware(Presenter& presenter, int width, int height) {
  if (gpu.drawn == nullptr || width != gpu.drawnWidth || height != gpu.drawnHeight) {
    if (gpu.drawn != nullptr) SDL_DestroyTexture(gpu.drawn);
    gpu.drawn = MakeTexture(SDL_TEXTUREACCESS_STREAMING, width, height, SDL_ScaleModeNearest);
    gpu.drawnWidth = width;
    gpu.drawnHeight = height;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (gpu.drawn == nullptr || SDL_LockTexture(gpu.drawn, nullptr, &pixels, &pitch) != 0) return;
  presenter.PaintAllNext();  // a locked texture's pixels are not what was drawn before
  presenter.Paint(static_cast<uint8_t*>(pixels), pitch, width, height, kTextureFormat);
  SDL_UnlockTexture(gpu.drawn);
  SDL_RenderCopy(gpu.renderer, gpu.drawn, nullptr, nullptr);
}

}  // namespace

bool Start(SDL_Window* window) {
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  const bool anyRenderer = asked != nullptr && *asked != '\0';
  gpu.renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | (anyRenderer ? 0 : SDL_RENDERER_ACCELERATED));
  if (gpu.renderer == nullptr) return false;
  SDL_RendererInfo info;
  const bool usable = SDL_GetRendererInfo(gpu.renderer, &info) == 0 && (anyRenderer || !DrawsInSoftware(info));
  for (SDL_Texture*& picture : gpu.pictures) {
    picture = usable ? MakeTexture(SDL_TEXTUREACCESS_STREAMING, kGraphicsWidth, kGraphicsHeight, SDL_ScaleModeNearest)
                     : nullptr;
  }
  if (!usable || gpu.pictures[0] == nullptr || gpu.pictures[1] == nullptr) {
    Stop();
    return false;
  }
  return true;
}

void Stop() {
  // The renderer destroys its textures with it.
  if (gpu.renderer != nullptr) SDL_DestroyRenderer(gpu.renderer);
  gpu = Gpu{};
}

bool Running() { return gpu.renderer != nullptr; }

void DrawableSize(int& width, int& height) {
  if (SDL_GetRendererOutputSize(gpu.renderer, &width, &height) != 0 || width < 1 || height < 1) width = height = 1;
}

void Show(Presenter& presenter, double earlierShare) {
  int width = 0, height = 0;
  DrawableSize(width, height);
  presenter.LayOut(width, height);
  SDL_SetRenderDrawColor(gpu.renderer, 0, 0, 0, 255);
  SDL_RenderClear(gpu.renderer);
  if (presenter.look() == Look::kCrisp) {
    DrawCrisp(presenter, earlierShare);
  } else {
    DrawInSoftware(presenter, width, height);
  }
  SDL_RenderPresent(gpu.renderer);
}

}  // namespace firedemo::window_gpu
