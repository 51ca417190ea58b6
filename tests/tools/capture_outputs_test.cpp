// What firedemo-capture leaves when a run cannot finish: on a full disk
// the asked-for name is absent and NAME.partial holds what was written;
// PNG frames are each whole or partial, also after SIGKILL; a second
// SIGINT or SIGTERM ends the run at once, a closed terminal's SIGHUPs do
// not; standard output streams, and a failed write there ends the run;
// an earlier run's frames never mix with a new run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
  // Each frame count asks for far more than 256k. At 64768 bytes a refresh at most four raw
  // records fit (259072 of 262144 bytes), and the second RGB record already overflows; the better
  // compressed GIF needs 400 refreshes to be sure of it.
  const struct {
    const char* option;
    const char* name;
    int frames;
  } cases[] = {
    {"--raw", "run.raw", 100},  // 64768 bytes a refresh
    {"--rgb", "run.rgb", 100},  // 192000 bytes a refresh
    {"--gif", "run.gif", 400},  // about 7 KB a refresh
#if FIREDEMO_VIDEO
    {"--video", "run.mp4", 100},  // about 50 KB a refresh
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // Every option gets a disk of its own, so the .partial file of the case before neither takes
    // up room nor shows up in the listing.
    SmallDisk disk("256k");
    // GTEST_SKIP returns from the test, so the options still to come are skipped as well.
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
  // Which frame fails to fit depends on how well the pictures compress, so the match stops before
  // the frame number.
  EXPECT_NE(r.err.find("No space left on device; what was written is kept as " + dir + "/frame-"), std::string::npos)
      << r.err;
  size_t whole = 0, partial = 0;
  for (const std::string& name : NamesIn(dir)) {
    // The length is tested first because size() - 8 wraps round for a shorter name, and substr
    // then throws.
    if (name.size() > 8 && name.substr(name.size() - 8) == ".partial") {
      ++partial;
      continue;
    }
    Png png;
    EXPECT_TRUE(ReadPng(dir + "/" + name, png)) << name;
    ++whole;
  }
  // A few whole frames must come first, or the loop above would have proved nothing about finished
  // files.
  EXPECT_GT(whole, 2u);
  // A second partial file would mean that the run had gone on to another frame after the failed
  // write, or had two open at once.
  EXPECT_EQ(partial, 1u);
}

// Only the raw file is on the small disk. The GIF has room in an ordinary folder, so it is left
// unfinished purely because the other output failed.
TEST_F(CaptureOutputsTest, AFailedRunReplacesNoOtherOutputEither) {
  SmallDisk disk("256k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  TempDir out;
  const std::string gif = out.File("run.gif");
  out.Write("run.gif", "an earlier run's GIF");
  const ToolResult r = RunTool(FIREDEMO_CAPTURE,
                               {"--data", data->path(), "--frames", "50", "--raw", disk.File("run.raw"), "--gif", gif});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("firedemo-capture: --gif not finished: what was written is kept as " + gif + ".partial\n"),
            std::string::npos)
      << r.err;
  // The old bytes survive because the new GIF grows under its .partial name and takes the
  // asked-for name only when the run succeeds.
  EXPECT_EQ(ReadFile(gif), "an earlier run's GIF");
  EXPECT_TRUE(fs::exists(gif + ".partial"));
}

TEST_F(CaptureOutputsTest, ASecondSignalEndsARunBlockedInAWriteAtOnce) {
  // A pipe that is never read: the run blocks once it is full, where the
  // first signal cannot end it.
  TempDir out;
  const std::string pipe = out.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened first, since a writer's open of a FIFO would otherwise wait for it.
  // O_NONBLOCK lets this open return without a writer, and keeps the draining loop below from
  // waiting.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const std::string gif = out.File("run.gif");
    const ToolResult r = RunTool(
        FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "1000", "--raw", pipe, "--gif", gif},
        [&] {
          int waiting = 0;
          // FIONREAD gives the unread bytes, and 65536 is the usual capacity of a Linux pipe. One
          // record of 64768 bytes leaves 768 free, so the second record fills the pipe and its
          // write blocks.
          return ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 65536;
        },
        signalNumber, 2);
    // This is the shell's convention for an end by signal: 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(r.status, 128 + signalNumber);
    EXPECT_EQ(r.err,
              "firedemo-capture: ended at once by a second signal; files being written are left as NAME.partial\n");
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_TRUE(fs::exists(gif + ".partial"));
    char drain[65536];
    // The pipe is emptied for the next signal's run; bytes left over would meet its condition
    // before that run had written anything.
    while (read(reader, drain, sizeof drain) > 0) {
    }
  }
  close(reader);
}

