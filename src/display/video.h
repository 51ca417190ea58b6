// The off-screen frame, the video mode and presentation at vertical retrace.
#pragma once
#include <cstdint>

#include "pc/pc.h"

namespace firedemo {

// The frame is the size of video memory in mode 13h.
constexpr int16_t kScreenWidth = kGraphicsWidth;
constexpr int16_t kScreenHeight = kGraphicsHeight;
constexpr int32_t kFrameSize = kVideoMemorySize;

// 320 bytes a row, 200 rows, row 0 at the top; pixel (x, y) at y * 320 + x.
extern uint8_t* VirtualScreen;

// At start-up: allocates the frame (zeros) and enters mode 13h. Returns 0,
// or 1 when the frame cannot be allocated (the mode is then left alone).
int16_t InitVideo();
// At shut-down: releases the frame and returns to text mode.
void ShutdownVideo();
// Fills the whole frame with the low byte of colour; once a frame, first.
void ClearScreen(int16_t colour);
// Once a frame, last: waits for the next start of a vertical retrace (one
// in progress is let pass first), then copies the frame to video memory.
void PresentFrame();
// The frame's pixel at (x, y); 0 where the 16-bit offset y * 320 + x falls
// past the frame.
uint8_t GetScreenPixel(int16_t x, int16_t y);

// Releases the frame, if any, and forgets it, as at program start (for
// tests and tools that run the demo more than once in one process).
void ResetVideo();

}  // namespace firedemo
