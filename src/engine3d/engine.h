// The fixed view, the cosine and sine tables and the perspective projection.
#pragma once
#include <cfloat>
#include <cstdint>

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

void InitEngine();
void ResetObjects();
void BuildTrigTables();
EngineFloat ProjectX(float x, float z);
EngineFloat ProjectY(float y, float z);
// Truncate16(ProjectX(x, z)) and Truncate16(ProjectY(y, z)) for whole
// coordinates, the same values, faster.
int16_t ScreenX(int16_t x, int16_t z);
int16_t ScreenY(int16_t y, int16_t z);

// Truncates toward zero and keeps the low 16 bits of the integer, for any
// value (infinity and NaN give 0). It runs for every coordinate of every
// face twice a frame, so the common case is inline.
int16_t TruncateWide16(EngineFloat value);  // any value, the long way
inline int16_t Truncate16(EngineFloat value) {
  if (value > -2147483648.0 && value < 2147483648.0) {  // false for NaN
    // Through the nearest double, whose conversion needs no change of the
    // x87 rounding mode. value and nearest lie on two sides of a whole
    // number only when nearest is that number; then the sign of the
    // remainder tells which side value is on.
    const double nearest = static_cast<double>(value);
    int32_t whole = static_cast<int32_t>(nearest);
    const EngineFloat remainder = value - static_cast<EngineFloat>(nearest);
    const bool onWhole = static_cast<double>(whole) == nearest;
    whole -= onWhole & (remainder < 0) & (value > 0);
    whole += onWhole & (remainder > 0) & (value < 0);
    return static_cast<int16_t>(static_cast<uint16_t>(whole));
  }
  return TruncateWide16(value);
}

}  // namespace firedemo
