// Picture files checked before decoding: format, header, data against header, orientation.
#include "picture_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace firedemo::convert {

namespace {

// A progressive JPEG has about ten scans; each one is another pass over
// every pixel, so a small file of thousands would decode for minutes.
constexpr int kMaxJpegScans = 100;
// Compressed PNG data may unpack to a little more than its pixels need
// (some writers pad); beyond this it is refused unread.
constexpr uint64_t kPngSlack = 65536;

uint8_t At(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }

uint32_t Big32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(At(b, at)) << 24 | At(b, at + 1) << 16 | At(b, at + 2) << 8 | At(b, at + 3);
}
uint32_t Little(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | At(b, at + k);
  return v;
}

std::string Count(uint64_t n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

std::string CutShort(const char* format, int width, int height, uint64_t need, uint64_t has) {
  return std::string("a cut ") + format + ": its " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels need " + Count(need, "byte") + " of data, the file holds " + std::to_string(has);
}

// A JPEG's size, from its first frame header.
bool JpegSize(const std::string& b, int& width, int& height) {
  size_t at = 2;
  while (at + 4 <= b.size() && At(b, at) == 0xFF) {
    const uint8_t marker = At(b, at + 1);
    if (marker == 0xFF) {  // fill
      ++at;
      continue;
    }
    const size_t length = static_cast<size_t>(At(b, at + 2)) << 8 | At(b, at + 3);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return false;
      height = At(b, at + 5) << 8 | At(b, at + 6);
      width = At(b, at + 7) << 8 | At(b, at + 8);
      return true;
    }
    if (marker == 0xDA || marker == 0xD9) return false;  // the image data, or its end, before any frame
    at += (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 ? 2 : 2 + length;
  }
  return false;
}

// The bytes of unfiltered PNG data for width x height pixels, each row
// with its filter byte, in Adam7's seven passes when interlaced.
uint64_t PngRawSize(uint64_t width, uint64_t height, int channels, int bits, bool interlaced) {
  auto rows = [&](uint64_t w, uint64_t h) { return w == 0 || h == 0 ? 0 : h * (1 + (w * channels * bits + 7) / 8); };
  if (!interlaced) return rows(width, height);
  const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
  const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
  uint64_t total = 0;
  for (int p = 0; p < 7; ++p) {
    const uint64_t w = width > static_cast<uint64_t>(x0[p]) ? (width - x0[p] + dx[p] - 1) / dx[p] : 0;
    const uint64_t h = height > static_cast<uint64_t>(y0[p]) ? (height - y0[p] + dy[p] - 1) / dy[p] : 0;
    total += rows(w, h);
  }
  return total;
}

// Unpacks the PNG's IDAT chunks into a small buffer, counting, and stops
// as soon as they give more than the pixels need. Data that does not
// unpack is left for the decoder to name.
bool PngDataWithinPixels(const std::string& b, int width, int height, std::string& error) {
  const int colourType = At(b, 25), bits = At(b, 24);
  const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
  if (colourType > 6 || channels[colourType] == 0 || bits == 0 || bits > 16) return true;
  const uint64_t need = PngRawSize(width, height, channels[colourType], bits, At(b, 28) == 1);
  bool raw = false;  // Apple's CgBI PNGs hold raw deflate data
  z_stream z{};
  std::vector<unsigned char> scratch(65536);
  bool started = false, ended = false;
  bool whole = false;
  for (size_t at = 8; at + 12 <= b.size() && !ended;) {
    const uint32_t length = Big32(b, at);
    if (length > b.size() - at - 12) break;
    const std::string type = b.substr(at + 4, 4);
    if (type == "CgBI") raw = true;
    if (type == "IEND") {
      whole = true;
      break;
    }
    if (type == "IDAT") {
      if (!started && inflateInit2(&z, raw ? -15 : 15) != Z_OK) return true;
      started = true;
      z.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(b.data() + at + 8));
      z.avail_in = length;
      while (z.avail_in > 0 && !ended) {
        z.next_out = scratch.data();
        z.avail_out = static_cast<unsigned>(scratch.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        if (z.total_out > need + kPngSlack) {
          inflateEnd(&z);
          error = "the PNG's compressed data unpacks to more than its " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels need (" + Count(need, "byte") +
                  "): refused unpacked, as a decompression bomb";
          return false;
        }
        ended = status != Z_OK;  // its end, or data the decoder will refuse
      }
    }
    at += 12 + length;
  }
  if (started) inflateEnd(&z);
  if (!whole && !ended) {
    error = "a cut PNG: the file ends before its last chunk";
    return false;
  }
  return true;
}

bool TgaDataThere(const std::string& b, int width, int height, std::string& error) {
  const int type = At(b, 2), bytesPerPixel = (At(b, 16) + 7) / 8;
  const uint64_t mapBytes = At(b, 1) == 1 ? static_cast<uint64_t>(Little(b, 5, 2)) * ((At(b, 7) + 7) / 8) : 0;
  const uint64_t start = 18 + At(b, 0) + mapBytes;
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (start > b.size()) {
    error = "a cut TGA: the file ends within its colour map";
    return false;
  }
  if (bytesPerPixel == 0) return true;  // the decoder names the depth it refuses
  if (type < 9) {
    const uint64_t need = pixels * bytesPerPixel;
    if (need > b.size() - start) {
      error = CutShort("TGA", width, height, need, b.size() - start);
      return false;
    }
    return true;
  }
  // Run-length packets: a header byte, then one pixel repeated or that many pixels.
  uint64_t covered = 0, at = start;
  while (covered < pixels && at < b.size()) {
    const int header = At(b, at);
    const uint64_t count = (header & 0x7F) + 1;
    at += 1 + (header & 0x80 ? 1 : count) * bytesPerPixel;
    if (at <= b.size()) covered += count;
  }
  if (covered < pixels) {
    error = "a cut TGA: its packed data gives " + std::to_string(covered) + " of its " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels";
    return false;
  }
  return true;
}

bool BmpDataThere(const std::string& b, int width, int height, std::string& error) {
  const uint32_t headerSize = Little(b, 14, 4);
  const int bits = headerSize == 12 ? Little(b, 24, 2) : Little(b, 28, 2);
  const uint64_t offset = Little(b, 10, 4);
  const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t need = row * height;
  if (offset < 14 + headerSize || offset > b.size()) return true;  // no offset to go by: the decoder reads on
  if (need > b.size() - offset) {
    error = CutShort("BMP", width, height, need, b.size() - offset);
    return false;
  }
  return true;
}

int JpegScans(const std::string& b) {
  int scans = 0;
  // In the entropy-coded data 0xFF is always followed by 0 or a restart
  // marker, so every FF DA is a scan's header.
  for (size_t at = b.find("\xff\xda"); at != std::string::npos; at = b.find("\xff\xda", at + 2)) ++scans;
  return scans;
}

}  // namespace

PictureFormat FormatOf(const std::string& b) {
  if (b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return PictureFormat::kPng;
  if (b.compare(0, 3, "\xff\xd8\xff") == 0) return PictureFormat::kJpeg;
  if (b.compare(0, 2, "BM") == 0) return PictureFormat::kBmp;
  // TGA has no signature: the decoder's own test of its header.
  if (b.size() >= 18 && At(b, 1) <= 1 && std::string("\x01\x02\x03\x09\x0a\x0b").find(b[2]) != std::string::npos) {
    return PictureFormat::kTga;
  }
  return PictureFormat::kUnknown;
}

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng: return "PNG";
    case PictureFormat::kJpeg: return "JPEG";
    case PictureFormat::kBmp: return "BMP";
    case PictureFormat::kTga: return "TGA";
    case PictureFormat::kUnknown: break;
  }
  return "";
}

