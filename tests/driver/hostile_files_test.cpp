// The whole demo over data files a user might drop into its folder: cut,
// oversized, odd or unreadable pictures and models. Each file loads or is
// refused as the loaders' rules say, and every run still draws its frames
// and ends through the normal shut-down. Most runs are compared, frame for
// frame, with a run whose files mean the same thing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/video.h"
#include "driver/demo.h"
#include "driver/scene_layout.h"
#include "engine3d/model.h"
#include "files.h"
#include "host/headless.h"
#include "image/image_table.h"
#include "model_text.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "system_reset.h"
#include "temp_dir.h"
#include "tga.h"

namespace firedemo {
namespace {

using test::Bytes;
using test::SolidPicture;
using test::TgaPicture;
using namespace scene;

constexpr int kFrames = 12;
constexpr int kFrameBytes = kVideoMemorySize;
const char kKeys[] = "kkimz";  // the same for every run, so runs compare

// The fixed ball's lines and faces.
std::vector<std::string> ModelLines() { return test::TextLines(test::ReadFile(test::SceneDataFile(kModelFile))); }
std::vector<test::ModelFace> ModelFaces() { return test::ParseModel(test::ReadFile(test::SceneDataFile(kModelFile))); }

// The ball with every number passed through `change`.
std::string ChangedModel(const std::function<std::string(int field, long value)>& change) {
  std::vector<std::vector<std::string>> faces;
  for (const test::ModelFace& numbers : ModelFaces()) {
    std::vector<std::string> face;
    for (int i = 0; i < 10; ++i) face.push_back(change(i, numbers[i]));
    faces.push_back(face);
  }
  return test::ModelText(faces);
}

struct SlotSize {
  uint16_t width, height;
  bool hasPixels;
  bool operator==(const SlotSize& o) const {
    return width == o.width && height == o.height && hasPixels == o.hasPixels;
  }
};

struct DemoRun {
  int status = -1;
  int64_t refreshes = 0;
  size_t hash = 0;  // every refresh: video memory, then the DAC
  std::string printed;
  SlotSize slots[kImageSlots] = {};  // as the first frame found them
  int16_t faces = -1;                // object 0's, -1 without an object
  Bytes lastFrame;
  bool shutDown = false;  // images freed, frame released, text mode
};

// The demo in `folder` for kFrames frames of the loop with kKeys typed.
DemoRun RunDemoIn(const std::string& folder) {
  test::ResetSystemToProgramStart();
  char cwd[4096];
  EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(chdir(folder.c_str()), 0);
  DemoRun run;
  headless::OnRefresh([&](const uint8_t* videoMemory, const machine::Dac& dac) {
    if (run.refreshes++ == 0) {
      for (int s = 0; s < kImageSlots; ++s) {
        run.slots[s] = {ImageTable[s].width, ImageTable[s].height, ImageTable[s].pixels != nullptr};
      }
      run.faces = lastObject < 0 ? -1 : static_cast<int16_t>(ObjectTable[0].endFace - ObjectTable[0].firstFace);
    }
    const std::hash<std::string_view> hash;
    run.hash = run.hash * 1000003u ^ hash({reinterpret_cast<const char*>(videoMemory), kFrameBytes});
    run.hash = run.hash * 1000003u ^ hash({reinterpret_cast<const char*>(&dac[0][0]), sizeof dac});
    run.lastFrame.assign(videoMemory, videoMemory + kFrameBytes);
  });
  headless::TypeKeys(kKeys);
  headless::EndAfterRetraceStarts(kFrames + 1);
  testing::internal::CaptureStdout();
  run.status = RunDemo();
  run.printed = testing::internal::GetCapturedStdout();
  run.shutDown = VirtualScreen == nullptr && machine::Mode() == kModeText;
  for (const Image& image : ImageTable) run.shutDown = run.shutDown && image.pixels == nullptr;
  EXPECT_EQ(chdir(cwd), 0);
  return run;
}

// Whether the fire shows below row 20 of the last frame.
bool FireShows(const DemoRun& run) {
  for (int i = 20 * 320; i < kFrameBytes; ++i) {
    if (run.lastFrame[i] != 0) return true;
  }
  return false;
}

void ExpectCompleteRun(const DemoRun& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.refreshes, kFrames + 1);
  EXPECT_TRUE(run.shutDown);
  EXPECT_TRUE(FireShows(run));
}

// The colours of a screen rectangle of the last frame, as a set.
std::vector<bool> ColoursIn(const DemoRun& run, int x0, int y0, int x1, int y1) {
  std::vector<bool> seen(256, false);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) seen[run.lastFrame[y * 320 + x]] = true;
  }
  return seen;
}

class HostileFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    good = new DemoRun(RunWith({}));
    for (const char* name : kDataFiles) missing[std::string(name)] = RunWith({{name, std::nullopt}});
    empty = new DemoRun(RunWith({{kModelFile, Bytes{}}}));
  }
  static void TearDownTestSuite() {
    delete good;
    delete empty;
    missing.clear();
  }

  // The demo's files with some replaced or left out.
  static DemoRun RunWith(const test::ReplacedFiles& replaced) {
    test::TempDir dir;
    test::MakeDataFolder(dir, replaced);
    return RunDemoIn(dir.path());
  }
  static DemoRun RunWithText(const std::string& name, const std::string& text) {
    return RunWith({{name, Bytes(text.begin(), text.end())}});
  }

  static DemoRun* good;
  static DemoRun* empty;  // a model file without lines: an object with no faces
  static std::map<std::string, DemoRun> missing;
};

DemoRun* HostileFilesTest::good = nullptr;
DemoRun* HostileFilesTest::empty = nullptr;
std::map<std::string, DemoRun> HostileFilesTest::missing;

TEST_F(HostileFilesTest, TheComparisonRunsDiffer) {
  for (const DemoRun* run :
       {good, empty, &missing["ball.mdl"], &missing["chrome.uta"], &missing["mural.uta"], &missing["text.uta"]}) {
    ExpectCompleteRun(*run);
  }
  EXPECT_EQ(good->faces, 180);
  EXPECT_EQ(empty->faces, 0);
  EXPECT_EQ(missing["ball.mdl"].faces, -1);
  EXPECT_EQ(missing["ball.mdl"].printed, "Could not open model ball.mdl.\n");
  EXPECT_EQ(missing["ball.mdl"].hash, empty->hash);  // neither draws a face
  for (const char* name : kDataFiles) EXPECT_NE(missing[name].hash, good->hash) << name;
  EXPECT_EQ(good->slots[kMuralSlot], (SlotSize{271, 36, true}));
  EXPECT_EQ(missing["mural.uta"].slots[kMuralSlot], (SlotSize{80, 100, true}));
}

TgaPicture ScenePicture(const char* name) {
  TgaPicture picture;
  EXPECT_TRUE(test::ParseTga(test::ReadBytes(test::SceneDataFile(name)), &picture)) << name;
  return picture;
}

// Pictures that mean the same as the demo's own load the same.
TEST_F(HostileFilesTest, OtherFormsOfThePicturesShowAlike) {
  for (const char* name : {kChromeFile, kMuralFile, kTextFile}) {
    const TgaPicture picture = ScenePicture(name);
    for (const test::PictureChange& change : test::SamePictureChanges()) {
      SCOPED_TRACE(std::string(name) + ", " + change.name);
      const DemoRun run = RunWith({{name, change.bytes(picture)}});
      ExpectCompleteRun(run);
      EXPECT_EQ(run.hash, good->hash);
    }
  }
}

// Refused pictures leave their slot and colours as if the file were missing.
TEST_F(HostileFilesTest, RefusedPicturesShowAsMissingOnes) {
  for (const char* name : {kChromeFile, kMuralFile, kTextFile}) {
    const TgaPicture picture = ScenePicture(name);
    for (const test::PictureChange& change : test::RefusedPictureChanges()) {
      SCOPED_TRACE(std::string(name) + ", " + change.name);
      const DemoRun run = RunWith({{name, change.bytes(picture)}});
      ExpectCompleteRun(run);
      EXPECT_EQ(run.hash, missing[name].hash);
    }
  }
}

