// The recording format: reading (good and malformed files), writing, the
// data files' hashes, and whole files on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "files/recording.h"
#include "files/sha256.h"
#include "host/headless.h"
#include "host/headless_run.h"
#include "pc/pc.h"
#include "small_disk.h"
#include "temp_dir.h"

namespace firedemo::recording {
namespace {

using Keys = std::vector<std::pair<int64_t, int>>;

// The keys as plain pairs of picture and code, in file order and with repeats kept, so that a test
// can compare them with a written-out list.
Keys KeysOf(const Recording& r) {
  Keys keys;
  for (const machine::PictureKey& k : r.keys) keys.push_back({k.picture, k.code});
  return keys;
}

// A SHA-256 digest is 32 bytes, or 64 hex digits. This one has the right form and is no real
// file's hash; the tests using it need only the form and equality.
const std::string kHash(64, 'a');

TEST(RecordingTest, ReadsHeaderCommentsAndKeys) {
  const std::string text =
      "firedemo-recording 1\r\n"
      "# made by hand\n"
      "program firedemo 1.0.0\n"
      "data ball.mdl " +
      kHash +
      "\n"
      "data text.uta missing\n"
      "tool-of-mine anything at all\n"
      "\n"
      "0 106\n"
      "  3\t0 \n"
      "# comments and blank lines anywhere\n"
      "4 75\r\n"
      "4 27";  // no line end at the end
  // The text mixes both line ends, a tab, spaces around a key and a header word the reader does
  // not know. None of these may stop the parse or show up in the result.
  Recording r;
  std::string error;
  ASSERT_TRUE(Parse(text, "f", r, error)) << error;
  EXPECT_EQ(r.program, "firedemo 1.0.0");
  ASSERT_EQ(r.data.size(), 2u);
  EXPECT_EQ(r.data[0].name, "ball.mdl");
  EXPECT_EQ(r.data[0].sha256, kHash);
  EXPECT_EQ(r.data[1].sha256, "missing");
  // Two keys at picture 4 both stay, in the order they were written.
  EXPECT_EQ(KeysOf(r), (Keys{{0, 106}, {3, 0}, {4, 75}, {4, 27}}));
}

TEST(RecordingTest, RefusesMalformedFilesNamingTheLine) {
  const std::string head = "firedemo-recording 1\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "f:1: empty file"},
      {"\xEF\xBB\xBF", "f:1: empty file"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "firedemo-recording 1\n", "f:1: not a recording"},
      {"firedemo-recording 2\n1 2\n", "f:1: not a recording"},
      {"1 2\n", "f:1: not a recording"},
      {head + "1 2\n1 x\n", "f:3: CODE 'x' is not a number"},
      {head + "1\n", "f:2: a key line is 'FRAME CODE'"},
      {head + "1 2 3\n", "f:2: a key line is 'FRAME CODE'"},
      {head + "5 97\n4 98\n", "f:3: FRAME 4 is before the previous line's 5"},
      {head + "1 256\n", "f:2: CODE 256 is not in 0..255"},
      {head + "1 -1\n", "f:2: CODE '-1' is not a number"},
      {head + "-1 27\n", "f:2: FRAME '-1' is not a number"},
      {head + "1x 27\n", "f:2: FRAME '1x' is not a number"},
      {head + "99999999999999999999999 27\n", "f:2: FRAME 99999999999999999999999 is larger than"},
      {head + "1 97\nprogram firedemo 1\n", "f:3: 'program' is not a number"},
      {head + "data ball.mdl 1234\n", "f:2: 'data' needs a file name and its SHA-256"},
      {head + "program\n", "f:2: 'program' needs"},
      {head + "# fine\n" + std::string(kLongestLine + 1, '#') + "\n", "f:3: line longer than"},
      {head + std::string(1 << 20, '7'), "f:2: line longer than"},
      {head + std::string("1 2\0\n", 5), "f:2: a NUL byte"},
  };
  for (const auto& [text, expected] : cases) {
    Recording r;
    std::string error;
    EXPECT_FALSE(Parse(text, "f", r, error)) << expected;
    // A text compared by its start only, so a message may go on to explain more.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
  }
  Recording r;
  std::string error;
  // The limit counts neither the carriage return nor the newline: exactly kLongestLine characters
  // are accepted, one more was refused above. A recording without keys is also accepted.
  EXPECT_TRUE(Parse(head + std::string(kLongestLine, '#') + "\r\n", "f", r, error)) << error;
}

TEST(RecordingTest, TakesTheByteOrderMarkThatWindowsEditorsWrite) {
  Recording r;
  std::string error;
  // The mark and the first word are separate literals because 'f' is a hex digit: written as one,
  // the last escape would take it in as part of its number.
  ASSERT_TRUE(
      Parse("\xEF\xBB\xBF"
            "firedemo-recording 1\r\n4 106\r\n",
            "f", r, error))
      << error;
  EXPECT_EQ(KeysOf(r), (Keys{{4, 106}}));
}

TEST(RecordingTest, AReplayPastADayOfPicturesIsWarnedOf) {
  // A picture is 800 x 449 pixel clocks, which gives about 70.086 pictures a second. Over 86400
  // seconds that is 6055456.57, cut to a whole number.
  EXPECT_EQ(kPicturesPerDay, 6055456);  // 86400 s at 25175000 / 800 / 449 Hz
  // The last picture that needs no warning, the first that does, and the largest number a
  // recording may hold.
  for (const int64_t last : {kPicturesPerDay, kPicturesPerDay + 1, kLastPicture}) {
    Recording r;
    r.keys = {{last, 106}};
    testing::internal::CaptureStderr();
    StartReplay(r, "long.fdr", "firedemo", false);
    const std::string said = testing::internal::GetCapturedStderr();
    // A last key exactly on the limit is still silent; the warning starts one picture later.
    if (last == kPicturesPerDay) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("firedemo: warning: long.fdr: its last key comes after picture " + std::to_string(last)),
                std::string::npos)
          << said;
    }
    // StartReplay acts on the shared machine, so reset it before the next case.
    machine::Reset();
  }
}

