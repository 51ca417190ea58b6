// The face transform of many faces at once, with the same results as
// RotateFace, TranslateFace and ProjectFace face by face: each coordinate
// is formed in double for the whole batch (a loop the compiler runs several
// lanes wide), and the lanes whose double result lies too near a whole
// number to be sure of its truncation are formed again by the face-by-face
// routines, in extended precision where they use it.
#pragma once
#include <cstdint>

#include "engine3d/model.h"

namespace firedemo {

constexpr int16_t kBatchFaces = 64;

// True (the default): processors with AVX2 take it. Tests turn it off to
// check the other lanes on such a processor; the results are the same.
extern bool faceBatchAvx2;
constexpr int16_t kBatchVertices = 3 * kBatchFaces;

// Vertex k of the batch's face f at index 3 f + k. Coordinates are 16-bit
// values held in 32 bits, the width the conversions to double want.
struct FaceBatch {
  int32_t x[kBatchVertices];
  int32_t y[kBatchVertices];
  int32_t z[kBatchVertices];
  int16_t faces;
};

// Appends the face's coordinates, widened with their signs (inline: the
// passes call it for every face).
inline void AddFaceToBatch(const Face& face, FaceBatch* batch) {
  const int16_t v = static_cast<int16_t>(3 * batch->faces);
  batch->x[v] = face.x1;
  batch->y[v] = face.y1;
  batch->z[v] = face.z1;
  batch->x[v + 1] = face.x2;
  batch->y[v + 1] = face.y2;
  batch->z[v + 1] = face.z2;
  batch->x[v + 2] = face.x3;
  batch->y[v + 2] = face.y3;
  batch->z[v + 2] = face.z3;
  ++batch->faces;
}
void RotateBatch(FaceBatch* batch, const Object3D& object);
void TranslateBatch(FaceBatch* batch, const Object3D& object);
// Screen x and y of every vertex, at the vertex's index.
void ProjectBatch(const FaceBatch& batch, int16_t sx[kBatchVertices], int16_t sy[kBatchVertices]);

}  // namespace firedemo
