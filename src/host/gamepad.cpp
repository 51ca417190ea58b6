// Gamepad buttons and the left stick as the demo's keys.
#include "host/gamepad.h"

#include "pc/keys.h"

namespace firedemo::gamepad {

namespace {
// Past half way, as a push of the stick, not its drift.
constexpr int kDeadZone = 16384;

Press Key(uint8_t key) { return Press{Action::kKey, key}; }

int Side(int16_t value) { return value >= kDeadZone ? 1 : value <= -kDeadZone ? -1 : 0; }
}  // namespace

Press FromEvent(const SDL_Event& event, Stick& stick) {
  if (event.type == SDL_CONTROLLERBUTTONDOWN) {
    switch (event.cbutton.button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key('i');
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key('m');
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key('j');
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key('k');
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key('z');
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key('a');
      case SDL_CONTROLLER_BUTTON_START: return Key(kKeyEscape);
      case SDL_CONTROLLER_BUTTON_BACK: return Press{Action::kPause, 0};
      default: return Press{};
    }
  }
  if (event.type != SDL_CONTROLLERAXISMOTION) return Press{};
  const bool across = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
  if (!across && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return Press{};
  int& last = across ? stick.x : stick.y;
  const int side = Side(event.caxis.value);
  const int before = last;
  last = side;
  if (side == 0 || side == before) return Press{};
  if (across) return Key(side < 0 ? 'j' : 'k');
  return Key(side < 0 ? 'i' : 'm');  // down is positive
}

}  // namespace firedemo::gamepad
