// The colour table through the DAC ports: entries written, read back and faded.
#include "display/palette.h"

#include "pc/pc.h"

namespace firedemo {

PaletteColour PaletteReadBack = {0, 0, 0};

namespace {

uint8_t Clamp6(int16_t component) {
  const uint8_t low = static_cast<uint8_t>(component);
  return low > 63 ? 63 : low;
}

uint8_t StepToward(uint8_t component, uint8_t target) {
  if (component < target) return component + 1;
  if (component > target) return component - 1;
  return component;
}

}  // namespace

void SetPaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
  WritePort(kPortDacWriteIndex, static_cast<uint8_t>(index));
  WritePort(kPortDacData, static_cast<uint8_t>(red));
  WritePort(kPortDacData, static_cast<uint8_t>(green));
  WritePort(kPortDacData, static_cast<uint8_t>(blue));
}

void SetPaletteEntryClamped(int16_t index, int16_t red, int16_t green, int16_t blue) {
  SetPaletteEntry(index, Clamp6(red), Clamp6(green), Clamp6(blue));
}

void ReadPaletteEntry(int16_t index) {
  WritePort(kPortDacReadIndex, static_cast<uint8_t>(index));
  PaletteReadBack.red = ReadPort(kPortDacData);
  PaletteReadBack.green = ReadPort(kPortDacData);
  PaletteReadBack.blue = ReadPort(kPortDacData);
}

// One fade step: every component of entries first..last (a signed range;
// each index reaches the DAC as its low byte) one unit toward target.
static void StepPaletteRange(int16_t first, int16_t last, uint8_t target) {
  for (int32_t index = first; index <= last; ++index) {
    ReadPaletteEntry(static_cast<int16_t>(index));
    const PaletteColour c = PaletteReadBack;
    SetPaletteEntry(static_cast<int16_t>(index), StepToward(c.red, target), StepToward(c.green, target),
                    StepToward(c.blue, target));
  }
}

void FadePaletteDown(int16_t first, int16_t last) { StepPaletteRange(first, last, 0); }

void FadePaletteUp(int16_t first, int16_t last) { StepPaletteRange(first, last, 63); }

void ResetPalette() { PaletteReadBack = PaletteColour{0, 0, 0}; }

}  // namespace firedemo
