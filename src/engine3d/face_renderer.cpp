// Drawing an object's listed faces: each transformed again and rasterised, far to near.
#include "engine3d/face_renderer.h"

#include "engine3d/model.h"
#include "engine3d/rasteriser.h"
#include "engine3d/visibility.h"

namespace firedemo {

void DrawObject(int16_t object) {
  if (!IsObjectIndex(object)) return;
  const Object3D& record = ObjectTable[object];
  // The list runs far to near, so nearer faces paint over farther ones.
  for (int16_t i = 0; i < visibleCount; ++i) {
    const Face& face = FaceTable[VisibleList[i]];
    FaceVertices v;
    LoadFaceVertices(face, &v);
    RotateFace(&v, record);
    TranslateFace(&v, record);
    int16_t sx[3];
    int16_t sy[3];
    ProjectFace(v, sx, sy);
    DrawTexturedTriangle(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], face.imageSlot);
  }
}

}  // namespace firedemo
