// The textured triangle rasteriser: a triangle split at its middle vertex, filled row by row.
#include "engine3d/rasteriser.h"

#include "display/video.h"
#include "engine3d/engine.h"
#include "image/image_table.h"

// Precision is part of the result here: edge positions and slopes are
// stored as float, texture coordinates and the column step as double, and
// every expression is evaluated in double (never extended, which moves the
// last bit of the column step and so the samples along a span).

namespace firedemo {

namespace {

// A texture coordinate truncated toward zero, kept inside an image side of
// `size` pixels (only images narrower or lower than 2 pixels need it).
int32_t SampleIndex(double t, double size) {
  if (t < 0) return 0;
  if (t >= size) return static_cast<int32_t>(size) - 1;
  return static_cast<int32_t>(t);
}

float Slope(float xFrom, float yFrom, float xTo, float yTo) {
  return static_cast<float>((static_cast<double>(xFrom) - xTo) / (static_cast<double>(yFrom) - yTo));
}

void Exchange(float* a, float* b) {
  const float t = *a;
  *a = *b;
  *b = t;
}

}  // namespace

void DrawTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t slot) {
  float X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, X3 = x3, Y3 = y3;
  if (Y3 < Y1) {
    Exchange(&X1, &X3);
    Exchange(&Y1, &Y3);
  }
  if (Y3 < Y2) {
    Exchange(&X2, &X3);
    Exchange(&Y2, &Y3);
  }
  if (Y2 < Y1) {
    Exchange(&X1, &X2);
    Exchange(&Y1, &Y2);
  }
  if (Y3 == Y1) return;  // all on one row
  if (Y1 == Y2 || Y2 == Y3) {
    FillTexturedSpans(X1, Y1, X2, Y2, X3, Y3, slot);
    return;
  }
  // Split where the long edge crosses the middle vertex's row; the lower
  // part starts one row down from the same two x positions.
  const float longSlope = Slope(X1, Y1, X3, Y3);
  const float Xs = static_cast<float>(X1 + (static_cast<double>(Y2) - Y1) * longSlope);
  FillTexturedSpans(X1, Y1, X2, Y2, Xs, Y2, slot);
  FillTexturedSpans(Xs, Y2 + 1, X2, Y2 + 1, X3, Y3, slot);
}

void FillTexturedSpans(float xa, float ya, float xb, float yb, float xc, float yc, int16_t slot) {
  const Image* image = ImageWithPixels(slot);
  if (image == nullptr) return;  // nothing to sample
  const uint16_t width = image->width;
  const uint16_t height = image->height;
  const int16_t W = static_cast<int16_t>(width - 2);   // column limit
  const int16_t H = static_cast<int16_t>(height - 2);  // row limit
  if (ya == yb && yb == yc) return;
  float edge1, edge2, slope1, slope2, n;
  if (yb == yc) {  // flat bottom, apex a
    slope1 = Slope(xa, ya, xb, yb);
    slope2 = Slope(xa, ya, xc, yc);
    edge1 = xa;
    edge2 = xa;
    n = yb - ya;
  } else if (ya == yb) {  // flat top, apex c
    slope1 = Slope(xa, ya, xc, yc);
    slope2 = Slope(xb, yb, xc, yc);
    edge1 = xa;
    edge2 = xb;
    n = yc - ya;
  } else {
    return;  // not a part of a triangle
  }
  // The clip limits and the image, taken once: every pixel store could
  // alias them as far as the compiler knows.
  const float right = clipMaxX;
  const int32_t bottom = clipMaxY;
  const double columns = width;
  const double rows = height;
  const float last = ya + n;
  uint8_t* const pixels = image->pixels;
  // In an image of at most 65,536 pixels every row is whole (ImageRowAt);
  // in one 2 or more pixels wide the step is positive and u starts at
  // left >= 0 and restarts at 0 past W, so u stays within 0..W and its
  // truncation is the column: only other images need the checks.
  const bool plain = static_cast<int32_t>(width) * height <= 65536 && W >= 0;
  double v = ya;
  if (v > H) v = 0;
  // Every row is stepped, drawn or not, so the edges on the visible rows are
  // those of the accumulation from the top. Rows 0 and clipMaxY never draw.
  int32_t y = static_cast<int32_t>(ya);
  do {
    const float L0 = edge1 < edge2 ? edge1 : edge2;
    const float R0 = edge1 < edge2 ? edge2 : edge1;
    if (edge1 != edge2 && R0 > 0 && L0 < right && y > 0 && y < bottom) {
      const float R = R0 > right ? right : R0;
      const float L = L0 < 0 ? 0 : L0;
      // The column step is a weighted mean: one texel a pixel (weight 4) and
      // W / (R - L), the step that lays W columns (where u restarts) across
      // the span exactly (weight 1). It is 1 on a span W wide, near 0.8 on
      // much wider ones and larger on narrower ones. 4 and 5 are floats, the
      // arithmetic is double.
      const double step = (W / (static_cast<double>(R) - L) + 4.0f) / 5.0f;
      const int16_t row = static_cast<int16_t>(SampleIndex(v, rows));
      uint8_t* line = VirtualScreen + y * kScreenWidth;
      double u = L;
      const int32_t end = static_cast<int32_t>(R);  // the last whole column up to right > 0
      int32_t x = static_cast<int32_t>(L);
      if (plain) {
        const uint8_t* texels = pixels + row * width;
        for (; x <= end; ++x) {
          u = u + step;
          if (u > W) u = 0;
          line[x] = texels[static_cast<intptr_t>(u)];  // pointer-wide: no widening after the conversion
        }
      } else {
        const uint8_t* texels = ImageRowAt(slot, row);
        for (; x <= end; ++x) {
          u = u + step;
          if (u > W) u = 0;
          const int32_t column = SampleIndex(u, columns);
          line[x] = texels != nullptr ? texels[column]
                                      : static_cast<uint8_t>(GetImagePixel(slot, static_cast<int16_t>(column), row));
        }
      }
    }
    edge1 = edge1 + slope1;
    edge2 = edge2 + slope2;
    ++y;
    v = v + 1;
    if (v > H) v = 0;
  } while (y <= last);
}

}  // namespace firedemo