TEST_F(CaptureOutputsTest, ClosingTheTerminalLeavesAWholeGif) {
  // The shell passes its SIGHUP on and the kernel sends another as the
  // shell exits: the run must take both as one request to end.
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash to run the capture in";
  TempDir out;
  const std::string gif = out.File("run.gif"), err = out.File("err");
  // Standard error goes to a file because the terminal will be gone by the time it is read. The
  // newline at the end is what makes the shell run the line.
  const std::string command = std::string("'") + FIREDEMO_CAPTURE + "' --data '" + data->path() +
                              "' --frames 10000 --gif '" + gif + "' 2>'" + err + "'\n";
  int terminal = -1;
  // The child gets a new session with this terminal as its controlling one, which is what turns
  // the later close into a SIGHUP.
  const pid_t shell = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (shell < 0) GTEST_SKIP() << "no terminal to run a shell in: " << strerror(errno);
  if (shell == 0) {
    // With -i the shell is interactive and treats the capture as a job. The other two options keep
    // the user's startup files out of the test.
    execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves out the exit handlers and buffered output that the
    // child copied from the test program.
    _exit(127);
  }
  ASSERT_EQ(write(terminal, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  // The condition is tested once more after the deadline, so one that came true during the last
  // sleep still counts.
  const auto waitFor = [](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) usleep(10000);
    return done();
  };
  EXPECT_TRUE(waitFor([&] {
    std::error_code missing;
    // On an error file_size returns the largest value of its type, which would pass the size test
    // alone, so the error code must be looked at too.
    return fs::file_size(gif + ".partial", missing) > 50000 && !missing;
  }));
  // This has to come before waitpid: with the terminal open the shell would keep waiting, and so
  // would the test.
  close(terminal);
  int status = 0;
  waitpid(shell, &status, 0);
  // The capture goes on without the shell: whole, or ended at once.
  EXPECT_TRUE(waitFor([&] { return fs::exists(gif) || !ReadFile(err).empty(); }));
  EXPECT_EQ(ReadFile(err), "");
  Gif decoded;
  EXPECT_TRUE(ReadGif(gif, decoded));
  EXPECT_GT(decoded.frames.size(), 2u);
  EXPECT_FALSE(fs::exists(gif + ".partial"));
}

TEST_F(CaptureOutputsTest, StandardOutputStreamsWholeRecordsOrEndsTheRunOnAFailedWrite) {
  TempDir out;
  const std::string rgb = out.File("run.rgb");
  // Interrupted, standard output carries the same whole frames as the file.
  const ToolResult r = RunTool(
      FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "100000000", "--raw", "-", "--rgb", rgb},
      [&] {
        std::error_code missing;
        const auto size = fs::file_size(rgb + ".partial", missing);
        // The condition asks for more than three pictures of 192000 bytes, that is kFrameBytes
        // pixels with three colour bytes each.
        return !missing && size > 3 * kFrameBytes * 3;
      },
      SIGTERM);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.out.size() % kRecordBytes, 0u);
  EXPECT_GT(r.out.size(), 3 * kRecordBytes);
  // Dividing gives the number of records, so five records of 64768 bytes on standard output go
  // with 5 * 192000 = 960000 bytes of RGB.
  EXPECT_EQ(ReadFile(rgb).size(), r.out.size() / kRecordBytes * kFrameBytes * 3);

  for (const char* option : {"--raw", "--rgb"}) {
    SCOPED_TRACE(option);
    const std::string gif = out.File(std::string(option + 2) + ".gif");
    // After -c and the script, the shell takes the next word as $0 and the rest as "$@", so paths
    // need no quoting. exec puts the tool in the shell's place, and the status is the tool's own.
    // Writes to /dev/full fail with "No space left on device".
    const ToolResult full = RunTool("/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", FIREDEMO_CAPTURE, "--data",
                                                data->path(), "--frames", "50", option, "-", "--gif", gif});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, std::string("firedemo-capture: writing ") + option +
                            " standard output: No space left on device\n"
                            "firedemo-capture: --gif not finished: what was written is kept as " +
                            gif + ".partial\n");
    EXPECT_FALSE(fs::exists(gif));
  }
}

