// The demo's picture a few frames in, with one data file replaced.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace firedemo::convert {

constexpr int kPreviewFrames = 18;  // the ball a quarter turn and more about each axis

// Runs the demo on the headless host in a folder holding the data files
// of dataDir with fileName's bytes in place, and keeps the picture of the
// given loop frame: video memory and colours. False with a message.
bool RenderPreview(const std::string& dataDir, const std::string& fileName, const std::string& bytes, int frames,
                   std::vector<uint8_t>& picture, machine::Dac& dac, std::string& error);

}  // namespace firedemo::convert
