// Output files: under their names only when committed, NAME.partial
// otherwise, and written through where a rename cannot go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/output_file.h"
#include "small_disk.h"
#include "temp_dir.h"

namespace firedemo::host {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A file that cannot be opened reads as empty, so the tests ask fs::exists where absence is what
// matters.
std::string Read(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

TEST(OutputFileTest, TheNameAppearsOnlyOnCommitAndAnUncommittedFileStaysPartial) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  std::string error;
  {
    // The inner block ends this writer's life before the finished file is examined.
    OutputFile file;
    ASSERT_TRUE(file.Open(name, error)) << error;
    EXPECT_TRUE(file.Write("head ", 5));
    EXPECT_TRUE(file.Print("%d lines\n", 3));
    // Read opens the file separately and sees only bytes already handed to the system, so the
    // buffered text must be flushed first.
    EXPECT_TRUE(file.Flush());
    EXPECT_FALSE(fs::exists(name));
    EXPECT_EQ(Read(name + ".partial"), "head 3 lines\n");
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  EXPECT_EQ(Read(name), "head 3 lines\n");
  EXPECT_FALSE(fs::exists(name + ".partial"));

  // A second run that never commits leaves the first run's file alone.
  for (bool explicitly : {false, true}) {
    // The first pass lets the destructor end the file, the second calls Abandon. Both write to the
    // same partial name, and had the second pass appended to what the first left, the check below
    // would find 'newnew'.
    OutputFile file;
    ASSERT_TRUE(file.Open(name, error)) << error;
    file.Write("new", 3);
    if (explicitly) {
      EXPECT_EQ(file.Abandon(), "what was written is kept as " + name + ".partial");
    }
  }
  EXPECT_EQ(Read(name), "head 3 lines\n");
  EXPECT_EQ(Read(name + ".partial"), "new");

  // A later run starts the partial file afresh and replaces the old file,
  // which keeps its permissions.
  chmod(name.c_str(), 0640);
  OutputFile file;
  ASSERT_TRUE(file.Open(name, error)) << error;
  file.Write("x", 1);
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Read(name), "x");
  // The new contents arrive in a different file, so the old mode has to be carried over to it.
  EXPECT_EQ(fs::status(name).permissions(), fs::perms(0640));
}

TEST(OutputFileTest, AFullDiskFailsWithAMessageAndLeavesOnlyThePartialFile) {
  test::SmallDisk disk("64k");
  // Where no small disk can be mounted the test is skipped, not failed.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string name = disk.File("big.raw");
  std::string error;
  {
    // Commits a small file first, to show that the failed run below does not harm it.
    OutputFile old;
    ASSERT_TRUE(old.Open(name, error));
    old.Write("old", 3);
    ASSERT_TRUE(old.Commit(error)) << error;
  }
  OutputFile file;
  ASSERT_TRUE(file.Open(name, error)) << error;
  const std::string block(10000, 'b');
  // 100,000 bytes against a 64k disk. The results of Write are ignored on purpose: a failure on
  // the way must still be remembered and reported by Commit.
  for (int i = 0; i < 10; ++i) file.Write(block.data(), block.size());
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(error, name + ": No space left on device; what was written is kept as " + name + ".partial");
  EXPECT_EQ(Read(name), "old");
  EXPECT_TRUE(fs::exists(name + ".partial"));
}

TEST(OutputFileTest, RefusesWhatItCannotWriteAndASecondWriterOfTheSameName) {
  TempDir dir;
  std::string error;
  OutputFile file;
  EXPECT_FALSE(file.Open(dir.path(), error));
  EXPECT_EQ(error, dir.path() + ": Is a directory");
  EXPECT_FALSE(file.Open(dir.File("missing/out"), error));
  // The name asked for, not the .partial the user never named.
  EXPECT_EQ(error, dir.File("missing/out") + ": No such file or directory");

  // The same object is used again after two failed calls, so a failed Open must leave it ready for
  // another.
  ASSERT_TRUE(file.Open(dir.File("out"), error)) << error;
  OutputFile second;
  EXPECT_FALSE(second.Open(dir.File("out"), error));
  EXPECT_EQ(error, dir.File("out") + ": another program is writing it");
  // Commit gives up the claim on the name, and the second writer can then open it.
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_TRUE(second.Open(dir.File("out"), error)) << error;
}

TEST(OutputFileTest, ALinkIsFollowedAndAPipeIsWrittenThrough) {
  TempDir dir;
  std::string error;
  const std::string real = dir.Write("real", "old");
  fs::create_symlink(real, dir.File("link"));
  OutputFile viaLink;
  ASSERT_TRUE(viaLink.Open(dir.File("link"), error)) << error;
  viaLink.Write("new", 3);
  ASSERT_TRUE(viaLink.Commit(error)) << error;
  // Renaming over the link itself would have put a plain file in its place; the new bytes must
  // reach the file it points to.
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_EQ(Read(real), "new");

  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened first, because opening a FIFO for writing waits until there is a
  // reader. O_NONBLOCK lets this open return without a writer, and makes the read below fail
  // instead of wait if nothing arrived.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile toPipe;
  ASSERT_TRUE(toPipe.Open(pipe, error)) << error;
  toPipe.Write("frames", 6);
  EXPECT_EQ(toPipe.Abandon(), "");  // nothing is held back to keep
  // Zeroed, so the six bytes read are followed by the end of the string that EXPECT_STREQ needs.
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 6);
  EXPECT_STREQ(got, "frames");
  close(reader);
  EXPECT_FALSE(fs::exists(pipe + ".partial"));
}

}  // namespace
}  // namespace firedemo::host
