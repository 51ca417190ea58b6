// Splitting and joining the whole-run fuzzer's input, and its scratch folder.
#include "bundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace firedemo::fuzz {

namespace {

// Decodes a fuzz input into a frame count, file entries and keys, encodes such a bundle back, and
// writes its files to disk. Decoding accepts every byte string, so truncated or mutated input
// still gives a usable bundle. EnterScratchFolder has to run before WriteBundleFiles, which
// deletes and replaces names in whatever folder is current.
constexpr int kMaxFrames = 4;
constexpr uint16_t kMissingLength = 0xFFFF;
constexpr uint16_t kFolderLength = 0xFFFE;

// Global because an atexit handler takes no arguments.
std::string scratchFolder;

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder, ignored);
}

}  // namespace

Bundle SplitBundle(const uint8_t* data, size_t size) {
  Bundle bundle;
  size_t at = 0;
  if (at < size) bundle.frames = 1 + data[at++] % kMaxFrames;
  for (int i = 0; i < kDataFileCount; ++i) {
    // at never passes size, so the subtraction cannot wrap; a single leftover byte is not consumed
    // and ends up in the keys.
    if (size - at < 2) break;
    const uint16_t length = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    at += 2;
    if (length == kMissingLength) continue;
    if (length == kFolderLength) {
      bundle.kind[i] = Entry::kFolder;
      continue;
    }
    // With length 500 and 10 bytes left, this takes 10, so later entries stay missing and the keys
    // are empty.
    const size_t taken = length < size - at ? length : size - at;
    bundle.kind[i] = Entry::kFile;
    bundle.contents[i].assign(reinterpret_cast<const char*>(data + at), taken);
    at += taken;
  }
  bundle.keys.assign(reinterpret_cast<const char*>(data + at), size - at);
  return bundle;
}

std::string JoinBundle(const Bundle& bundle) {
  std::string bytes(1, static_cast<char>(bundle.frames - 1));
  for (int i = 0; i < kDataFileCount; ++i) {
    uint16_t length = kMissingLength;
    if (bundle.kind[i] == Entry::kFolder) length = kFolderLength;
    // Contents must stay below 0xFFFE bytes: the two top lengths are markers, and the cast keeps
    // only 16 bits.
    if (bundle.kind[i] == Entry::kFile) length = static_cast<uint16_t>(bundle.contents[i].size());
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    if (bundle.kind[i] == Entry::kFile) bytes += bundle.contents[i];
  }
  return bytes + bundle.keys;
}

bool WriteBundleFiles(const Bundle& bundle) {
  for (int i = 0; i < kDataFileCount; ++i) {
    const char* name = kDataFiles[i];
    // unlink does not remove a folder, so one left by an earlier input falls to rmdir; a name that
    // does not exist fails both harmlessly.
    if (unlink(name) != 0) rmdir(name);
    if (bundle.kind[i] == Entry::kFolder && mkdir(name, 0755) != 0) return false;
    if (bundle.kind[i] != Entry::kFile) continue;
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) return false;
    const std::string& c = bundle.contents[i];
    const bool written = std::fwrite(c.data(), 1, c.size(), f) == c.size();
    // fclose comes first so the file is closed even after a short write, and its own flush errors
    // count too.
    if (std::fclose(f) != 0 || !written) return false;
  }
  return true;
}

void EnterScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "firedemo-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("firedemo fuzz: scratch folder");
    std::abort();
  }
  scratchFolder = pattern;
  std::atexit(RemoveScratchFolder);
}

}  // namespace firedemo::fuzz
