// The virtual screen: allocated with the video mode, cleared, read and copied to video memory at retrace.
#include "display/video.h"

#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace firedemo {

uint8_t* VirtualScreen = nullptr;

int16_t InitVideo() {
  VirtualScreen = static_cast<uint8_t*>(calloc(kFrameSize, 1));
  if (VirtualScreen == nullptr) return 1;
  SetVideoMode(kModeGraphics);
  return 0;
}

void ShutdownVideo() {
  free(VirtualScreen);
  VirtualScreen = nullptr;
  SetVideoMode(kModeText);
}

void ClearScreen(int16_t colour) { std::memset(VirtualScreen, static_cast<uint8_t>(colour), kFrameSize); }

void PresentFrame() {
  // Let a retrace in progress pass, then wait for the next one to begin, so
  // the copy always starts at the beginning of a retrace.
  while (ReadPort(kPortInputStatus1) & kRetraceBit) {
  }
  while (!(ReadPort(kPortInputStatus1) & kRetraceBit)) {
  }
  std::memcpy(VideoMemory, VirtualScreen, kFrameSize);
}

void ResetVideo() {
  free(VirtualScreen);
  VirtualScreen = nullptr;
}

uint8_t GetScreenPixel(int16_t x, int16_t y) {
  // A 16-bit offset, as in the segment; beyond the frame nothing is read.
  const uint16_t offset = static_cast<uint16_t>(y * kScreenWidth + x);
  return offset < kFrameSize ? VirtualScreen[offset] : 0;
}

}  // namespace firedemo
