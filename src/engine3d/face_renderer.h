// Draws the listed faces of an object, back to front.
#pragma once
#include <cstdint>

namespace firedemo {

void DrawObject(int16_t object);

}  // namespace firedemo
