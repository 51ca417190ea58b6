// Fills screen triangles with samples of an image slot.
#pragma once
#include <cstdint>

namespace firedemo {

// The face renderer calls this for every listed face. The vertices are
// sorted by row, the triangle split at the middle vertex's row into a
// flat-bottomed and a flat-topped part, each filled by FillTexturedSpans.
// Texture row = screen row, texture column from each span's own left end;
// rows 0 and clipMaxY and everything off the screen are never written.
void DrawTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t slot);
// One part: apex a with b and c on one row below it (yb == yc), or a and b
// on one row above c (ya == yb); any other shape draws nothing.
void FillTexturedSpans(float xa, float ya, float xb, float yb, float xc, float yc, int16_t slot);

}  // namespace firedemo