// open returns the lowest free descriptor. With 1 closed, run.raw could become descriptor 1 and
// then receive the RGB pictures meant for standard output.
TEST_F(CaptureOutputsTest, AClosedStandardStreamNeverMixesWithAnOutput) {
  TempDir out;
  // With standard output closed, a file opened first must not take its place.
  const ToolResult closedOut =
      RunTool("/bin/sh", {"-c", "exec \"$0\" \"$@\" >&-", FIREDEMO_CAPTURE, "--data", data->path(), "--frames", "3",
                          "--raw", out.File("run.raw"), "--rgb", "-"});
  EXPECT_EQ(closedOut.status, 2);
  EXPECT_EQ(closedOut.err, "firedemo-capture: --rgb standard output: Bad file descriptor\n");
  // The raw file is named before the refused output, yet it must not be left behind either.
  EXPECT_EQ(NamesIn(out.path()), std::set<std::string>{});
  // With standard error closed, the demo's own message (no model here) is not
  // written into the frames on standard output.
  TempDir noModel;
  noModel.Write("chrome.uta", ReadFile(data->File("chrome.uta")));
  const ToolResult closedErr = RunTool("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&-", FIREDEMO_CAPTURE, "--data",
                                                   noModel.path(), "--frames", "3", "--raw", "-"});
  EXPECT_EQ(closedErr.status, 0);
  // Three frames and the cleared one before them make 4 * 64768 = 259072 bytes; a message mixed in
  // would make the size larger.
  EXPECT_EQ(closedErr.out.size(), 4 * kRecordBytes);
}

TEST_F(CaptureOutputsTest, AKilledRunLeavesNothingBrokenUnderTheAskedForNames) {
  TempDir out;
  const std::string raw = out.File("run.raw"), gif = out.File("run.gif"), png = out.File("png");
  const ToolResult r = RunTool(
      FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "100000000", "--raw", raw, "--gif", gif, "--png", png},
      [&] {
        std::error_code missing;
        const auto size = fs::file_size(raw + ".partial", missing);
        // Waiting for more than five raw records is what allows the test to ask for at least five
        // whole PNG frames below.
        return !missing && size > 5 * kRecordBytes;
      },
      SIGKILL);
  // SIGKILL cannot be caught, so the tool has no chance to exit with a status of its own or to
  // tidy up. Only the naming during the run protects the files.
  EXPECT_EQ(r.status, -1);
  // The PNG folder has its final name from the start; inside it the single frames carry the
  // .partial suffix.
  EXPECT_EQ(NamesIn(out.path()), (std::set<std::string>{"run.raw.partial", "run.gif.partial", "png"}));
  size_t whole = 0;
  for (const std::string& name : NamesIn(png)) {
    if (name.size() > 8 && name.substr(name.size() - 8) == ".partial") continue;
    Png frame;
    EXPECT_TRUE(ReadPng(png + "/" + name, frame)) << name;
    ++whole;
  }
  EXPECT_GT(whole, 4u);
}

TEST_F(CaptureOutputsTest, PngRemovesAnEarlierRunsFramesAndNothingElse) {
  TempDir out;
  const std::string dir = out.File("png");
  fs::create_directory(dir);
  // These are the names a run can leave: five digits padded with zeros, more digits for a larger
  // number, and a frame cut short.
  const std::vector<std::string> earlier = {"frame-00000.png", "frame-00001.png", "frame-00007.png",
                                            "frame-00003.png.partial", "frame-123456.png"};
  // Each of these misses the pattern in one way: too few digits, a padded sixth digit, another
  // extension, something after it, something before it, or no likeness at all.
  const std::vector<std::string> foreign = {"frame-1.png",         "frame-000001.png", "frame-00001.jpg",
                                            "frame-00001.png.bak", "notes.txt",        "myframe-00001.png"};
  for (const std::string& name : earlier) out.Write("png/" + name, "old");
  for (const std::string& name : foreign) out.Write("png/" + name, "keep");
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "1", "--png", dir});
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> expected(foreign.begin(), foreign.end());
  // One frame asked for gives two files, as the cleared frame is number 0. The old frame 7 must go
  // although the new run never reaches that number.
  expected.insert({"frame-00000.png", "frame-00001.png"});
  EXPECT_EQ(NamesIn(dir), expected);
  for (const char* name : {"/frame-00000.png", "/frame-00001.png"}) {
    Png png;
    // The old files held only the word "old", so decoding proves that these two were written anew.
    EXPECT_TRUE(ReadPng(dir + name, png)) << name;
  }
  for (const std::string& name : foreign) EXPECT_EQ(ReadFile(dir + "/" + name), "keep") << name;
}

// The first two outputs could be opened and only the third has no folder, so a refusal must also
// undo or hold back what came before it.
TEST_F(CaptureOutputsTest, ARefusedRunLeavesNothingBehind) {
  TempDir out;
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--raw", out.File("run.raw"), "--rgb",
                                                  out.File("run.rgb"), "--gif", out.File("no/such/folder.gif")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "firedemo-capture: --gif " + out.File("no/such/folder.gif") + ": No such file or directory\n");
  EXPECT_EQ(NamesIn(out.path()), std::set<std::string>{});
}

}  // namespace
}  // namespace firedemo::test