TEST_F(HostileFilesTest, FoldersInPlaceOfFilesAreRefused) {
  for (const char* name : kDataFiles) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    test::MakeDataFolder(dir, {{name, std::nullopt}});
    ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0);
    const DemoRun run = RunDemoIn(dir.path());
    ExpectCompleteRun(run);
    EXPECT_EQ(run.hash, missing[name].hash);
  }
}

// Root reads every file whatever its permissions, so as root the run is
// made by a child that has given up its rights.
TEST_F(HostileFilesTest, FilesWithoutReadPermissionAreRefused) {
  for (const char* name : kDataFiles) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    test::MakeDataFolder(dir);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.File(name).c_str(), 0), 0);
    const bool model = std::string(name) == "ball.mdl";
    const size_t expected = missing[name].hash;
    const pid_t child = fork();
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      const DemoRun run = RunDemoIn(dir.path());
      const bool printed = run.printed == (model ? "Could not open model ball.mdl.\n" : "");
      _exit(run.status == 0 && run.refreshes == kFrames + 1 && run.shutDown && printed ? run.hash == expected ? 0 : 2
                                                                                       : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up root's rights";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the run went wrong, 2: other frames than without the file";
  }
}

TEST_F(HostileFilesTest, TinyAndLongThinPicturesAreDrawnInsideTheirImages) {
  // Chrome of one pixel (value 5) or one column (values 0 to 6): the ball
  // shows only those colours of its range 219 to 238.
  struct Case {
    TgaPicture picture;
    int lowest, highest;
  };
  for (const Case& c : {Case{SolidPicture(1, 1, 5, 1), 224, 224}, Case{SolidPicture(1, 7, 0, 7), 219, 225}}) {
    SCOPED_TRACE(std::to_string(c.picture.height) + " rows of chrome");
    const DemoRun run = RunWith({{kChromeFile, test::TgaBytes(c.picture)}});
    ExpectCompleteRun(run);
    EXPECT_EQ(run.slots[kChromeSlot], (SlotSize{1, c.picture.height, true}));
    const std::vector<bool> seen = ColoursIn(run, 0, 0, 319, 199);
    bool any = false;
    for (int colour = 219; colour <= 238; ++colour) {
      if (colour < c.lowest || colour > c.highest) {
        EXPECT_FALSE(seen[colour]) << colour;
      }
      any = any || seen[colour];
    }
    EXPECT_TRUE(any);
  }
  // Mural of one pixel, one column past the bottom of the screen, and one
  // row of 65535 pixels past its right side.
  const DemoRun dot = RunWith({{"mural.uta", test::TgaBytes(SolidPicture(1, 1, 7, 1))}});
  ExpectCompleteRun(dot);
  EXPECT_EQ(dot.lastFrame[4 * 320 + 20], 140 + 7);
  const DemoRun column = RunWith({{"mural.uta", test::TgaBytes(SolidPicture(1, 250, 1, 3))}});
  ExpectCompleteRun(column);
  EXPECT_EQ(column.slots[kMuralSlot], (SlotSize{1, 250, true}));
  for (int y = 4; y < 200; ++y) {
    const uint8_t shown = column.lastFrame[y * 320 + 20];
    // The model may cover the column; the mural is drawn over it.
    EXPECT_EQ(shown, 140 + 1 + (y - 4) % 3) << "row " << y;
  }
  const DemoRun row = RunWith({{"mural.uta", test::TgaBytes(SolidPicture(65535, 1, 1, 3))}});
  ExpectCompleteRun(row);
  EXPECT_EQ(row.slots[kMuralSlot], (SlotSize{65535, 1, true}));
  for (int x = 20; x < 320; ++x) EXPECT_EQ(row.lastFrame[4 * 320 + x], 140 + 1 + (x - 20) % 3) << "column " << x;
}

