// The emulated PC's own controls, for its hosts, tools and tests; the
// demo's code (src/driver, display, image, engine3d) never calls these.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/dac.h"

namespace firedemo::machine {

// Refresh timing of mode 13h: 25.175 MHz dot clock, 800 dots a line,
// 449 lines a frame (70.086 Hz); vertical retrace on lines 412 and 413.
constexpr int64_t kLinesPerFrame = 449;
constexpr int64_t kRetraceStartLine = 412;
constexpr int64_t kRetraceEndLine = 414;
// One line lasts 800 / 25.175 MHz = 32000000 / 1007 ns.
constexpr int64_t kLineNsNumerator = 32000000;
constexpr int64_t kLineNsDenominator = 1007;

// Power-on state: text mode, default colours, video memory 0, no keys.
void Reset();

// The current video mode, and the DAC's entries as a host shows them.
uint8_t Mode();
const Dac& DacEntries();
// Rising edges of the retrace bit seen through port 3DAh, and all port
// accesses, since Reset.
int64_t RetraceStartsSeen();
int64_t PortAccesses();
// Nanoseconds from the switch into mode 13h to the start of frame line n.
int64_t LineStart(int64_t line);

// Keyboard buffer, filled by hosts from their PollInput. A key that does
// not fit under the limit is dropped whole; extended keys go in as 0
// followed by the scan code.
void PushKey(uint8_t character);
void PushExtendedKey(uint8_t scanCode);
void PushEscapeFirst();  // ahead of everything waiting, past any limit
int64_t KeysWaiting();
void SetKeyBufferLimit(int64_t characters);  // 0: no limit

// Pictures and key checks. The frame loop checks for a key once per pass,
// right after presenting, so key check k follows picture k (picture 0 is
// the cleared picture of start-up). KeyChecks counts the checks
// begun; it is also the number of the picture in video memory, which every
// refresh a host is given to show shows.
int64_t KeyChecks();

// A key by the picture whose key check it belongs to.
struct PictureKey {
  int64_t picture;
  uint8_t code;
};
// Keeps every character getch returns from now on, for a recording; off
// after Reset, so a long run that records nothing does not grow.
void LogKeysRead(bool on);
// Every character getch returned while the log was on, in order.
const std::vector<PictureKey>& KeysRead();
// Replay: before the key check that follows picture N, every queued key with
// picture <= N goes into the buffer, in queue order, past any limit.
void QueueReplayKey(PictureKey key);
int64_t ReplayKeysLeft();

}  // namespace firedemo::machine
