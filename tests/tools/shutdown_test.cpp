// Ending firedemo-capture with SIGINT, SIGTERM or SIGHUP while it runs: the
// demo leaves through its normal shut-down, the status is 128 + the signal
// and every output is whole, with the same frames in each format.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoders.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

TEST(CaptureShutdownTest, InterruptAndTerminateLeaveWholeOutputs) {
  TempDir data;
  ASSERT_EQ(RunTool(FIREDEMO_ASSETS, {data.path()}).status, 0);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempDir out;
    const std::string raw = out.File("run.raw"), rgb = out.File("run.rgb"), png = out.File("png");
    // Once a few frames have arrived the run is well under way.
    const ToolResult r = RunTool(
        FIREDEMO_CAPTURE,
        {"--data", data.path(), "--frames", "100000000", "--raw", raw, "--rgb", rgb, "--png", png, "--gif",
         out.File("run.gif")},
        [&] {
          std::error_code missing;
          const auto size = std::filesystem::file_size(raw + ".partial", missing);
          return !missing && size > 3 * kRecordBytes;
        },
        signalNumber);
    EXPECT_EQ(r.status, 128 + signalNumber);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    const std::string records = ReadFile(raw);
    const size_t frames = records.size() / kRecordBytes;
    EXPECT_GT(frames, 3u);
    EXPECT_EQ(records.size() % kRecordBytes, 0u);
    EXPECT_EQ(ReadFile(rgb).size(), frames * kFrameBytes * 3);
    size_t pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(png)) pngs += entry.is_regular_file();
    EXPECT_EQ(pngs, frames);
    char last[32];
    std::snprintf(last, sizeof last, "/frame-%05zu.png", frames - 1);
    Png lastPng;
    ASSERT_TRUE(ReadPng(png + last, lastPng));
    EXPECT_EQ(std::string(lastPng.pixels.begin(), lastPng.pixels.end()),
              records.substr((frames - 1) * kRecordBytes, kFrameBytes));
    Gif gif;
    EXPECT_TRUE(ReadGif(out.File("run.gif"), gif));
    EXPECT_GT(gif.frames.size(), 0u);
    for (const std::string& dir : {out.path(), png}) {
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace firedemo::test
