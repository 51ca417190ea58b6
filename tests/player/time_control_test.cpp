// The window's and the page's clock for the emulated PC: still while
// paused, slower in slow motion, never jumping.
#include <gtest/gtest.h>

#include "player/player.h"

namespace firedemo {
namespace {

TEST(TimeControlTest, FollowsTheRealClockUntilTold) {
  TimeControl t;
  EXPECT_EQ(t.Now(123456789), 123456789);
  EXPECT_EQ(t.RealTimeOf(5000), 5000);
}

TEST(TimeControlTest, PauseHoldsTheClockAndGoingOnLosesNothing) {
  TimeControl t;
  t.SetPaused(true, 1000);
  EXPECT_EQ(t.Now(1000), 1000);
  EXPECT_EQ(t.Now(900000), 1000);
  t.SetPaused(false, 900000);
  EXPECT_EQ(t.Now(900000), 1000);
  EXPECT_EQ(t.Now(900500), 1500);
  EXPECT_EQ(t.RealTimeOf(2000), 901000);
}

TEST(TimeControlTest, SlowMotionRunsAtAHalfAQuarterAndAnEighth) {
  for (int slowdown = 1; slowdown <= 3; ++slowdown) {
    TimeControl t;
    t.SetSlowdown(slowdown, 1000);
    EXPECT_EQ(t.Slowdown(), slowdown);
    EXPECT_EQ(t.Now(1000 + (8000 << slowdown)), 9000);
    // The real time a deadline is reached at, exactly: not a nanosecond early.
    for (int64_t deadline : {1001, 1777, 123457}) {
      const int64_t real = t.RealTimeOf(deadline);
      EXPECT_GE(t.Now(real), deadline);
      EXPECT_LT(t.Now(real - 1), deadline);
    }
  }
  TimeControl t;
  t.SetSlowdown(9, 0);
  EXPECT_EQ(t.Slowdown(), TimeControl::kSlowest);
  t.SetSlowdown(-2, 0);
  EXPECT_EQ(t.Slowdown(), 0);
}

TEST(TimeControlTest, ADisplaysPaceRunsTheClockAtItsRateAlsoSlowed) {
  for (const double rate : {60 / 70.0863, 144 / (2 * 70.0863)}) {
    for (int slowdown = 0; slowdown <= 1; ++slowdown) {
      TimeControl t;
      t.SetRate(rate, 1000);
      t.SetSlowdown(slowdown, 1000);
      EXPECT_NEAR(t.Now(1000 + 1000000000), 1000 + 1e9 * rate / (1 << slowdown), 1);
      // The real time a deadline is reached at: not a nanosecond early, nor late.
      for (int64_t deadline : {1001, 1777, 123457, 14268123}) {
        const int64_t real = t.RealTimeOf(deadline);
        EXPECT_GE(t.Now(real), deadline) << rate;
        EXPECT_LT(t.Now(real - 1), deadline) << rate;
      }
    }
  }
}

TEST(TimeControlTest, ALockedClockWaitsAtItsHoldForTheNextRefreshAndANewPaceFreesIt) {
  TimeControl t;
  t.Lock(0.5, 3000, 1000);  // from emulated 1000 at real 1000, half speed, held at 3000
  EXPECT_EQ(t.Now(3000), 2000);
  EXPECT_EQ(t.Now(5000), 3000);
  EXPECT_EQ(t.Now(99000), 3000);
  // Where the deadline would have come had nothing held it: the host then waits for the refresh.
  EXPECT_EQ(t.RealTimeOf(4000), 7000);
  t.Lock(1, 1000, 99000);  // a hold already passed takes the clock where it stands
  EXPECT_EQ(t.Now(99500), 3000);
  t.SetRate(1, 100000);
  EXPECT_EQ(t.Now(100500), 3500);
}

TEST(TimeControlTest, TheClockNeverJumpsAcrossChanges) {
  TimeControl t;
  int64_t real = 0, last = 0;
  const int changes[] = {1, 3, 0, 2, 2, 1, 0};
  for (int slowdown : changes) {
    real += 12345;
    t.SetSlowdown(slowdown, real);
    EXPECT_GE(t.Now(real), last);
    EXPECT_LE(t.Now(real), last + 12345);
    last = t.Now(real);
  }
}

TEST(TimeControlTest, AStepRunsUntilALaterPictureIsShownThenPauses) {
  TimeControl t;
  t.SetPaused(true, 100);
  t.Step(7, 5000);
  EXPECT_FALSE(t.Paused());
  EXPECT_EQ(t.Now(5050), 150);
  EXPECT_FALSE(t.PictureShown(7, 5060));  // still the picture the step began on
  EXPECT_TRUE(t.PictureShown(8, 5070));
  EXPECT_TRUE(t.Paused());
  EXPECT_FALSE(t.Stepping());
  EXPECT_EQ(t.Now(99999), 170);
  EXPECT_FALSE(t.PictureShown(9, 99999));  // no step asked: nothing changes

  t.Step(8, 100000);  // three steps asked before the first is done
  t.Step(8, 100001);
  t.Step(8, 100002);
  EXPECT_FALSE(t.PictureShown(10, 100003));
  EXPECT_TRUE(t.PictureShown(11, 100004));
  EXPECT_TRUE(t.Paused());
}

}  // namespace
}  // namespace firedemo
