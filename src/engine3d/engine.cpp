// The engine's fixed view, its cosine and sine tables and the perspective projection.
#include "engine3d/engine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine3d/model.h"

namespace firedemo {

int16_t centreX = 0;
int16_t centreY = 0;
int16_t viewerZ = 0;
int16_t focal = 0;
int16_t clipMaxX = 0;
int16_t clipMaxY = 0;
float farLimit = 0.0f;

double cosTable[kTrigEntries] = {};
double sinTable[kTrigEntries] = {};

namespace {

// The single-precision value nearest to pi/180 (bits 3C8EFA35h), a hair
// below the true degree: the tables are built from it.
constexpr float kAngleStep = 0x1.1DF46Ap-6f;

// Added to the projection's denominator, so the eye's plane is never a pole.
constexpr float kProjectionBias = 0.5f;

EngineFloat Project(float coordinate, float z, int16_t centre) {
  const EngineFloat n = static_cast<EngineFloat>(focal) * coordinate;
  const EngineFloat d = (static_cast<EngineFloat>(z) - viewerZ) + kProjectionBias;
  return n / d + centre;
}

// Truncate16(Project(...)). The numerator and denominator are exact in
// double and the quotient and the sum are rounded once each, so the double
// value lies within 2^-52 (2|value| + 3|centre|) of the exact one, and the
// extended value closer still: both truncate alike unless the double lies
// within the margin used here of a nonzero whole number. Only then, or far
// off the screen, is the extended projection formed.
int16_t ScreenCoordinate(int16_t coordinate, int16_t z, int16_t centre) {
  const double n = static_cast<double>(focal) * coordinate;
  const double d = (static_cast<double>(z) - viewerZ) + kProjectionBias;
  const double value = n / d + centre;
  const double margin = ProjectionMargin(value, centre);
  int16_t result;
  return TruncateClearOfWhole(value, margin, &result) ? result : Truncate16(Project(coordinate, z, centre));
}

}  // namespace

void InitEngine() {
  farLimit = 700.0f;
  centreX = 160;
  centreY = 100;
  viewerZ = -256;
  focal = 256;
  clipMaxX = 319;
  clipMaxY = 199;
  std::memset(FaceTable, 0, sizeof FaceTable);
  std::memset(ObjectTable, 0, sizeof ObjectTable);
  BuildTrigTables();
}

void ResetObjects() {
  lastObject = -1;
  faceCount = 0;
}

void ResetEngine() {
  centreX = centreY = viewerZ = focal = clipMaxX = clipMaxY = 0;
  farLimit = 0.0f;
  std::memset(cosTable, 0, sizeof cosTable);
  std::memset(sinTable, 0, sizeof sinTable);
}

void BuildTrigTables() {
  for (int16_t i = 0; i < kTrigEntries; ++i) {
    const double angle = static_cast<double>(i) * kAngleStep;  // exact
    cosTable[i] = std::cos(angle);
    sinTable[i] = std::sin(angle);
  }
}

EngineFloat ProjectX(float x, float z) { return Project(x, z, centreX); }

EngineFloat ProjectY(float y, float z) { return Project(y, z, centreY); }

int16_t ScreenX(int16_t x, int16_t z) { return ScreenCoordinate(x, z, centreX); }

int16_t ScreenY(int16_t y, int16_t z) { return ScreenCoordinate(y, z, centreY); }

int16_t Truncate16(EngineFloat value) {
  // Inside 32 bits the truncation is one conversion; only larger values
  // (and NaN) need the remainder.
  if (std::fabs(value) < static_cast<EngineFloat>(2147483648.0)) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value)));
  }
  // fmod is exact and keeps the sign, so the remainder truncates to the
  // same low 16 bits as the whole value, and it fits any integer type.
  const EngineFloat rest = std::fmod(value, static_cast<EngineFloat>(65536));
  if (std::isnan(rest)) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(rest)));
}

}  // namespace firedemo
