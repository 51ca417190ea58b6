// Where the data files are read from, and data files that are not files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/data_folder.h"
#include "temp_dir.h"

namespace firedemo::data_folder {
namespace {

using test::TempDir;

// Each test may enter folders; the next starts where this one did.
class DataFolderTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test changes folder without a
  // place to return to.
  void SetUp() override { ASSERT_NE(getcwd(start_, sizeof start_), nullptr); }
  // The current folder belongs to the whole process, so a test that left it changed would shift
  // the relative paths of the tests after it.
  void TearDown() override { ASSERT_EQ(chdir(start_), 0); }
  // getcwd returns null when the path does not fit, and SetUp then fails.
  char start_[4096];
};

TEST_F(DataFolderTest, ChoosesTheGivenFolderThenACurrentFolderWithAnyDataFile) {
  TempDir empty, one;
  // One data file is enough for a folder to be chosen, even an empty one.
  one.Write("text.uta", "");
  std::string searched;
  // A given folder comes back as it was written; this test makes no folder of that name.
  EXPECT_EQ(Choose("given", &searched), "given");
  ASSERT_EQ(chdir(one.path().c_str()), 0);
  EXPECT_EQ(Choose("", &searched), ".");
  ASSERT_EQ(chdir(empty.path().c_str()), 0);
  // Elsewhere: the installed folder beside the program, never the empty one.
  const std::string chosen = Choose("", &searched);
  EXPECT_NE(chosen, ".");
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the words.
  EXPECT_EQ(searched.rfind("the current folder, ", 0), 0u) << searched;
}

TEST_F(DataFolderTest, EnteringNamesTheMissingFilesAndRefusesOnesThatAreNotRegularFiles) {
  TempDir fifo, device, folder, partial;
  // Opening a FIFO to read normally waits for a writer, and /dev/zero has no end. Enter has to
  // refuse both by their kind, or this test would hang.
  ASSERT_EQ(mkfifo(fifo.File("chrome.uta").c_str(), 0600), 0);
  // The name is a link, yet the error expected below speaks of a device: the kind that counts is
  // that of the link's target.
  ASSERT_EQ(symlink("/dev/zero", device.File("ball.mdl").c_str()), 0);
  ASSERT_EQ(mkdir(folder.File("mural.uta").c_str(), 0700), 0);
  // Two empty files count as present, so only the other two names belong in the missing list.
  partial.Write("ball.mdl", "");
  partial.Write("mural.uta", "");
  const struct {
    std::string folder;
    bool entered;
    std::string said;  // in the error, or the missing list
  } cases[] = {
      {fifo.path(), false, "chrome.uta is a FIFO"},    {device.path(), false, "ball.mdl is a device"},
      {folder.path(), false, "mural.uta is a folder"}, {partial.path(), true, "chrome.uta, text.uta"},
      {partial.File("none"), false, "No such file"},
  };
  for (const auto& c : cases) {
    std::string error, missing;
    EXPECT_EQ(Enter(c.folder, error, missing), c.entered) << c.folder;
    // A folder that was entered is judged by its missing list, a refused one by its error.
    EXPECT_NE((c.entered ? missing : error).find(c.said), std::string::npos) << error << missing;
    // Enter makes the folder current when it succeeds, so go back before the next case.
    ASSERT_EQ(chdir(start_), 0);
  }
}

TEST_F(DataFolderTest, FilesTheDemoWouldDropAreNamedWithWhatIsWrongAndALinkLoopIsNotMissing) {
  TempDir dir;
  // Two links that name each other: following either fails with the system's 'too many levels'
  // error, not with 'no such file'. The targets are relative, so they are looked up inside this
  // folder.
  ASSERT_EQ(symlink("text.uta", dir.File("mural.uta").c_str()), 0);
  ASSERT_EQ(symlink("mural.uta", dir.File("text.uta").c_str()), 0);
  // Half of a picture's 18-byte header, while the model below is one correct line of ten numbers.
  dir.Write("chrome.uta", std::string(9, '\0'));
  dir.Write("ball.mdl", "1 2 3 4 5 6 7 8 9 4\n");
  std::string error, missing;
  // Unreadable and damaged files do not stop the folder from being entered; they only lead to
  // warnings.
  ASSERT_TRUE(Enter(dir.path(), error, missing)) << error;
  EXPECT_EQ(missing, "");
  testing::internal::CaptureStderr();
  WarnOfUnusableFiles("firedemo");
  const std::string said = testing::internal::GetCapturedStderr();
  // Absolute joins to the current folder, so these expected lines rely on Enter having succeeded
  // above.
  for (const std::string& line :
       {"firedemo: warning: " + Absolute("mural.uta") + ": cannot be read: Too many levels of symbolic links\n",
        "firedemo: warning: " + Absolute("text.uta") + ": cannot be read: Too many levels of symbolic links\n",
        "firedemo: warning: " + Absolute("chrome.uta") + ": cut short: 9 bytes"}) {
    EXPECT_NE(said.find(line), std::string::npos) << said;
  }
  EXPECT_EQ(said.find("ball.mdl"), std::string::npos) << said;
}

TEST_F(DataFolderTest, AbsolutePathsAreJoinedToTheCurrentFolderWithoutDotSteps) {
  TempDir here;
  ASSERT_EQ(chdir(here.path().c_str()), 0);
  char cwd[4096];
  // Asks the system for the folder instead of using here.path(), because the two can differ in
  // spelling when the path runs through a link.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string at = cwd;
  // A leading './' and a lone '.' vanish and leave no slash at the end. An absolute path, '-' and
  // the empty string come back unchanged; the empty one does not turn into the current folder.
  const struct {
    const char* given;
    std::string made;
  } cases[] = {{".", at},  {"./", at}, {"./shots", at + "/shots"}, {"a/b", at + "/a/b"}, {"/tmp/x", "/tmp/x"},
               {"-", "-"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Absolute(c.given), c.made) << c.given;
}

}  // namespace
}  // namespace firedemo::data_folder
