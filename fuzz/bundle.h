// The whole-run target's input: the demo's four data files and the typed
// keys in one byte string, so the fuzzer can change any of them.
//
// Layout: one byte for the number of loop frames (1 + byte % 4), then for
// each file in kDataFiles order a 16-bit little-endian length and that many
// bytes (0xFFFF: no such file, 0xFFFE: a folder of that name; a length past
// the end takes what is left), then the keys: everything after the files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/scene_layout.h"

namespace firedemo::fuzz {

// The scene's data files, in the order the bundle holds them.
constexpr int kDataFileCount = scene::kDataFileCount;
inline constexpr const auto& kDataFiles = scene::kDataFiles;

enum class Entry { kFile, kMissing, kFolder };

struct Bundle {
  int frames = 1;
  Entry kind[kDataFileCount] = {Entry::kMissing, Entry::kMissing, Entry::kMissing, Entry::kMissing};
  std::string contents[kDataFileCount];
  std::string keys;
};

Bundle SplitBundle(const uint8_t* data, size_t size);
std::string JoinBundle(const Bundle& bundle);

// Puts the bundle's files into the current folder, replacing what is there.
bool WriteBundleFiles(const Bundle& bundle);

// Makes a fresh temporary folder the current one, removed again at exit;
// every target works in one, as the demo reads its files from there.
void EnterScratchFolder();

}  // namespace firedemo::fuzz
