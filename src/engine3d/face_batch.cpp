// The face transform for a batch of faces, lane by lane in double, unsure lanes redone one by one.
#include "engine3d/face_batch.h"

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "engine3d/engine.h"
#include "engine3d/visibility.h"
#include "image/vector_inline.h"

// The kernels are written once in the compilers' portable vector types;
// x86-64 builds also compile them for AVX2, taken when the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#define FIREDEMO_FACE_BATCH_AVX2 1
#else
#define FIREDEMO_FACE_BATCH_AVX2 0
#endif

namespace firedemo {

bool faceBatchAvx2 = true;

namespace {

// A group of L double lanes: two (one register of SSE2, NEON or SIMD128)
// or four (one of AVX2). GCC takes a vector wider than the target's
// registers piece by piece, and Emscripten's compiler converts four lanes
// to integers lane by lane: four there took twice the time of two (a
// batch's turn 2.4 us against 1.2 us under Node), four lanes in SSE2 2.6
// times (2.5 us against 0.9 us natively).
template <int L>
struct Lanes;
template <>
struct Lanes<2> {
  typedef double Doubles __attribute__((vector_size(16)));
  // All ones in a lane where true, in 32-bit halves: as 64-bit lanes GCC
  // makes the operations on them lane by lane without SSE4.
  typedef int32_t Mask __attribute__((vector_size(16)));
  static constexpr size_t kInts = 8;  // bytes of the 32-bit values
};
template <>
struct Lanes<4> {
  typedef double Doubles __attribute__((vector_size(32)));
  typedef int32_t Mask __attribute__((vector_size(32)));
  static constexpr size_t kInts = 16;
};
// Their integers in one 128-bit register, lanes past L unused.
typedef int32_t Ints __attribute__((vector_size(16)));
typedef uint32_t Unsigneds __attribute__((vector_size(16)));
typedef int16_t Shorts __attribute__((vector_size(8)));

// Every lane x (x - +0.0 is x, -0.0 included).
template <typename Doubles>
FIREDEMO_VECTOR_INLINE Doubles Splat(double x) {
  return x - Doubles{};
}

// The first L lanes as doubles: one conversion. GCC makes one of this lane
// by lane form, but two halves (or one lane at a time) of
// __builtin_convertvector; Clang makes one of that, but lanes of this.
template <int L, size_t... I>
FIREDEMO_VECTOR_INLINE typename Lanes<L>::Doubles Widen(Ints v, std::index_sequence<I...>) {
#if defined(__clang__)
  return __builtin_convertvector(__builtin_shufflevector(v, v, I...), typename Lanes<L>::Doubles);
#else
  return typename Lanes<L>::Doubles{static_cast<double>(v[I])...};
#endif
}
template <int L>
FIREDEMO_VECTOR_INLINE typename Lanes<L>::Doubles Widen(Ints v) {
  return Widen<L>(v, std::make_index_sequence<L>());
}

// L values from p, the other lanes 0: one load of their bytes.
template <int L>
FIREDEMO_VECTOR_INLINE Ints LoadInts(const int32_t* p) {
  typedef uint64_t Words __attribute__((vector_size(16)));
  Words words = {};
  std::memcpy(&words, p, Lanes<L>::kInts);
  return reinterpret_cast<Ints>(words);
}

template <int L>
FIREDEMO_VECTOR_INLINE typename Lanes<L>::Doubles LoadLanes(const int32_t* p) {
  return Widen<L>(LoadInts<L>(p));
}

// fabs of every lane.
template <typename Doubles, size_t... I>
FIREDEMO_VECTOR_INLINE Doubles Abs(Doubles v, std::index_sequence<I...>) {
  return Doubles{std::fabs(v[I])...};
}
template <typename Doubles>
FIREDEMO_VECTOR_INLINE Doubles Abs(Doubles v) {
  return Abs(v, std::make_index_sequence<sizeof(Doubles) / sizeof(double)>());
}

// A comparison's lanes as a Mask.
template <int L, typename Compared>
FIREDEMO_VECTOR_INLINE typename Lanes<L>::Mask AsMask(Compared compared) {
  return reinterpret_cast<typename Lanes<L>::Mask>(compared);
}

// True when every lane is set: of four, the two halves of the mask
// together first, then the two 64-bit lanes.
template <int L>
FIREDEMO_VECTOR_INLINE bool AllLanes(typename Lanes<L>::Mask m) {
  typedef uint64_t Words __attribute__((vector_size(16)));
  Words words;
  if constexpr (L == 4) {
    words =
        reinterpret_cast<Words>(__builtin_shufflevector(m, m, 0, 1, 2, 3) & __builtin_shufflevector(m, m, 4, 5, 6, 7));
  } else {
    words = reinterpret_cast<Words>(m);
  }
  return (words[0] & words[1]) == ~uint64_t{0};
}

// Bit j for each lane j not set.
template <int L>
FIREDEMO_VECTOR_INLINE int UnsetBits(typename Lanes<L>::Mask m) {
  int bits = 0;
  for (int j = 0; j < L; ++j) bits |= static_cast<int>(~m[2 * j] & 1) << j;
  return bits;
}

// TruncateClearOfWhole for a group of lanes: the truncations of the lanes
// clear of every nonzero whole number by more than the margin (and inside
// 32 bits), which *sure marks; the others hold any value, to be formed
// again. Only the low 16 bits are kept, by the callers.
template <int L>
FIREDEMO_VECTOR_INLINE Ints TruncateLanes(typename Lanes<L>::Doubles value, typename Lanes<L>::Doubles margin,
                                          typename Lanes<L>::Mask* sure) {
  using Doubles = typename Lanes<L>::Doubles;
  using Mask = typename Lanes<L>::Mask;
  const Doubles nearest = (value + 0x1.8p52) - 0x1.8p52;
  const Mask inside = AsMask<L>(Abs(value) < 2147483648.0);  // false for NaN
  const Mask near = AsMask<L>(nearest != 0.0) & AsMask<L>(Abs(value - nearest) <= margin);
  *sure = inside & ~near;
#if defined(__wasm_simd128__)
  // WebAssembly's conversion of two lanes saturates (NaN gives 0), so any
  // lane converts as it is. Emscripten's compiler makes two conversions of
  // one of __builtin_convertvector: with it, PrepareObject took 8.78 us
  // under Node against 6.18 us with this one (firedemo-kernels-timer), and
  // PrepareObject and DrawObject 37.9 us against 33.6 us.
  static_assert(L == 2, "one SIMD128 register");
  return wasm_i32x4_trunc_sat_f64x2_zero(reinterpret_cast<v128_t>(value));
#else
  // The unsure lanes 0, so that they convert without overflow.
  const Doubles kept = reinterpret_cast<Doubles>(reinterpret_cast<Mask>(value) & *sure);
  if constexpr (L == 4) {
    return __builtin_convertvector(kept, Ints);
  } else {
    return __builtin_convertvector(__builtin_shufflevector(kept, kept, 0, 1, 0, 1), Ints);  // lanes 2, 3 unused
  }
#endif
}

// The low 16 bits, with their sign.
FIREDEMO_VECTOR_INLINE Ints Low16(Ints v) { return reinterpret_cast<Ints>(reinterpret_cast<Unsigneds>(v) << 16) >> 16; }

// The low 16 bits of L lanes stored, by one conversion; but for two lanes
// on SSE2 without SSE4, where 32-bit lanes narrow by a chain of unpackings,
// one by one (a projection 0.85 us against 0.59 us).
template <int L>
FIREDEMO_VECTOR_INLINE void StoreLow16(int16_t* to, Ints v) {
#if defined(__SSE2__) && !defined(__SSE4_1__)
  if constexpr (L == 2) {
    to[0] = static_cast<int16_t>(v[0]);
    to[1] = static_cast<int16_t>(v[1]);
    return;
  }
#endif
  const Shorts shorts = __builtin_convertvector(v, Shorts);
  std::memcpy(to, &shorts, 2 * L);
}

// A group of lanes of a turn unsure of their truncation: its first lane,
// and bits of the unsure lanes from it on.
struct TurnRedo {
  int16_t k;
  int16_t lanes;
};

// The end of an in-place turn: the unsure lanes turned face by face from
// their old values, then lanes from..n-1.
void FinishTurn(const TurnRedo* redo, int16_t redos, const int32_t* oldA, const int32_t* oldB, int32_t* a, int32_t* b,
                int16_t from, int16_t n, double c, double s) {
  for (int16_t i = 0; i < redos; ++i) {
    for (int j = 0; redo[i].lanes >> j != 0; ++j) {
      if ((redo[i].lanes >> j & 1) == 0) continue;
      const int16_t k = static_cast<int16_t>(redo[i].k + j);
      a[k] = TurnedCoordinate(c, static_cast<int16_t>(oldA[k]), s, static_cast<int16_t>(oldB[k]));
      b[k] = TurnedCoordinate(c, static_cast<int16_t>(oldB[k]), -s, static_cast<int16_t>(oldA[k]));
    }
  }
  for (int16_t k = from; k < n; ++k) {
    const int16_t oldA = static_cast<int16_t>(a[k]);
    const int16_t oldB = static_cast<int16_t>(b[k]);
    a[k] = TurnedCoordinate(c, oldA, s, oldB);
    b[k] = TurnedCoordinate(c, oldB, -s, oldA);
  }
}

// One turn of the pairs (a, b) of n lanes in place, a group of lanes at a
// time: a <- T(c*a + s*b), b <- T(c*b - s*a). A lane unsure of its
// truncation is turned face by face after the loop (from its old values,
// kept aside), as are the lanes past the last group: no call in the loop,
// so its constants stay in registers.
template <int L>
FIREDEMO_VECTOR_INLINE void TurnLanes(int32_t* a, int32_t* b, int16_t n, double c, double s) {
  using Doubles = typename Lanes<L>::Doubles;
  using Mask = typename Lanes<L>::Mask;
  const double minusS = -s;  // negating a product is exact
  const Doubles margin = Splat<Doubles>(kTurnMargin);
  int32_t oldA[kBatchVertices], oldB[kBatchVertices];
  TurnRedo redo[kBatchVertices / L];
  int16_t redos = 0;
  int32_t k = 0;
  for (; k + L <= n; k += L) {
    const Ints rawA = LoadInts<L>(a + k);
    const Ints rawB = LoadInts<L>(b + k);
    std::memcpy(oldA + k, &rawA, Lanes<L>::kInts);
    std::memcpy(oldB + k, &rawB, Lanes<L>::kInts);
    const Doubles wideA = Widen<L>(rawA);
    const Doubles wideB = Widen<L>(rawB);
    Mask sureA, sureB;
    const Ints newA = Low16(TruncateLanes<L>(c * wideA + s * wideB, margin, &sureA));
    const Ints newB = Low16(TruncateLanes<L>(c * wideB + minusS * wideA, margin, &sureB));
    std::memcpy(a + k, &newA, Lanes<L>::kInts);
    std::memcpy(b + k, &newB, Lanes<L>::kInts);
    if (!AllLanes<L>(sureA & sureB)) {
      redo[redos++] = {static_cast<int16_t>(k), static_cast<int16_t>(UnsetBits<L>(sureA & sureB))};
    }
  }
  FinishTurn(redo, redos, oldA, oldB, a, b, static_cast<int16_t>(k), n, c, s);
}

// A group of lanes of a projection unsure of their truncation: its first
// lane, and bits of the unsure x and y from it on.
struct ProjectionRedo {
  int16_t k;
  uint8_t x, y;
};

// The end of a projection by lanes: the unsure coordinates formed by
// ScreenX and ScreenY, then lanes from..n-1.
void FinishProjection(const FaceBatch& batch, int16_t* sx, int16_t* sy, const ProjectionRedo* redo, int16_t redos,
                      int16_t from, int16_t n) {
  for (int16_t i = 0; i < redos; ++i) {
    const int16_t first = redo[i].k;
    for (int j = 0; (redo[i].x | redo[i].y) >> j != 0; ++j) {
      const int16_t z = static_cast<int16_t>(batch.z[first + j]);
      if ((redo[i].x >> j & 1) != 0) sx[first + j] = ScreenX(static_cast<int16_t>(batch.x[first + j]), z);
      if ((redo[i].y >> j & 1) != 0) sy[first + j] = ScreenY(static_cast<int16_t>(batch.y[first + j]), z);
    }
  }
  for (int16_t k = from; k < n; ++k) {
    const int16_t z = static_cast<int16_t>(batch.z[k]);
    sx[k] = ScreenX(static_cast<int16_t>(batch.x[k]), z);
    sy[k] = ScreenY(static_cast<int16_t>(batch.y[k]), z);
  }
}

// The projection of n lanes, a group at a time: the arithmetic of ScreenX
// and ScreenY operation for operation; a coordinate unsure of its
// truncation is formed by them after the loop, as are the lanes past the
// last group.
template <int L>
FIREDEMO_VECTOR_INLINE void ProjectLanes(const FaceBatch& batch, int16_t* sx, int16_t* sy, int16_t n) {
  using Doubles = typename Lanes<L>::Doubles;
  using Mask = typename Lanes<L>::Mask;
  const double scale = focal;
  const double eye = viewerZ;
  const double bias = 0.5f;
  const double cx = centreX;
  const double cy = centreY;
  const double spanX = 2.0 * std::abs(centreX);
  const double spanY = 2.0 * std::abs(centreY);
  ProjectionRedo redo[kBatchVertices / L];
  int16_t redos = 0;
  int32_t k = 0;
  for (; k + L <= n; k += L) {
    const Doubles d = (LoadLanes<L>(batch.z + k) - eye) + bias;
    const Doubles x = scale * LoadLanes<L>(batch.x + k) / d + cx;
    const Doubles y = scale * LoadLanes<L>(batch.y + k) / d + cy;
    Mask sureX, sureY;
    // ProjectionMargin, spelt out for the lanes.
    const Ints wx = TruncateLanes<L>(x, (Abs(x) + spanX + 1.0) * 0x1p-50, &sureX);
    const Ints wy = TruncateLanes<L>(y, (Abs(y) + spanY + 1.0) * 0x1p-50, &sureY);
    StoreLow16<L>(sx + k, wx);
    StoreLow16<L>(sy + k, wy);
    if (!AllLanes<L>(sureX & sureY)) {
      redo[redos++] = {static_cast<int16_t>(k), static_cast<uint8_t>(UnsetBits<L>(sureX)),
                       static_cast<uint8_t>(UnsetBits<L>(sureY))};
    }
  }
  FinishProjection(batch, sx, sy, redo, redos, static_cast<int16_t>(k), n);
}

void TurnDefault(int32_t* a, int32_t* b, int16_t n, double c, double s) { TurnLanes<2>(a, b, n, c, s); }
void ProjectDefault(const FaceBatch& batch, int16_t* sx, int16_t* sy, int16_t n) { ProjectLanes<2>(batch, sx, sy, n); }

#if FIREDEMO_FACE_BATCH_AVX2
__attribute__((target("avx2"))) void TurnAvx2(int32_t* a, int32_t* b, int16_t n, double c, double s) {
  TurnLanes<4>(a, b, n, c, s);
}
__attribute__((target("avx2"))) void ProjectAvx2(const FaceBatch& batch, int16_t* sx, int16_t* sy, int16_t n) {
  ProjectLanes<4>(batch, sx, sy, n);
}

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return faceBatchAvx2 && has;
}
#endif

}  // namespace

