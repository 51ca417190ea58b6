// SIGINT, SIGTERM and SIGHUP in the middle of a run end it like Escape:
// after the frame on the screen, through the scene's tear-down and the
// display's shut-down, with status 128 + the signal; freeing the images
// again releases nothing. A second SIGINT or SIGTERM ends the process at
// once; SIGHUP only ever asks for the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/video.h"
#include "driver/demo.h"
#include "files.h"
#include "host/headless.h"
#include "host/signals.h"
#include "image/image_table.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "system_reset.h"

namespace firedemo {
namespace {

// The signals as a shell starts a program in the foreground, whatever this
// test was started with (nohup or a background job ignores some).
void DefaultSignals() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, SIG_DFL);
}

TEST(ShutdownTest, SignalsEndTheRunThroughTheNormalShutDown) {
  DefaultSignals();
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    test::ResetSystemToProgramStart();
    ASSERT_EQ(chdir(test::kSceneDataDir), 0);
    int64_t refreshes = 0;
    headless::OnRefresh([&](const uint8_t*, const machine::Dac&) {
      if (++refreshes == 10) raise(signalNumber);
    });
    headless::TypeKeys(std::string(30, 'k'));  // the signal's Escape goes ahead of these
    host::EndRunOnSignals("shutdown_test");
    EXPECT_EQ(host::RunStatus(RunDemo()), 128 + signalNumber);
    // Refresh 10 (frame 9) is shown while frame 10 waits for its retrace;
    // frame 10 is presented, the Escape read in place of a "k", and its
    // picture shown once more on the way out. Frames 1 to 9 took a "k" each.
    EXPECT_EQ(refreshes, 11);
    EXPECT_EQ(machine::KeysWaiting(), 30 - 9);
    EXPECT_EQ(VirtualScreen, nullptr);
    EXPECT_EQ(machine::Mode(), kModeText);
    for (const Image& image : ImageTable) EXPECT_EQ(image.pixels, nullptr);
    FreeImages();  // a double release would be a sanitizer report
    for (const Image& image : ImageTable) EXPECT_EQ(image.width, 0);
  }
  DefaultSignals();
}

TEST(ShutdownTest, ARunEndedByEscapeKeepsTheDemosStatus) {
  test::ResetSystemToProgramStart();
  ASSERT_EQ(chdir(FIREDEMO_SOURCE_DIR "/tests/driver/scene_data"), 0);
  host::EndRunOnSignals("shutdown_test");
  headless::TypeKeys("\x1b");
  EXPECT_EQ(host::RunStatus(RunDemo()), 0);
  DefaultSignals();
}

TEST(ShutdownTest, ASecondInterruptOrTerminateEndsTheProcessAtOnce) {
  // The first signal is taken at the next key check, which never comes here.
  const struct { int first, second; } cases[] = {{SIGTERM, SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
    EXPECT_EXIT(
        {
          DefaultSignals();
          host::EndRunOnSignals("shutdown_test");
          raise(c.first);
          raise(c.second);
        },
        ::testing::ExitedWithCode(128 + c.second), "shutdown_test: ended at once by a second signal");
  }
}

TEST(ShutdownTest, ASignalIgnoredFromTheStartStaysIgnored) {
  // nohup's SIGHUP: the run goes on when the terminal closes.
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        host::EndRunOnSignals("shutdown_test");
        raise(SIGHUP);
        _exit(host::TakeEndRequest() ? 1 : host::RunStatus(0));
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(ShutdownTest, HangupAgainOnlyAsksForTheEnd) {
  // A closed terminal sends SIGHUP twice; the run must still finish.
  EXPECT_EXIT(
      {
        DefaultSignals();
        host::EndRunOnSignals("shutdown_test");
        raise(SIGHUP);
        raise(SIGHUP);
        _exit(host::TakeEndRequest() && !host::TakeEndRequest() ? host::RunStatus(0) : 1);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "^$");
}

}  // namespace
}  // namespace firedemo
