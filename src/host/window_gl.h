// The two looks drawn through OpenGL (2.1 with GLSL 1.20, or ES 2): the 320x200 pictures in their colours
// as textures, one quad over the whole drawable, and a shader per look. The crisp shader does the software
// scaler's integer arithmetic (window_scaler.h), so it gives the same pixels; the crt look is crt_look.glsl.
// The window's GPU path draws through it, and the tests with an OpenGL context of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "present/presenter.h"

namespace firedemo::window_gl {

// With a context current (es: OpenGL ES 2, else OpenGL 2.1): takes its functions and builds the shaders,
// textures and quad. False with a message when the context lacks something.
bool Start(bool es, std::string& error);
// Deletes what Start made, the context still current.
void Stop();
// What the context names its renderer ("llvmpipe (LLVM 15.0.6, 256 bits)").
std::string Renderer();

// Draws what the presenter holds in its look over a drawable width x height device pixels, the earlier
// picture mixed into the later by its share (0: the later alone). The pictures go to the GPU only when they
// changed.
void Draw(Presenter& presenter, double earlierShare, int width, int height);

// The drawable's pixels as drawn, top row first, 8-bit RGBA (for tests).
std::vector<uint8_t> ReadPixels(int width, int height);

}  // namespace firedemo::window_gl
