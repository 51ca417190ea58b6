// The window's screenshots on their own thread.
#include "host/screenshot_writer.h"

#include <cstring>

#include "pc/pc.h"
#include "present/screenshot.h"

namespace firedemo::host {

ScreenshotWriter::~ScreenshotWriter() {
  if (thread_.joinable()) thread_.join();
}

void ScreenshotWriter::Start(const std::string& folder, int64_t picture, const uint8_t* videoMemory,
                             const machine::Dac& dac) {
  // The running thread reads frame_ and dac_, so it must end before they change; assigning over a
  // joinable std::thread would also terminate the program.
  if (thread_.joinable()) thread_.join();
  frame_.assign(videoMemory, videoMemory + kVideoMemorySize);
  std::memcpy(dac_, dac, sizeof dac_);
  done_ = false;
  thread_ = std::thread([this, folder, picture] {
    saved_ = SaveScreenshot(folder, picture, frame_.data(), dac_, message_);
    // Set after saved_ and message_, so a Finished that does not wait joins only a thread with its
    // result ready.
    done_ = true;
  });
}

bool ScreenshotWriter::Finished(bool wait, bool& saved, std::string& message) {
  if (!thread_.joinable() || (!wait && !done_)) return false;
  thread_.join();
  saved = saved_;
  message = message_;
  return true;
}

}  // namespace firedemo::host
