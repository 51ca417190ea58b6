// The window's gamepads: SDL's game controllers, and plain joysticks SDL
// knows no layout for (their first hat as the d-pad, first two axes as the
// stick, buttons 0 and 1 as the left and right shoulder). The d-pad and the
// left stick move the ball (i j k m), the left shoulder brings it nearer (z)
// and the right one farther (a), Start ends (Escape), Back pauses.
//
// A held direction or shoulder repeats as a held key on a PC keyboard does,
// at its typematic defaults: again after 500 ms, then 10.9 times a second;
// only the one pressed last repeats, and letting it go ends the repeat.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace firedemo::gamepad {

constexpr int64_t kRepeatDelayNs = 500000000;
constexpr int64_t kRepeatPeriodNs = 91743119;  // 1 s / 10.9

enum class Action { kNone, kKey, kPause };

struct Press {
  Action action = Action::kNone;
  std::string keys;  // for kKey: the characters the demo reads (a hat's diagonal gives two)
};

// What the gamepads hold.
struct Pads {
  std::map<std::pair<SDL_JoystickID, int>, int> sides;  // each stick axis: -1, 0 or 1
  std::map<SDL_JoystickID, uint8_t> hats;               // each plain joystick's first hat
  SDL_JoystickID repeatPad = -1;                        // the pad holding the key that repeats
  uint8_t repeatKey = 0;                                // 0: none
  int64_t nextRepeat = 0;
};

// Takes an event at real time now (ns): opens a gamepad plugged in and
// closes one unplugged, and gives what a button, a stick pushed past half
// way (once, until it comes back) or a hat does; kNone for anything else.
Press FromEvent(const SDL_Event& event, Pads& pads, int64_t now);
// The held key due to repeat at now, else 0.
uint8_t Repeat(Pads& pads, int64_t now);

}  // namespace firedemo::gamepad
