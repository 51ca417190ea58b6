// Exhaustive checks that the engine's turns and projection truncate to the
// same integers in double precision as in x87 extended precision, and that
// no cosine or sine table entry one unit in the last place away from the
// correctly rounded value changes a truncated turn. Each routine covers a
// slice of the inputs, so the slices can run on many threads, and the quick
// tests can run small ones. Needs long double to be the x87 extended type.
#pragma once
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#if LDBL_MANT_DIG != 64
#error "the proofs compare with x87 extended precision: build them for x86"
#endif

namespace firedemo::proofs {

// cos(i f) and sin(i f) rounded correctly to double, computed in binary128
// with a reduction by a 160-bit pi/2, independent of the C library.
struct CorrectTables {
  double cosine[360];
  double sine[360];
  // The smallest distance of an exact value from a midpoint between two
  // doubles, in units of the last place of the result: the rounding is
  // certain when it is far above the binary128 error (about 2^-80).
  double closestToMidpoint;
};
CorrectTables ComputeCorrectTables();

// Where a check found a difference (the first few are kept).
struct Failure {
  std::string what;
};

struct Tally {
  uint64_t checked = 0;          // results compared with the one table (the engine's)
  uint64_t neighbourChecks = 0;  // results compared with the nine tables
  uint64_t nearWhole = 0;        // inputs within the engine's margin of a whole number
  std::vector<Failure> failures;
  uint64_t failureCount = 0;
  void Fail(std::string what);
  void Add(const Tally& other);
};

// One table entry moved by a unit in the last place, and the inputs where it
// changes a truncated turn.
struct Sensitivity {
  int angle;
  int cosineStep;  // -1, 0, +1 units in the last place
  int sineStep;
  uint64_t changed;
  int a, b;  // the first pair changed
};

// For angle (1..359) and every pair (a, b) with a in [aFrom, aTo] and b in
// [-radius, radius]: the engine's RotateBatch (a turn about z by the angle,
// giving T(c a + s b) and T(c b - s a), its unsure lanes turned again by
// TurnedCoordinate) equals the truncation of the x87
// extended sums with the engine's table, and so does the truncation of the
// double sums alone (what builds without an extended type compute). Every
// input within 2^-30 of a nonzero whole number for the correctly rounded
// table is also turned with the eight tables one unit in the last place
// away in cosine, sine or both, in double and extended precision; an error
// bound covers every other input (docs/PRECISION.md).
void ProveTurns(int angle, int aFrom, int aTo, int radius, const CorrectTables& correct, Tally* tally,
                std::vector<Sensitivity>* sensitive);

// The same nine tables over every pair of the slice, all in double and in
// extended precision: no bound needed.
void ProveTurnsAllTables(int angle, int aFrom, int aTo, int radius, const CorrectTables& correct, Tally* tally,
                         std::vector<Sensitivity>* sensitive);

// For every depth z in [zFrom, zTo] and every 16-bit coordinate: the
// engine's ProjectBatch (its unsure lanes by ScreenX and ScreenY) equals the truncation of the
// x87 extended projection, and so does that of the double projection.
void ProveProjection(int zFrom, int zTo, Tally* tally);

// Adds the sensitivities of one slice to those found so far (the same
// entry and step are summed).
void MergeSensitivities(const std::vector<Sensitivity>& from, std::vector<Sensitivity>* into);

}  // namespace firedemo::proofs
