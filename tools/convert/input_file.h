// Reading an input of firedemo-convert, or a data file for its preview, whole.
#pragma once
#include <cstddef>
#include <string>

namespace firedemo::convert {

// The most of one file the converter reads: larger pictures and models
// are refused before a byte of them is read.
constexpr size_t kMaxPictureBytes = size_t{256} << 20;
constexpr size_t kMaxModelBytes = size_t{32} << 20;

// The bytes of the plain file at path, held once, or false with the
// reason. Folders, FIFOs and devices are refused unread (opened without
// waiting, so a FIFO cannot hold the program up), and so are files larger
// than limit.
bool ReadPlainFile(const std::string& path, size_t limit, std::string& bytes, std::string& error);

// As ReadPlainFile, without reading: for a file another library reads.
bool PlainFileThere(const std::string& path, size_t limit, std::string& error);

// Two names of one file: the same path, through "./", a link or another
// hard link. "-" (standard output) is only itself.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace firedemo::convert
