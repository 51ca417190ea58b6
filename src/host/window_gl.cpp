// The looks through OpenGL: functions taken from the context (SDL_GL_GetProcAddress, so the program does not
// link an OpenGL library), two programs over one quad, two picture textures.
#include "host/window_gl.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES  // only for the functions' types: every call goes through the pointers below
#include <SDL_opengl.h>

#include <algorithm>

#include "pc/pc.h"

namespace firedemo::window_gl {

namespace {

const char kCrispSource[] =
#include "window_scaler_glsl.inc"
    ;

// Both shaders draw from gl_FragCoord: the quad only has to cover the drawable.
const char kVertexSource[] =
    "attribute vec2 a_corner;\n"
    "void main() { gl_Position = vec4(a_corner, 0.0, 1.0); }\n";

// The context's functions, as the types of their declarations.
// clang-format off
#define FD_GL_FUNCTIONS(X) \
  X(ActiveTexture) X(AttachShader) X(BindAttribLocation) X(BindBuffer) X(BindTexture) \
  X(BufferData) X(CompileShader) X(CreateProgram) X(CreateShader) X(DeleteBuffers) \
  X(DeleteProgram) X(DeleteShader) X(DeleteTextures) X(DrawArrays) X(EnableVertexAttribArray) \
  X(GenBuffers) X(GenTextures) X(GetProgramInfoLog) X(GetProgramiv) X(GetShaderInfoLog) \
  X(GetShaderiv) X(GetString) X(GetUniformLocation) X(LinkProgram) X(PixelStorei) \
  X(ReadPixels) X(ShaderSource) X(TexImage2D) X(TexParameteri) X(TexSubImage2D) \
  X(Uniform1f) X(Uniform1i) X(UseProgram) X(VertexAttribPointer) X(Viewport)
// clang-format on

struct Functions {
// X(DrawArrays) becomes a null pointer member DrawArrays of glDrawArrays's type; decltype only
// reads the declaration, so nothing has to be linked.
#define FD_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
  FD_GL_FUNCTIONS(FD_GL_MEMBER)
#undef FD_GL_MEMBER
};

// Where a texture's RGBA bytes lie in a 32-bit pixel.
constexpr PixelFormat kTextureFormat =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PixelFormat{0, 8, 16, 0xFF000000u} : PixelFormat{24, 16, 8, 0xFFu};

// An id of 0 means not built. The location -1 is one that glUniform1f ignores without an error.
struct Program {
  GLuint id = 0;
  GLint earlierShare = -1;
};

// Everything Start makes and Stop deletes. The ids belong to the context that was current in
// Start, so the other functions need that context current too.
struct State {
  Functions f;
  bool es = false;
  Program crisp, crt;
  GLuint buffer = 0;
  GLuint textures[2] = {};      // the later and the earlier picture
  int64_t earlierRefresh = -1;  // the presenter's refresh the earlier texture holds the picture before
  // One 32-bit pixel for each video memory byte, used in turn for the later and the earlier
  // picture: each must be uploaded before the next is written here.
  std::vector<uint32_t> source = std::vector<uint32_t>(kVideoMemorySize);
};

State gl;

// Gives the shader's id, or 0 with the log in error. The version goes in as a string of its own
// before the body, because GLSL wants #version first and the same body serves both OpenGL and
// OpenGL ES.
GLuint Compile(GLenum kind, const char* body, std::string& error) {
  const char* parts[2] = {gl.es ? "#version 100\n" : "#version 120\n", body};
  const GLuint shader = gl.f.CreateShader(kind);
  gl.f.ShaderSource(shader, 2, parts, nullptr);
  gl.f.CompileShader(shader);
  GLint compiled = 0;
  gl.f.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  char log[2048] = {};
  gl.f.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string("a shader does not compile: ") + log;
  gl.f.DeleteShader(shader);
  return 0;
}

// Compiles and links one look's program with the shared vertex shader. After a failed link
// program.id stays set, and Start's call of Stop deletes it.
bool Build(Program& program, const char* fragmentSource, std::string& error) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource, error);
  const GLuint fragment = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
  // Also 0 when the vertex shader failed, so this one test covers both and error keeps the first
  // message.
  if (fragment == 0) {
    if (vertex != 0) gl.f.DeleteShader(vertex);
    return false;
  }
  program.id = gl.f.CreateProgram();
  gl.f.AttachShader(program.id, vertex);
  gl.f.AttachShader(program.id, fragment);
  // Takes effect only at linking, so it comes before LinkProgram. With a_corner at 0 in both
  // programs, the single vertex setup in Start serves either.
  gl.f.BindAttribLocation(program.id, 0, "a_corner");
  gl.f.LinkProgram(program.id);
  gl.f.DeleteShader(vertex);  // kept by the program until it goes
  gl.f.DeleteShader(fragment);
  GLint linked = 0;
  gl.f.GetProgramiv(program.id, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[2048] = {};
    gl.f.GetProgramInfoLog(program.id, sizeof log, nullptr, log);
    error = std::string("the shaders do not link: ") + log;
    return false;
  }
  // Uniform1i writes to the program in use. The samplers' texture units, 0 for the later picture
  // and 1 for the earlier, then stay with the program and are set just once.
  gl.f.UseProgram(program.id);
  gl.f.Uniform1i(gl.f.GetUniformLocation(program.id, "u_source"), 0);
  gl.f.Uniform1i(gl.f.GetUniformLocation(program.id, "u_earlier"), 1);
  program.earlierShare = gl.f.GetUniformLocation(program.id, "u_earlierShare");
  return true;
}

