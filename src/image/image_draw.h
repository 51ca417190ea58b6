// Drawing image slots into the virtual screen, and mirroring a band of it.
#pragma once
#include <cstdint>

namespace firedemo {

void DrawImageMasked(int16_t slot, int16_t x, int16_t y,
                     int16_t transparentColour);
void DrawImageScaled(int16_t slot, int16_t x, int16_t y, int16_t scale,
                     int16_t rowOffset);
void MirrorScreen(int16_t xStart, int16_t yStart, int16_t xEnd, int16_t yEnd,
                  int16_t axis);
void DrawImageClipped(int16_t slot, int16_t x, int16_t y);

}  // namespace firedemo
