// A picture file read before it is decoded: its format from its first
// bytes, its header and the data it holds checked against each other, so
// that a cut, lying or bombing file is refused with its reason and costs
// no more than the pixels its header declares.
#pragma once
#include <string>

namespace firedemo::convert {

enum class PictureFormat { kUnknown, kPng, kJpeg, kBmp, kTga };

PictureFormat FormatOf(const std::string& bytes);
const char* FormatName(PictureFormat format);  // "PNG", "JPEG", "BMP", "TGA", "" for kUnknown

// The size the header declares; false with the reason when the header is
// cut or names a variant the decoder does not read.
bool DeclaredSize(const std::string& bytes, PictureFormat format, int& width, int& height, std::string& error);

// True when the file holds what its header promises and no more than a
// decoder may be asked to unpack: a TGA's or BMP's pixels all there, a
// PNG's compressed data unpacking to no more than its pixels need, a JPEG
// with a bounded number of scans. False with the reason.
bool DataMatchesHeader(const std::string& bytes, PictureFormat format, int width, int height, std::string& error);

// A JPEG's EXIF orientation, 1 to 8 (1, as stored, when it has none).
int JpegOrientation(const std::string& bytes);

}  // namespace firedemo::convert
