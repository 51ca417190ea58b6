// A representative slice of the exhaustive precision proofs (the whole run
// is firedemo-proofs, in scripts/reliability.sh).
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/engine.h"
#include "proofs.h"
#include "system_reset.h"

namespace firedemo::proofs {
namespace {

class ProofsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSystemToProgramStart();
    InitEngine();
  }
  static const CorrectTables& Correct() {
    static const CorrectTables tables = ComputeCorrectTables();
    return tables;
  }
};

TEST_F(ProofsTest, CorrectlyRoundedTablesAreCertainAndCloseToTheLibrary) {
  const CorrectTables& t = Correct();
  EXPECT_GT(t.closestToMidpoint, 1e-9);
  EXPECT_EQ(t.cosine[0], 1.0);
  EXPECT_EQ(t.sine[0], 0.0);
  EXPECT_EQ(t.sine[90], std::nextafter(1.0, 0.0));
  EXPECT_EQ(t.cosine[180], -0.9999999999999997);
  // The correctly rounded value, which some C libraries miss by one ulp.
  EXPECT_EQ(t.sine[169], 0.19080901780548246);
  for (int i = 0; i < kTrigEntries; ++i) {
    EXPECT_LE(std::fabs(t.cosine[i] - cosTable[i]), std::fabs(std::nextafter(t.cosine[i], 2.0) - t.cosine[i])) << i;
    EXPECT_LE(std::fabs(t.sine[i] - sinTable[i]), std::fabs(std::nextafter(t.sine[i], 2.0) - t.sine[i])) << i;
  }
}

// Every angle the scene turns by (multiples of 5; right angles give sums
// within a hair of a whole number), 169 where C libraries differ, and the
// ends of the table.
TEST_F(ProofsTest, TurnsTruncateAlikeInDoubleAndExtended) {
  Tally tally;
  std::vector<Sensitivity> sensitive;
  std::vector<int> angles = {1, 169, 359};
  for (int angle = 5; angle < 360; angle += 5) angles.push_back(angle);
  for (int angle : angles) ProveTurns(angle, -30, 30, 260, Correct(), &tally, &sensitive);
  EXPECT_EQ(tally.failureCount, 0u) << (tally.failures.empty() ? "" : tally.failures[0].what);
  EXPECT_EQ(tally.checked, angles.size() * 61 * 521 * 2);
  EXPECT_EQ(tally.neighbourChecks, tally.nearWhole * 36);
  EXPECT_GT(tally.nearWhole, 0u);
  // Only sinTable[90] one ulp up, 1.0 itself, turns (0, b) and (a, 0) to
  // whole numbers one further from zero.
  ASSERT_EQ(sensitive.size(), 3u);
  for (const Sensitivity& s : sensitive) {
    EXPECT_EQ(s.angle, 90);
    EXPECT_EQ(s.sineStep, 1);
    EXPECT_EQ(s.changed, 61u - 1 + 520);
  }
}

TEST_F(ProofsTest, EveryNeighbouringTableOfASliceAgreesButSin90Above) {
  Tally tally;
  std::vector<Sensitivity> sensitive;
  for (int angle : {1, 45, 90, 270}) ProveTurnsAllTables(angle, -20, 20, 40, Correct(), &tally, &sensitive);
  EXPECT_EQ(tally.failureCount, 0u);
  EXPECT_EQ(tally.neighbourChecks, 4u * 41 * 81 * 36);
  ASSERT_EQ(sensitive.size(), 3u);
  for (const Sensitivity& s : sensitive) EXPECT_TRUE(s.angle == 90 && s.sineStep == 1);
}

// Depths at and around the eye's plane, the scene's own and the extremes.
TEST_F(ProofsTest, ProjectionTruncatesAlikeInDoubleAndExtended) {
  Tally tally;
  for (int z : {-32768, -257, -256, -255, 0, 200, 32767}) ProveProjection(z, z, &tally);
  EXPECT_EQ(tally.failureCount, 0u) << (tally.failures.empty() ? "" : tally.failures[0].what);
  EXPECT_EQ(tally.checked, 7u * 65536 * 2);
  EXPECT_GT(tally.nearWhole, 0u);
}

}  // namespace
}  // namespace firedemo::proofs
