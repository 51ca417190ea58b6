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

// The face transform, in this order, in the visibility pass and again in
// the face renderer, face by face (the batches of face_batch.h give the
// same results). LoadFaceVertices takes the face's coordinates.
void LoadFaceVertices(const Face& face, FaceVertices* v);
// Turns the vertices by the object's angles: about z, then y, then x, each
// coordinate truncated to 16 bits after each turn (a zero angle is skipped).
void RotateFace(FaceVertices* v, const Object3D& object);
// Adds the object's offsets (16-bit wrap).
void TranslateFace(FaceVertices* v, const Object3D& object);
// Screen columns and rows of the three vertices (ScreenX, ScreenY).
void ProjectFace(const FaceVertices& v, int16_t sx[3], int16_t sy[3]);

// Once a frame, before DrawObject: lists the object's faces to draw, far to
// near (equal depths in table order). A face is dropped when, turned, all
// its z lie beyond 0 (the far half; unless keepBackHalf), when its average
// depth is too near (under viewerZ / 1.3) or too far (past viewerZ +
// farLimit), or when it lies wholly off the screen. An index outside the
// object table lists nothing.
void PrepareObject(int16_t object, uint8_t keepBackHalf);

// An empty list of zeros, as at program start.
void ResetVisibility();

}  // namespace firedemo
