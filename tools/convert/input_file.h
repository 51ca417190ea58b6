// Reading an input of firedemo-convert, or a data file for its preview, whole.
#pragma once
#include <string>

namespace firedemo::convert {

// The bytes of the plain file at path, or false with the reason. Folders,
// FIFOs and devices are refused unread, as the programs that run the demo
// refuse them.
bool ReadPlainFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace firedemo::convert
