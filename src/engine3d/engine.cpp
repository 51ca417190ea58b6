#include "engine3d/engine.h"

#include <cmath>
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

void BuildTrigTables() {
  for (int16_t i = 0; i < kTrigEntries; ++i) {
    const double angle = static_cast<double>(i) * kAngleStep;  // exact
    cosTable[i] = std::cos(angle);
    sinTable[i] = std::sin(angle);
  }
}

EngineFloat ProjectX(float x, float z) { return Project(x, z, centreX); }

EngineFloat ProjectY(float y, float z) { return Project(y, z, centreY); }

int16_t TruncateWide16(EngineFloat value) {
  // fmod is exact and keeps the sign, so the remainder truncates to the
  // same low 16 bits as the whole value, and it fits any integer type.
  const EngineFloat rest = std::fmod(value, static_cast<EngineFloat>(65536));
  if (std::isnan(rest)) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(rest)));
}

}  // namespace firedemo
