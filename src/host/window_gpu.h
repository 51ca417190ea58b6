// The window's GPU path: OpenGL 2.1 (or OpenGL ES 2, where that is what the
// system gives) presenting on the display's refresh (vsync), the looks drawn
// by shaders from the 320x200 picture (window_gl.h). Where no context starts,
// or only a software rasteriser runs and the GPU path was not asked for, the
// window keeps its surface and the software scaler.
#pragma once
#include <SDL.h>

#include "present/presenter.h"
#include "programs/options.h"

namespace firedemo::window_gpu {

// Before the window is made: asks SDL for the OpenGL the path takes and
// gives the flags the window needs for it (none with --gpu no).
Uint32 PrepareWindow(options::Gpu gpu);
// After the window is made: true when OpenGL draws in it. --gpu auto takes a
// GPU only, yes a software rasteriser too (saying why when none starts). With
// auto, SDL_RENDER_DRIVER set by the user decides as yes, or as no when it is
// "software".
bool Start(SDL_Window* window, options::Gpu gpu);
void Stop();
bool Running();

// Draws what the presenter holds in the window's drawable pixels (a high-DPI
// screen's), the earlier picture mixed into the later by its share (0: the
// later alone), and presents it at the display's next refresh, waiting for
// it where the driver does.
void Show(Presenter& presenter, double earlierShare);

}  // namespace firedemo::window_gpu
