// Screenshots of the picture on screen: firedemo-NNNNNN.png, the 320x200
// indexed picture (NNNNNN = its number, as the capture tool counts its
// records), and firedemo-NNNNNN-4x3.png, the same at 1600x1200 as a 4:3
// monitor shows it (each pixel 5 wide and 6 high). An earlier screenshot is
// never replaced: a number already taken gets -2, -3, ... after it.
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace firedemo::host {

// Writes both files in folder (made when missing). True with the message
// to print (the paths written); false with the reason, leaving no partial
// file behind.
bool SaveScreenshot(const std::string& folder, int64_t picture, const uint8_t* videoMemory, const machine::Dac& dac,
                    std::string& message);

// At start: whether screenshots can be written in folder (or in the folder
// it would be made in), without making it. False with the reason.
bool CheckScreenshotFolder(const std::string& folder, std::string& reason);

}  // namespace firedemo::host
