// The scene: what set-up leaves, what a frame shows, what the keys do, and
// how it carries on without its data files. The numbers are written out on
// purpose, not taken from scene_layout.h: they pin it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/video.h"
#include "driver/scene.h"
#include "engine3d/model.h"
#include "engine3d/visibility.h"
#include "files.h"
#include "host/headless.h"
#include "image/image_table.h"
#include "pc/machine.h"
#include "system_reset.h"
#include "temp_dir.h"

namespace firedemo {
namespace {

namespace fs = std::filesystem;

using Frame = std::vector<uint8_t>;

// Runs the scene against data files in a temporary folder and checks the globals and screen bytes
// it leaves. UseData starts a fresh program with the display up; a test then calls SetUpScene
// before it draws or sends keys, because set-up places the model and its tracker. DrawFrame
// returns a copy of VirtualScreen, so two frames can be compared later. Tests that need several
// runs repeat UseData and SetUpScene, and TearDown ends the last run.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { UseData({}); }
  void TearDown() override {
    TearDownScene();
    ShutdownVideo();
    // The process must be out of the folder before the member is destroyed, which happens after
    // this method returns.
    fs::current_path(FIREDEMO_BINARY_DIR);
  }

  // A fresh program in a folder holding the data files but those missing.
  void UseData(const std::vector<std::string>& missing) {
    // A null VirtualScreen means there is no run to end. A repeated call inside a test ends the
    // earlier run before the reset.
    if (VirtualScreen != nullptr) {
      TearDownScene();
      ShutdownVideo();
    }
    test::ResetSystemToProgramStart();
    test::ReplacedFiles leftOut;
    for (const std::string& name : missing) leftOut.push_back({name, std::nullopt});
    test::MakeDataFolder(folder, leftOut);
    // The scene finds its files through the current directory, so this must come before
    // SetUpScene.
    fs::current_path(folder.path());
    ASSERT_EQ(InitVideo(), 0);
  }

  Frame DrawFrame() {
    ClearScreen(0);
    DrawSceneFrame();
    return Frame(VirtualScreen, VirtualScreen + kFrameSize);
  }

