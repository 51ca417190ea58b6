// The window's screenshots, written on a thread of their own so that no
// refresh waits for the disk; one at a time.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "pc/machine.h"

namespace firedemo::host {

class ScreenshotWriter {
 public:
  ScreenshotWriter() = default;
  ~ScreenshotWriter();  // waits for the one being written
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Starts writing a copy of the picture (SaveScreenshot); the one before
  // must have been taken by Finished first.
  void Start(const std::string& folder, int64_t picture, const uint8_t* videoMemory, const machine::Dac& dac);
  // True once the screenshot started is written or has failed, with what
  // SaveScreenshot said; with wait, waits for it. False when none is left.
  bool Finished(bool wait, bool& saved, std::string& message);

 private:
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::vector<uint8_t> frame_;
  machine::Dac dac_ = {};
  bool saved_ = false;
  std::string message_;
};

}  // namespace firedemo::host
