// Drawing an object's listed faces: each transformed again and rasterised, far to near.
#include "engine3d/face_renderer.h"

#include <algorithm>

#include "engine3d/face_batch.h"
#include "engine3d/model.h"
#include "engine3d/rasteriser.h"
#include "engine3d/visibility.h"

namespace firedemo {

void DrawObject(int16_t object) {
  if (!IsObjectIndex(object)) return;
  const Object3D& record = ObjectTable[object];
  // The list runs far to near, so nearer faces paint over farther ones.
  // Its faces are transformed a batch at a time, then drawn in order.
  for (int32_t first = 0; first < visibleCount; first += kBatchFaces) {
    const int32_t count = std::min<int32_t>(kBatchFaces, visibleCount - first);
    FaceBatch batch;
    batch.faces = 0;
    for (int32_t f = 0; f < count; ++f) AddFaceToBatch(FaceTable[VisibleList[first + f]], &batch);
    RotateBatch(&batch, record);
    TranslateBatch(&batch, record);
    int16_t sx[kBatchVertices];
    int16_t sy[kBatchVertices];
    ProjectBatch(batch, sx, sy);
    for (int32_t f = 0; f < count; ++f) {
      const int32_t v = 3 * f;
      DrawTexturedTriangle(sx[v], sy[v], sx[v + 1], sy[v + 1], sx[v + 2], sy[v + 2],
                           FaceTable[VisibleList[first + f]].imageSlot);
    }
  }
}

}  // namespace firedemo
