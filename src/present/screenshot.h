// Screenshots of the picture on screen: firedemo-NNNNNN.png, the 320x200
// indexed picture (NNNNNN = its number, as the capture tool counts its
// records), and firedemo-NNNNNN-4x3.png, the same at 1600x1200 as a 4:3
// monitor shows it (each pixel 5 wide and 6 high).
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace firedemo::host {

// Writes both files in folder (made when missing). True with the message
// to print (the paths written); false with the reason.
bool SaveScreenshot(const std::string& folder, int64_t picture, const uint8_t* videoMemory, const machine::Dac& dac,
                    std::string& message);

}  // namespace firedemo::host
