// Drawing image slots into the virtual screen, and mirroring a band of it.
#pragma once
#include <cstdint>

namespace firedemo {

// Nothing here writes outside the virtual screen, whatever the arguments;
// a slot without pixels draws nothing. Each is called between InitVideo and
// ShutdownVideo, the scene's every frame.

// The slot's image with its top left corner at (x, y), leaving out pixels
// of transparentColour (one outside 0..255 leaves out none); columns left
// of the screen and rows above it are skipped, the image is cut at the
// right and bottom edges.
void DrawImageMasked(int16_t slot, int16_t x, int16_t y, int16_t transparentColour);
// The slot's image enlarged: pixel (c, r) becomes `scale` bytes from column
// (x + c) * scale of row r * scale + y + rowOffset. Only one row in each
// band of `scale` is written, so two images with row offsets 0 and 1
// interleave line by line.
void DrawImageScaled(int16_t slot, int16_t x, int16_t y, int16_t scale, int16_t rowOffset);
// Rows yStart to yEnd - 1: each pixel of columns xStart to xEnd - 1 copied
// to column axis - column, left to right, so where source and target
// overlap a pixel already written is read with its new value. (At least one
// row and one column are always copied.)
void MirrorScreen(int16_t xStart, int16_t yStart, int16_t xEnd, int16_t yEnd, int16_t axis);
// The slot's image opaquely, a row at a time, cut at the left, right and
// bottom edges; rows at or above row 0 are not drawn. The scene does not
// call it.
void DrawImageClipped(int16_t slot, int16_t x, int16_t y);

}  // namespace firedemo
