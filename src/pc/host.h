// What the emulated PC needs from the machine it runs on. Exactly one host
// (window, headless, ...) is linked into each program.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace firedemo::host {

// The host's clock in nanoseconds, never going back; the VGA's timing is
// read from it at every port access.
int64_t Now();
// Returns no earlier than `deadline` (in the clock of Now) and as soon after
// as it can; the only way the emulated PC waits.
void SleepUntil(int64_t deadline);
// Called on every video mode switch, after the emulated PC has switched:
// a host opens or closes its screen here.
void EnterMode(uint8_t mode);
// Refreshes first to last (counted from the switch into mode 13h, first
// >= 1) each showed this picture; called in mode 13h as soon as the
// emulated PC sees that refreshes have begun.
void ShowRefreshes(int64_t first, int64_t last, const uint8_t* videoMemory, const machine::Dac& dac);
// Moves the host's pending input into the keyboard buffer. waitingForKey:
// the program blocks in getch with nothing buffered.
void PollInput(bool waitingForKey);

}  // namespace firedemo::host
