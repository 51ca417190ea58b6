// The capture tool's command line.
#pragma once
#include <cstdint>
#include <string>

namespace firedemo::capture {

struct Options {
  std::string data = ".";  // folder holding the data files
  int64_t frames = 144;    // loop frames before Escape is delivered
  std::string keys;        // typed before start-up, escapes decoded
  std::string raw;         // file, "-" for standard output, empty for none
  std::string png;         // folder
  std::string gif;         // file
  std::string rgb;         // file, "-" for standard output
  bool help = false;
};

extern const char* const kUsage;

// False with a message for anything it does not accept.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// C-style escapes: \e (Escape), \0, \xHH (two hex digits), \\.
bool DecodeKeys(const std::string& text, std::string& keys, std::string& error);

}  // namespace firedemo::capture
