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

void SetPaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue);
void SetPaletteEntryClamped(int16_t index, int16_t red, int16_t green,
                            int16_t blue);
void ReadPaletteEntry(int16_t index);
void FadePaletteDown(int16_t first, int16_t last);
void FadePaletteUp(int16_t first, int16_t last);

// PaletteReadBack back to black, as at program start.
void ResetPalette();

}  // namespace firedemo
