// The fire effect, advanced one step a frame in an image slot.
#pragma once
#include <cstdint>

namespace firedemo {

// One step of the fire in the slot: rows h - 4 and h - 3 get new pixels
// (hotColour where rand() * chance / 32768 is 0, else coldColour), then
// each pixel of rows 0 to h - 5, columns 3 to w - 4, becomes a sixth of the
// sum of the five at and below it and a side neighbour `drift` columns
// away, the side flipping every 21 rows. Images smaller than 7 x 5, or a drift beyond -3..3, are
// left alone. Called once a frame for each fire image.
void UpdateFire(int16_t slot, int16_t chance, int16_t coldColour, int16_t hotColour, int16_t drift);

}  // namespace firedemo
