// firedemo-capture run as a user runs it, on the demo's own data files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "decoders.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

// These tests run the tool to its end, or to an interrupt, and compare its outputs with each other
// and with the demo's data files. The raw file serves as the reference: each record is a frame of
// palette indices followed by the 768 DAC bytes, and the RGB, PNG and GIF pictures are checked
// against the records of the same run. A run of N frames gives N + 1 records, because the cleared
// frame comes first. Status 2 stands for a run refused before it starts, and the tests for that
// also check what is left in the folder or the data file.
constexpr double kRefreshSeconds = 449.0 * 800.0 / 25175000.0;

class CaptureRunTest : public GeneratedDataTest {
 protected:
  // The data folder goes in front of the test's own arguments, so a test can give --data again and
  // have the later one count, as the missing folder case does. Without a condition the run is left
  // to end by itself.
  ToolResult Capture(std::vector<std::string> args, const std::function<bool()>& interruptWhen = nullptr) {
    args.insert(args.begin(), {"--data", data->path()});
    return RunTool(FIREDEMO_CAPTURE, args, interruptWhen);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees files another one wrote.
  TempDir out;
};

TEST_F(CaptureRunTest, RefusesBadOptionsWithStatus2AndAMessageBeforeWritingAnything) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "0"}, {"--frames", "many"}, {"--keys", "\\q"}, {"--speed", "2"}, {"--raw"}};
  // Each case is copied, not referenced, because the common --gif argument is added to it.
  for (std::vector<std::string> args : cases) {
    args.insert(args.end(), {"--gif", out.File("a.gif")});
    const ToolResult r = RunTool(FIREDEMO_CAPTURE, args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("firedemo-capture: "), std::string::npos) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
  }
  const ToolResult r = Capture({"--data", out.File("missing"), "--gif", out.File("a.gif")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("data folder " + out.File("missing") + ": No such file"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(out.File("a.gif")), "");
}

TEST_F(CaptureRunTest, HelpAndVersionPrintAndSucceedWithoutRunning) {
  ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--help", "--gif", out.File("a.gif")});
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--data", "--frames", "--keys", "--raw", "--png", "--gif", "--rgb", "--version"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  r = RunTool(FIREDEMO_CAPTURE, {"--version", "--gif", out.File("a.gif")});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 tries only the start of the text, so this checks that the output begins
  // with the tool's name.
  EXPECT_EQ(r.out.rfind("firedemo-capture ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("GPL-3.0-or-later"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(out.File("a.gif")), "");
}

TEST_F(CaptureRunTest, HelpAndVersionSayWhenStandardOutputCannotTakeThem) {
  for (const char* option : {"--help", "--version"}) {
    for (const char* to : {">/dev/full", ">&-"}) {  // a full disk, a closed output
      // The command goes through the shell because the test needs its redirections: standard
      // output must be full or closed, and standard error is kept in a file.
      const std::string command = std::string(FIREDEMO_CAPTURE) + " " + option + " " + to + " 2>" + out.File("err");
      const int status = std::system(command.c_str());
      // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
      // The match stops at the colon because the reason after it differs between a full device and
      // a closed descriptor.
      EXPECT_NE(ReadFile(out.File("err")).find("firedemo-capture: cannot write to standard output: "),
                std::string::npos)
          << command;
    }
  }
}

TEST_F(CaptureRunTest, RawHasOneRecordPerRefreshFromTheClearedFrameOn) {
  const ToolResult r = Capture({"--frames", "3", "--raw", out.File("run.raw")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");  // no progress bar without a terminal
  const std::string raw = ReadFile(out.File("run.raw"));
  // Three frames and the cleared one make 4 * 64768 = 259072 bytes. The check must stop the test
  // on failure, since the loop cuts records out at fixed offsets.
  ASSERT_EQ(raw.size(), 4 * kRecordBytes);
  for (size_t n = 0; n < 4; ++n) {
    const std::string frame = raw.substr(n * kRecordBytes, kFrameBytes);
    const std::string dac = raw.substr(n * kRecordBytes + kFrameBytes, 768);
    // This compares two truths: record 0 must be all zero, and every later record must have
    // something in it.
    EXPECT_EQ(frame == std::string(kFrameBytes, '\0'), n == 0) << "record " << n;
    EXPECT_EQ(dac.substr(0, 3), std::string(3, '\0')) << "entry 0 is black";
    // An entry takes three bytes, so entry 63 begins at byte 189. 63 is the largest value of a
    // 6-bit DAC component.
    EXPECT_EQ(dac[3 * 63], 63) << "the grey ramp ends in white";
    // Where char is signed, a byte of 128 or more would count as negative and pass, hence the
    // cast.
    for (char c : dac) EXPECT_LE(static_cast<unsigned char>(c), 63);
  }
}

TEST_F(CaptureRunTest, KeysWithEscapesAreReadOnePerFrame) {
  // Escape read after the first frame, or after the second behind a "k".
  const struct {
    std::string keys;
    size_t records;
  } cases[] = {{"\\e", 2}, {"\\x1b", 2}, {"k\\e", 3}, {"\\0K\\e", 4}};
  // For "k\e" the records are the cleared frame, the frame after which k is read and the one after
  // which Escape is read, so 3. "\0" uses up a frame like any key, which makes 4 for the last
  // case. All stay far below the 50 frames asked for, so it is Escape that ends the run.
  for (const auto& c : cases) {
    const ToolResult r = Capture({"--frames", "50", "--keys", c.keys, "--raw", "-"});
    EXPECT_EQ(r.status, 0) << c.keys;
    EXPECT_EQ(r.out.size(), c.records * kRecordBytes) << c.keys;
  }
}

TEST_F(CaptureRunTest, OutputsNamingADataFileOrOneFileAreRefusedBeforeTheRun) {
  const std::string model = data->File("ball.mdl");
  const std::string before = ReadFile(model);
  std::filesystem::create_symlink(model, out.File("link.raw"));
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The cases reach one file by the same path, by extra "/./" or "//", and through a symbolic
  // link. The a.raw pairs name a file that does not exist yet, so there is nothing on disk to
  // compare. In the last case both outputs lead to the model, and the message about the data file
  // is the one expected.
  const Case cases[] = {
      {{"--raw", model}, "--raw " + model + ": that is the data file ball.mdl the run reads"},
      {{"--rgb", data->path() + "/./ball.mdl"}, "that is the data file ball.mdl"},
      {{"--gif", out.File("link.raw")}, "that is the data file ball.mdl"},
      {{"--raw", out.File("a.raw"), "--rgb", out.File("a.raw")},
       "--raw " + out.File("a.raw") + " and --rgb " + out.File("a.raw") + " name one file"},
      {{"--raw", out.File("a.raw"), "--rgb", out.path() + "//a.raw"}, "name one file"},
      {{"--raw", out.File("link.raw"), "--gif", model}, "that is the data file ball.mdl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--frames", "2"});
    const ToolResult r = Capture(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The model is read again after each case, because a run that was wrongly let through would
    // have overwritten it.
    EXPECT_EQ(ReadFile(model), before);
    EXPECT_FALSE(std::filesystem::exists(out.File("a.raw")));
    EXPECT_FALSE(std::filesystem::exists(out.File("a.raw.partial")));
  }
  // Two different files in one folder, and an existing file under two spellings.
  const ToolResult r = Capture({"--frames", "1", "--raw", out.File("a.raw"), "--rgb", out.File("a.rgb")});
  EXPECT_EQ(r.status, 0) << r.err;
  // This relies on the run just before it, which left a.raw in the folder.
  EXPECT_EQ(Capture({"--frames", "1", "--raw", out.File("a.raw"), "--rgb", out.path() + "/./a.raw"}).status, 2);
}

TEST_F(CaptureRunTest, RawAndRgbToStandardOutputCarryOnlyData) {
  // Without data files the demo prints its message: on standard output
  // normally, on standard error when standard output carries frames; the
  // tool's own line before it names the folder.
  TempDir empty;
  const std::string missing = "firedemo-capture: missing from the data folder " + empty.path() +
                              ": ball.mdl, chrome.uta, mural.uta, text.uta\n";
  ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", empty.path(), "--frames", "1"});
  EXPECT_EQ(r.status, 0);
  // The whole text is compared, so the tool's own lines must stay on standard error and the demo's
  // message must appear once.
  EXPECT_EQ(r.out, "Could not open model ball.mdl.\n");
  EXPECT_EQ(r.err,
            missing +
                "firedemo-capture: warning: no output asked for (--raw, --rgb, --png, --gif or --video): the run "
                "writes nothing\n");
  r = RunTool(FIREDEMO_CAPTURE, {"--data", empty.path(), "--frames", "1", "--raw", "-"});
  // Even without its model the demo gives the cleared frame and one more, and the message adds no
  // byte to them.
  EXPECT_EQ(r.out.size(), 2 * kRecordBytes);
  EXPECT_EQ(r.err, missing + "Could not open model ball.mdl.\n");

  r = Capture({"--frames", "2", "--rgb", "-", "--raw", out.File("run.raw")});
  EXPECT_EQ(r.status, 0);
  const std::string raw = ReadFile(out.File("run.raw"));
  ASSERT_EQ(raw.size(), 3 * kRecordBytes);
  ASSERT_EQ(r.out.size(), 3 * kFrameBytes * 3);
  for (size_t n = 0; n < 3; ++n) {
    const auto* record = reinterpret_cast<const uint8_t*>(raw.data() + n * kRecordBytes);
    // The DAC values lie directly behind the frame's indices in a record, so both pointers come
    // from the same place. Each picture uses the palette of its own refresh.
    const std::vector<uint8_t> rgb = RgbOf(record, record + kFrameBytes);
    EXPECT_EQ(r.out.compare(n * rgb.size(), rgb.size(), reinterpret_cast<const char*>(rgb.data()), rgb.size()), 0)
        << "frame " << n;
  }
}

TEST_F(CaptureRunTest, PngFramesAreIndexedWithTheDacScaledTo8Bits) {
  const ToolResult r = Capture({"--frames", "2", "--png", out.File("shots"), "--raw", out.File("run.raw")});
  EXPECT_EQ(r.status, 0);
  const std::string raw = ReadFile(out.File("run.raw"));
  ASSERT_EQ(raw.size(), 3 * kRecordBytes);
  for (int n = 0; n < 3; ++n) {
    Png png;
    ASSERT_TRUE(ReadPng(out.File("shots/frame-0000" + std::to_string(n) + ".png"), png)) << n;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, 3);  // palette
    const auto* record = reinterpret_cast<const uint8_t*>(raw.data() + n * kRecordBytes);
    // The pixels are compared as palette indices, with no conversion to colours, so a changed
    // order of the palette would show up even if the picture looked the same.
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), record));
    ASSERT_EQ(png.palette.size(), 768u);
    for (int i = 0; i < 768; ++i) EXPECT_EQ(png.palette[i], Scale6To8(record[kFrameBytes + i])) << i;
  }
  Png none;
  // Two frames asked for end at number 2, so there must be no file with number 3.
  EXPECT_FALSE(ReadPng(out.File("shots/frame-00003.png"), none));
  // The end points and a value that lies near a half: 0, 63 and 21 (85).
  EXPECT_EQ(Scale6To8(0), 0);
  EXPECT_EQ(Scale6To8(63), 255);
  // 21 * 255 / 63 is exactly 85. A plain shift by two bits would give 84 here, and 252 instead of
  // 255 for white.
  EXPECT_EQ(Scale6To8(21), 85);
}

TEST_F(CaptureRunTest, GifPlaysTheRunInRealTime) {
  constexpr int kFrames = 100;
  const ToolResult r =
      Capture({"--frames", std::to_string(kFrames), "--gif", out.File("run.gif"), "--raw", out.File("run.raw")});
  EXPECT_EQ(r.status, 0);
  const std::string raw = ReadFile(out.File("run.raw"));
  ASSERT_EQ(raw.size(), (kFrames + 1) * kRecordBytes);
  Gif gif;
  ASSERT_TRUE(ReadGif(out.File("run.gif"), gif));
  int delay = 0;
  size_t tick = 0;
  for (const GifFrame& f : gif.frames) {
    EXPECT_GE(f.delay, 2);
    // GIF delays count hundredths of a second, so a tick of two is 0.02 s. A picture with a delay
    // of 4 covers two ticks and must match the refresh due at both.
    for (int t = 0; t < f.delay / 2; ++t, ++tick) {
      // A refresh lasts about 0.01427 s, so ticks 1, 2 and 3 fall at 1.40, 2.80 and 4.21 refreshes
      // and show records 1, 2 and 4. Record 3 is left out, since the demo makes about 70 pictures
      // a second and the GIF at most 50.
      const size_t k = static_cast<size_t>(std::floor(tick * 0.02 / kRefreshSeconds));
      const auto* record = reinterpret_cast<const uint8_t*>(raw.data() + k * kRecordBytes);
      EXPECT_EQ(f.rgb, RgbOf(record, record + kFrameBytes)) << "tick " << tick;
    }
    delay += f.delay;
  }
  // 101 refreshes last about 1.441 s, and the sum of the delays may differ from that by no more
  // than one tick.
  EXPECT_NEAR(delay / 100.0, (kFrames + 1) * kRefreshSeconds, 0.02);
}

TEST_F(CaptureRunTest, AnInterruptEndsTheRunWithWholeRecordsAndAValidGif) {
  // Once frames arrive the run is well under way.
  const std::string rawPath = out.File("run.raw");
  // The frame count is far too large to be reached, so only the interrupt can end this run.
  const ToolResult r = Capture({"--frames", "100000000", "--raw", rawPath, "--gif", out.File("run.gif")}, [&] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(rawPath + ".partial", missing);
    return !missing && size > 2 * kRecordBytes;
  });
  // 130 is 128 + 2, the status for SIGINT.
  EXPECT_EQ(r.status, 130);
  // The final name is read here, not the .partial one: an interrupted run still finishes its
  // files, unlike one that fails on a write.
  const std::string raw = ReadFile(out.File("run.raw"));
  EXPECT_GT(raw.size(), 2 * kRecordBytes);
  // No remainder means that the interrupt took effect between two records and not inside one.
  EXPECT_EQ(raw.size() % kRecordBytes, 0u);
  Gif gif;
  EXPECT_TRUE(ReadGif(out.File("run.gif"), gif));
  EXPECT_GT(gif.frames.size(), 0u);
}

}  // namespace
}  // namespace firedemo::test
