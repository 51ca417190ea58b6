// The window's pictures through OpenGL, presented with vsync.
#include "host/window_gpu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/window_gl.h"

namespace firedemo::window_gpu {

namespace {

// Keeps one OpenGL context for one window and leaves the drawing in it to window_gl.
// PrepareWindow's flags go into the window's creation, then Start makes a context and has
// window_gl build in it, Show draws and swaps, and Stop takes both down. shownIn is set only at
// the end of a successful Start, so Running reads the state from it and Show needs it set.
SDL_Window* shownIn = nullptr;
SDL_GLContext context = nullptr;

// The variable counts only under kAuto, and an empty one counts as unset. A value such as "opengl"
// turns auto into kYes.
options::Gpu Resolved(options::Gpu gpu) {
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (gpu != options::Gpu::kAuto || asked == nullptr || *asked == '\0') return gpu;
  return std::strcmp(asked, "software") == 0 ? options::Gpu::kNo : options::Gpu::kYes;
}

// The rasterisers that run on the CPU name themselves in the renderer string.
bool DrawsInSoftware(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "GDI Generic"}) {
    if (renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

// OpenGL 2.1, or OpenGL ES 2.
SDL_GLContext CreateContext(SDL_Window* window, bool es) {
  // SDL keeps these attributes between calls, so each try sets all three anew; a profile mask of 0
  // leaves the profile open.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
  return SDL_GL_CreateContext(window);
}

}  // namespace

Uint32 PrepareWindow(options::Gpu gpu) {
  if (Resolved(gpu) == options::Gpu::kNo) return 0;
  // The window's pixel format is settled when it is made, so these come before it. A flat quad
  // needs neither depth nor stencil.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  return SDL_WINDOW_OPENGL;
}

bool Start(SDL_Window* window, options::Gpu gpu) {
  gpu = Resolved(gpu);
  const bool asked = gpu == options::Gpu::kYes;
  if (gpu == options::Gpu::kNo) return false;
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
    if (asked) std::fprintf(stderr, "firedemo: --gpu yes: the window takes no OpenGL; drawing in software\n");
    return false;
  }
  // OpenGL 2.1 first, where the looks' shaders run as GLSL 1.20; else OpenGL ES 2 (some Wayland systems).
  std::string error;
  bool drawing = false;
  for (const bool es : {false, true}) {
    context = CreateContext(window, es);
    if (context == nullptr) {
      // When ES gives no context either, the message from the OpenGL 2.1 try stands.
      if (!es) error = std::string("no OpenGL context (") + SDL_GetError() + ")";
      continue;
    }
    drawing = window_gl::Start(es, error);
    if (drawing) break;
    SDL_GL_DeleteContext(context);
    context = nullptr;
  }
  if (!drawing && asked) std::fprintf(stderr, "firedemo: --gpu yes: %s; drawing in software\n", error.c_str());
  // The renderer is asked for its name only while a context draws, and only under auto.
  if (!drawing || (!asked && DrawsInSoftware(window_gl::Renderer()))) {
    Stop();
    return false;
  }
  SDL_GL_SetSwapInterval(1);  // without vsync the window still keeps to the display's refresh by its clock
  shownIn = window;
  return true;
}

void Stop() {
  // Goes first, as the objects are deleted through the context they live in.
  window_gl::Stop();
  if (context != nullptr) SDL_GL_DeleteContext(context);
  context = nullptr;
  shownIn = nullptr;
}

bool Running() { return shownIn != nullptr; }

void Show(Presenter& presenter, double earlierShare) {
  int width = 0, height = 0, windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(shownIn, &width, &height);
  SDL_GetWindowSize(shownIn, &windowWidth, &windowHeight);
  if (width < 1 || height < 1) width = height = 1;
  // A drawable 2560 wide in a window 1280 wide gives 2; a window width of 0 gives 1 instead of a
  // division by zero.
  presenter.SetPixelRatio(windowWidth > 0 ? static_cast<double>(width) / windowWidth : 1);
  window_gl::Draw(presenter, earlierShare, width, height);
  SDL_GL_SwapWindow(shownIn);
}

}  // namespace firedemo::window_gpu