// The program must already be in use, as Uniform1f writes to the current one. A name the shader
// lacks gives location -1, and the value is dropped silently.
void SetUniform(const Program& program, const char* name, float value) {
  gl.f.Uniform1f(gl.f.GetUniformLocation(program.id, name), value);
}

// The box and the look's form, for the program of the presenter's look.
void SetLayout(const Presenter& presenter, int height) {
  if (presenter.look() == Look::kCrt) {
    gl.f.UseProgram(gl.crt.id);
    for (const CrtUniform& uniform : CrtUniforms(presenter.crt(), height))
      SetUniform(gl.crt, uniform.name, uniform.value);
    return;
  }
  gl.f.UseProgram(gl.crisp.id);
  SetUniform(gl.crisp, "u_height", static_cast<float>(height));
  SetUniform(gl.crisp, "u_boxX", static_cast<float>(presenter.boxX()));
  SetUniform(gl.crisp, "u_boxY", static_cast<float>(presenter.boxY()));
  SetUniform(gl.crisp, "u_boxWidth", static_cast<float>(presenter.boxWidth()));
  SetUniform(gl.crisp, "u_boxHeight", static_cast<float>(presenter.boxHeight()));
}

// A context asked for as 2.1 may be an older one, whose shader functions (where the library names them at all)
// do nothing: its version says, "2.1 Mesa 22.3.6" or "OpenGL ES 3.2 Mesa 22.3.6".
bool HasShaders(std::string& error) {
  const GLubyte* text = gl.f.GetString(GL_VERSION);
  const std::string version = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  const std::string prefix = gl.es ? "OpenGL ES " : "";
  // The major version is the digit after the prefix: "2.1 Mesa" passes with '2' at index 0,
  // "OpenGL ES 3.2" with '3' at index 10, and "1.4" fails. The size is tested before the digit is
  // read.
  const bool two = version.compare(0, prefix.size(), prefix) == 0 && version.size() > prefix.size() &&
                   version[prefix.size()] >= '2' && version[prefix.size()] <= '9';
  if (!two) error = "OpenGL " + std::string(gl.es ? "ES " : "") + "2 or later is needed, not '" + version + "'";
  return two;
}

// Binds to whichever texture unit is active, so the caller selects the picture's unit first.
void Upload(GLuint texture) {
  gl.f.BindTexture(GL_TEXTURE_2D, texture);
  gl.f.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kGraphicsWidth, kGraphicsHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     gl.source.data());
}

}  // namespace

