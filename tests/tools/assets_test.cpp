// The generated data files: in the formats the loaders read, within the
// scene's colour ranges, and laid out so nothing covers the ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "driver/scene_layout.h"
#include "files.h"
#include "model_text.h"
#include "temp_dir.h"
#include "tga.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

class AssetsTest : public GeneratedDataTest {
 protected:
  // The generated picture; nothing may follow its pixels.
  static TgaPicture Picture(const std::string& name) {
    TgaPicture t;
    EXPECT_TRUE(ParseTga(ReadBytes(data->File(name)), &t)) << name;
    EXPECT_TRUE(t.trailer.empty()) << name;
    return t;
  }
  static std::vector<ModelFace> Ball(std::string* problem) {
    return ParseModel(ReadFile(data->File(scene::kModelFile)), problem);
  }
};

TEST_F(AssetsTest, RefusesAMissingOrUnwritableFolder) {
  EXPECT_EQ(RunTool(FIREDEMO_ASSETS, {}).status, 2);
  EXPECT_EQ(RunTool(FIREDEMO_ASSETS, {data->File("no/such")}).status, 1);
}

TEST_F(AssetsTest, PicturesAreColourMappedTopRowFirstWithinTheirColourRanges) {
  const struct {
    const char* name;
    int maxColours;
    int screenX, screenY;  // where the scene draws it (-1: a texture)
  } cases[] = {{scene::kChromeFile, scene::kChromeColourCount, -1, -1},
               {scene::kMuralFile, scene::kMuralColourCount, scene::kMuralX, scene::kMuralY},
               {scene::kTextFile, scene::kTextColourCount, scene::kTextX, scene::kTextY}};
  for (const auto& c : cases) {
    const TgaPicture t = Picture(c.name);
    const int colourCount = static_cast<int>(t.colourMap.size() / 3);
    EXPECT_EQ(t.colourMapType, 1) << c.name;
    EXPECT_EQ(t.imageType, 1) << c.name;
    EXPECT_EQ(t.pixelDepth, 8) << c.name;
    EXPECT_EQ(t.entrySize, 24) << c.name;
    EXPECT_TRUE(t.descriptor & 0x20) << c.name;
    EXPECT_EQ(t.xOrigin, 0) << c.name;
    EXPECT_EQ(t.yOrigin, 0) << c.name;
    EXPECT_LE(colourCount, c.maxColours) << c.name;
    EXPECT_GE(t.width, 2) << c.name;
    EXPECT_GE(t.height, 2) << c.name;
    EXPECT_LE(t.width * t.height, 65535) << c.name;
    // A value at or past the count would land outside the picture's range.
    for (uint8_t v : t.pixels) ASSERT_LT(v, colourCount) << c.name;
    if (c.screenX >= 0) {
      EXPECT_LE(c.screenX + t.width, 320) << c.name;
      EXPECT_LE(c.screenY + t.height, 200) << c.name;
    }
  }
}

TEST_F(AssetsTest, TheOverlaysHaveSeeThroughAndDrawnPixels) {
  for (const char* name : {scene::kMuralFile, scene::kTextFile}) {
    const TgaPicture t = Picture(name);
    std::map<int, int> counts;
    for (uint8_t v : t.pixels) ++counts[v];
    EXPECT_GT(counts[0], 0) << name;
    EXPECT_GT(static_cast<int>(t.pixels.size()) - counts[0], 500) << name;
  }
}

TEST_F(AssetsTest, BallIsAClosedSphereOfAtMost300FacesOnSlot4) {
  std::string problem;
  const std::vector<ModelFace> faces = Ball(&problem);
  EXPECT_EQ(problem, "");
  ASSERT_GE(faces.size(), 100u);
  EXPECT_LE(faces.size(), 300u);
  double minRadius = 1e9, maxRadius = 0;
  // Closed and wound alike: every edge is met once in each direction.
  std::map<std::pair<std::vector<long>, std::vector<long>>, int> edges;
  for (const ModelFace& f : faces) {
    EXPECT_EQ(f[9], scene::kChromeSlot);
    for (int k = 0; k < 3; ++k) {
      const long* v = &f[3 * k];
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(v[c], -128);
        EXPECT_LE(v[c], 127);
      }
      const double r = std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
      minRadius = std::min(minRadius, r);
      maxRadius = std::max(maxRadius, r);
      const long* w = &f[3 * ((k + 1) % 3)];
      ++edges[{std::vector<long>(v, v + 3), std::vector<long>(w, w + 3)}];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
  }
  EXPECT_GT(minRadius, 35);
  EXPECT_LT(maxRadius - minRadius, 2.0);
}

// Where the ball lies at its start (the scene's kBallStartX, Y, Z): a pixel
// shows the ball when its line of sight from the eye passes within the
// ball's radius of the centre. The eye sits 256.5 in front of z = 0, the
// screen 256 from it, centred on column 160, row 100.
bool SeesBall(int column, int row, double radius) {
  const double dx = column + 0.5 - 160, dy = row + 0.5 - 100, dz = 256;
  const double cx = scene::kBallStartX, cy = scene::kBallStartY, cz = scene::kBallStartZ + 256.5;
  const double along = (dx * cx + dy * cy + dz * cz) / (dx * dx + dy * dy + dz * dz);
  const double ex = cx - along * dx, ey = cy - along * dy, ez = cz - along * dz;
  return ex * ex + ey * ey + ez * ez <= radius * radius;
}

TEST_F(AssetsTest, NeitherOverlayCoversTheBallAtItsStart) {
  std::string problem;
  double radius = 0;
  for (const ModelFace& f : Ball(&problem)) {
    for (int k = 0; k < 3; ++k) {
      const long* v = &f[3 * k];
      radius = std::max(radius, std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    }
  }
  ASSERT_GT(radius, 0);
  // One pixel to spare round the ball.
  const double margin = radius + 2.0;
  for (const auto& [name, x0, y0] : {std::tuple{scene::kMuralFile, scene::kMuralX, scene::kMuralY},
                                     std::tuple{scene::kTextFile, scene::kTextX, scene::kTextY}}) {
    const TgaPicture t = Picture(name);
    int covering = 0;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) {
        if (t.pixels[static_cast<size_t>(y) * t.width + x] != 0 && SeesBall(x0 + x, y0 + y, margin)) ++covering;
      }
    }
    EXPECT_EQ(covering, 0) << name;
  }
}

}  // namespace
}  // namespace firedemo::test
