// The recording reader on arbitrary bytes: it accepts or refuses with one
// line naming the place, and what it accepts is written back and read
// again to the same recording.
#include <cstdint>
#include <string>

#include "files/recording.h"
#include "require.h"

namespace {

using namespace firedemo;
using fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  recording::Recording read;
  std::string error;
  if (!recording::Parse(text, "in", read, error)) {
    Require(error.rfind("in:", 0) == 0, "a refusal does not name the file");
    Require(error.find_first_of("\r\n") == std::string::npos, "a refusal is more than one line");
    return 0;
  }
  recording::Recording again;
  Require(recording::Parse(recording::Format(read, "end"), "out", again, error), "what was read does not read back");
  Require(again.program == read.program && again.data.size() == read.data.size(), "the header changed");
  Require(again.keys.size() == read.keys.size(), "the keys changed");
  for (size_t i = 0; i < read.keys.size(); ++i) {
    Require(again.keys[i].picture == read.keys[i].picture && again.keys[i].code == read.keys[i].code, "a key changed");
  }
  return 0;
}