  test::TempDir folder;
};

std::array<int, 3> DacEntry(int index) {
  const machine::Dac& dac = machine::DacEntries();
  return {dac[index][0], dac[index][1], dac[index][2]};
}

// One pixel is enough, so this works only while the fires and pictures stay off these colours; the
// chrome.uta case below depends on that.
bool ShowsTheBall(const Frame& frame) {
  for (uint8_t v : frame) {
    if (v >= 219 && v <= 239) return true;  // chrome colours
  }
  return false;
}

TEST_F(SceneTest, SetUpLeavesTheFiresRampsAndModelInPlace) {
  SetUpScene();
  for (int16_t x = 0; x < 80; ++x) {
    for (int16_t y = 0; y < 100; ++y) {
      ASSERT_EQ(GetImagePixel(0, x, y), 0);
      ASSERT_EQ(GetImagePixel(1, x, y), 74);
    }
  }
  EXPECT_EQ(DacEntry(0), (std::array<int, 3>{0, 0, 0}));
  // Grey fills entries 1 to 63, magenta 75 to 137: entry 84 is {10, 0, 10}.
  for (int i = 1; i < 64; ++i) {
    EXPECT_EQ(DacEntry(i), (std::array<int, 3>{i, i, i}));
    EXPECT_EQ(DacEntry(74 + i), (std::array<int, 3>{i, 0, i}));
  }
  const Object3D& ball = ObjectTable[0];
  EXPECT_EQ(lastObject, 0);
  EXPECT_GT(ball.endFace, ball.firstFace);
  EXPECT_EQ((std::array<int, 3>{ball.offsetX, ball.offsetY, ball.offsetZ}), (std::array<int, 3>{100, -40, 200}));
  EXPECT_EQ((std::array<int, 3>{SceneTracker.x, SceneTracker.y, SceneTracker.z}), (std::array<int, 3>{100, -40, 200}));
}

TEST_F(SceneTest, AnglesComeBackToZeroEvery72Frames) {
  SetUpScene();
  // At 5 degrees a frame, frame 71 gives 355 and frame 72 gives 360, which must wrap to 0.
  for (int frame = 1; frame <= 144; ++frame) {
    DrawFrame();
    const Object3D& ball = ObjectTable[0];
    const int expected = frame * 5 % 360;
    ASSERT_EQ(ball.angleX, expected) << frame;
    ASSERT_EQ(ball.angleY, expected) << frame;
    ASSERT_EQ(ball.angleZ, expected) << frame;
  }
}

TEST_F(SceneTest, EachKeyActsUntilItsBound) {
  // A press moves 10 units from the start at (100, -40, 200), so steps is the distance to the
  // bound over 10: for k, (320 - 100) / 10 = 22.
  const struct {
    char key;
    int16_t SceneTrackerRecord::*tracker;
    int16_t Object3D::*offset;
    int steps;
    int16_t bound;
  } keys[] = {
      {'k', &SceneTrackerRecord::x, &Object3D::offsetX, 22, 320},
      {'j', &SceneTrackerRecord::x, &Object3D::offsetX, 42, -320},
      {'i', &SceneTrackerRecord::y, &Object3D::offsetY, 16, -200},
      {'m', &SceneTrackerRecord::y, &Object3D::offsetY, 24, 200},
      {'z', &SceneTrackerRecord::z, &Object3D::offsetZ, 320, -3000},
      {'a', &SceneTrackerRecord::z, &Object3D::offsetZ, 280, 3000},
  };
  for (const auto& k : keys) {
    // Without a fresh start j would begin at k's bound of 320 and need 64 steps, not 42.
    UseData({});
    SetUpScene();
    int acted = 0;
    for (int press = 0; press < 400; ++press) {
      const int16_t before = SceneTracker.*k.tracker;
      HandleSceneKey(static_cast<uint8_t>(k.key));
      if (SceneTracker.*k.tracker != before) ++acted;
    }
    EXPECT_EQ(acted, k.steps) << k.key;
    EXPECT_EQ(SceneTracker.*k.tracker, k.bound) << k.key;
    EXPECT_EQ(ObjectTable[0].*k.offset, k.bound) << k.key;
  }
}

TEST_F(SceneTest, OtherCharactersChangeNothing) {
  SetUpScene();
  const Object3D before = ObjectTable[0];
  // Length 12 takes in the literal's closing zero after its 11 characters. The last zero and H
  // form an extended key, H being scan code 72.
  for (char c : std::string("JKIMZA/x \x1b\r", 12) + std::string(1, '\0') + "H") {
    HandleSceneKey(static_cast<uint8_t>(c));
  }
  EXPECT_EQ(std::memcmp(&before, &ObjectTable[0], sizeof before), 0);
  EXPECT_EQ((std::array<int, 3>{SceneTracker.x, SceneTracker.y, SceneTracker.z}), (std::array<int, 3>{100, -40, 200}));
}

TEST_F(SceneTest, PicturesCoverOnlyWithTheirOpaquePixels) {
  SetUpScene();
  const Frame shown = DrawFrame();
  // The same frame again with both pictures wholly transparent.
  UseData({});
  // Both frames must be the first after a fresh set-up, or the fires and ball would differ too.
  SetUpScene();
  const Image mural = ImageTable[2];
  const Image text = ImageTable[3];
  // The originals are saved before the fills, which write through these pointers into the pixels
  // the scene draws.
  std::vector<uint8_t> muralPixels(mural.pixels, mural.pixels + mural.width * mural.height);
  std::vector<uint8_t> textPixels(text.pixels, text.pixels + text.width * text.height);
  std::fill(mural.pixels, mural.pixels + muralPixels.size(), 140);
  std::fill(text.pixels, text.pixels + textPixels.size(), 251);
  const Frame below = DrawFrame();

  int opaque = 0, seeThrough = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      int on = -1;  // the picture pixel drawn last over (x, y), if opaque
      if (x >= 20 && y >= 4 && x - 20 < mural.width && y - 4 < mural.height) {
        const uint8_t v = muralPixels[(y - 4) * mural.width + (x - 20)];
        if (v != 140) on = v;
      }
      // The text is drawn after the mural, so its opaque pixels replace the mural's value here,
      // while 251 leaves that value standing.
      if (x >= 131 && y >= 56 && x - 131 < text.width && y - 56 < text.height) {
        const uint8_t v = textPixels[(y - 56) * text.width + (x - 131)];
        if (v != 251) on = v;
      }
      const int i = y * kScreenWidth + x;
      // Colour 0 is opaque too, hence -1 for "none".
      if (on >= 0) {
        ASSERT_EQ(shown[i], on) << x << "," << y;
        ++opaque;
      } else {
        ASSERT_EQ(shown[i], below[i]) << x << "," << y;
        ++seeThrough;
      }
    }
  }
  // Both kinds must be plentiful, or one branch could go untested.
  EXPECT_GT(opaque, 1000);
  EXPECT_GT(seeThrough, 50000);
}

