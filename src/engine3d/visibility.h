// The face transform and the per-frame visibility pass.
#pragma once
#include <cstdint>

#include "engine3d/model.h"

namespace firedemo {

// Face indices to draw this frame, farthest first.
extern int16_t VisibleList[kMaxFaces];
extern int16_t visibleCount;

// One face's three vertices while it is transformed.
struct FaceVertices {
  int16_t x[3];
  int16_t y[3];
  int16_t z[3];
};

// c*a + s*b truncated as the extended arithmetic gives it: one coordinate
// of a turn.
int16_t TurnedCoordinate(double c, int16_t a, double s, int16_t b);

// The face transform, face by face.
void LoadFaceVertices(const Face& face, FaceVertices* v);
void RotateFace(FaceVertices* v, const Object3D& object);
void TranslateFace(FaceVertices* v, const Object3D& object);
void ProjectFace(const FaceVertices& v, int16_t sx[3], int16_t sy[3]);

void PrepareObject(int16_t object, uint8_t keepBackHalf);

// An empty list of zeros, as at program start.
void ResetVisibility();

}  // namespace firedemo