TEST_F(HostileFilesTest, ModelsThatMeanTheSameDrawTheSame) {
  // Numbers far outside 16 bits keep their low 8 bits: adding a multiple of
  // 256 of 33 digits changes nothing.
  const std::string huge = ChangedModel([](int, long v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    return std::string(v < 0 ? "-" : "+") + "256" + std::string(30 - digits.size(), '0') + digits;
  });
  const DemoRun hugeRun = RunWithText(kModelFile, huge);
  ExpectCompleteRun(hugeRun);
  EXPECT_EQ(hugeRun.hash, good->hash);
  // So do values past the signed 16-bit range but within a 32-bit one.
  const DemoRun wide =
      RunWithText(kModelFile, ChangedModel([](int, long v) { return std::to_string(v + 256L * 40000); }));
  EXPECT_EQ(wide.hash, good->hash);

  // More than 300 faces: the table takes the first 300 and the rest is not read.
  std::vector<std::string> lines = ModelLines();
  std::string first300, all400;
  for (int i = 0; i < 400; ++i) {
    const std::string& line = lines[i % lines.size()];
    if (i < 300) first300 += line + "\n";
    all400 += line + "\n";
  }
  const DemoRun many = RunWithText(kModelFile, all400);
  ExpectCompleteRun(many);
  EXPECT_EQ(many.faces, 300);
  const DemoRun exactly300 = RunWithText(kModelFile, first300);
  EXPECT_EQ(exactly300.faces, 300);
  EXPECT_EQ(many.hash, exactly300.hash);
}

TEST_F(HostileFilesTest, ModelsWithNothingToDrawShowNoModel) {
  const DemoRun slots = RunWithText(kModelFile, ChangedModel([](int field, long v) {
                                      return field == 9 ? (v % 2 ? "-1" : "9") : std::to_string(v);
                                    }));
  ExpectCompleteRun(slots);
  EXPECT_EQ(slots.faces, 180);
  EXPECT_EQ(slots.hash, empty->hash);

  // Every face collapsed onto its first vertex.
  std::vector<std::vector<std::string>> points;
  for (const test::ModelFace& f : ModelFaces()) {
    const std::string x = std::to_string(f[0]), y = std::to_string(f[1]), z = std::to_string(f[2]);
    points.push_back({x, y, z, x, y, z, x, y, z, std::to_string(f[9])});
  }
  const DemoRun degenerate = RunWithText(kModelFile, test::ModelText(points));
  ExpectCompleteRun(degenerate);
  EXPECT_EQ(degenerate.faces, 180);
  EXPECT_EQ(degenerate.hash, empty->hash);
}

TEST_F(HostileFilesTest, ExtremeModelsStillRun) {
  // 300 faces whose coordinates are all -128 or 127, near and far corners
  // of the model's space mixed, with the scene's moves pushing them about.
  std::string corners;
  for (int face = 0; face < 300; ++face) {
    for (int i = 0; i < 9; ++i) corners += ((face * 9 + i) * 2654435761u >> 7) % 2 ? "127 " : "-128 ";
    corners += "4\n";
  }
  const DemoRun extreme = RunWithText(kModelFile, corners);
  ExpectCompleteRun(extreme);
  EXPECT_EQ(extreme.faces, 300);
  EXPECT_NE(extreme.hash, empty->hash);  // some of them are drawn

  // A line of 5000 characters is read in pieces of 1023, each a face.
  std::string longLine;
  while (longLine.size() < 5000) longLine += "-12 44 39 35 35 -35 20 24 51 4 ";
  longLine.resize(5000);
  const DemoRun pieces = RunWithText(kModelFile, longLine + "\n" + ModelLines()[0] + "\n");
  ExpectCompleteRun(pieces);
  EXPECT_EQ(pieces.faces, 5 + 1);

  // Not a model at all: a picture's bytes, NULs and all.
  const Bytes picture = test::ReadBytes(test::SceneDataFile(kChromeFile));
  const DemoRun binary = RunWith({{kModelFile, picture}});
  ExpectCompleteRun(binary);
  EXPECT_GT(binary.faces, 0);
}

}  // namespace
}  // namespace firedemo
