// The emulated VGA: mode switches, video memory, the DAC and the retrace
// bit, on the host's clock.
#include <algorithm>
#include <cstring>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace firedemo {

namespace {

uint8_t videoMemoryBytes[kVideoMemorySize];

struct VgaState {
  uint8_t mode = kModeText;
  machine::Dac dac;
  uint8_t writeIndex = 0;
  uint8_t writeComponent = 0;
  uint8_t writeLatch[3] = {0, 0, 0};
  uint8_t readIndex = 0;
  uint8_t readComponent = 0;
  int64_t origin = 0;        // host time of line 0 of frame 0
  int64_t shownThrough = 0;  // last refresh shown since entering mode 13h
  bool statusRead = false;   // 3DAh has been read since the mode switch
  bool lastRetrace = false;  // the retrace bit that read returned
  int64_t retraceStarts = 0;
  int64_t portAccesses = 0;
};

VgaState vga;

int64_t LineAt(int64_t time) {
  const int64_t d = time - vga.origin;
  if (d < 0) return -1;
  const int64_t q = d / machine::kLineNsNumerator;
  const int64_t r = d % machine::kLineNsNumerator;
  return q * machine::kLineNsDenominator + r * machine::kLineNsDenominator / machine::kLineNsNumerator;
}

bool InRetrace(int64_t line) {
  const int64_t l = line % machine::kLinesPerFrame;
  return line >= 0 && l >= machine::kRetraceStartLine && l < machine::kRetraceEndLine;
}

// The first line after `line` on which the retrace bit changes.
int64_t NextRetraceChange(int64_t line) {
  if (line < 0) return machine::kRetraceStartLine;
  const int64_t l = line % machine::kLinesPerFrame;
  const int64_t frameStart = line - l;
  if (l < machine::kRetraceStartLine) return frameStart + machine::kRetraceStartLine;
  if (l < machine::kRetraceEndLine) return frameStart + machine::kRetraceEndLine;
  return frameStart + machine::kLinesPerFrame + machine::kRetraceStartLine;
}

int64_t NextRefreshStart() { return machine::LineStart((vga.shownThrough + 1) * machine::kLinesPerFrame); }

// Polling 3DAh sleeps until the bit changes rather than spinning: a read
// that would return what the last one did waits for the change and returns
// it, so a late wake-up never makes the program miss a retrace.
uint8_t ReadInputStatus1() {
  const int64_t line = LineAt(host::Now());
  bool retrace = InRetrace(line);
  if (vga.statusRead && retrace == vga.lastRetrace) {
    machine::WaitUntil(machine::LineStart(NextRetraceChange(line)));
    retrace = !retrace;
  }
  if (vga.statusRead && retrace && !vga.lastRetrace) ++vga.retraceStarts;
  vga.statusRead = true;
  vga.lastRetrace = retrace;
  return retrace ? kRetraceBit : 0;
}

void WriteDacData(uint8_t value) {
  vga.writeLatch[vga.writeComponent++] = value & 0x3F;  // the DAC keeps 6 bits
  if (vga.writeComponent == 3) {
    std::memcpy(vga.dac[vga.writeIndex], vga.writeLatch, 3);
    ++vga.writeIndex;
    vga.writeComponent = 0;
  }
}

uint8_t ReadDacData() {
  const uint8_t value = vga.dac[vga.readIndex][vga.readComponent++];
  if (vga.readComponent == 3) {
    ++vga.readIndex;
    vga.readComponent = 0;
  }
  return value;
}

}  // namespace

uint8_t* const VideoMemory = videoMemoryBytes;

void SetVideoMode(uint8_t mode) {
  machine::CatchUpDisplay();
  if (vga.mode == kModeGraphics) {
    // The switch waits for the refresh in progress to end, so the last
    // frame presented is shown.
    machine::WaitUntil(NextRefreshStart());
  }
  vga.mode = mode;
  if (mode == kModeGraphics) {
    std::memset(videoMemoryBytes, 0, sizeof videoMemoryBytes);
    std::memcpy(vga.dac, kVgaDefaultPalette, sizeof vga.dac);
    vga.shownThrough = 0;
    vga.statusRead = false;
  }
  host::EnterMode(mode);
  // The display's clock starts once the host shows the mode (a window can
  // take a few refreshes to open): the program's first retrace is then the
  // one at the end of refresh 0, as on a real card, and its first pictures
  // are not lost to refreshes that went by while the window opened.
  if (mode == kModeGraphics) vga.origin = host::Now();
}

uint8_t ReadPort(uint16_t port) {
  machine::CatchUpDisplay();
  ++vga.portAccesses;
  switch (port) {
    case kPortInputStatus1: return ReadInputStatus1();
    case kPortDacData: return ReadDacData();
    default: return 0xFF;  // nothing answers
  }
}

void WritePort(uint16_t port, uint8_t value) {
  machine::CatchUpDisplay();
  ++vga.portAccesses;
  switch (port) {
    case kPortDacWriteIndex:
      vga.writeIndex = value;
      vga.writeComponent = 0;
      break;
    case kPortDacReadIndex:
      vga.readIndex = value;
      vga.readComponent = 0;
      break;
    case kPortDacData: WriteDacData(value); break;
    default: break;
  }
}

namespace machine {

void Reset() {
  vga = VgaState{};
  std::memcpy(vga.dac, kVgaDefaultPalette, sizeof vga.dac);
  std::memset(videoMemoryBytes, 0, sizeof videoMemoryBytes);
  ResetKeyboard();
}

uint8_t Mode() { return vga.mode; }
const Dac& DacEntries() { return vga.dac; }
int64_t RetraceStartsSeen() { return vga.retraceStarts; }
int64_t PortAccesses() { return vga.portAccesses; }

int64_t LineStart(int64_t line) {
  // The first nanosecond at or after the exact start of the line.
  const int64_t q = line / kLineNsDenominator;
  const int64_t r = line % kLineNsDenominator;
  return vga.origin + q * kLineNsNumerator + (r * kLineNsNumerator + kLineNsDenominator - 1) / kLineNsDenominator;
}

void CatchUpDisplay() { CatchUpDisplayTo(host::Now()); }

void CatchUpDisplayTo(int64_t time) {
  if (vga.mode != kModeGraphics) return;
  const int64_t frame = LineAt(time) / kLinesPerFrame;
  if (frame > vga.shownThrough) {
    host::ShowRefreshes(vga.shownThrough + 1, frame, videoMemoryBytes, vga.dac);
    vga.shownThrough = frame;
  }
}

void WaitUntil(int64_t deadline) {
  // The program goes on as if it woke at the deadline: a refresh that starts
  // after it, while a late wake-up is still being noticed, shows what the
  // program does next (the frame it waited to copy), not what was there.
  while (vga.mode == kModeGraphics && NextRefreshStart() <= deadline) {
    host::SleepUntil(NextRefreshStart());
    CatchUpDisplayTo(std::min(host::Now(), deadline));
  }
  host::SleepUntil(deadline);
  CatchUpDisplayTo(std::min(host::Now(), deadline));
}

}  // namespace machine
}  // namespace firedemo
