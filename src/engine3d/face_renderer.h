// Draws the listed faces of an object, back to front.
#pragma once
#include <cstdint>

namespace firedemo {

// Once a frame, right after PrepareObject for the same object: each face
// of the VisibleList, in its order (far to near, so nearer faces paint
// over), transformed again and rasterised with its own image slot. An index
// outside the object table draws nothing.
void DrawObject(int16_t object);

}  // namespace firedemo
