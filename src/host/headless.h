// The headless host: a virtual clock on which every wait ends at once, for
// tests and the capture tool.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine.h"

namespace firedemo::headless {

// A fresh machine: clock 0, text mode, default colours, no keys, no sink.
// Called before each run (tests: through ResetSystemToProgramStart).
void ResetMachine();

// Characters put in the keyboard buffer, in order.
void TypeKeys(const std::string& characters);
// Once the program has seen this many retrace starts, Escape is delivered
// ahead of waiting characters (0: never). The loop's n-th frame is presented
// at the (n + 1)-th retrace start, after the cleared frame of start-up.
void EndAfterRetraceStarts(int64_t count);

// Called for every refresh shown in mode 13h, in order.
using RefreshSink = std::function<void(const uint8_t* videoMemory, const machine::Dac& dac)>;
void OnRefresh(RefreshSink sink);
// Refreshes shown and video mode switches since ResetMachine.
int64_t RefreshesShown();
int ModeSwitches();

// The virtual clock, in nanoseconds since ResetMachine.
int64_t Now();
void AdvanceTo(int64_t time);  // moves the virtual clock forward
// Every sleep from now on wakes this late, as a coarse host sleep does.
void WakeLateBy(int64_t nanoseconds);

}  // namespace firedemo::headless
