// Gamepads in the window: a game controller's buttons and left stick, given
// through SDL's virtual joystick, as the keys the demo reads.
#include <gtest/gtest.h>

#include <string>

#include "host/gamepad.h"

namespace firedemo {
namespace {

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    controller_ = SDL_GameControllerOpen(index);
    ASSERT_NE(controller_, nullptr) << SDL_GetError();
    joystick_ = SDL_GameControllerGetJoystick(controller_);
    Keys();  // the events of attaching
  }
  void TearDown() override {
    if (controller_ != nullptr) SDL_GameControllerClose(controller_);
    SDL_Quit();
  }

  // The keys the events so far give ("P" for a pause).
  std::string Keys() {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    std::string keys;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      const gamepad::Press press = gamepad::FromEvent(event, stick_);
      if (press.action == gamepad::Action::kKey) keys += static_cast<char>(press.key);
      if (press.action == gamepad::Action::kPause) keys += 'P';
    }
    return keys;
  }
  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;
  gamepad::Stick stick_;
};

TEST_F(GamepadTest, ButtonsGiveTheDemosKeysStartEndsAndBackPauses) {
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
    SDL_JoystickSetVirtualButton(joystick_, c.button, 1);
    EXPECT_EQ(Keys(), c.keys);
    SDL_JoystickSetVirtualButton(joystick_, c.button, 0);
    EXPECT_EQ(Keys(), "");  // a release gives nothing
  }
}

TEST_F(GamepadTest, TheLeftStickGivesOneKeyEachTimeItIsPushedPastHalfWay) {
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
    SDL_JoystickSetVirtualAxis(joystick_, s.axis, s.value);
    EXPECT_EQ(Keys(), s.keys);
  }
}

}  // namespace
}  // namespace firedemo
