// Gives image slots known contents for tests.
#pragma once
#include <cstdint>
#include <functional>

namespace firedemo::test {

// Replaces the slot's buffer with a fresh width x height image whose pixel
// (x, y) is colour(x, y), or `fill` everywhere. The buffer has one spare
// byte past its end, so a slot of width or height 0 still has a buffer.
void GiveSlot(int16_t slot, uint16_t width, uint16_t height, const std::function<uint8_t(int x, int y)>& colour);
void GiveSlot(int16_t slot, uint16_t width, uint16_t height, uint8_t fill);

}  // namespace firedemo::test