// Needs a current context, since both the function lookup and the objects made belong to it. Any
// failure goes through Stop, which leaves the state empty.
bool Start(bool es, std::string& error) {
  gl = State{};
  gl.es = es;
  bool complete = true;
// The lookup goes on after a miss, but complete keeps error at the first missing name.
#define FD_GL_TAKE(name)                                                                \
  gl.f.name = reinterpret_cast<decltype(gl.f.name)>(SDL_GL_GetProcAddress("gl" #name)); \
  if (gl.f.name == nullptr && complete) {                                               \
    error = "the OpenGL library has no gl" #name;                                       \
    complete = false;                                                                   \
  }
  FD_GL_FUNCTIONS(FD_GL_TAKE)
#undef FD_GL_TAKE
  if (complete && !HasShaders(error)) complete = false;
  if (!complete || !Build(gl.crisp, kCrispSource, error) || !Build(gl.crt, CrtShaderSource(), error)) {
    Stop();
    return false;
  }
  // Corners in clip space, ordered for a triangle strip: the first three make one triangle, the
  // last three the other, and together they fill the viewport.
  const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  gl.f.GenBuffers(1, &gl.buffer);
  gl.f.BindBuffer(GL_ARRAY_BUFFER, gl.buffer);
  gl.f.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  gl.f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  gl.f.EnableVertexAttribArray(0);
  gl.f.GenTextures(2, gl.textures);
  // Each texture stays bound to its own unit, 0 or 1, matching the sampler numbers set in Build.
  for (int unit = 0; unit < 2; ++unit) {
    gl.f.ActiveTexture(GL_TEXTURE0 + unit);
    gl.f.BindTexture(GL_TEXTURE_2D, gl.textures[unit]);
    // The default minifying filter wants mipmaps; with only level 0 present the texture would be
    // incomplete and sample as black.
    gl.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data only reserves the storage, which Upload later fills without allocating again.
    gl.f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kGraphicsWidth, kGraphicsHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  gl.f.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.f.PixelStorei(GL_PACK_ALIGNMENT, 4);
  return true;
}

// The context must still be current. A second call finds no functions and deletes nothing.
void Stop() {
  // Start builds objects only after every function was found, so without this pointer there is
  // nothing to delete.
  if (gl.f.DeleteProgram != nullptr) {
    for (const Program* program : {&gl.crisp, &gl.crt}) {
      if (program->id != 0) gl.f.DeleteProgram(program->id);
    }
    if (gl.buffer != 0) gl.f.DeleteBuffers(1, &gl.buffer);
    if (gl.textures[0] != 0) gl.f.DeleteTextures(2, gl.textures);
  }
  gl = State{};
}

// Empty before Start and after Stop, when GetString is null.
std::string Renderer() {
  const GLubyte* name = gl.f.GetString != nullptr ? gl.f.GetString(GL_RENDERER) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Brings the textures up to date where needed, then draws the quad with the look's program.
void Draw(Presenter& presenter, double earlierShare, int width, int height) {
  const Presenter::Painted painted = presenter.PaintSource(gl.source.data(), width, height, kTextureFormat);
  if (painted != Presenter::Painted::kNothing) {
    gl.f.ActiveTexture(GL_TEXTURE0);
    Upload(gl.textures[0]);
  }
  // Uniform values stay with their program, so the layout is set again only after a full repaint,
  // not for each picture.
  if (painted == Presenter::Painted::kAll) SetLayout(presenter, height);
  // The earlier picture is expanded only when it has a share in the blend, and once per refresh:
  // further draws of the same refresh reuse the texture.
  if (earlierShare > 0 && gl.earlierRefresh != presenter.refresh()) {
    presenter.Expand(true, reinterpret_cast<uint8_t*>(gl.source.data()), kGraphicsWidth * 4, kTextureFormat);
    gl.f.ActiveTexture(GL_TEXTURE1);
    Upload(gl.textures[1]);
    gl.earlierRefresh = presenter.refresh();
  }
  const Program& program = presenter.look() == Look::kCrt ? gl.crt : gl.crisp;
  gl.f.UseProgram(program.id);
  // Set at each draw, after UseProgram, because the share may change while the pictures do not.
  gl.f.Uniform1f(program.earlierShare, static_cast<float>(earlierShare));
  gl.f.Viewport(0, 0, width, height);
  gl.f.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Reads back what was drawn as RGBA bytes, top row first. Rows of four-byte pixels meet the pack
// alignment of 4 without padding, so the buffer is exactly width * height * 4.
std::vector<uint8_t> ReadPixels(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  gl.f.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's rows go up from the bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  // Stops at the middle, or the rows would be swapped back. With height 5, rows 0 and 1 change
  // places with 4 and 3, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row, pixels.begin() + (height - 1 - y) * row);
  }
  return pixels;
}

}  // namespace firedemo::window_gl
