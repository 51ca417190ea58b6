// What the emulated PC needs from the machine it runs on. Exactly one host
// (window, headless, ...) is linked into each program.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace firedemo::host {

int64_t Now();                     // monotonic nanoseconds
void SleepUntil(int64_t deadline);  // absolute, in the clock of Now
void EnterMode(uint8_t mode);
// Refreshes first to last (counted from the switch into mode 13h, first
// >= 1) each showed this picture.
void ShowRefreshes(int64_t first, int64_t last, const uint8_t* videoMemory,
                   const machine::Dac& dac);
// Moves the host's pending input into the keyboard buffer. waitingForKey:
// the program blocks in getch with nothing buffered.
void PollInput(bool waitingForKey);

}  // namespace firedemo::host