void RotateBatch(FaceBatch* batch, const Object3D& object) {
  const int16_t n = static_cast<int16_t>(3 * batch->faces);
  auto turn = [&](int32_t* a, int32_t* b, int16_t angle) {
    const double c = cosTable[angle];
    const double s = sinTable[angle];
#if FIREDEMO_FACE_BATCH_AVX2
    if (UseAvx2()) return TurnAvx2(a, b, n, c, s);
#endif
    TurnDefault(a, b, n, c, s);
  };
  // The order and the pairs of RotateFace.
  if (object.angleZ != 0) turn(batch->x, batch->y, object.angleZ);
  if (object.angleY != 0) turn(batch->z, batch->x, object.angleY);
  if (object.angleX != 0) turn(batch->y, batch->z, object.angleX);
}

void TranslateBatch(FaceBatch* batch, const Object3D& object) {
  const int16_t n = static_cast<int16_t>(3 * batch->faces);
  for (int16_t k = 0; k < n; ++k) {
    batch->x[k] = static_cast<int16_t>(batch->x[k] + object.offsetX);
    batch->y[k] = static_cast<int16_t>(batch->y[k] + object.offsetY);
    batch->z[k] = static_cast<int16_t>(batch->z[k] + object.offsetZ);
  }
}

void ProjectBatch(const FaceBatch& batch, int16_t sx[kBatchVertices], int16_t sy[kBatchVertices]) {
  const int16_t n = static_cast<int16_t>(3 * batch.faces);
#if FIREDEMO_FACE_BATCH_AVX2
  if (UseAvx2()) return ProjectAvx2(batch, sx, sy, n);
#endif
  ProjectDefault(batch, sx, sy, n);
}

}  // namespace firedemo
