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
    machine::LogKeysRead(true);
    test::RecordedScene() = test::SceneCalls{};
    shown.clear();
    times.clear();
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
  EXPECT_EQ(test::RecordedScene().calls, (Calls{"set-up", "draw", "key 97", "draw", "key 98", "draw", "key 0", "draw",
                                                "key 72", "draw", "key 27", "tear-down"}));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(machine::KeysWaiting(), 1);
}

TEST_F(LoopTest, RunsOnWithoutKeys) {
  headless::EndAfterRetraceStarts(300);
  EXPECT_EQ(RunDemo(), 0);
  EXPECT_EQ(test::RecordedScene().framesDrawn, 299);
}

using Reads = std::vector<std::pair<int64_t, int>>;

Reads KeysReadSoFar() {
  Reads reads;
  for (const machine::PictureKey& k : machine::KeysRead()) reads.push_back({k.picture, k.code});
  return reads;
}

TEST_F(LoopTest, RefreshesAndKeyReadsCarryTheNumberOfThePictureShown) {
  std::vector<int64_t> numbers;
  headless::OnRefresh([&](const uint8_t* vram, const machine::Dac&) {
    shown.push_back(vram[0]);
    numbers.push_back(machine::KeyChecks());
  });
  headless::TypeKeys(std::string("a\0K", 3));
  headless::EndAfterRetraceStarts(6);
  EXPECT_EQ(RunDemo(), 0);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(numbers, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  // Read at the key checks after pictures 1, 2, 3; Escape after picture 5.
  EXPECT_EQ(KeysReadSoFar(), (Reads{{1, 'a'}, {2, 0}, {3, 'K'}, {5, 27}}));
}

// Replayed keys go into the buffer before the key check after their
// picture, and are read one per pass from there.
TEST_F(LoopTest, ReplayGivesKeysByPictureNumber) {
  struct Case {
    const char* what;
    Reads queued;
    int64_t endAfterPicture;  // the headless host's Escape; 0: none
    Reads read;
    int64_t left;  // queued keys never given
  };
  const std::vector<Case> cases = {
      {"queued at one picture", {{3, 'a'}, {3, 'b'}, {3, 27}}, 0, {{3, 'a'}, {4, 'b'}, {5, 27}}, 0},
      {"an extended key", {{1, 0}, {2, 72}, {4, 27}}, 0, {{1, 0}, {2, 72}, {4, 27}}, 0},
      {"Escape in the middle", {{1, 'j'}, {2, 27}, {3, 'k'}, {9, 27}}, 0, {{1, 'j'}, {2, 27}}, 2},
      {"late keys wait their picture", {{0, 'x'}, {2, 'y'}, {7, 27}}, 0, {{1, 'x'}, {2, 'y'}, {7, 27}}, 0},
      {"a picture far past the end", {{2, 'a'}, {1000000, 27}}, 10, {{2, 'a'}, {10, 27}}, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const auto& [picture, code] : c.queued) machine::QueueReplayKey({picture, static_cast<uint8_t>(code)});
    headless::EndAfterRetraceStarts(c.endAfterPicture == 0 ? 0 : c.endAfterPicture + 1);
    EXPECT_EQ(RunDemo(), 0) << c.what;
    EXPECT_EQ(KeysReadSoFar(), c.read) << c.what;
    EXPECT_EQ(machine::ReplayKeysLeft(), c.left) << c.what;
    EXPECT_EQ(static_cast<int64_t>(shown.size()), c.read.back().first + 1) << c.what;
  }
}

TEST_F(LoopTest, ReplayPassesTheTypeAheadLimit) {
  machine::SetKeyBufferLimit(2);
  for (int code : std::vector<int>{'a', 'b', 'c', 'd', 27}) machine::QueueReplayKey({1, static_cast<uint8_t>(code)});
  EXPECT_EQ(RunDemo(), 0);
  EXPECT_EQ(KeysReadSoFar(), (Reads{{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}, {5, 27}}));
}

// Whatever happened in the buffer (typed ahead, dropped by the limit, an
// Escape put first), the keys as read replay to the same run.
TEST_F(LoopTest, AReadLogReplaysToTheSameRun) {
  machine::SetKeyBufferLimit(4);
  headless::TypeKeys("jkim");
  headless::TypeKeys("za");            // dropped: the buffer is full
  machine::PushExtendedKey(75);        // dropped too
  headless::EndAfterRetraceStarts(4);  // Escape first, with keys still waiting
  ASSERT_EQ(RunDemo(), 0);
  const Reads reads = KeysReadSoFar();
  const Calls calls = test::RecordedScene().calls;
  const std::vector<int> pictures = shown;
  EXPECT_EQ(reads, (Reads{{1, 'j'}, {2, 'k'}, {3, 27}}));

  SetUp();
  for (const auto& [picture, code] : reads) machine::QueueReplayKey({picture, static_cast<uint8_t>(code)});
  ASSERT_EQ(RunDemo(), 0);
  EXPECT_EQ(KeysReadSoFar(), reads);
  EXPECT_EQ(test::RecordedScene().calls, calls);
  EXPECT_EQ(shown, pictures);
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
