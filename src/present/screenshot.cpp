// Writing the window's screenshots: the picture itself and its 4:3 view.
#include "present/screenshot.h"

#include <cstdio>
#include <vector>

#include "files/output_file.h"
#include "files/platform_files.h"
#include "files/png_writer.h"
#include "pc/pc.h"

namespace firedemo::host {

namespace {
// Saves a picture as two indexed PNGs, one at its own size and one enlarged to 4:3, and can test
// beforehand whether a folder will take them. SaveScreenshot makes the folder, picks a base name
// free for both files, then writes the plain picture before the view. Each outcome, good or bad,
// leaves a message for the user.
constexpr int kWidth = 320, kHeight = kVideoMemorySize / kWidth;
constexpr int kViewWidth = 1600, kViewHeight = 1200;

// folder/firedemo-NNNNNN, or with -2, -3, ... when a file of the pair is there.
std::string FreeBase(const std::string& folder, int64_t picture) {
  char name[64];
  std::snprintf(name, sizeof name, "/firedemo-%06lld", static_cast<long long>(picture));
  for (int copy = 1;; ++copy) {
    const std::string base = folder + name + (copy == 1 ? "" : "-" + std::to_string(copy));
    // Both names must be free, so the two files of a pair share one number: if only
    // firedemo-000042-4x3.png exists, the next pair is firedemo-000042-2.
    if (KindOf(base + ".png", false) == FileKind::kMissing && KindOf(base + "-4x3.png", false) == FileKind::kMissing) {
      return base;
    }
  }
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // A leading slash is kept, so the parent of "/" is "/" and that of "." is "."; these fixed
  // points end the climb in CheckScreenshotFolder.
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}
}  // namespace

bool SaveScreenshot(const std::string& folder, int64_t picture, const uint8_t* videoMemory, const machine::Dac& dac,
                    std::string& message) {
  std::string reason;
  if (!MakeFolder(folder, reason)) {
    message = "screenshot folder " + folder + ": " + reason;
    return false;
  }
  const std::string base = FreeBase(folder, picture);
  std::string error;
  if (!WriteIndexedPng(base + ".png", videoMemory, kWidth, kHeight, dac, error, Sync::kNow, FailedPng::kRemove)) {
    message = "screenshot " + error;
    return false;
  }
  std::vector<uint8_t> view(static_cast<size_t>(kViewWidth) * kViewHeight);
  for (int y = 0; y < kViewHeight; ++y) {
    // The division comes before the multiplication by kWidth, to land on the start of a row: with
    // 200 rows, y = 7 gives 1400 / 1200 = 1, so offset 320.
    const uint8_t* row = videoMemory + y * kHeight / kViewHeight * kWidth;
    uint8_t* out = view.data() + static_cast<size_t>(y) * kViewWidth;
    for (int x = 0; x < kViewWidth; ++x) out[x] = row[x * kWidth / kViewWidth];
  }
  if (!WriteIndexedPng(base + "-4x3.png", view.data(), kViewWidth, kViewHeight, dac, error, Sync::kNow,
                       FailedPng::kRemove)) {
    message = "screenshot " + error + " (" + base + ".png is saved)";
    return false;
  }
  message = "screenshot " + base + ".png (4:3 view " + base + "-4x3.png)";
  return true;
}

bool CheckScreenshotFolder(const std::string& folder, std::string& reason) {
  // SaveScreenshot can create missing folders, so the nearest existing ancestor is tested instead
  // and nothing is created on the way.
  std::string existing = folder;
  while (KindOf(existing) == FileKind::kMissing && ParentOf(existing) != existing) existing = ParentOf(existing);
  if (KindOf(existing) != FileKind::kFolder) {
    reason = existing + ": not a folder";
    return false;
  }
  // A file opened and removed at once says what the folder takes.
  OutputFile probe;
  if (!probe.Open(existing + "/.firedemo-screenshot-check", reason)) return false;
  probe.Discard();
  return true;
}

}  // namespace firedemo::host
