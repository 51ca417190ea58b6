// What a host's screen shows, compared refresh by refresh.
#include "present/shown_picture.h"

#include <cstring>

namespace firedemo {

bool ShownPicture::Take(const uint8_t* videoMemory, const machine::Dac& dac, bool* coloursChanged) {
  *coloursChanged = std::memcmp(dac, dac_, sizeof dac_) != 0;
  const bool frameChanged = std::memcmp(videoMemory, frame_.data(), frame_.size()) != 0;
  if (*coloursChanged) std::memcpy(dac_, dac, sizeof dac_);
  if (frameChanged) std::memcpy(frame_.data(), videoMemory, frame_.size());
  return *coloursChanged || frameChanged;
}

}  // namespace firedemo
