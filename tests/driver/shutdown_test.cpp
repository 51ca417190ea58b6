// SIGINT and SIGTERM in the middle of a run end it like Escape: after the
// frame on the screen, through the scene's tear-down and the display's
// shut-down, with status 0; freeing the images again releases nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "display/video.h"
#include "driver/demo.h"
#include "image/image_table.h"
#include "host/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "files.h"
#include "system_reset.h"

namespace firedemo {
namespace {

TEST(ShutdownTest, SignalsEndTheRunThroughTheNormalShutDown) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber == SIGINT ? "SIGINT" : "SIGTERM");
    test::ResetSystemToProgramStart();
    ASSERT_EQ(chdir(test::kSceneDataDir), 0);
    int64_t refreshes = 0;
    headless::OnRefresh([&](const uint8_t*, const machine::Dac&) {
      if (++refreshes == 10) raise(signalNumber);
    });
    headless::TypeKeys(std::string(30, 'k'));  // the signal's Escape goes ahead of these
    machine::EndOnInterrupt();
    EXPECT_EQ(RunDemo(), 0);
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
}

}  // namespace
}  // namespace firedemo
