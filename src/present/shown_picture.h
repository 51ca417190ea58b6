// What a host's screen shows at the moment, so that a refresh which changes
// nothing is not drawn again.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/dac.h"
#include "pc/pc.h"

namespace firedemo {

class ShownPicture {
 public:
  // Takes this refresh's video memory and colours, from the host's
  // ShowRefreshes. True when either differs from the last taken;
  // *coloursChanged tells the colours alone.
  bool Take(const uint8_t* videoMemory, const machine::Dac& dac, bool* coloursChanged);
  // The last taken, to draw it again (a window uncovered while paused), or save it.
  const uint8_t* frame() const { return frame_.data(); }
  const machine::Dac& dac() const { return dac_; }

 private:
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(kVideoMemorySize);
  machine::Dac dac_ = {};
};

}  // namespace firedemo
