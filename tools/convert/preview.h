// The demo's picture a few frames in, with one data file replaced.
#pragma once
#include <string>

namespace firedemo::convert {

constexpr int kPreviewFrames = 18;  // the ball a quarter turn and more about each axis

// Runs the demo on the headless host in a folder holding the data files
// of dataDir with fileName's bytes in place, and writes the picture of the
// given loop frame as an indexed PNG. False with a message.
bool WritePreview(const std::string& pngPath, const std::string& dataDir, const std::string& fileName,
                  const std::string& bytes, int frames, std::string& error);

}  // namespace firedemo::convert