TEST(RecordingTest, WritesWhatItReads) {
  Recording made;
  made.program = "firedemo 1.2.3";
  made.data = {{"ball.mdl", kHash}, {"mural.uta", "missing"}};
  made.keys = {{0, 106}, {0, 107}, {12, 0}, {13, 72}, {140, 27}};
  // Repeated pictures, a zero code and a gap between pictures, all of which must survive the trip
  // through text and back.
  const std::string text = Format(made, "ended at picture 140: Escape read");
  // The closing remark is written as a comment line, so Parse passes over it below and it does not
  // come back as part of the recording.
  EXPECT_EQ(text, "firedemo-recording 1\nprogram firedemo 1.2.3\ndata ball.mdl " + kHash +
                      "\ndata mural.uta missing\n0 106\n0 107\n12 0\n13 72\n140 27\n"
                      "# ended at picture 140: Escape read\n");
  Recording read;
  std::string error;
  ASSERT_TRUE(Parse(text, "f", read, error)) << error;
  EXPECT_EQ(read.program, made.program);
  EXPECT_EQ(read.data.size(), 2u);
  EXPECT_EQ(KeysOf(read), KeysOf(made));
  // Carriage returns are spaces, so what is read is what is written back.
  ASSERT_TRUE(Parse("firedemo-recording 1\nprogram my\rtool 2\r\r\n", "f", read, error)) << error;
  // The carriage return inside the name became a space, and those at the end of the line were
  // dropped with the line end.
  EXPECT_EQ(read.program, "my tool 2");
}

TEST(RecordingTest, AReplayToItsEndKnowsHowManyFramesItShows) {
  // The loop frames firedemo-capture --replay shows (its records less the
  // cleared one), which its progress counts to: keys are read one per key
  // check, from check 1 on, and one without Escape gets one after its last.
  const struct {
    const char* keys;
    // The check at which Escape is read. A key is read at its own number or at the check after the
    // previous key's, whichever is later. So three keys at 3 are read at checks 3, 4 and 5, and
    // the Escape marked 4 waits until 6. Two keys at 7 take checks 7 and 8, and the Escape added
    // after them takes 9.
    int64_t frames;
  } cases[] = {
      {"", 1},
      {"0 27\n", 1},
      {"5 106\n", 6},
      {"5 106\n9 27\n", 9},
      {"5 106\n5 27\n", 6},
      {"3 106\n3 106\n3 106\n4 27\n", 6},
      {"0 0\n0 75\n1 27\n", 3},
      {"7 106\n7 106\n", 9},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    options::Options options;
    // The file is written again for each case, since PrepareRun takes the recording from disk and
    // not from memory.
    options.replay = dir.Write("run.fdr", std::string(kFirstLine) + "\n" + c.keys);
    headless::Run run;
    std::string error;
    ASSERT_TRUE(headless::PrepareRun(options, &run, &error)) << error;
    EXPECT_EQ(run.loopFrames, c.frames) << c.keys;
  }
}

