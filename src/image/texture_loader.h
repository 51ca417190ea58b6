// Loader of colour-mapped 8-bit TGA pictures (".uta") into an image slot.
#pragma once
#include <cstdint>

namespace firedemo {

// Returns the slot loaded, or -1 when the file is missing or refused.
int16_t LoadTexture(const char* fileName, int16_t setPalette,
                    int16_t colourCount, int16_t paletteBase, int16_t slot);

}  // namespace firedemo
