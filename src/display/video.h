// The off-screen frame, the video mode and presentation at vertical retrace.
#pragma once
#include <cstdint>

namespace firedemo {

constexpr int16_t kScreenWidth = 320;
constexpr int16_t kScreenHeight = 200;
constexpr int32_t kFrameSize = 64000;

// 320 bytes a row, 200 rows, row 0 at the top; pixel (x, y) at y * 320 + x.
extern uint8_t* VirtualScreen;

int16_t InitVideo();  // 0 on success, 1 when the frame cannot be allocated
void ShutdownVideo();
void ClearScreen(int16_t colour);  // low byte of colour
void PresentFrame();               // waits for a retrace start, then copies
uint8_t GetScreenPixel(int16_t x, int16_t y);

}  // namespace firedemo