TEST(RecordingTest, DataMismatchNamesTheFilesThatDiffer) {
  Recording r;
  r.data = {{"ball.mdl", kHash}, {"chrome.uta", "missing"}, {"other.bin", kHash}};
  // other.bin is in the recording but not in this list, and that alone is no mismatch.
  const std::vector<DataFile> same = {{"ball.mdl", kHash}, {"chrome.uta", "missing"}};
  EXPECT_EQ(DataMismatch(r, same), "");
  EXPECT_EQ(DataMismatch(Recording{}, same), "");  // a file that names none
  // Both ways of differing: another hash, and a file that was missing when the recording was made
  // but is there now.
  const std::vector<DataFile> other = {{"ball.mdl", std::string(64, 'b')}, {"chrome.uta", kHash}};
  EXPECT_NE(DataMismatch(r, other).find("(ball.mdl, chrome.uta)"), std::string::npos) << DataMismatch(r, other);
}

TEST(RecordingTest, Sha256KnownAnswers) {
  // The lengths try the padding. The 56-byte message leaves too little of its 64-byte block for
  // the end mark and the eight-byte length, so a second block is needed. A million bytes fill
  // exactly 15625 blocks, and the padding gets one to itself.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [message, digest] : cases) {
    Sha256 whole;
    whole.Add(message.data(), message.size());
    EXPECT_EQ(whole.HexDigest(), digest) << message.size();
    // Seven does not divide 64, so pieces run across block ends: the tenth piece starts at byte 63
    // and puts one byte in the first block and six in the next. For the empty message Add is not
    // called at all, and the digest must still be right.
    Sha256 pieces;  // the same bytes in uneven pieces
    for (size_t i = 0; i < message.size(); i += 7)
      pieces.Add(message.data() + i, std::min<size_t>(7, message.size() - i));
    EXPECT_EQ(pieces.HexDigest(), digest) << message.size();
  }
}

TEST(RecordingTest, SaveWritesWholeFilesOrNothing) {
  test::TempDir dir;
  const std::string path = dir.File("session.fdr");
  std::string error;
  ASSERT_TRUE(Save(path, "firedemo-recording 1\n1 27\n", error)) << error;
  Recording r;
  ASSERT_TRUE(Load(path, r, error)) << error;
  EXPECT_EQ(KeysOf(r), (Keys{{1, 27}}));
  std::string hash;
  ASSERT_TRUE(HashFile(path, hash));
  // Only the length is checked here, as the digests themselves are covered by the known answers
  // above.
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_FALSE(HashFile(dir.File("partial"), hash));
  // A successful Save must not leave its partial file next to the finished one.
  EXPECT_FALSE(Load(dir.File("session.fdr.partial"), r, error));  // nothing left behind

  // The folder does not exist, and the error has to name the path that was asked for.
  EXPECT_FALSE(Save(dir.File("no/such/folder.fdr"), "x", error));
  EXPECT_NE(error.find("no/such/folder.fdr"), std::string::npos) << error;
  // A folder can exist under the name and still not be readable as a recording, so Load must fail
  // and say which path it was.
  EXPECT_FALSE(Load(dir.path(), r, error));  // a folder
  EXPECT_NE(error.find(dir.path() + ": "), std::string::npos) << error;
}

