// The pictures at the top of the README are what scripts/readme-pictures.sh
// makes from the current programs: when the frames change, the pictures must
// be made again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "decoders.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

TEST(ReadmePicturesTest, DocsHoldWhatTheScriptMakes) {
  TempDir out;
  setenv("FIREDEMO_CAPTURE", FIREDEMO_CAPTURE, 1);
  const ToolResult r = RunTool("/bin/bash", {FIREDEMO_SOURCE_DIR "/scripts/readme-pictures.sh", out.path()});
  unsetenv("FIREDEMO_CAPTURE");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string hint = " differs from what scripts/readme-pictures.sh makes: run it and commit docs/";

  Png made, shown;
  ASSERT_TRUE(ReadPng(out.File("screenshot.png"), made));
  ASSERT_TRUE(ReadPng(FIREDEMO_SOURCE_DIR "/docs/screenshot.png", shown));
  EXPECT_EQ(shown.width, made.width);
  EXPECT_EQ(shown.height, made.height);
  EXPECT_TRUE(shown.palette == made.palette && shown.pixels == made.pixels) << "docs/screenshot.png" << hint;

  // The crt half is float arithmetic: another compiler or library may round a channel by one or two.
  Png madeLooks, shownLooks;
  ASSERT_TRUE(ReadPng(out.File("looks.png"), madeLooks));
  ASSERT_TRUE(ReadPng(FIREDEMO_SOURCE_DIR "/docs/looks.png", shownLooks));
  ASSERT_EQ(shownLooks.pixels.size(), madeLooks.pixels.size()) << "docs/looks.png" << hint;
  int largest = 0;
  for (size_t i = 0; i < madeLooks.pixels.size(); ++i) {
    largest = std::max(largest, std::abs(madeLooks.pixels[i] - shownLooks.pixels[i]));
  }
  EXPECT_LE(largest, 2) << "docs/looks.png" << hint;

  Gif madeGif, shownGif;
  ASSERT_TRUE(ReadGif(out.File("demo.gif"), madeGif));
  ASSERT_TRUE(ReadGif(FIREDEMO_SOURCE_DIR "/docs/demo.gif", shownGif));
  ASSERT_EQ(shownGif.frames.size(), madeGif.frames.size()) << "docs/demo.gif" << hint;
  int differing = 0;
  for (size_t i = 0; i < madeGif.frames.size(); ++i) {
    differing += shownGif.frames[i].rgb != madeGif.frames[i].rgb || shownGif.frames[i].delay != madeGif.frames[i].delay;
  }
  EXPECT_EQ(differing, 0) << "of " << madeGif.frames.size() << " frames: docs/demo.gif" << hint;
}

}  // namespace
}  // namespace firedemo::test