bool DeclaredSize(const std::string& b, PictureFormat format, int& width, int& height, std::string& error) {
  const std::string cut = std::string("a cut ") + FormatName(format) + ": the file ends within its header";
  switch (format) {
    case PictureFormat::kPng:
      if (b.size() < 29) {
        error = cut;
        return false;
      }
      if (b.compare(12, 4, "IHDR") != 0) {
        error = "a damaged PNG: it does not begin with its header chunk";
        return false;
      }
      width = static_cast<int>(std::min<uint32_t>(Big32(b, 16), 0x7FFFFFFF));
      height = static_cast<int>(std::min<uint32_t>(Big32(b, 20), 0x7FFFFFFF));
      return true;
    case PictureFormat::kJpeg:
      if (!JpegSize(b, width, height)) {
        error = "a cut or damaged JPEG: no frame header before its data";
        return false;
      }
      return true;
    case PictureFormat::kBmp: {
      const uint32_t headerSize = b.size() >= 18 ? Little(b, 14, 4) : 0;
      if (b.size() < 18 || b.size() < 14 + static_cast<uint64_t>(std::max<uint32_t>(headerSize, 12)) ||
          (headerSize != 12 && b.size() < 34)) {
        error = cut;
        return false;
      }
      const uint32_t compression = headerSize == 12 ? 0 : Little(b, 30, 4);
      if (compression == 1 || compression == 2) {
        error = std::string("an RLE-compressed BMP (") + (compression == 1 ? "RLE8" : "RLE4") +
                "), which firedemo-convert does not read: save it uncompressed";
        return false;
      }
      if (compression == 4 || compression == 5) {
        error = std::string("a BMP holding a ") + (compression == 4 ? "JPEG" : "PNG") +
                ", which firedemo-convert does not read: convert that picture itself";
        return false;
      }
      const int32_t w = static_cast<int32_t>(headerSize == 12 ? Little(b, 18, 2) : Little(b, 18, 4));
      const int32_t h = static_cast<int32_t>(headerSize == 12 ? Little(b, 20, 2) : Little(b, 22, 4));
      width = std::max(w, 0);
      height = h == INT32_MIN ? INT32_MAX : std::abs(h);  // negative: top row first
      return true;
    }
    case PictureFormat::kTga:
      width = static_cast<int>(Little(b, 12, 2));
      height = static_cast<int>(Little(b, 14, 2));
      return true;
    case PictureFormat::kUnknown: break;
  }
  error = "not a PNG, JPEG, TGA or BMP picture";
  return false;
}

