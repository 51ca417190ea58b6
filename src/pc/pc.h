// The emulated PC: what the demo calls in place of the video BIOS, the
// VGA's ports and memory, and the console keyboard. Accesses behave as on a
// real VGA; the host (window, headless, ...) is chosen at link time.
#pragma once
#include <cstdint>

namespace firedemo {

// Video BIOS, interrupt 10h function 00h.
constexpr uint8_t kModeGraphics = 0x13;  // 320x200, 256 colours, A000h:0
constexpr uint8_t kModeText = 0x03;      // 80x25 colour text
// Switches the mode. Into mode 13h: video memory cleared, the default
// colours, refreshes counted from now. Out of it: after the refresh in
// progress has ended, so the last picture presented is shown.
void SetVideoMode(uint8_t mode);

// VGA ports.
constexpr uint16_t kPortInputStatus1 = 0x3DA;  // bit 3: vertical retrace
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint16_t kPortDacReadIndex = 0x3C7;
constexpr uint16_t kPortDacWriteIndex = 0x3C8;
constexpr uint16_t kPortDacData = 0x3C9;
// Port accesses as a VGA answers them: 3DAh's retrace bit on the host's
// clock (a read that would repeat the last one waits for the bit to change,
// so polling sleeps), the DAC's indices and data (three components an
// entry, 6 bits each, the index moving on after each entry); other ports
// read FFh and ignore writes.
uint8_t ReadPort(uint16_t port);
void WritePort(uint16_t port, uint8_t value);

// Video memory at A000h:0. In mode 13h pixel (x, y) is the byte at
// y * 320 + x, row 0 at the top; every other module takes the frame's size
// from here.
constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr int kVideoMemorySize = kGraphicsWidth * kGraphicsHeight;
extern uint8_t* const VideoMemory;

// Console keyboard (codes in keys.h). kbhit: 1 when a character is waiting,
// never waits; the frame loop calls it once a pass. getch: the next
// character, waiting for one (an extended key arrives as 0, then its scan
// code).
int kbhit();
int getch();

// The adapter's colour table right after a switch to mode 13h.
extern const uint8_t kVgaDefaultPalette[256][3];

}  // namespace firedemo
