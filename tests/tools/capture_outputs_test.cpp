// What firedemo-capture leaves when a run cannot finish: on a full disk
// the asked-for name is absent and NAME.partial holds what was written;
// PNG frames are each whole or partial; a second signal ends the run at
// once; an earlier run's frames never mix with a new run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "decoders.h"
#include "small_disk.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

class CaptureOutputsTest : public GeneratedDataTest {};

TEST_F(CaptureOutputsTest, AFullDiskLeavesOnlyThePartialFileAndSaysSo) {
  const struct {
    const char* option;
    const char* name;
    int frames;
  } cases[] = {
      {"--raw", "run.raw", 100},  // 64768 bytes a refresh
      {"--rgb", "run.rgb", 100},  // 192000 bytes a refresh
      {"--gif", "run.gif", 400},  // about 7 KB a refresh
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    SmallDisk disk("256k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string name = disk.File(c.name);
    const ToolResult r =
        RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", std::to_string(c.frames), c.option, name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("firedemo-capture: writing ") + c.option + " " + name +
                         ": No space left on device; what was written is kept as " + name + ".partial\n");
    EXPECT_EQ(NamesIn(disk.path()), std::set<std::string>{std::string(c.name) + ".partial"});
  }
}

TEST_F(CaptureOutputsTest, AFullDiskLeavesWholePngFramesAndOnePartialOne) {
  SmallDisk disk("256k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string dir = disk.File("png");
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "200", "--png", dir});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No space left on device; what was written is kept as " + dir + "/frame-"),
            std::string::npos)
      << r.err;
  size_t whole = 0, partial = 0;
  for (const std::string& name : NamesIn(dir)) {
    if (name.size() > 8 && name.substr(name.size() - 8) == ".partial") {
      ++partial;
      continue;
    }
    Png png;
    EXPECT_TRUE(ReadPng(dir + "/" + name, png)) << name;
    ++whole;
  }
  EXPECT_GT(whole, 2u);
  EXPECT_EQ(partial, 1u);
}

TEST_F(CaptureOutputsTest, AFailedRunReplacesNoOtherOutputEither) {
  SmallDisk disk("256k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  TempDir out;
  const std::string gif = out.File("run.gif");
  out.Write("run.gif", "an earlier run's GIF");
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "50", "--raw",
                                                  disk.File("run.raw"), "--gif", gif});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("firedemo-capture: --gif not finished: what was written is kept as " + gif + ".partial\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(gif), "an earlier run's GIF");
  EXPECT_TRUE(fs::exists(gif + ".partial"));
}

TEST_F(CaptureOutputsTest, ASecondSignalEndsARunBlockedInAWriteAtOnce) {
  // A pipe that is never read: the run blocks once it is full, where the
  // first signal cannot end it.
  TempDir out;
  const std::string pipe = out.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const std::string gif = out.File("run.gif");
    const ToolResult r = RunTool(
        FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "1000", "--raw", pipe, "--gif", gif},
        [&] {
          int waiting = 0;
          return ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 65536;
        },
        signalNumber, 2);
    EXPECT_EQ(r.status, 128 + signalNumber);
    EXPECT_EQ(r.err,
              "firedemo-capture: ended at once by a second signal; files being written are left as NAME.partial\n");
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_TRUE(fs::exists(gif + ".partial"));
    char drain[65536];
    while (read(reader, drain, sizeof drain) > 0) {
    }
  }
  close(reader);
}

TEST_F(CaptureOutputsTest, PngRemovesAnEarlierRunsFramesAndNothingElse) {
  TempDir out;
  const std::string dir = out.File("png");
  fs::create_directory(dir);
  const std::vector<std::string> earlier = {"frame-00000.png", "frame-00001.png", "frame-00007.png",
                                            "frame-00003.png.partial", "frame-123456.png"};
  const std::vector<std::string> foreign = {"frame-1.png", "frame-000001.png", "frame-00001.jpg",
                                            "frame-00001.png.bak", "notes.txt", "myframe-00001.png"};
  for (const std::string& name : earlier) out.Write("png/" + name, "old");
  for (const std::string& name : foreign) out.Write("png/" + name, "keep");
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "1", "--png", dir});
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> expected(foreign.begin(), foreign.end());
  expected.insert({"frame-00000.png", "frame-00001.png"});
  EXPECT_EQ(NamesIn(dir), expected);
  for (const char* name : {"/frame-00000.png", "/frame-00001.png"}) {
    Png png;
    EXPECT_TRUE(ReadPng(dir + name, png)) << name;
  }
  for (const std::string& name : foreign) EXPECT_EQ(ReadFile(dir + "/" + name), "keep") << name;
}

TEST_F(CaptureOutputsTest, ARefusedRunLeavesNothingBehind) {
  TempDir out;
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--raw", out.File("run.raw"), "--rgb",
                                                  out.File("run.rgb"), "--gif", out.File("no/such/folder.gif")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "firedemo-capture: --gif " + out.File("no/such/folder.gif.partial") +
                       ": No such file or directory\n");
  EXPECT_EQ(NamesIn(out.path()), std::set<std::string>{});
}

}  // namespace
}  // namespace firedemo::test
