// Checks of the data files' contents against what the texture loader and
// the model loader take (src/image/texture_loader.cpp, src/engine3d/model.cpp).
#include "files/data_check.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace firedemo::data_check {
namespace {

// Judges the bytes of a data file before a loader takes them and answers with a phrase naming what
// is wrong, or an empty string when it finds nothing. ProblemOfFile reads up to a fixed limit of
// bytes and hands them to Problem, which sends names ending in .mdl to the model check and all
// others to the texture check. The checks keep no state between calls.
constexpr std::size_t kHeader = 18;
constexpr std::uint32_t kMostPixels = 65535;
constexpr int kFieldsPerFace = 10;
// Equals kMaxFaces in engine3d/model.h, as kFieldsPerFace equals the count ScanFace fills; each
// pair has to change together.
constexpr std::size_t kMostFaces = 300;
constexpr std::size_t kLinePiece = 1023;  // the model reader takes a line this much at a time, its end included

// Low byte first: bytes 0x40, 0x01 give 64 + 256 = 320.
std::uint32_t Word(const unsigned char* bytes) { return bytes[0] | bytes[1] << 8; }

bool StartsWith(const unsigned char* bytes, std::size_t size, const char* magic, std::size_t length) {
  if (size < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] != static_cast<unsigned char>(magic[i])) return false;
  }
  return true;
}

// What a file that is no picture the demo reads is, as far as it shows.
std::string KindOf(const unsigned char* bytes, std::size_t size) {
  if (StartsWith(bytes, size, "\x89PNG", 4)) return "a PNG picture";
  if (StartsWith(bytes, size, "\xff\xd8\xff", 3)) return "a JPEG picture";
  if (StartsWith(bytes, size, "GIF8", 4)) return "a GIF picture";
  if (StartsWith(bytes, size, "BM", 2)) return "a BMP picture";
  // These reads need at least 17 bytes; TextureProblem turns shorter files away before it calls
  // here.
  const unsigned type = bytes[2];
  const unsigned depth = bytes[16];
  if (bytes[1] <= 1 && (type == 2 || type == 10)) return "a true-colour TGA";
  if (bytes[1] <= 1 && (type == 3 || type == 11)) return "a greyscale TGA";
  if (bytes[1] == 1 && type == 9) return "a run-length encoded TGA";
  // Reached only with a depth other than 8, since the caller accepts this type at 8 bits.
  if (bytes[1] == 1 && type == 1) return "a TGA of " + std::to_string(depth) + " bits a pixel";
  return "no TGA picture";
}

std::string TextureProblem(const unsigned char* bytes, std::size_t size) {
  const std::string what =
      "the demo reads uncompressed colour-mapped TGA pictures of 8 bits a pixel "
      "(firedemo-convert picture makes them)";
  if (size < kHeader) {
    return "cut short: " + std::to_string(size) + " bytes, less than a picture's 18-byte header; " + what;
  }
  if (bytes[1] != 1 || bytes[2] != 1 || bytes[16] != 8) return "this is " + KindOf(bytes, size) + ": " + what;
  const std::uint32_t width = Word(bytes + 12);
  const std::uint32_t height = Word(bytes + 14);
  const std::string shape = std::to_string(width) + " x " + std::to_string(height);
  // Two 16-bit sides multiply to at most 4,294,836,225, which fits 32 bits, so neither test sees a
  // wrapped product.
  if (width * height == 0) return "the picture is " + shape + ", with no pixels";
  if (width * height > kMostPixels) return "the picture is " + shape + ", more than the 65,535 pixels one can have";
  // Header, identification field, colour map at three bytes an entry, then one byte a pixel: 320 x
  // 200 with 256 entries and no identification needs 18 + 768 + 64,000 = 64,786. Extra bytes at
  // the end are accepted.
  const std::size_t whole = kHeader + bytes[0] + 3 * std::size_t{Word(bytes + 5)} + width * height;
  if (size < whole) {
    return "cut short: its header promises " + std::to_string(whole) + " bytes, and it has " + std::to_string(size);
  }
  return "";
}

