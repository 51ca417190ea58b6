// Shared between the parts of the emulated PC.
#pragma once
#include <cstdint>

namespace firedemo::machine {

// Shows every refresh whose picture has started by now.
void CatchUpDisplay();
// Sleeps until the deadline, showing each refresh as it starts.
void WaitUntil(int64_t deadline);
void ResetKeyboard();

}  // namespace firedemo::machine
