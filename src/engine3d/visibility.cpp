// The face transform and the visibility pass: turned, culled and sorted far to near.
#include "engine3d/visibility.h"

#include <algorithm>
#include <cstring>

#include "engine3d/engine.h"
#include "engine3d/face_batch.h"

namespace firedemo {

int16_t VisibleList[kMaxFaces] = {};
int16_t visibleCount = 0;

namespace {

// A face whose average depth is nearer than viewerZ / kNearFactor is dropped.
constexpr double kNearFactor = 1.3;

// Turns the coordinate pair (a, b) of every vertex: a <- T(c*a + s*b),
// b <- T(c*b - s*a), both from the values before the turn.
void Turn(int16_t a[3], int16_t b[3], int16_t angle) {
  const double c = cosTable[angle];
  const double s = sinTable[angle];
  for (int16_t k = 0; k < 3; ++k) {
    const int16_t oldA = a[k];
    const int16_t oldB = b[k];
    a[k] = TurnedCoordinate(c, oldA, s, oldB);
    b[k] = TurnedCoordinate(c, oldB, -s, oldA);  // negating a product is exact
  }
}

bool AllGreater(const int16_t v[3], int16_t bound) { return v[0] > bound && v[1] > bound && v[2] > bound; }
bool AllLess(const int16_t v[3], int16_t bound) { return v[0] < bound && v[1] < bound && v[2] < bound; }

bool IsOffScreen(const int16_t sx[3], const int16_t sy[3]) {
  return AllGreater(sx, clipMaxX) || AllLess(sx, 0) || AllGreater(sy, clipMaxY) || AllLess(sy, 0);
}

// Largest key first, equal keys in the order they came: the order the
// bubble sort of exchanging neighbours gives, with far less work. A radix
// sort (stable, like it): a byte of each key at a time, low byte first, on
// codes that rise as the keys fall, with no branch on a key.
void SortFarToNear(const int16_t keys[], int16_t n) {
  uint16_t codes[kMaxFaces];
  uint16_t codeBuffer[kMaxFaces];
  int16_t faceBuffer[kMaxFaces];
  for (int16_t k = 0; k < n; ++k) codes[k] = static_cast<uint16_t>(0x7FFF - keys[k]);
  for (int shift = 0; shift < 16; shift += 8) {
    int16_t start[257] = {};
    for (int16_t k = 0; k < n; ++k) ++start[((codes[k] >> shift) & 0xFF) + 1];
    for (int b = 1; b <= 256; ++b) start[b] = static_cast<int16_t>(start[b] + start[b - 1]);
    for (int16_t k = 0; k < n; ++k) {
      const int16_t to = start[(codes[k] >> shift) & 0xFF]++;
      codeBuffer[to] = codes[k];
      faceBuffer[to] = VisibleList[k];
    }
    std::copy(codeBuffer, codeBuffer + n, codes);
    std::copy(faceBuffer, faceBuffer + n, VisibleList);
  }
}

}  // namespace

// For any 16-bit a and b the sum in double lies within 2^-36 of the exact
// value, and the extended one closer still, so both truncate alike unless
// the double lies within 2^-30 of a nonzero whole number (a turn by a
// multiple of 90 degrees, say); only then is the slower extended sum formed.
int16_t TurnedCoordinate(double c, int16_t a, double s, int16_t b) {
  int16_t result;
  if (TruncateClearOfWhole(c * a + s * b, kTurnMargin, &result)) return result;
  return Truncate16(static_cast<EngineFloat>(c) * a + static_cast<EngineFloat>(s) * b);
}

void ResetVisibility() {
  std::memset(VisibleList, 0, sizeof VisibleList);
  visibleCount = 0;
}

void LoadFaceVertices(const Face& face, FaceVertices* v) {
  *v = FaceVertices{{face.x1, face.x2, face.x3}, {face.y1, face.y2, face.y3}, {face.z1, face.z2, face.z3}};
}

void RotateFace(FaceVertices* v, const Object3D& object) {
  // A zero angle leaves the coordinates untouched, without truncation.
  // About z: x <- c*x + s*y, y <- c*y - s*x.
  if (object.angleZ != 0) Turn(v->x, v->y, object.angleZ);
  // About y: x <- c*x - s*z, z <- c*z + s*x, that is the pair (z, x).
  if (object.angleY != 0) Turn(v->z, v->x, object.angleY);
  // About x: y <- c*y + s*z, z <- c*z - s*y.
  if (object.angleX != 0) Turn(v->y, v->z, object.angleX);
}

void TranslateFace(FaceVertices* v, const Object3D& object) {
  for (int16_t k = 0; k < 3; ++k) {
    v->x[k] = static_cast<int16_t>(v->x[k] + object.offsetX);
    v->y[k] = static_cast<int16_t>(v->y[k] + object.offsetY);
    v->z[k] = static_cast<int16_t>(v->z[k] + object.offsetZ);
  }
}

void ProjectFace(const FaceVertices& v, int16_t sx[3], int16_t sy[3]) {
  for (int16_t k = 0; k < 3; ++k) {
    sx[k] = ScreenX(v.x[k], v.z[k]);
    sy[k] = ScreenY(v.y[k], v.z[k]);
  }
}

void PrepareObject(int16_t object, uint8_t keepBackHalf) {
  visibleCount = 0;
  if (!IsObjectIndex(object)) return;
  const Object3D& record = ObjectTable[object];
  const EngineFloat nearBound = static_cast<EngineFloat>(viewerZ) / kNearFactor;
  const EngineFloat farBound = static_cast<EngineFloat>(viewerZ) + farLimit;
  int16_t keys[kMaxFaces];
  int16_t n = 0;
  // The faces a batch at a time, in order: all turned, then the ones
  // outside the object's far half translated and projected.
  for (int32_t first = record.firstFace; first < record.endFace; first += kBatchFaces) {
    const int32_t count = std::min<int32_t>(kBatchFaces, record.endFace - first);
    FaceBatch turned;
    turned.faces = 0;
    for (int32_t f = 0; f < count; ++f) AddFaceToBatch(FaceTable[first + f], &turned);
    RotateBatch(&turned, record);
    FaceBatch kept;
    kept.faces = 0;
    int16_t keptIndex[kBatchFaces];
    for (int32_t f = 0; f < count; ++f) {
      const int32_t v = 3 * f;
      const int16_t z[3] = {static_cast<int16_t>(turned.z[v]), static_cast<int16_t>(turned.z[v + 1]),
                            static_cast<int16_t>(turned.z[v + 2])};
      if (keepBackHalf == 0 && AllGreater(z, 0)) continue;  // the object's far half
      const int32_t to = 3 * kept.faces;
      for (int32_t k = 0; k < 3; ++k) {
        kept.x[to + k] = turned.x[v + k];
        kept.y[to + k] = turned.y[v + k];
        kept.z[to + k] = turned.z[v + k];
      }
      keptIndex[kept.faces++] = static_cast<int16_t>(first + f);
    }
    TranslateBatch(&kept, record);
    int16_t sx[kBatchVertices];
    int16_t sy[kBatchVertices];
    ProjectBatch(kept, sx, sy);
    for (int32_t f = 0; f < kept.faces; ++f) {
      const int32_t v = 3 * f;
      const int16_t depthSum = static_cast<int16_t>(kept.z[v] + kept.z[v + 1] + kept.z[v + 2]);
      const int16_t average = static_cast<int16_t>(depthSum / 3);
      const bool tooNear = nearBound > average;
      const bool tooFar = average > farBound;
      if (tooNear || tooFar || IsOffScreen(sx + v, sy + v)) continue;
      VisibleList[n] = keptIndex[f];
      keys[n] = depthSum;
      ++n;
    }
  }
  visibleCount = n;
  SortFarToNear(keys, n);
}

}  // namespace firedemo
