// The window's GPU path: SDL's renderer presenting on the display's refresh
// (vsync), the 320x200 picture a streaming texture that the GPU scales as
// the software scaler would (each pixel enlarged by the next whole factor,
// then smoothly into the box). Where no renderer starts, or only one that
// draws in software, the window keeps its surface and the software scaler.
#pragma once
#include <SDL.h>

#include "present/presenter.h"

namespace firedemo::window_gpu {

// After the window is made: true when a GPU renderer with vsync runs on it
// (SDL_RENDER_DRIVER set by the user takes any renderer SDL has).
bool Start(SDL_Window* window);
void Stop();
bool Running();
// The window's size in the display's own pixels (a high-DPI screen's).
void DrawableSize(int& width, int& height);

// Draws what the presenter holds, the earlier picture mixed into the later
// by its share (0: the later alone), and presents it at the display's next
// refresh, waiting for it where the driver does.
void Show(Presenter& presenter, double earlierShare);

}  // namespace firedemo::window_gpu
