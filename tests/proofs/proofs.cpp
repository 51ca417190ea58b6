// The exhaustive truncation checks of the engine's turns and projection.
#include "proofs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine3d/engine.h"
#include "engine3d/face_batch.h"
#include "engine3d/model.h"

namespace firedemo::proofs {
namespace {

using Quad = __float128;

// pi/2 as a sum of three doubles (160 bits), rounded once to binary128.
Quad HalfPi() { return (Quad(0x1.921fb54442d18p+1) + Quad(0x1.1a62633145c07p-53) + Quad(-0x1.f1976b7ed8fbcp-109)) / 2; }

// sin and cos of |r| <= pi/4 by their series, to well below 2^-113.
void SeriesSinCos(Quad r, Quad* sine, Quad* cosine) {
  // Each term comes from the one before, so no factorial or power is formed. For the sine, n = 2
  // turns r into -r^3/6 and n = 4 turns that into r^5/120.
  const Quad r2 = r * r;
  Quad term = r;
  Quad s = r;
  for (int n = 2; n < 60; n += 2) {
    term = -term * r2 / (n * (n + 1));
    s += term;
  }
  // The cosine starts from 1 with odd n: n = 1 gives -r^2/2 and n = 3 gives r^4/24.
  term = 1;
  Quad c = 1;
  for (int n = 1; n < 60; n += 2) {
    term = -term * r2 / (n * (n + 1));
    c += term;
  }
  *sine = s;
  *cosine = c;
}

Quad Abs(Quad q) { return q < 0 ? -q : q; }

// How far q lies from the nearest midpoint between doubles, in units of the
// last place of its rounded value.
double DistanceFromMidpoint(Quad q) {
  const double d = static_cast<double>(q);
  // q lies between d and its neighbour on q's side, so their midpoint is the nearest one. The
  // result runs from 0 at a tie, where the rounding would be undecided, to 0.5 when q is itself a
  // double.
  const double other = std::nextafter(d, Quad(d) < q ? INFINITY : -INFINITY);
  const Quad midpoint = (Quad(d) + Quad(other)) / 2;
  return static_cast<double>(Abs(q - midpoint) / Abs(Quad(other) - Quad(d)));
}

// Whether truncating v toward zero gives k.
bool TruncatesTo(long double v, int64_t k) {
  // Tests the interval that truncates to k instead of converting v: for k = 3 it is [3, 4), for k
  // = -3 it is (-4, -3], and for 0 it is (-1, 1), twice as wide because both signs truncate to it.
  const long double w = static_cast<long double>(k);
  return k > 0 ? v >= w && v < w + 1 : k < 0 ? v <= w && v > w - 1 : v > -1 && v < 1;
}

bool NearWhole(double v, double margin) {
  // At 1.5 * 2^52 a double has no bits left for a fraction, so the addition rounds v to a whole
  // number and the subtraction brings it back. Compiler options that let the two constants cancel
  // would break this.
  const double nearest = (v + 0x1.8p52) - 0x1.8p52;  // |v| < 2^51 here
  // Zero is left out because nothing changes there: -0.1 and 0.1 both truncate to 0, while 2.999
  // and 3.001 give 2 and 3.
  return nearest != 0 && std::fabs(v - nearest) <= margin;
}

double Step(double v, int units) {
  if (units == 0) return v;
  return std::nextafter(v, units > 0 ? INFINITY : -INFINITY);
}

std::string Describe(const char* what, int angle, int a, int b) {
  char text[160];
  std::snprintf(text, sizeof text, "%s at angle %d, pair (%d, %d)", what, angle, a, b);
  return text;
}

// Keeps one record per angle and pair of steps. A repeat raises the count and leaves a and b
// alone, so they stay the first pair met; callers go through a and then b in ascending order.
void AddSensitivity(int angle, int dc, int ds, int a, int b, std::vector<Sensitivity>* sensitive) {
  for (Sensitivity& s : *sensitive) {
    if (s.angle == angle && s.cosineStep == dc && s.sineStep == ds) {
      ++s.changed;
      return;
    }
  }
  sensitive->push_back({angle, dc, ds, 1, a, b});
}

// Both turned coordinates of (a, b) with the nine tables around the
// correctly rounded entry, in double and in extended precision, against the
// extended result with the correctly rounded entry.
void CheckNeighbourTables(int angle, int a, int b, const CorrectTables& correct, Tally* tally,
                          std::vector<Sensitivity>* sensitive) {
  const double c0 = correct.cosine[angle];
  const double s0 = correct.sine[angle];
  // Both products and the sum are formed in long double before the cast truncates toward zero.
  const auto extended = [&](double c, double s, int p, int q) {
    return static_cast<int64_t>(static_cast<long double>(c) * p + static_cast<long double>(s) * q);
  };
  const int64_t referenceA = extended(c0, s0, a, b);
  // The second coordinate, c b - s a, comes from the same lambda with the sine negated and the
  // pair swapped.
  const int64_t referenceB = extended(c0, -s0, b, a);
  for (int dc = -1; dc <= 1; ++dc) {
    for (int ds = -1; ds <= 1; ++ds) {
      const double c = Step(c0, dc);
      const double s = Step(s0, ds);
      const int64_t eA = extended(c, s, a, b);
      const int64_t eB = extended(c, -s, b, a);
      const auto dA = static_cast<int64_t>(c * a + s * b);
      const auto dB = static_cast<int64_t>(c * b - s * a);
      // Two coordinates in two precisions; over the nine tables, which include the unmoved one,
      // that makes 36 for each pair.
      tally->neighbourChecks += 4;
      // Two separate questions: a disagreement between the precisions under the same table is a
      // failure, while a result that moves away from the correct table's is recorded as a
      // sensitivity.
      if (dA != eA || dB != eB)
        tally->Fail(Describe("double and extended differ with a neighbouring table", angle, a, b));
      if (eA != referenceA || eB != referenceB) AddSensitivity(angle, dc, ds, a, b, sensitive);
    }
  }
}

}  // namespace

void Tally::Fail(std::string what) {
  // The list stops at eight so that a widespread error can't fill memory; failureCount still
  // counts each one.
  if (failures.size() < 8) failures.push_back({std::move(what)});
  ++failureCount;
}

void Tally::Add(const Tally& other) {
  checked += other.checked;
  neighbourChecks += other.neighbourChecks;
  nearWhole += other.nearWhole;
  failureCount += other.failureCount;
  for (const Failure& f : other.failures) {
    if (failures.size() < 8) failures.push_back(f);
  }
}

void MergeSensitivities(const std::vector<Sensitivity>& from, std::vector<Sensitivity>* into) {
  for (const Sensitivity& s : from) {
    auto same = std::find_if(into->begin(), into->end(), [&](const Sensitivity& t) {
      return t.angle == s.angle && t.cosineStep == s.cosineStep && t.sineStep == s.sineStep;
    });
    if (same == into->end()) {
      into->push_back(s);
    } else {
      same->changed += s.changed;
      // Slices finish in any order, so the smallest pair is kept, by a and then b: (-3, 7)
      // replaces (40, 1). The report therefore doesn't depend on thread timing.
      if (std::make_pair(s.a, s.b) < std::make_pair(same->a, same->b)) {
        same->a = s.a;
        same->b = s.b;
      }
    }
  }
}

CorrectTables ComputeCorrectTables() {
  CorrectTables t{};
  // The starting value for the running minimum; each angle but 0 can lower it.
  t.closestToMidpoint = INFINITY;
  constexpr float kStep = 0x1.1DF46Ap-6f;  // the engine's degree
  const Quad halfPi = HalfPi();
  for (int i = 0; i < 360; ++i) {
    // A 24-bit float times a number below 360, which needs 9 bits, fits in the 53 bits of a
    // double.
    const Quad x = static_cast<double>(i) * kStep;  // exact
    // The nearest multiple of pi/2, which keeps the remainder within about pi/4 as the series
    // needs. For i = 100, 1.11 + 0.5 gives quadrant 1 and leaves 10 degrees; for i = 359 it gives
    // 4, which the modulo below takes back to 0.
    const int quadrant = static_cast<int>(static_cast<double>(x / halfPi) + 0.5);
    Quad s, c;
    SeriesSinCos(x - quadrant * halfPi, &s, &c);
    Quad sine, cosine;
    // Undoes the reduction: one quadrant on, sin(r + pi/2) is cos r and cos(r + pi/2) is -sin r.
    switch (quadrant % 4) {
      case 0: sine = s, cosine = c; break;
      case 1: sine = c, cosine = -s; break;
      case 2: sine = -s, cosine = -c; break;
      default: sine = -c, cosine = s; break;
    }
    t.sine[i] = static_cast<double>(sine);
    t.cosine[i] = static_cast<double>(cosine);
    // Zero (sin 0) and one (cos 0) are exact; everything else is tested.
    if (i != 0) {
      t.closestToMidpoint = std::min({t.closestToMidpoint, DistanceFromMidpoint(sine), DistanceFromMidpoint(cosine)});
    }
  }
  return t;
}

void ProveTurns(int angle, int aFrom, int aTo, int radius, const CorrectTables& correct, Tally* tally,
                std::vector<Sensitivity>* sensitive) {
  const double c = cosTable[angle];
  const double s = sinTable[angle];
  const long double cl = c;
  const long double sl = s;
  const double cc = correct.cosine[angle];
  const double cs = correct.sine[angle];
  // Where the engine's entries are the correct ones, the sums already formed serve for the margin
  // test as well.
  const bool platformCorrect = c == cc && s == cs;
  Object3D object{};
  object.angleZ = static_cast<int16_t>(angle);
  for (int a = aFrom; a <= aTo; ++a) {
    // The products with a, formed as the engine forms them (once per sum).
    const double ca = c * a, sa = s * a, cca = cc * a, csa = cs * a;
    const long double cla = cl * a, sla = sl * a;
    for (int first = -radius; first <= radius; first += kBatchVertices) {
      const int count = std::min<int>(kBatchVertices, radius - first + 1);
      FaceBatch v{};
      // A batch holds whole faces of three vertices, so the count is rounded up and the spare
      // places repeat the last value: 7 vertices make 3 faces, with places 7 and 8 copying place
      // 6. The spares aren't checked.
      v.faces = static_cast<int16_t>((count + 2) / 3);
      for (int k = 0; k < 3 * v.faces; ++k) {
        v.x[k] = a;
        v.y[k] = first + std::min(k, count - 1);
      }
      // Turns v in place. The inputs are gone afterwards, which is why b is worked out again from
      // first and k below.
      RotateBatch(&v, object);
      for (int k = 0; k < count; ++k) {
        const int b = first + k;
        const double dA = ca + s * b;
        const double dB = c * b - sa;
        // The engine's integers are the common reference: first the extended sums must truncate to
        // them, then the plain double sums.
        if (!TruncatesTo(cla + sl * b, v.x[k]) || !TruncatesTo(cl * b - sla, v.y[k]))
          tally->Fail(Describe("the engine's turn differs from extended", angle, a, b));
        if (static_cast<int32_t>(dA) != v.x[k] || static_cast<int32_t>(dB) != v.y[k])
          tally->Fail(Describe("the double turn differs from extended", angle, a, b));
        tally->checked += 2;
        // Nearness is judged with the correctly rounded table whatever the platform's own entries
        // are, so the choice of pairs doesn't depend on the C library.
        const bool near = platformCorrect
                              ? NearWhole(dA, kTurnMargin) || NearWhole(dB, kTurnMargin)
                              : NearWhole(cca + cs * b, kTurnMargin) || NearWhole(cc * b - csa, kTurnMargin);
        if (near) {
          ++tally->nearWhole;
          CheckNeighbourTables(angle, a, b, correct, tally, sensitive);
        }
      }
    }
  }
}

void ProveTurnsAllTables(int angle, int aFrom, int aTo, int radius, const CorrectTables& correct, Tally* tally,
                         std::vector<Sensitivity>* sensitive) {
  // Index 1 holds the correctly rounded entry, 0 and 2 its neighbours one ulp below and above.
  double cosines[3], sines[3];
  long double cosinesL[3], sinesL[3];
  for (int d = -1; d <= 1; ++d) {
    cosines[d + 1] = Step(correct.cosine[angle], d);
    sines[d + 1] = Step(correct.sine[angle], d);
    cosinesL[d + 1] = cosines[d + 1];
    sinesL[d + 1] = sines[d + 1];
  }
  for (int a = aFrom; a <= aTo; ++a) {
    for (int b = -radius; b <= radius; ++b) {
      const auto refA = static_cast<int32_t>(cosines[1] * a + sines[1] * b);
      const auto refB = static_cast<int32_t>(cosines[1] * b - sines[1] * a);
      // The fast path: all nine tables, both coordinates and both precisions are held against one
      // reference, and the first mismatch ends the comparing.
      bool alike = true;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          alike = alike && static_cast<int32_t>(cosines[i] * a + sines[j] * b) == refA &&
                  static_cast<int32_t>(cosines[i] * b - sines[j] * a) == refB &&
                  TruncatesTo(cosinesL[i] * a + sinesL[j] * b, refA) &&
                  TruncatesTo(cosinesL[i] * b - sinesL[j] * a, refB);
        }
      }
      if (alike) {
        tally->neighbourChecks += 36;
      } else {
        // Repeats the pair the slow way to tell a failure from a sensitivity. It adds the same 36
        // checks itself, so the total doesn't depend on the path taken.
        CheckNeighbourTables(angle, a, b, correct, tally, sensitive);
      }
    }
  }
}

