// The fixed view, the cosine and sine tables and the perspective projection.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine3d/exact_float.h"

namespace firedemo {

// The engine's floating work: extended precision where the machine has it
// (x87 on x86-64), double precision elsewhere (WebAssembly).
#if LDBL_MANT_DIG == 64
using EngineFloat = long double;
#else
using EngineFloat = double;
#endif

// View parameters, set once by InitEngine.
extern int16_t centreX;
extern int16_t centreY;
extern int16_t viewerZ;
extern int16_t focal;
extern int16_t clipMaxX;
extern int16_t clipMaxY;
extern float farLimit;

// cos and sin of i degrees, built from the single-precision degree step.
constexpr int16_t kTrigEntries = 360;
extern double cosTable[kTrigEntries];
extern double sinTable[kTrigEntries];

// Once, at set-up, before anything else of the engine: the view (centre
// 160, 100; eye at z -256, focal 256; clip 319, 199; far limit 700), zeroed
// face and object records, and the tables.
void InitEngine();
// Forgets every object and face (the records keep their contents). Nothing
// in the demo calls it.
void ResetObjects();
// The view and the tables back to zero, as before InitEngine.
void ResetEngine();
// Fills cosTable and sinTable; InitEngine calls it.
void BuildTrigTables();
// The perspective projection: focal * coordinate / (z - viewerZ + 0.5) +
// the centre, in EngineFloat.
EngineFloat ProjectX(float x, float z);
EngineFloat ProjectY(float y, float z);
// Truncate16(ProjectX(x, z)) and Truncate16(ProjectY(y, z)) for whole
// coordinates, the same values, faster.
int16_t ScreenX(int16_t x, int16_t z);
int16_t ScreenY(int16_t y, int16_t z);

// Truncates toward zero and keeps the low 16 bits of the integer, for any
// value (infinity and NaN give 0).
int16_t Truncate16(EngineFloat value);

// The margins the turns and the projection use (the face-by-face routines
// and the batches alike). A turn's double sum lies within 2^-36 of the
// exact value; a projection's within 2^-52 (2|value| + 3|centre|).
constexpr double kTurnMargin = 0x1p-30;
inline double ProjectionMargin(double value, int16_t centre) {
  return (std::fabs(value) + 2.0 * std::abs(centre) + 1.0) * 0x1p-50;
}

// Truncate16 of a double that lies within `margin` of the exact value: when
// no nonzero whole number lies that close to it, the exact value truncates
// alike, and the result is stored. Otherwise (or far outside 32 bits) it
// returns false and the caller forms the value in EngineFloat. Truncating a
// double needs no change of the x87 rounding mode, so this is the fast way.
inline bool TruncateClearOfWhole(double value, double margin, int16_t* result) {
  if (!(std::fabs(value) < 2147483648.0)) return false;  // false for NaN too
  const double nearest = (value + 0x1.8p52) - 0x1.8p52;
  if (nearest != 0 && std::fabs(value - nearest) <= margin) return false;
  *result = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value)));
  return true;
}

}  // namespace firedemo
