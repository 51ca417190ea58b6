// Checks a data file the way the demo's loaders read it: a picture as a
// colour-mapped 8-bit TGA read whole, a model line by line.
#include "files/data_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/scene_layout.h"
#include "engine3d/model.h"

namespace firedemo::data_check {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

constexpr int kHeaderBytes = 18;
constexpr int64_t kLargestPicture = 65535;  // pixels: offsets into a slot are 16-bit
constexpr int kLineBuffer = 1024;           // as the model reader reads a line
constexpr int kFieldsPerFace = 10;

std::string Picture(std::FILE* f, bool isChrome) {
  const char* const dropped =
      isChrome ? "; the demo draws the ball black" : "; the demo shows a black block in its place";
  uint8_t h[kHeaderBytes];
  const size_t got = std::fread(h, 1, sizeof h, f);
  if (got == 0) return std::string("is empty") + dropped;
  if (got < sizeof h) {
    return "ends after " + std::to_string(got) + " bytes, inside its " + std::to_string(kHeaderBytes) + "-byte header" +
           dropped;
  }
  const auto word = [&](int at) { return h[at] | h[at + 1] << 8; };
  if (h[1] != 1 || h[2] != 1 || h[16] != 8) {
    return "is not a colour-mapped 8-bit TGA picture (colour map type " + std::to_string(h[1]) + ", image type " +
           std::to_string(h[2]) + ", " + std::to_string(h[16]) + " bits a pixel)" + dropped;
  }
  const int64_t width = word(12), height = word(14);
  if (width * height == 0 || width * height > kLargestPicture) {
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, where the demo takes 1 to " +
           std::to_string(kLargestPicture) + dropped;
  }
  // The loader reads three bytes for every colour-map entry.
  const int64_t promised = kHeaderBytes + h[0] + 3 * static_cast<int64_t>(word(5)) + width * height;
  int64_t size = kHeaderBytes;
  char buffer[1 << 14];
  size_t n;
  while (size < promised && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) size += static_cast<int64_t>(n);
  if (std::ferror(f)) return std::string("cannot be read: ") + std::strerror(errno) + dropped;
  if (size < promised) {
    return "ends after " + std::to_string(size) + " bytes, where its header promises " + std::to_string(promised) +
           dropped;
  }
  return "";
}

// How many of a face's numbers the model reader finds at the start of text.
int NumbersAtStart(const char* p) {
  int found = 0;
  while (found < kFieldsPerFace) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') break;
    while (*p >= '0' && *p <= '9') ++p;
    ++found;
  }
  return found;
}

std::string Model(std::FILE* f) {
  char line[kLineBuffer];
  int lineNumber = 1, faces = 0;
  for (; faces < kMaxFaces && std::fgets(line, sizeof line, f) != nullptr; ++faces) {
    const int numbers = NumbersAtStart(line);
    if (numbers < kFieldsPerFace) {
      return "line " + std::to_string(lineNumber) + " holds " + std::to_string(numbers) +
             " of the ten numbers a triangle needs; the demo takes the missing ones as 0";
    }
    if (std::strchr(line, '\n') != nullptr) ++lineNumber;
  }
  if (std::ferror(f)) return std::string("cannot be read: ") + std::strerror(errno);
  if (faces == 0) return "is empty; the demo shows no ball";
  return "";
}

}  // namespace

std::string Problem(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) {
    return errno == ENOENT ? "" : std::string("cannot be read: ") + std::strerror(errno);
  }
  File f(std::fopen(name, "rb"), std::fclose);
  if (f == nullptr) return std::string("cannot be read: ") + std::strerror(errno);
  return std::strcmp(name, scene::kModelFile) == 0 ? Model(f.get())
                                                   : Picture(f.get(), std::strcmp(name, scene::kChromeFile) == 0);
}

}  // namespace firedemo::data_check