TEST(RecordingTest, AFullDiskLeavesNoRecordingUnderItsName) {
  test::SmallDisk disk("16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  Recording r;
  // Each key becomes a line of its picture number and ' 106', so 20000 of them come to 188,890
  // bytes, far more than the 16k disk can take.
  for (int i = 0; i < 20000; ++i) r.keys.push_back({i, 'j'});
  std::string error;
  EXPECT_FALSE(Save(disk.File("big.fdr"), Format(r, "ended"), error));
  EXPECT_NE(error.find("big.fdr"), std::string::npos) << error;
  // The failed Save must not leave a shortened recording that could later be taken for a whole
  // one.
  EXPECT_FALSE(Load(disk.File("big.fdr"), r, error));
}

// Keys read by the key checks, as the frame loop reads them.
void ReadKeys(const std::string& keys) {
  // Each key is pushed and read before the next, so each takes one key check of its own. After a
  // reset the first key is therefore recorded at 1, the second at 2. A failed assertion leaves
  // only this helper, and the calling test goes on.
  for (char c : keys) {
    machine::PushKey(static_cast<uint8_t>(c));
    ASSERT_EQ(kbhit(), 1);
    getch();
  }
}

TEST(RecordingTest, TheRecorderKeepsThePartialFileCurrentAndMakesItWholeAtTheEnd) {
  // Starts the count of key checks afresh, or the numbers 1, 2 and 3 expected below would depend
  // on the tests run before.
  headless::ResetMachine();
  test::TempDir dir;
  const std::string path = dir.File("s.fdr");
  Recorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(path, "firedemo 9.9", error)) << error;
  ReadKeys("jk");
  // Update returns true when it has a failure to report, the opposite sense to Start and Finish.
  // False here means the keys were written.
  EXPECT_FALSE(recorder.Update(error));
  // Ended at once from here, the partial file would hold every key so far.
  EXPECT_EQ(test::ReadFile(path + ".partial").rfind("firedemo-recording 1\nprogram firedemo 9.9\ndata ", 0), 0u);
  // The line ends at both sides make sure whole lines are matched, not the tail of a longer
  // number.
  EXPECT_NE(test::ReadFile(path + ".partial").find("\n1 106\n2 107\n"), std::string::npos);
  Recording r;
  // Until Finish there is nothing to load under the real name.
  EXPECT_FALSE(Load(path, r, error));
  // Code 27, Escape, read at the third check. It comes after the last Update, so Finish has to
  // write it itself.
  ReadKeys("\x1b");
  ASSERT_TRUE(recorder.Finish("ended at picture 3: Escape read", error)) << error;
  ASSERT_TRUE(Load(path, r, error)) << error;
  EXPECT_EQ(KeysOf(r), (Keys{{1, 106}, {2, 107}, {3, 27}}));
  EXPECT_EQ(r.program, "firedemo 9.9");
  EXPECT_EQ(r.data.size(), 4u);
  const std::string text = test::ReadFile(path);
  // The closing comment with its line end is 34 characters long, and it must be the very last
  // thing in the file.
  EXPECT_EQ(text.substr(text.size() - 34), "# ended at picture 3: Escape read\n");
  EXPECT_EQ(test::ReadFile(path + ".partial"), "");
}

TEST(RecordingTest, TheRecorderOnAFullDiskSaysSoAtOnceAndLeavesNoFileUnderTheName) {
  test::SmallDisk disk("16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  headless::ResetMachine();
  Recorder recorder;
  std::string error;
  // The disk still has room for the header, so Start succeeds and the failure comes later, from
  // Update.
  ASSERT_TRUE(recorder.Start(disk.File("s.fdr"), "firedemo", error)) << error;
  // Said at the first write that fails, and only then.
  int failures = 0;
  // 4000 keys make about 35,000 bytes of text, so the 16k disk fills up roughly halfway through
  // the rounds, leaving many later calls to show that the failure is not repeated.
  for (int i = 0; i < 40; ++i) {
    ReadKeys(std::string(100, 'j'));
    // Only the first failing call returns true. After that Update returns false although the
    // recording is already lost, so false does not prove that the keys reached the disk.
    if (recorder.Update(error)) {
      ++failures;
      EXPECT_NE(error.find("s.fdr: No space left on device"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(failures, 1);
  // The earlier failure is not forgotten: Finish fails as well and names the file again.
  EXPECT_FALSE(recorder.Finish("ended", error));
  EXPECT_NE(error.find("s.fdr"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFile(disk.File("s.fdr")), "");
}

}  // namespace
}  // namespace firedemo::recording
