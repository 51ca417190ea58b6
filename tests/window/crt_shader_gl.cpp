// The crt look's shader on desktop OpenGL (GLSL 1.20, as the window's GPU path would take it) against its
// software form: crt_shader_gl PICTURE.png runs in an X display (Xvfb: Mesa's software OpenGL) and draws the
// picture at several sizes both ways. Status 0 when every size is within the tolerance, 1 when one is not,
// 77 when no OpenGL 2.1 context can be made (the test is then skipped).
#include <SDL.h>
#include <SDL_opengl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/png_reader.h"
#include "pc/pc.h"
#include "present/crt_look.h"

namespace {

using namespace firedemo;

constexpr int kLargest = 2;  // per channel, as for the page's WebGL
// The mean is over every colour channel of a size: at 640x480 that is 921600 values, so their
// differences may add up to at most 46080. A picture off by 1 in every channel passes kLargest but
// fails here.
constexpr double kMean = 0.05;

// Entry points later than OpenGL 1.1, looked up at run time; older calls such as glViewport are
// linked directly. The pointers hold nothing usable until Take has filled them.
struct Gl {
  GLuint(APIENTRY* CreateShader)(GLenum);
  void(APIENTRY* ShaderSource)(GLuint, GLsizei, const char* const*, const GLint*);
  void(APIENTRY* CompileShader)(GLuint);
  void(APIENTRY* GetShaderiv)(GLuint, GLenum, GLint*);
  void(APIENTRY* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, char*);
  GLuint(APIENTRY* CreateProgram)();
  void(APIENTRY* AttachShader)(GLuint, GLuint);
  void(APIENTRY* LinkProgram)(GLuint);
  void(APIENTRY* UseProgram)(GLuint);
  GLint(APIENTRY* GetUniformLocation)(GLuint, const char*);
  void(APIENTRY* Uniform1f)(GLint, GLfloat);
  void(APIENTRY* Uniform1i)(GLint, GLint);
};

// T comes from the member passed in, so the cast gives its exact signature; nothing checks that
// the name belongs to that member.
template <typename T>
void Take(T& function, const char* name) {
  function = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

}  // namespace

// Besides the statuses above, 2 means wrong arguments or a picture that could not be read.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: crt_shader_gl PICTURE.png\n");
    return 2;
  }
  std::vector<uint8_t> frame(kVideoMemorySize);
  machine::Dac dac = {};
  std::string error;
  if (!ReadIndexedPng(argv[1], frame.data(), dac, error)) {
    std::fprintf(stderr, "crt_shader_gl: %s\n", error.c_str());
    return 2;
  }

  // The window covers the widest and the tallest case below, since pixels read back from outside
  // it are undefined. A larger case needs these raised.
  constexpr int kMaxWidth = 1920, kMaxHeight = 1200;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "crt_shader_gl: no display: %s\n", SDL_GetError());
    return 77;
  }
  // The version is requested before the window is made, because SDL applies these attributes at
  // creation.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_Window* window = SDL_CreateWindow("crt_shader_gl", 0, 0, kMaxWidth, kMaxHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "crt_shader_gl: no OpenGL 2.1: %s\n", SDL_GetError());
    return 77;
  }
  std::printf("%s, %s\n", glGetString(GL_VERSION), glGetString(GL_RENDERER));
  Gl gl;
  Take(gl.CreateShader, "glCreateShader");
  Take(gl.ShaderSource, "glShaderSource");
  Take(gl.CompileShader, "glCompileShader");
  Take(gl.GetShaderiv, "glGetShaderiv");
  Take(gl.GetShaderInfoLog, "glGetShaderInfoLog");
  Take(gl.CreateProgram, "glCreateProgram");
  Take(gl.AttachShader, "glAttachShader");
  Take(gl.LinkProgram, "glLinkProgram");
  Take(gl.UseProgram, "glUseProgram");
  Take(gl.GetUniformLocation, "glGetUniformLocation");
  Take(gl.Uniform1f, "glUniform1f");
  Take(gl.Uniform1i, "glUniform1i");

  // GLSL wants #version ahead of all other code, so it is put in front of the shared source here.
  const std::string source = std::string("#version 120\n") + CrtShaderSource();
  const char* text = source.c_str();
  const GLuint shader = gl.CreateShader(GL_FRAGMENT_SHADER);
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint compiled = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    char log[4096] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "crt_shader_gl: the shader does not compile as GLSL 1.20: %s\n", log);
    return 1;
  }
  // With no vertex shader attached, the fixed-function stage runs; its matrices are still
  // identity, so the corners given below are already clip coordinates.
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, shader);
  gl.LinkProgram(program);
  gl.UseProgram(program);
  // A sampler uniform takes a texture unit, here 0, not the texture's name, and is set on the
  // program in use.
  gl.Uniform1i(gl.GetUniformLocation(program, "u_source"), 0);

  std::vector<uint32_t> colours(kVideoMemorySize);  // RGBA bytes
  for (int i = 0; i < kVideoMemorySize; ++i) {
    const uint8_t* c = dac[frame[i]];
    // Red goes in the lowest byte, so a little-endian machine stores R, G, B, A in order: 8-bit
    // values 1, 2, 3 become 0xFF030201.
    colours[i] = 0xFF000000u | DacTo8Bit(c[0]) | DacTo8Bit(c[1]) << 8 | static_cast<uint32_t>(DacTo8Bit(c[2])) << 16;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter needs mipmaps, and with only level 0 uploaded the texture would
  // be incomplete. Nearest also hands the shader unblended source pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 320, 200, 0, GL_RGBA, GL_UNSIGNED_BYTE, colours.data());

  struct Size {
    int width, height;
    double ratio;
  };
  bool within = true;
  for (const Size size : {Size{640, 480, 1}, Size{1280, 960, 1}, Size{1920, 1080, 1}, Size{1600, 1200, 1},
                          Size{1280, 960, 2}, Size{600, 390, 1}}) {
    CrtLook look;
    look.Resize(size.width, size.height, size.ratio);
    // The values depend on the size, so they are set again after each Resize. A name the linker
    // dropped gives location -1, which glUniform1f ignores.
    for (const CrtUniform& uniform : CrtUniforms(look, size.height)) {
      gl.Uniform1f(gl.GetUniformLocation(program, uniform.name), uniform.value);
    }
    glViewport(0, 0, size.width, size.height);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glEnd();
    std::vector<uint8_t> drawn(static_cast<size_t>(size.width) * size.height * 4);
    // Read before any buffer swap, which could leave the drawn pixels undefined. Rows of 4-byte
    // pixels meet the default pack alignment, so there is no padding.
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    std::vector<uint8_t> software(drawn.size(), 0);
    look.Draw(frame.data(), dac, CrtPixelFormat{}, software.data(), size.width * 4);
    int largest = 0;
    double sum = 0;
    // Alpha is left out. At height 480, software row 0 is compared with drawn row 479.
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          // OpenGL's rows go up from the bottom.
          const int d = std::abs(drawn[(static_cast<size_t>(size.height - 1 - y) * size.width + x) * 4 + c] -
                                 software[(static_cast<size_t>(y) * size.width + x) * 4 + c]);
          largest = std::max(largest, d);
          sum += d;
        }
      }
    }
    const double mean = sum / (3.0 * size.width * size.height);
    const bool ok = largest <= kLargest && mean <= kMean;
    std::printf("%dx%d at %gx: largest difference %d, mean %.4f%s\n", size.width, size.height, size.ratio, largest,
                mean, ok ? "" : "  (beyond the tolerance)");
    // A failing size does not end the loop, so the figures of every size are printed.
    within = within && ok;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return within ? 0 : 1;
}
