// The player's replay: the user's Escape always ends it, and the replay lasts
// until the demo has read its last key.
#include <gtest/gtest.h>

#include <string>

#include "host/headless.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "player/player.h"
#include "support/temp_dir.h"

namespace firedemo {
namespace {

// A recording of `count` copies of `a` read at picture 1.
std::string ManyKeysAtOnePicture(const test::TempDir& dir, int count) {
  std::string text = "firedemo-recording 1\n";
  for (int i = 0; i < count; ++i) text += "1 97\n";
  return dir.Write("many.fdr", text);
}

class PlayerReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetMachine(); }
  test::TempDir dir_;
  Player player_;
};

TEST_F(PlayerReplayTest, EscapeEndsAReplayWhoseKeysOverfillTheBuffer) {
  for (int count : {300, 1000000}) {
    SCOPED_TRACE(count);
    headless::ResetMachine();
    Player player;
    std::string error;
    ASSERT_TRUE(player.StartReplay(ManyKeysAtOnePicture(dir_, count), error)) << error;
    player.EnterGraphics();
    ASSERT_EQ(kbhit(), 1);  // picture 1: every key of the replay is in the buffer
    player.Poll();
    EXPECT_TRUE(player.replaying());
    EXPECT_EQ(player.State(), "replaying");
    player.GiveKey('x', 0);  // not the demo's while the replay lasts
    player.GiveKey(kKeyEscape, 0);
    EXPECT_EQ(getch(), kKeyEscape);
    EXPECT_EQ(getch(), 'a');
  }
}

TEST_F(PlayerReplayTest, TheReplayEndsWhenItsLastKeyHasBeenRead) {
  std::string error;
  ASSERT_TRUE(player_.StartReplay(ManyKeysAtOnePicture(dir_, 40), error)) << error;
  player_.EnterGraphics();
  ASSERT_EQ(kbhit(), 1);
  for (int i = 0; i < 39; ++i) ASSERT_EQ(getch(), 'a');
  EXPECT_FALSE(player_.Poll());
  EXPECT_TRUE(player_.replaying());
  ASSERT_EQ(getch(), 'a');
  EXPECT_TRUE(player_.Poll());
  EXPECT_FALSE(player_.replaying());
  player_.GiveKey('x', 0);  // the user's keys count from here
  ASSERT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'x');
}

}  // namespace
}  // namespace firedemo