void ProveProjection(int zFrom, int zTo, Tally* tally) {
  for (int z = zFrom; z <= zTo; ++z) {
    // The added half keeps the divisor off zero at the eye's own depth: with z equal to viewerZ, d
    // is 0.5.
    const double d = (static_cast<double>(z) - viewerZ) + 0.5;
    const long double dl = (static_cast<long double>(z) - viewerZ) + 0.5L;
    for (int first = -32768; first <= 32767; first += kBatchVertices) {
      const int count = std::min<int>(kBatchVertices, 32767 - first + 1);
      FaceBatch v{};
      v.faces = static_cast<int16_t>((count + 2) / 3);
      for (int k = 0; k < 3 * v.faces; ++k) {
        // x and y get the same values, so one sweep covers both axes, which differ just in the
        // centre added.
        v.x[k] = v.y[k] = first + std::min(k, count - 1);
        v.z[k] = z;
      }
      int16_t sx[kBatchVertices], sy[kBatchVertices];
      ProjectBatch(v, sx, sy);
      for (int k = 0; k < count; ++k) {
        const int x = first + k;
        const double q = static_cast<double>(focal) * x / d;
        const long double ql = static_cast<long double>(focal) * x / dl;
        const double vx = q + centreX;
        const double vy = q + centreY;
        const auto kx = static_cast<int32_t>(vx);
        const auto ky = static_cast<int32_t>(vy);
        // Links the double result to the extended one; the next test links the engine to the
        // double one. In these messages the depth stands in the angle's place and x fills both
        // places of the pair.
        if (!TruncatesTo(ql + centreX, kx) || !TruncatesTo(ql + centreY, ky))
          tally->Fail(Describe("the double projection differs from extended", z, x, x));
        // The engine delivers 16-bit coordinates, so the expected value is cut to its low 16 bits:
        // 40000 is compared as -25536.
        if (static_cast<int16_t>(static_cast<uint16_t>(kx)) != sx[k] ||
            static_cast<int16_t>(static_cast<uint16_t>(ky)) != sy[k])
          tally->Fail(Describe("the engine's projection differs from extended", z, x, x));
        tally->checked += 2;
        if (NearWhole(vx, ProjectionMargin(vx, centreX)) || NearWhole(vy, ProjectionMargin(vy, centreY)))
          ++tally->nearWhole;
      }
    }
  }
}

}  // namespace firedemo::proofs
