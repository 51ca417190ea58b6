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

int16_t InitVideo();  // 0 on success, 1 when the frame cannot be allocated
void ShutdownVideo();
void ClearScreen(int16_t colour);  // low byte of colour
void PresentFrame();               // waits for a retrace start, then copies
uint8_t GetScreenPixel(int16_t x, int16_t y);

// Releases the frame, if any, and forgets it, as at program start (for
// tests and tools that run the demo more than once in one process).
void ResetVideo();

}  // namespace firedemo