TEST_F(SceneTest, MissingFilesLeaveBlackBlocksAndNoModel) {
  // Without chrome.uta the model still loads, so lastObject is 0, but no chrome colour reaches the
  // screen. Without ball.mdl there is no object at all.
  const struct {
    std::vector<std::string> missing;
    bool muralBlock, textBlock, ball, model;
  } cases[] = {
      {{"mural.uta"}, true, false, true, true},
      {{"text.uta"}, false, true, true, true},
      {{"chrome.uta"}, false, false, false, true},
      {{"ball.mdl"}, false, false, false, false},
      {{"ball.mdl", "chrome.uta", "mural.uta", "text.uta"}, true, true, false, false},
  };
  for (const auto& c : cases) {
    UseData(c.missing);
    ::testing::internal::CaptureStdout();
    SetUpScene();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.model ? "" : "Could not open model ball.mdl.\n") << c.missing[0];
    EXPECT_EQ(lastObject, c.model ? 0 : -1);
    Frame frame;
    for (int n = 0; n < 30; ++n) frame = DrawFrame();
    // The mural's block spans columns 20 to 99 and the text's 131 to 210, so neither hides the
    // other. Zero is neither picture's see-through colour, so the block covers what lies below.
    auto blockIsBlack = [&](int left, int top) {
      for (int y = top; y < top + 100; ++y) {
        for (int x = left; x < left + 80; ++x) {
          if (frame[y * kScreenWidth + x] != 0) return false;
        }
      }
      return true;
    };
    // A missing picture shows as its slot's 80 x 100 block of zeros.
    if (c.muralBlock) {
      EXPECT_TRUE(blockIsBlack(20, 4)) << c.missing[0];
    }
    if (c.textBlock) {
      EXPECT_TRUE(blockIsBlack(131, 56)) << c.missing[0];
    }
    EXPECT_EQ(ShowsTheBall(frame), c.ball) << c.missing[0];
    // Keys still move the trackers, with or without a model.
    HandleSceneKey('k');
    EXPECT_EQ(SceneTracker.x, 110);
  }
}

TEST_F(SceneTest, BallVanishesBeyondTheDepthRangeAndComesBack) {
  SetUpScene();
  DrawFrame();
  EXPECT_GT(visibleCount, 0);
  // (3000 - 200) / 10 = 280 presses land exactly on the bound, so none is lost and 280 of z return
  // to 200.
  for (int i = 0; i < 280; ++i) HandleSceneKey('a');  // z 3000: beyond the far limit
  EXPECT_FALSE(ShowsTheBall(DrawFrame()));
  EXPECT_EQ(visibleCount, 0);
  for (int i = 0; i < 280; ++i) HandleSceneKey('z');
  EXPECT_TRUE(ShowsTheBall(DrawFrame()));
  for (int i = 0; i < 320; ++i) HandleSceneKey('z');  // z -3000: behind the eye
  EXPECT_FALSE(ShowsTheBall(DrawFrame()));
  EXPECT_EQ(visibleCount, 0);
  for (int i = 0; i < 320; ++i) HandleSceneKey('a');
  EXPECT_TRUE(ShowsTheBall(DrawFrame()));
}

}  // namespace
}  // namespace firedemo
