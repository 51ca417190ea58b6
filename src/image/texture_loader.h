// Loader of colour-mapped 8-bit TGA pictures (".uta") into an image slot.
#pragma once
#include <cstdint>

namespace firedemo {

// Called at set-up, once per picture. Reads the whole file first; a file
// that is missing, short, not 8-bit colour-mapped, of no pixels or of more
// than 65535 changes nothing and gives -1. Otherwise the slot's buffer is
// replaced by the picture (top row first whatever the file's order), each
// pixel stored as paletteBase + min(index, colourCount) (low byte); with
// setPalette 1 the first colourCount colour-map entries program the palette
// from entry paletteBase on (wrapping past 255), each component >> 2. A slot
// outside the allocated ones loads into the highest allocated. Returns the
// slot loaded.
int16_t LoadTexture(const char* fileName, int16_t setPalette, int16_t colourCount, int16_t paletteBase, int16_t slot);

}  // namespace firedemo
