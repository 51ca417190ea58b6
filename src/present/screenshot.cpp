// Writing the window's screenshots: the picture itself and its 4:3 view.
#include "present/screenshot.h"

#include <cstdio>
#include <vector>

#include "files/output_file.h"
#include "files/png_writer.h"
#include "pc/pc.h"

namespace firedemo::host {

namespace {
constexpr int kWidth = 320, kHeight = kVideoMemorySize / kWidth;
constexpr int kViewWidth = 1600, kViewHeight = 1200;
}  // namespace

bool SaveScreenshot(const std::string& folder, int64_t picture, const uint8_t* videoMemory, const machine::Dac& dac,
                    std::string& message) {
  std::string reason;
  if (!MakeFolder(folder, reason)) {
    message = "screenshot folder " + folder + ": " + reason;
    return false;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/firedemo-%06lld", static_cast<long long>(picture));
  const std::string base = folder + name;
  std::string error;
  if (!WriteIndexedPng(base + ".png", videoMemory, dac, error)) {
    message = "screenshot " + error;
    return false;
  }
  std::vector<uint8_t> view(static_cast<size_t>(kViewWidth) * kViewHeight);
  for (int y = 0; y < kViewHeight; ++y) {
    const uint8_t* row = videoMemory + y * kHeight / kViewHeight * kWidth;
    uint8_t* out = view.data() + static_cast<size_t>(y) * kViewWidth;
    for (int x = 0; x < kViewWidth; ++x) out[x] = row[x * kWidth / kViewWidth];
  }
  if (!WriteIndexedPng(base + "-4x3.png", view.data(), kViewWidth, kViewHeight, dac, error)) {
    message = "screenshot " + error;
    return false;
  }
  message = "screenshot " + base + ".png (4:3 view " + base + "-4x3.png)";
  return true;
}

}  // namespace firedemo::host