// The pointer is a copy, so the caller's position stays before the sign; a sign with no digit
// after it is no number.
bool IsNumberStart(const unsigned char* p, const unsigned char* end) {
  if (p < end && (*p == '-' || *p == '+')) ++p;
  return p < end && *p >= '0' && *p <= '9';
}

std::string ModelProblem(const unsigned char* bytes, std::size_t size) {
  const std::string what = "a model is text, one triangle a line: nine coordinates from -128 to 127 and an image slot";
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    // Bytes above 127 pass here and are reported by the line scan as text that is not a number.
    if (c == 0 || (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') || c == 127) {
      return "this is no text (byte " + std::to_string(i) + " is " + std::to_string(c) + "): " + what;
    }
  }
  std::size_t lines = 0;
  std::string first;  // the first line's problem
  std::size_t wrong = 0;
  for (const unsigned char* line = bytes; line < bytes + size;) {
    const unsigned char* end = line;
    while (end < bytes + size && *end != '\n') ++end;
    // An empty line counts too, because LoadModel makes a face of every line it reads.
    ++lines;
    std::string problem;
    // The newline counts towards the piece: 1022 characters and a newline make 1023 and still fit
    // one read.
    const std::size_t length = static_cast<std::size_t>(end - line) + (end < bytes + size ? 1 : 0);
    if (length > kLinePiece) {
      problem = "is longer than 1022 characters, which the demo reads as several triangles";
    } else {
      int numbers = 0;
      const unsigned char* p = line;
      auto space = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
      };
      for (space(); p < end && problem.empty(); space()) {
        if (!IsNumberStart(p, end)) {
          problem = "has text that is not a number after " + std::to_string(numbers) + " of its 10 numbers";
          break;
        }
        const unsigned char* start = p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        long long value = 0;
        // Stops growing at six digits but still steps over the rest, so 1234567 stays 123456: no
        // overflow, and still out of range.
        for (; p < end && *p >= '0' && *p <= '9'; ++p) value = value < 100000 ? value * 10 + (*p - '0') : value;
        if (negative) value = -value;
        if (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f') {
          problem = "has text that is not a number after " + std::to_string(numbers) + " of its 10 numbers";
          break;
        }
        // Only the nine coordinates are held to the range; 200, for one, would load as -56.
        if (numbers < kFieldsPerFace - 1 && (value < -128 || value > 127)) {
          problem = "has " + std::string(start, p) + ", outside -128..127 (the demo keeps its low 8 bits)";
        }
        ++numbers;
      }
      if (problem.empty() && numbers != kFieldsPerFace) {
        problem = "holds " + std::to_string(numbers) + " numbers, not 10";
      }
    }
    // wrong rises only for lines with a problem, and only the first one's text is kept.
    if (!problem.empty() && wrong++ == 0) first = "line " + std::to_string(lines) + " " + problem;
    line = end < bytes + size ? end + 1 : end;
  }
  std::string text;
  if (wrong > 0) {
    text = first + (wrong > 1 ? " (and " + std::to_string(wrong - 1) + " more lines are not as they should be)" : "");
    text += "; " + what;
  }
  if (lines > kMostFaces) {
    text += (text.empty() ? "" : "; ") + std::to_string(lines) + " lines, and the demo reads the first 300";
  }
  return text;
}

// The size test comes first because the unsigned subtraction would wrap on a shorter text. Case
// matters.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string Problem(const std::string& name, const unsigned char* bytes, std::size_t size) {
  return EndsWith(name, ".mdl") ? ModelProblem(bytes, size) : TextureProblem(bytes, size);
}

std::string ProblemOfFile(const std::string& name, const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  // A file that cannot be opened or read gives the same empty answer as one without problems.
  if (!file) return "";
  // Bytes past the limit are not seen, so kTextureLimit must be at least 262,413, the largest size
  // a header can promise, or a whole picture could be called cut short.
  std::vector<unsigned char> bytes(EndsWith(name, ".mdl") ? kModelLimit : kTextureLimit);
  const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) return "";
  return Problem(name, bytes.data(), size);
}

}  // namespace firedemo::data_check
