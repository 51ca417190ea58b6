// The window's gamepads, through SDL's game controller: the d-pad and the
// left stick move the ball (i j k m), the left shoulder brings it nearer (z)
// and the right one farther (a), Start ends (Escape), Back pauses.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace firedemo::gamepad {

enum class Action { kNone, kKey, kPause };

struct Press {
  Action action = Action::kNone;
  uint8_t key = 0;  // for kKey: the character the demo reads
};

// Where the left stick was last pushed on each axis: -1, 0 or 1.
struct Stick {
  int x = 0, y = 0;
};

// What a game controller's event gives: a button pressed, or the left stick
// pushed past its dead zone on an axis (once, until it comes back); kNone
// for anything else.
Press FromEvent(const SDL_Event& event, Stick& stick);

}  // namespace firedemo::gamepad
