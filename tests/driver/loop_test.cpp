// The frame loop: one frame per refresh, keys one per frame, the end on
// Escape, and the failed start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "driver/demo.h"
#include "host/headless.h"
#include "pc/machine.h"
#include "recording_scene.h"
#include "system_reset.h"

namespace firedemo {
namespace {

using Calls = std::vector<std::string>;

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSystemToProgramStart();
    test::RecordedScene() = test::SceneCalls{};
    headless::OnRefresh([this](const uint8_t* vram, const machine::Dac&) {
      shown.push_back(vram[0]);
      times.push_back(headless::Now());
    });
  }
  std::vector<int> shown;  // the frame number each refresh showed
  std::vector<int64_t> times;
};

TEST_F(LoopTest, PresentsOneFramePerRefreshAfterTheClearedOne) {
  headless::EndAfterRetraceStarts(6);  // start-up frame and five of the loop
  EXPECT_EQ(RunDemo(), 0);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], machine::LineStart(449 * (i + 1)));
  EXPECT_EQ(machine::Mode(), 0x03);
  const Calls& calls = test::RecordedScene().calls;
  EXPECT_EQ(calls.front(), "set-up");
  EXPECT_EQ(calls.back(), "tear-down");
}

TEST_F(LoopTest, ConsumesOneCharacterPerFrameInOrder) {
  headless::TypeKeys(std::string("ab\0H", 4) + "\x1b" + "c");
  EXPECT_EQ(RunDemo(), 0);
  // An extended key's two characters come in two frames; Escape ends the
  // loop right after the frame it was read in, leaving "c" unread.
  EXPECT_EQ(test::RecordedScene().calls,
            (Calls{"set-up", "draw", "key 97", "draw", "key 98", "draw", "key 0", "draw", "key 72", "draw",
                   "key 27", "tear-down"}));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(machine::KeysWaiting(), 1);
}

TEST_F(LoopTest, RunsOnWithoutKeys) {
  headless::EndAfterRetraceStarts(300);
  EXPECT_EQ(RunDemo(), 0);
  EXPECT_EQ(test::RecordedScene().framesDrawn, 299);
}

TEST_F(LoopTest, FrameBufferAllocationFailureReturnsBeforeAnything) {
  test::FailCallocOnce(1);
  testing::internal::CaptureStdout();
  const int status = RunDemo();
  const std::string printed = testing::internal::GetCapturedStdout();
  test::StopFailingCalloc();
  // The status comes back to the caller, so its host can clean up in order.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(printed, "Not enough memory available to allocate virtual screen.\n");
  EXPECT_TRUE(test::RecordedScene().calls.empty());
  EXPECT_EQ(headless::ModeSwitches(), 0);  // still in text mode
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace firedemo
