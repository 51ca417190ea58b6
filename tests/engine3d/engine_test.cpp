// The engine's view, its tables, the projection and the fast truncations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine3d/engine.h"
#include "engine3d/model.h"
#include "engine_fixture.h"

namespace firedemo {
namespace {

using test::EngineTest;

// Pins the engine's fixed view, its record tables and the numbers its projection yields, with
// expected values written out or computed independently. The fixture has already run InitEngine,
// so most tests read its results directly, while the record test dirties the tables and calls it
// again. Projection returns an EngineFloat, and Truncate16 turns that into a 16-bit screen
// coordinate.
TEST_F(EngineTest, InitEngineSetsTheFixedView) {
  EXPECT_EQ(centreX, 160);
  EXPECT_EQ(centreY, 100);
  EXPECT_EQ(viewerZ, -256);
  EXPECT_EQ(focal, 256);
  EXPECT_EQ(clipMaxX, 319);
  EXPECT_EQ(clipMaxY, 199);
  EXPECT_EQ(farLimit, 700.0f);
}

TEST_F(EngineTest, InitEngineZeroesTheRecordsButNotTheCounts) {
  // Nonzero filler shows that the records were really cleared; the first and last faces stand for
  // the whole table.
  std::memset(FaceTable, 0x55, sizeof FaceTable);
  std::memset(ObjectTable, 0x55, sizeof ObjectTable);
  faceCount = 12;
  lastObject = 1;
  InitEngine();
  const Face zeroFace{};
  const Object3D zeroObject{};
  EXPECT_EQ(std::memcmp(&FaceTable[0], &zeroFace, sizeof zeroFace), 0);
  EXPECT_EQ(std::memcmp(&FaceTable[kMaxFaces - 1], &zeroFace, sizeof zeroFace), 0);
  EXPECT_EQ(std::memcmp(&ObjectTable[1], &zeroObject, sizeof zeroObject), 0);
  EXPECT_EQ(faceCount, 12);
  EXPECT_EQ(lastObject, 1);
}

TEST_F(EngineTest, ResetObjectsForgetsObjectsAndKeepsTheRecords) {
  FaceTable[3].x1 = 9;
  ObjectTable[1].offsetX = 7;
  faceCount = 4;
  lastObject = 1;
  ResetObjects();
  EXPECT_EQ(faceCount, 0);
  // lastObject is an index, so "no objects" is -1; 0 would mean one.
  EXPECT_EQ(lastObject, -1);
  EXPECT_EQ(FaceTable[3].x1, 9);
  EXPECT_EQ(ObjectTable[1].offsetX, 7);
}

TEST_F(EngineTest, TablesAreBuiltFromTheSinglePrecisionDegree) {
  // The exact bits fix the float step, which lies just below pi / 180. Ninety steps therefore stop
  // short of a right angle, leaving cos at about 1.2e-8 and sin just under 1.
  const uint32_t bits = 0x3C8EFA35u;
  float step;
  std::memcpy(&step, &bits, sizeof step);
  for (int i = 0; i < kTrigEntries; ++i) {
    ASSERT_EQ(cosTable[i], std::cos(static_cast<double>(i) * step)) << i;
    ASSERT_EQ(sinTable[i], std::sin(static_cast<double>(i) * step)) << i;
  }
  struct Row {
    int i;
    double cos;
    double sin;
  };
  const Row rows[] = {
      {0, 1.0, 0.0},
      {5, 0.9961946981506626, 0.08715574207423252},
      {90, 1.2167964475066282e-08, 0.9999999999999999},
      {180, -0.9999999999999997, 2.4335928950132564e-08},
      {270, -3.650389342519884e-08, -0.9999999999999993},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cosTable[row.i], row.cos) << row.i;
    EXPECT_EQ(sinTable[row.i], row.sin) << row.i;
  }
  EXPECT_EQ(sinTable[90], std::nextafter(1.0, 0.0));
}

TEST_F(EngineTest, ProjectionOfTheCentreLinesIsExact) {
  for (float z : {-300.0f, -256.0f, 0.0f, 200.0f, 32767.0f}) {
    EXPECT_EQ(ProjectX(0.0f, z), 160) << z;
    EXPECT_EQ(ProjectY(0.0f, z), 100) << z;
  }
}

TEST_F(EngineTest, ProjectionTruncatesTowardZero) {
  struct Case {
    EngineFloat value;
    int16_t truncated;
  };
  // The values fit 160 + 256 * x / (z + 256.5). At z = -256 the divisor is 0.5, so x = 1 gives 160
  // + 512 = 672. For (100, -300) the result is about -428.5, which truncates to -428 where
  // rounding down would give -429.
  const Case cases[] = {
      {ProjectX(100, 0), 259},     {ProjectX(-100, 0), 60},  {ProjectX(1, -256), 672},
      {ProjectX(100, -300), -428}, {ProjectY(-40, 200), 77}, {ProjectY(40, 200), 122},
  };
  for (const Case& c : cases) EXPECT_EQ(Truncate16(c.value), c.truncated) << static_cast<double>(c.value);
  EXPECT_EQ(ProjectX(1, -256), 672);
}

TEST_F(EngineTest, TruncationKeepsTheLow16BitsOfAnyValue) {
  struct Case {
    EngineFloat value;
    int16_t expected;
  };
  const EngineFloat two64 = std::ldexp(static_cast<EngineFloat>(1), 64);
  // Past the 16-bit range the whole part wraps: 51360 - 65536 = -14176. The sign is applied to the
  // truncated value, so -(65536 + 5.5) gives -5. Infinities and NaN must give 0.
  const Case cases[] = {
      {159.99L, 159},
      {-0.7L, 0},
      {51360, -14176},  // a vertex in the eye's plane
      {-51360, 14176},
      {3 * 65536.0L + 5.5L, 5},
      {-(65536.0L + 5.5L), -5},
      {32768, -32768},
      {two64 + 3 * 4096, 12288},  // far beyond any 64-bit integer
      {-(two64 + 3 * 4096), -12288},
      {1e300L, 0},
      {std::numeric_limits<EngineFloat>::infinity(), 0},
      {-std::numeric_limits<EngineFloat>::infinity(), 0},
      {std::numeric_limits<EngineFloat>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Truncate16(c.value), c.expected) << static_cast<double>(c.value);
}

}  // namespace
}  // namespace firedemo
