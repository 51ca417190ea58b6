// Gamepads' buttons, sticks and hats as the demo's keys, repeating while held.
#include "host/gamepad.h"

#include "pc/keys.h"

namespace firedemo::gamepad {

namespace {
// Past half way, as a push of the stick, not its drift.
constexpr int kDeadZone = 16384;
constexpr int kAxisX = 0, kAxisY = 1;  // a plain joystick's stick

// The limits themselves count as pushed: 16384 gives 1, 16383 gives 0, -16384 gives -1.
int Side(int16_t value) { return value >= kDeadZone ? 1 : value <= -kDeadZone ? -1 : 0; }

// A game controller's events come as a plain joystick's too.
bool IsController(SDL_JoystickID pad) { return SDL_GameControllerFromInstanceID(pad) != nullptr; }

// There is one repeat slot for all pads, so a new press takes it over and starts the full delay
// again.
void Held(Pads& pads, SDL_JoystickID pad, uint8_t key, int64_t now) {
  pads.repeatPad = pad;
  pads.repeatKey = key;
  pads.nextRepeat = now + kRepeatDelayNs;
}

// Only the pad and key in the slot end the repeat. With i held and then k, letting go of i leaves
// k repeating; letting go of k ends the repeat, though i may still be down.
void LetGo(Pads& pads, SDL_JoystickID pad, uint8_t key) {
  if (pads.repeatPad == pad && pads.repeatKey == key) pads.repeatKey = 0;
}

// A key that moves the ball, pressed or let go.
Press Button(Pads& pads, SDL_JoystickID pad, uint8_t key, bool down, int64_t now) {
  if (!down) {
    LetGo(pads, pad, key);
    return Press{};
  }
  Held(pads, pad, key, now);
  return Press{Action::kKey, std::string(1, static_cast<char>(key))};
}

// A stick's axis past half way: a key once per push, held while it stays.
Press Axis(Pads& pads, SDL_JoystickID pad, bool across, int16_t value, int64_t now) {
  // An axis not seen before starts at 0, the centre, as the map creates its entry here.
  int& last = pads.sides[{pad, across ? kAxisX : kAxisY}];
  const int side = Side(value);
  // Motion on the same side gives nothing, so a jittering stick neither types again nor restarts
  // the delay.
  if (side == last) return Press{};
  const auto key = [across](int s) -> uint8_t { return across ? (s < 0 ? 'j' : 'k') : (s < 0 ? 'i' : 'm'); };
  // A stick can cross over without reporting the centre: from -20000 to 20000 across, this one
  // event lets go of j and then presses k.
  if (last != 0) LetGo(pads, pad, key(last));  // down is positive
  last = side;
  return side == 0 ? Press{} : Button(pads, pad, key(side), true, now);
}

// Compares the new direction bits with the last ones, so only changes act. From up to up and
// right, i stays held and k alone is typed, taking over the repeat. From the centre straight to up
// and left the keys are "ij", and j, later in the table, is the one that repeats.
Press Hat(Pads& pads, SDL_JoystickID pad, uint8_t value, int64_t now) {
  static const struct {
    uint8_t bit;
    uint8_t key;
  } kDirections[] = {{SDL_HAT_UP, 'i'}, {SDL_HAT_DOWN, 'm'}, {SDL_HAT_LEFT, 'j'}, {SDL_HAT_RIGHT, 'k'}};
  uint8_t& last = pads.hats[pad];
  Press press;
  for (const auto& d : kDirections) {
    if ((last & d.bit) && !(value & d.bit)) LetGo(pads, pad, d.key);
    if (!(last & d.bit) && (value & d.bit)) {
      Held(pads, pad, d.key, now);
      press.action = Action::kKey;
      press.keys += static_cast<char>(d.key);
    }
  }
  last = value;
  return press;
}

void Unplugged(Pads& pads, SDL_JoystickID pad) {
  // No release may follow from a pad that is gone, and its key would otherwise repeat on. The
  // erasures do nothing for entries already missing, so a second call for the same pad does no
  // harm.
  if (pads.repeatPad == pad) pads.repeatKey = 0;
  pads.hats.erase(pad);
  pads.sides.erase({pad, kAxisX});
  pads.sides.erase({pad, kAxisY});
}

Press ControllerButton(Pads& pads, const SDL_ControllerButtonEvent& e, int64_t now) {
  const bool down = e.state == SDL_PRESSED;
  switch (e.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Button(pads, e.which, 'i', down, now);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Button(pads, e.which, 'm', down, now);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Button(pads, e.which, 'j', down, now);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Button(pads, e.which, 'k', down, now);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Button(pads, e.which, 'z', down, now);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Button(pads, e.which, 'a', down, now);
    // Start and Back act on the press alone and bypass Button, so they neither repeat nor disturb
    // a key that does.
    case SDL_CONTROLLER_BUTTON_START: return down ? Press{Action::kKey, std::string(1, kKeyEscape)} : Press{};
    case SDL_CONTROLLER_BUTTON_BACK: return down ? Press{Action::kPause, ""} : Press{};
    default: return Press{};
  }
}

}  // namespace

Press FromEvent(const SDL_Event& event, Pads& pads, int64_t now) {
  switch (event.type) {
    // In the two added events, which is a device index; in the other events it is the instance id
    // that Pads is keyed by.
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); return Press{};
    case SDL_JOYDEVICEADDED:
      // A game controller raises both added events, and is left to the one above to open.
      if (!SDL_IsGameController(event.jdevice.which)) SDL_JoystickOpen(event.jdevice.which);
      return Press{};
    case SDL_CONTROLLERDEVICEREMOVED:
      SDL_GameControllerClose(SDL_GameControllerFromInstanceID(event.cdevice.which));
      Unplugged(pads, event.cdevice.which);
      return Press{};
    case SDL_JOYDEVICEREMOVED:
      if (!IsController(event.jdevice.which)) SDL_JoystickClose(SDL_JoystickFromInstanceID(event.jdevice.which));
      Unplugged(pads, event.jdevice.which);
      return Press{};
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return ControllerButton(pads, event.cbutton, now);
    case SDL_CONTROLLERAXISMOTION:
      // The right stick and the triggers are ignored.
      if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return {};
      return Axis(pads, event.caxis.which, event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX, event.caxis.value, now);
    case SDL_JOYAXISMOTION:
      // Without the controller check, one push would come in twice, as a joystick's axis and as a
      // controller's.
      if (IsController(event.jaxis.which) || event.jaxis.axis > kAxisY) return Press{};
      return Axis(pads, event.jaxis.which, event.jaxis.axis == kAxisX, event.jaxis.value, now);
    case SDL_JOYHATMOTION:
      if (IsController(event.jhat.which) || event.jhat.hat != 0) return Press{};
      return Hat(pads, event.jhat.which, event.jhat.value, now);
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (IsController(event.jbutton.which) || event.jbutton.button > 1) return Press{};
      return Button(pads, event.jbutton.which, event.jbutton.button == 0 ? 'z' : 'a',
                    event.jbutton.state == SDL_PRESSED, now);
    default: return Press{};
  }
}

// Gives at most one key a call, and moves the due time on when it does, so asking again at the
// same now gives 0.
uint8_t Repeat(Pads& pads, int64_t now) {
  if (pads.repeatKey == 0 || now < pads.nextRepeat) return 0;
  // Counted from the due time, not from now, so small delays do not add up: due at 500 ms and
  // asked at 510, the next is due at about 591.7 ms. Asked only at 700, that is already past, and
  // the next moves to about 791.7.
  pads.nextRepeat += kRepeatPeriodNs;
  if (pads.nextRepeat <= now) pads.nextRepeat = now + kRepeatPeriodNs;  // held up: no burst to catch up
  return pads.repeatKey;
}

}  // namespace firedemo::gamepad
