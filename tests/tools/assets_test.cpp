// The generated data files: in the formats the loaders read, within the
// scene's colour ranges, and laid out so nothing covers the ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

struct Tga {
  int idLength, colourMapType, imageType, firstEntry, colourCount, entryBits;
  int xOrigin, yOrigin, width, height, depth, descriptor;
  std::vector<uint8_t> pixels;
};

int Word(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}

bool ParseTga(const std::string& s, Tga& t) {
  if (s.size() < 18) return false;
  t = {static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]), static_cast<uint8_t>(s[2]), Word(s, 3), Word(s, 5),
       static_cast<uint8_t>(s[7]), Word(s, 8), Word(s, 10), Word(s, 12), Word(s, 14), static_cast<uint8_t>(s[16]),
       static_cast<uint8_t>(s[17]), {}};
  const size_t pixelsAt = 18 + t.idLength + 3 * static_cast<size_t>(t.colourCount);
  if (s.size() != pixelsAt + static_cast<size_t>(t.width) * t.height) return false;
  t.pixels.assign(s.begin() + static_cast<long>(pixelsAt), s.end());
  return true;
}

class AssetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    ASSERT_EQ(RunTool(FIREDEMO_ASSETS, {dir->path()}).status, 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static Tga Picture(const std::string& name) {
    Tga t{};
    EXPECT_TRUE(ParseTga(ReadFile(dir->File(name)), t)) << name;
    return t;
  }
  static TempDir* dir;
};

TempDir* AssetsTest::dir = nullptr;

TEST_F(AssetsTest, RefusesAMissingOrUnwritableFolder) {
  EXPECT_EQ(RunTool(FIREDEMO_ASSETS, {}).status, 2);
  EXPECT_EQ(RunTool(FIREDEMO_ASSETS, {dir->File("no/such")}).status, 1);
}

TEST_F(AssetsTest, PicturesAreColourMappedTopRowFirstWithinTheirColourRanges) {
  const struct {
    const char* name;
    int maxColours;
    int screenX, screenY;  // where the scene draws it (-1: a texture)
  } cases[] = {{"chrome.uta", 20, -1, -1}, {"mural.uta", 79, 20, 4}, {"text.uta", 3, 131, 56}};
  for (const auto& c : cases) {
    const Tga t = Picture(c.name);
    EXPECT_EQ(t.colourMapType, 1) << c.name;
    EXPECT_EQ(t.imageType, 1) << c.name;
    EXPECT_EQ(t.depth, 8) << c.name;
    EXPECT_EQ(t.entryBits, 24) << c.name;
    EXPECT_TRUE(t.descriptor & 0x20) << c.name;
    EXPECT_EQ(t.xOrigin, 0) << c.name;
    EXPECT_EQ(t.yOrigin, 0) << c.name;
    EXPECT_LE(t.colourCount, c.maxColours) << c.name;
    EXPECT_GE(t.width, 2) << c.name;
    EXPECT_GE(t.height, 2) << c.name;
    EXPECT_LE(t.width * t.height, 65535) << c.name;
    // A value at or past the count would land outside the picture's range.
    for (uint8_t v : t.pixels) ASSERT_LT(v, t.colourCount) << c.name;
    if (c.screenX >= 0) {
      EXPECT_LE(c.screenX + t.width, 320) << c.name;
      EXPECT_LE(c.screenY + t.height, 200) << c.name;
    }
  }
}

TEST_F(AssetsTest, TheOverlaysHaveSeeThroughAndDrawnPixels) {
  for (const char* name : {"mural.uta", "text.uta"}) {
    const Tga t = Picture(name);
    std::map<int, int> counts;
    for (uint8_t v : t.pixels) ++counts[v];
    EXPECT_GT(counts[0], 0) << name;
    EXPECT_GT(static_cast<int>(t.pixels.size()) - counts[0], 500) << name;
  }
}

struct Face {
  int v[3][3];
  int slot;
};

std::vector<Face> ReadModel(const std::string& text, std::string& problem) {
  std::vector<Face> faces;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    Face f{};
    for (auto& vertex : f.v) {
      for (int& c : vertex) in >> c;
    }
    in >> f.slot;
    std::string rest;
    if (!in || (in >> rest)) problem = "not ten integers: " + line;
    faces.push_back(f);
  }
  return faces;
}

TEST_F(AssetsTest, BallIsAClosedSphereOfAtMost300FacesOnSlot4) {
  std::string problem;
  const std::vector<Face> faces = ReadModel(ReadFile(dir->File("ball.mdl")), problem);
  EXPECT_EQ(problem, "");
  ASSERT_GE(faces.size(), 100u);
  EXPECT_LE(faces.size(), 300u);
  double minRadius = 1e9, maxRadius = 0;
  // Closed and wound alike: every edge is met once in each direction.
  std::map<std::pair<std::vector<int>, std::vector<int>>, int> edges;
  for (const Face& f : faces) {
    EXPECT_EQ(f.slot, 4);
    for (int k = 0; k < 3; ++k) {
      for (int c : f.v[k]) {
        EXPECT_GE(c, -128);
        EXPECT_LE(c, 127);
      }
      const double r = std::sqrt(f.v[k][0] * f.v[k][0] + f.v[k][1] * f.v[k][1] + f.v[k][2] * f.v[k][2]);
      minRadius = std::min(minRadius, r);
      maxRadius = std::max(maxRadius, r);
      const std::vector<int> a(f.v[k], f.v[k] + 3), b(f.v[(k + 1) % 3], f.v[(k + 1) % 3] + 3);
      ++edges[{a, b}];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
  }
  EXPECT_GT(minRadius, 35);
  EXPECT_LT(maxRadius - minRadius, 2.0);
}

// Where the ball lies at its start (offset 100, -40, 200): a screen pixel
// shows the ball when its line of sight from the eye passes within the
// ball's radius of the centre. The eye sits 256.5 in front of z = 0, the
// screen 256 from it, centred on column 160, row 100.
bool SeesBall(int column, int row, double radius) {
  const double dx = column + 0.5 - 160, dy = row + 0.5 - 100, dz = 256;
  const double cx = 100, cy = -40, cz = 200 + 256.5;
  const double along = (dx * cx + dy * cy + dz * cz) / (dx * dx + dy * dy + dz * dz);
  const double ex = cx - along * dx, ey = cy - along * dy, ez = cz - along * dz;
  return ex * ex + ey * ey + ez * ez <= radius * radius;
}

TEST_F(AssetsTest, NeitherOverlayCoversTheBallAtItsStart) {
  std::string problem;
  double radius = 0;
  for (const Face& f : ReadModel(ReadFile(dir->File("ball.mdl")), problem)) {
    for (const auto& v : f.v) radius = std::max(radius, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  }
  ASSERT_GT(radius, 0);
  // One pixel to spare round the ball.
  const double margin = radius + 2.0;
  for (const auto& [name, x0, y0] : {std::tuple{"mural.uta", 20, 4}, std::tuple{"text.uta", 131, 56}}) {
    const Tga t = Picture(name);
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
