// F12's screenshots: never replacing an earlier one, leaving nothing behind
// when they fail, and a folder that cannot take them told at start.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "files/platform_files.h"
#include "pc/pc.h"
#include "present/screenshot.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace firedemo {
namespace {

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, so absence is checked with KindOf instead.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts as index 0 everywhere under an all-black palette; a test sets only the bytes that it
// needs to differ.
struct Picture {
  uint8_t memory[kVideoMemorySize] = {};
  machine::Dac dac = {};
};

// Saves number 7 twice. The second pair gets "-2" after the number, ahead of the "-4x3" of the
// view, and the first pair must keep its bytes.
TEST(ScreenshotTest, AScreenshotOfTheSameNumberNeverReplacesAnEarlierOne) {
  test::TempDir dir;
  Picture first, second;
  first.memory[0] = 1;
  second.memory[0] = 2;
  std::string message;
  ASSERT_TRUE(host::SaveScreenshot(dir.path(), 7, first.memory, first.dac, message)) << message;
  const std::string earlier = Contents(dir.File("firedemo-000007.png"));
  const std::string earlierView = Contents(dir.File("firedemo-000007-4x3.png"));
  ASSERT_TRUE(host::SaveScreenshot(dir.path(), 7, second.memory, second.dac, message)) << message;
  EXPECT_EQ(message, "screenshot " + dir.File("firedemo-000007-2.png") + " (4:3 view " +
                         dir.File("firedemo-000007-2-4x3.png") + ")");
  EXPECT_EQ(Contents(dir.File("firedemo-000007.png")), earlier);
  EXPECT_EQ(Contents(dir.File("firedemo-000007-4x3.png")), earlierView);
  // The two pictures differ only in their first index, 1 against 2, under the same palette, so
  // this shows that the new file holds the second one.
  EXPECT_NE(Contents(dir.File("firedemo-000007-2.png")), earlier);
  // Either file of a pair takes the number.
  dir.Write("firedemo-000008-4x3.png", "mine");
  // Only the view's name is taken for number 8, yet the whole pair moves on to "-2": the free
  // plain name stays unused, so a picture and its view keep matching names.
  ASSERT_TRUE(host::SaveScreenshot(dir.path(), 8, first.memory, first.dac, message)) << message;
  EXPECT_EQ(Contents(dir.File("firedemo-000008-4x3.png")), "mine");
  EXPECT_EQ(host::KindOf(dir.File("firedemo-000008.png")), host::FileKind::kMissing);
  EXPECT_EQ(host::KindOf(dir.File("firedemo-000008-2-4x3.png")), host::FileKind::kRegular);
}

TEST(ScreenshotTest, AFailedScreenshotLeavesNoPartialFile) {
  test::SmallDisk disk("8k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  Picture noise;
  // Varied indices rather than one flat colour: 1 * 7919 >> 3 is 989, stored as 221, and 2 * 7919
  // >> 3 is 1979, stored as 187.
  for (int i = 0; i < kVideoMemorySize; ++i) noise.memory[i] = static_cast<uint8_t>(i * 7919 >> 3);
  std::string message;
  EXPECT_FALSE(host::SaveScreenshot(disk.path(), 3, noise.memory, noise.dac, message));
  // The message has to name the screenshot that failed, but not the temporary ".partial" name.
  EXPECT_NE(message.find("firedemo-000003"), std::string::npos) << message;
  EXPECT_EQ(message.find("partial"), std::string::npos) << message;
  EXPECT_EQ(host::KindOf(disk.File("firedemo-000003.png.partial")), host::FileKind::kMissing);
  EXPECT_EQ(host::KindOf(disk.File("firedemo-000003-4x3.png.partial")), host::FileKind::kMissing);
  EXPECT_EQ(host::KindOf(disk.File("firedemo-000003-4x3.png")), host::FileKind::kMissing);
}

TEST(ScreenshotTest, AFolderThatCannotTakeScreenshotsIsToldAtStartAndNoneIsMade) {
  test::TempDir dir;
  const std::string file = dir.Write("file", "x");
  struct Case {
    std::string folder;
    bool writable;
  };
  // A folder not made yet counts as writable, even with its parent missing too. A regular file
  // fails both as the folder itself and as a parent, and /proc takes no new directories, even from
  // root.
  const Case cases[] = {
      {dir.path(), true},       {dir.File("new/shots"), true},   {file, false},
      {file + "/shots", false}, {"/proc/firedemo-shots", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string reason;
    EXPECT_EQ(host::CheckScreenshotFolder(c.folder, reason), c.writable) << reason;
    // The reason is filled in exactly when the folder is refused.
    EXPECT_EQ(reason.empty(), c.writable) << reason;
  }
  // The check of "new/shots" must leave no folder behind, not even the parent, and the check of
  // the existing folder must leave no trial file.
  EXPECT_EQ(host::KindOf(dir.File("new")), host::FileKind::kMissing);
  EXPECT_EQ(host::KindOf(dir.File(".firedemo-screenshot-check.partial")), host::FileKind::kMissing);
}

}  // namespace
}  // namespace firedemo
