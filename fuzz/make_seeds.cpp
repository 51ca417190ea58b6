// fuzz-seeds FILES OUT: the whole-run target's seed inputs, made from the
// data files in FILES (the asset generator's output).
#include <fstream>
#include <iterator>
#include <string>

#include "bundle.h"

namespace {

using firedemo::fuzz::Bundle;
using firedemo::fuzz::Entry;

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// The first `lines` lines of a text.
std::string Head(const std::string& text, int lines) {
  size_t end = 0;
  for (int i = 0; i < lines && end < text.size(); ++i) {
    const size_t lineEnd = text.find('\n', end);
    end = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
  }
  return text.substr(0, end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string files = argv[1], out = argv[2];
  Bundle all;
  for (int i = 0; i < firedemo::fuzz::kDataFileCount; ++i) {
    std::ifstream in(files + "/" + firedemo::fuzz::kDataFiles[i], std::ios::binary);
    all.contents[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return 1;
    if (all.contents[i].size() >= 0xFFFE) return 1;  // would not fit the 16-bit length
    all.kind[i] = Entry::kFile;
  }
  all.frames = 4;
  all.keys = std::string("kjimzaKJ\0H\0P", 12);

  Bundle small = all;  // quick to run: a few faces and the caption only
  small.frames = 3;
  small.contents[0] = Head(all.contents[0], 12);
  small.kind[1] = Entry::kMissing;
  small.kind[2] = Entry::kFolder;
  small.keys = "zzz";

  Bundle none;  // no data files at all, Escape typed
  none.frames = 4;
  none.keys = "a\x1b";

  const bool ok = Write(out + "/all", firedemo::fuzz::JoinBundle(all)) &&
                  Write(out + "/small", firedemo::fuzz::JoinBundle(small)) &&
                  Write(out + "/none", firedemo::fuzz::JoinBundle(none));
  return ok ? 0 : 1;
}
