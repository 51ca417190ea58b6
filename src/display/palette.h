// The adapter's 256-entry colour table, programmed through the DAC ports.
#pragma once
#include <cstdint>

namespace firedemo {

struct PaletteColour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Components of the entry read last by ReadPaletteEntry.
extern PaletteColour PaletteReadBack;

// Writes entry `index` (its low byte) with the low bytes of the three
// components, through port 3C8h then three writes to 3C9h; the DAC keeps
// 6 bits of each.
void SetPaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue);
// SetPaletteEntry with each component's low byte limited to 63 first; the
// texture loader programs colour maps with it.
void SetPaletteEntryClamped(int16_t index, int16_t red, int16_t green, int16_t blue);
// Reads entry `index` back from the DAC into PaletteReadBack.
void ReadPaletteEntry(int16_t index);
// One fade step: every component of entries first to last one unit nearer
// 0 (Down) or 63 (Up). Called once a frame for as many frames as the fade
// lasts (63 steps reach the end from anywhere).
void FadePaletteDown(int16_t first, int16_t last);
void FadePaletteUp(int16_t first, int16_t last);

// PaletteReadBack back to black, as at program start.
void ResetPalette();

}  // namespace firedemo
