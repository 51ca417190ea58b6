// The frame loop: one frame per refresh, keys one per frame, the end on
// Escape, and the failed start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "driver/demo.h"
#include "host/headless.h"
#include "pc/machine.h"
#include "recording_scene.h"

namespace firedemo {
namespace {

using Calls = std::vector<std::string>;

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetMachine();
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

int stateReport = -1;

// Written as the failing child exits: what the scene and the display saw.
void ReportState() {
  const std::string state = std::to_string(test::RecordedScene().calls.size()) + " calls, " +
                            std::to_string(headless::ModeSwitches()) + " mode switches";
  if (write(stateReport, state.data(), state.size()) < 0) _exit(98);
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fd);
  return text;
}

TEST_F(LoopTest, FrameBufferAllocationFailureStopsBeforeAnything) {
  int out[2], state[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(state), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], 1);
    stateReport = state[1];
    atexit(ReportState);
    test::FailCallocOnce(1);
    RunDemo();
    _exit(99);  // not reached: the demo exits on its own
  }
  close(out[1]);
  close(state[1]);
  const std::string printed = ReadAll(out[0]);
  const std::string childState = ReadAll(state[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(printed, "Not enough memory available to allocate virtual screen.\n");
  EXPECT_EQ(childState, "0 calls, 0 mode switches");  // still in text mode
}

}  // namespace
}  // namespace firedemo
