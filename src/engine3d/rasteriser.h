// Fills screen triangles with samples of an image slot.
#pragma once
#include <cstdint>

namespace firedemo {

void DrawTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                          int16_t x3, int16_t y3, int16_t slot);
void FillTexturedSpans(float xa, float ya, float xb, float yb, float xc,
                       float yc, int16_t slot);

}  // namespace firedemo
