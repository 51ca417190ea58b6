// Shared between the parts of the emulated PC.
#pragma once
#include <cstdint>

namespace firedemo::machine {

// Shows every refresh whose picture has started by now, or by `time`.
void CatchUpDisplay();
void CatchUpDisplayTo(int64_t time);
// Sleeps until the deadline, showing each refresh as it starts.
void WaitUntil(int64_t deadline);
void ResetKeyboard();

}  // namespace firedemo::machine
