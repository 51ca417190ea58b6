// Gamepads in the window: game controllers and plain joysticks, given through
// SDL's virtual joysticks, as the keys the demo reads, held keys repeating.
#include <gtest/gtest.h>

#include <string>

#include "host/gamepad.h"

namespace firedemo {
namespace {

using gamepad::kRepeatDelayNs;
using gamepad::kRepeatPeriodNs;

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }

  // A virtual game controller, or a plain joystick of two axes, a hat and
  // three buttons; opened by the events of plugging it in.
  SDL_Joystick* Plug(bool controller) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 2;
    desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 3;
    desc.nhats = controller ? 0 : 1;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(SDL_IsGameController(index), controller);
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    EXPECT_EQ(Keys(), "");
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    EXPECT_NE(joystick, nullptr) << "not opened on plugging in";
    return joystick;
  }
  void Unplug(SDL_Joystick* joystick) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(joystick)) SDL_JoystickDetachVirtual(i);
    }
    EXPECT_EQ(Keys(), "");
  }

  // The keys the events so far give at time now ("P" for a pause), then
  // the repeat due at now.
  std::string Keys(int64_t now = 0) {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    std::string keys;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      const gamepad::Press press = gamepad::FromEvent(event, pads_, now);
      keys += press.keys;
      if (press.action == gamepad::Action::kPause) keys += 'P';
    }
    if (const uint8_t key = gamepad::Repeat(pads_, now)) keys += static_cast<char>(key);
    return keys;
  }
  gamepad::Pads pads_;
};

TEST_F(GamepadTest, ControllerButtonsGiveTheDemosKeysStartEndsAndBackPauses) {
  SDL_Joystick* pad = Plug(true);
  const struct {
    SDL_GameControllerButton button;
    std::string keys;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "i"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "m"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "j"},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "k"},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "z"},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "a"},
      {SDL_CONTROLLER_BUTTON_START, "\x1b"},
      {SDL_CONTROLLER_BUTTON_BACK, "P"},
      {SDL_CONTROLLER_BUTTON_A, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    SDL_JoystickSetVirtualButton(pad, c.button, 1);
    EXPECT_EQ(Keys(), c.keys);
    SDL_JoystickSetVirtualButton(pad, c.button, 0);
    EXPECT_EQ(Keys(), "");  // a release gives nothing
  }
}

TEST_F(GamepadTest, TheLeftStickGivesOneKeyEachTimeItIsPushedPastHalfWay) {
  SDL_Joystick* pad = Plug(true);
  const int x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
  const struct {
    int axis;
    int16_t value;
    std::string keys;
  } steps[] = {
      {x, 8000, ""},    {x, 20000, "k"},
      {x, 32767, ""},  // held over: once
      {x, 0, ""},       {x, 20000, "k"},
      {x, -32768, "j"}, {x, 0, ""},
      {y, -20000, "i"}, {y, 0, ""},
      {y, 30000, "m"},  {SDL_CONTROLLER_AXIS_RIGHTX, 32767, ""},  // the right stick does nothing
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.axis << " " << s.value);
    SDL_JoystickSetVirtualAxis(pad, s.axis, s.value);
    EXPECT_EQ(Keys(), s.keys);
  }
}

// A held key again after the delay, then at the rate; only the last one
// pressed; letting it go ends it, even with an earlier one still held.
TEST_F(GamepadTest, AHeldDirectionOrShoulderRepeatsAsAHeldKeyDoes) {
  SDL_Joystick* pad = Plug(true);
  const int64_t second = kRepeatDelayNs + kRepeatPeriodNs;
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  EXPECT_EQ(Keys(0), "j");
  EXPECT_EQ(Keys(kRepeatDelayNs - 1), "");
  EXPECT_EQ(Keys(kRepeatDelayNs), "j");
  EXPECT_EQ(Keys(second - 1), "");
  EXPECT_EQ(Keys(second), "j");
  EXPECT_EQ(Keys(second + 10 * kRepeatPeriodNs), "j");  // held up meanwhile: one, not ten
  EXPECT_EQ(Keys(second + 10 * kRepeatPeriodNs + 1), "");

  const int64_t t = 10 * kRepeatDelayNs;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  EXPECT_EQ(Keys(t), "i");
  EXPECT_EQ(Keys(t + kRepeatDelayNs), "i");  // the stick's, not the d-pad's
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_EQ(Keys(t + kRepeatDelayNs + 1), "");
  EXPECT_EQ(Keys(t + 2 * kRepeatDelayNs), "");  // d-pad left is held still, but was not the last

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  EXPECT_EQ(Keys(2 * t), "z");
  EXPECT_EQ(Keys(2 * t + kRepeatDelayNs), "z");
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);  // Escape: no repeat of its own
  EXPECT_EQ(Keys(2 * t + kRepeatDelayNs + 1), "\x1b");
  EXPECT_EQ(Keys(3 * t), "z");
}

TEST_F(GamepadTest, APlainJoysticksHatStickAndFirstTwoButtonsMoveTheBall) {
  SDL_Joystick* pad = Plug(false);
  const struct {
    int hat, axis, button, value;
    std::string keys;
  } steps[] = {
      {0, -1, -1, SDL_HAT_UP, "i"},
      {0, -1, -1, SDL_HAT_LEFTUP, "j"},  // up still held
      {0, -1, -1, SDL_HAT_RIGHTDOWN, "mk"},
      {0, -1, -1, SDL_HAT_CENTERED, ""},
      {-1, 0, -1, -30000, "j"},
      {-1, 0, -1, -29000, ""},
      {-1, 1, -1, 30000, "m"},
      {-1, 0, -1, 0, ""},
      {-1, -1, 0, 1, "z"},
      {-1, -1, 0, 0, ""},
      {-1, -1, 1, 1, "a"},
      {-1, -1, 2, 1, ""},  // other buttons do nothing
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.hat << " " << s.axis << " " << s.button << " " << s.value);
    if (s.hat >= 0) SDL_JoystickSetVirtualHat(pad, s.hat, static_cast<Uint8>(s.value));
    if (s.axis >= 0) SDL_JoystickSetVirtualAxis(pad, s.axis, static_cast<int16_t>(s.value));
    if (s.button >= 0) SDL_JoystickSetVirtualButton(pad, s.button, static_cast<Uint8>(s.value));
    EXPECT_EQ(Keys(), s.keys);
  }
}

TEST_F(GamepadTest, GamepadsPluggedInLaterWorkAndOneUnpluggedStopsRepeating) {
  SDL_Joystick* first = Plug(false);
  SDL_JoystickSetVirtualHat(first, 0, SDL_HAT_RIGHT);
  EXPECT_EQ(Keys(0), "k");
  Unplug(first);
  EXPECT_EQ(Keys(kRepeatDelayNs), "");
  EXPECT_EQ(SDL_NumJoysticks(), 0);
  for (const bool controller : {true, false}) {
    SCOPED_TRACE(controller);
    SDL_Joystick* pad = Plug(controller);
    if (controller) SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    if (!controller) SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_DOWN);
    EXPECT_EQ(Keys(0), "m");  // a controller's own joystick events give nothing more
    EXPECT_EQ(Keys(kRepeatDelayNs), "m");
    Unplug(pad);
    EXPECT_EQ(Keys(2 * kRepeatDelayNs), "");
  }
}

}  // namespace
}  // namespace firedemo