bool DataMatchesHeader(const std::string& b, PictureFormat format, int width, int height, std::string& error) {
  switch (format) {
    case PictureFormat::kPng: return PngDataWithinPixels(b, width, height, error);
    case PictureFormat::kTga: return TgaDataThere(b, width, height, error);
    case PictureFormat::kBmp: return BmpDataThere(b, width, height, error);
    case PictureFormat::kJpeg:
      if (JpegScans(b) > kMaxJpegScans) {
        error = "a JPEG of " + std::to_string(JpegScans(b)) + " scans, more than the " + std::to_string(kMaxJpegScans) +
                " a picture may have";
        return false;
      }
      return true;
    case PictureFormat::kUnknown: break;
  }
  return true;
}

int JpegOrientation(const std::string& b) {
  // APP1 segments before the frame: "Exif\0\0", then a TIFF header whose
  // first directory may hold tag 0x0112.
  size_t at = 2;
  while (at + 4 <= b.size() && At(b, at) == 0xFF) {
    const uint8_t marker = At(b, at + 1);
    const size_t length = static_cast<size_t>(At(b, at + 2)) << 8 | At(b, at + 3);
    if (marker == 0xDA || marker == 0xD9 || length < 2 || at + 2 + length > b.size()) break;
    if (marker == 0xE1 && length >= 16 && b.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0) {
      const std::string tiff = b.substr(at + 10, length - 8);
      const bool big = tiff.compare(0, 2, "MM") == 0;
      if (!big && tiff.compare(0, 2, "II") != 0) return 1;
      auto read = [&](size_t p, int bytes) -> uint32_t {
        uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(At(tiff, p + k)) << 8 * (big ? bytes - 1 - k : k);
        return v;
      };
      const uint64_t directory = read(4, 4);
      if (directory + 2 > tiff.size()) return 1;
      const uint32_t entries = read(directory, 2);
      for (uint32_t e = 0; e < entries && directory + 2 + 12 * (e + 1) <= tiff.size(); ++e) {
        const size_t entry = directory + 2 + 12 * e;
        if (read(entry, 2) == 0x0112 && read(entry + 2, 2) == 3) {
          const uint32_t value = read(entry + 8, 2);
          return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
      }
      return 1;
    }
    at += 2 + length;
  }
  return 1;
}

}  // namespace firedemo::convert
