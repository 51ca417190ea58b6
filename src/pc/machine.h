// The emulated PC's own controls, for its hosts, tools and tests; the
// system's Parts never call these.
#pragma once
#include <cstdint>

namespace firedemo {

// A 6-bit DAC component as 8 bits, round(v * 255 / 63), wherever a host or
// tool shows colours. 63 is odd, so no value lies halfway.
inline uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

}  // namespace firedemo

namespace firedemo::machine {

// Refresh timing of mode 13h: 25.175 MHz dot clock, 800 dots a line,
// 449 lines a frame (70.086 Hz); vertical retrace on lines 412 and 413.
constexpr int64_t kLinesPerFrame = 449;
constexpr int64_t kRetraceStartLine = 412;
constexpr int64_t kRetraceEndLine = 414;
// One line lasts 800 / 25.175 MHz = 32000000 / 1007 ns.
constexpr int64_t kLineNsNumerator = 32000000;
constexpr int64_t kLineNsDenominator = 1007;

using Dac = uint8_t[256][3];

// Power-on state: text mode, default colours, video memory 0, no keys.
void Reset();

uint8_t Mode();
const Dac& DacEntries();
// Rising edges of the retrace bit seen through port 3DAh, and all port
// accesses, since Reset.
int64_t RetraceStartsSeen();
int64_t PortAccesses();
// Nanoseconds from the switch into mode 13h to the start of frame line n.
int64_t LineStart(int64_t line);

// Keyboard buffer. Extended keys go in as 0 followed by the scan code.
void PushKey(uint8_t character);
void PushExtendedKey(uint8_t scanCode);
void PushEscapeFirst();  // ahead of everything waiting
int64_t KeysWaiting();
void SetKeyBufferLimit(int64_t characters);  // 0: no limit

}  // namespace firedemo::machine
