// firedemo-capture --replay: hand-written recordings give the keys at the
// pictures the format says, and bad ones are refused with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

// Runs the capture tool on small hand-written recordings and checks the raw bytes it sends to
// standard output. Raw adds the data folder and checks status and whole records; Replay writes the
// recording under a common header line and then goes through Raw. The first two tests judge a
// replay against another run of the same tool, so they need no stored pictures. The last two call
// RunTool themselves, because they look at messages and status as well. A record is 64000 picture
// bytes and 768 palette bytes, 64768 in all.
constexpr size_t kRecordBytes = 64000 + 768;

class CaptureReplayTest : public GeneratedDataTest {
 protected:
  // The raw records of a run over the generated data files.
  std::string Raw(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", data->path(), "--raw", "-"});
    const ToolResult r = RunTool(FIREDEMO_CAPTURE, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size() % kRecordBytes, 0u);
    return r.out;
  }
  std::string Replay(const std::string& keyLines, std::vector<std::string> args = {}) {
    const std::string file = out.Write("r" + std::to_string(files++) + ".fdr", "firedemo-recording 1\n" + keyLines);
    args.insert(args.begin(), {"--replay", file});
    return Raw(args);
  }
  static std::string Records(const std::string& raw, size_t first, size_t count) {
    // Beyond the end substr gives fewer bytes or throws std::out_of_range, so check the number of
    // records before slicing.
    return raw.substr(first * kRecordBytes, count * kRecordBytes);
  }

  TempDir out;
  int files = 0;
};

TEST_F(CaptureReplayTest, AKeyAtPictureNFirstChangesPictureNPlusOne) {
  // Six frames give seven records, 0 to 6, and so does an Escape (27) at picture 6. The j at
  // picture 3 leaves records 0 to 3 equal and makes 4, 5 and 6 differ.
  const std::string still = Raw({"--frames", "6"});
  const std::string moved = Replay("3 106\n6 27\n");  // j moves the model left
  ASSERT_EQ(moved.size(), 7 * kRecordBytes);
  EXPECT_EQ(Records(moved, 0, 4), Records(still, 0, 4));
  for (size_t n = 4; n < 7; ++n) EXPECT_NE(Records(moved, n, 1), Records(still, n, 1)) << "picture " << n;
  // Keys at picture 0 are given before the first key check, as typed-ahead keys are.
  EXPECT_EQ(Replay("0 106\n0 107\n0 27\n"), Raw({"--frames", "50", "--keys", "jk\\e"}));
}

TEST_F(CaptureReplayTest, TheRuleForQueuedExtendedAndEndingKeys) {
  // Each case pairs a recording with a plainer one that must give the same bytes. One key is read
  // per picture, so four keys queued at picture 3 are read at 3, 4, 5 and 6. An extended key
  // counts as two, its 0 and its code, which puts the 122 queued at picture 5 on picture 7.
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> args;
    std::string sameAsFile;  // a recording of the same run, as its key checks read it
    std::vector<std::string> sameAsArgs;
    // One more than the last picture's number, since record 0 counts too: an Escape read at
    // picture 6 gives 7.
    size_t records;
  } cases[] = {
      {"keys queued at one picture", "3 106\n3 106\n3 105\n3 27\n", {}, "3 106\n4 106\n5 105\n6 27\n", {}, 7},
      {"an extended key", "5 0\n5 75\n5 122\n9 27\n", {}, "5 0\n6 75\n7 122\n9 27\n", {}, 10},
      {"Escape in the middle", "2 106\n4 27\n5 107\n9 27\n", {}, "2 106\n4 27\n", {}, 5},
      {"no Escape: the end after the last key", "2 106\n2 109\n", {}, "2 106\n3 109\n4 27\n", {}, 5},
      {"a picture far past the end", "2 97\n999999999 27\n", {"--frames", "10"}, "2 97\n", {"--frames", "10"}, 11},
      {"--frames before the recording's end", "2 97\n8 27\n", {"--frames", "4"}, "2 97\n4 27\n", {}, 5},
  };
  for (const auto& c : cases) {
    const std::string raw = Replay(c.file, c.args);
    EXPECT_EQ(raw.size(), c.records * kRecordBytes) << c.what;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both strings, which run to
    // hundreds of kilobytes.
    EXPECT_TRUE(raw == Replay(c.sameAsFile, c.sameAsArgs)) << c.what;
  }
}

TEST_F(CaptureReplayTest, MalformedRecordingsAreRefusedWithTheirLineBeforeAnyOutput) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"firedemo-recording 1\n1 106\n1 1000\n", ":3: CODE 1000 is not in 0..255"},
      {"firedemo-recording 1\n# note\n5 106\n4 107\n", ":4: FRAME 4 is before the previous line's 5"},
      {"firedemo recording\n", ":1: not a recording"},
      {"firedemo-recording 1\n1 106\nprogram x 1\n", ":3: 'program' is not a number"},
  };
  for (const auto& c : cases) {
    const std::string file = out.Write("bad.fdr", c.text);
    const ToolResult r =
        RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--replay", file, "--raw", out.File("x.raw")});
    EXPECT_EQ(r.status, 2) << c.message;
    // rfind with position 0 matches only at the start, so the message has to begin with the tool's
    // name, the file and the line.
    EXPECT_EQ(r.err.rfind("firedemo-capture: " + file + c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(ReadFile(out.File("x.raw")), "") << "nothing written";
  }
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--replay", out.File("none.fdr")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("none.fdr: No such file or directory"), std::string::npos) << r.err;
}

TEST_F(CaptureReplayTest, OtherDataFilesAreNamedOnceAndTheReplayGoesOn) {
  const std::string file = out.Write("other.fdr", "firedemo-recording 1\ndata ball.mdl " + std::string(64, '0') +
                                                      "\ndata text.uta " + std::string(64, '1') + "\n1 27\n");
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--replay", file, "--raw", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 2 * kRecordBytes);
  // Comparing the whole of standard error shows that both files share one warning and that nothing
  // else is printed. Escape at picture 1 still ends the run normally, with records 0 and 1.
  EXPECT_EQ(r.err,
            "firedemo-capture: warning: " + file +
                ": the recording was made with other data files (ball.mdl, text.uta); its pictures may differ\n");
}

}  // namespace
}  // namespace firedemo::test
