// The face transform for a batch of faces, lane by lane in double, exact lanes redone one by one.
#include "engine3d/face_batch.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine3d/engine.h"
#include "engine3d/visibility.h"

// x86-64 processors with AVX2 take the lanes four at a time in place,
// chosen when the program runs; the others two at a time (SSE2) or as the
// compiler vectorises the plain loops.
#if defined(__x86_64__) && defined(__GNUC__)
#define FIREDEMO_FACE_BATCH_AVX2 1
#else
#define FIREDEMO_FACE_BATCH_AVX2 0
#endif

namespace firedemo {

bool faceBatchAvx2 = true;

namespace {

#if defined(__SSE2__)
// Two lanes of LaneTruncate: the truncations, as two 16-bit values widened
// to 32 bits in the low half, and the unsure lanes as bits 0 and 1.
inline __m128i TruncatePair(__m128d value, __m128d margin, int* unsure) {
  const __m128d magic = _mm_set1_pd(0x1.8p52);
  const __m128d absMask = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
  const __m128d nearest = _mm_sub_pd(_mm_add_pd(value, magic), magic);
  const __m128d inside = _mm_cmplt_pd(_mm_and_pd(value, absMask), _mm_set1_pd(2147483648.0));  // false for NaN
  const __m128d near = _mm_and_pd(_mm_cmpneq_pd(nearest, _mm_setzero_pd()),
                                  _mm_cmple_pd(_mm_and_pd(_mm_sub_pd(value, nearest), absMask), margin));
  const __m128d sure = _mm_andnot_pd(near, inside);
  *unsure = _mm_movemask_pd(sure) ^ 3;
  const __m128i whole = _mm_cvttpd_epi32(_mm_and_pd(value, sure));  // unsure lanes convert 0
  return _mm_srai_epi32(_mm_slli_epi32(whole, 16), 16);             // the low 16 bits, with their sign
}

inline __m128d LoadPair(const int32_t* p) {
  return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline void StorePair(int32_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
#endif

#if !defined(__wasm_simd128__)  // WebAssembly turns and projects by its own kernels
// TruncateClearOfWhole in a form without branches, for loops over lanes:
// the truncation when the value is clear of every nonzero whole number by
// more than the margin (and inside 32 bits), with *unsure 0; else 0, with
// *unsure 1.
inline int32_t LaneTruncate(double value, double margin, uint8_t* unsure) {
  const double nearest = (value + 0x1.8p52) - 0x1.8p52;
  const bool outside = !(std::fabs(value) < 2147483648.0);
  const bool near = (nearest != 0) & (std::fabs(value - nearest) <= margin);
  const bool isUnsure = outside | near;
  *unsure = static_cast<uint8_t>(isUnsure);
  const double kept = isUnsure ? 0.0 : value;  // converts without overflow
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(kept)));
}

// Lanes from..n-1 of one turn, in double, a loop the compiler runs several
// lanes wide: each lane's results, and *unsure set where they must be
// formed again.
inline void TurnLanes(const int32_t* __restrict a, const int32_t* __restrict b, int32_t* __restrict newA,
                      int32_t* __restrict newB, uint8_t* __restrict unsure, int16_t from, int16_t n, double c,
                      double s) {
  const double minusS = -s;  // negating a product is exact
  for (int16_t k = from; k < n; ++k) {
    uint8_t unsureA, unsureB;
    const double oldA = a[k];
    const double oldB = b[k];
    newA[k] = LaneTruncate(c * oldA + s * oldB, kTurnMargin, &unsureA);
    newB[k] = LaneTruncate(c * oldB + minusS * oldA, kTurnMargin, &unsureB);
    unsure[k] = static_cast<uint8_t>(unsureA | unsureB);
  }
}

// Lanes from..n-1 of the projection, the arithmetic of ScreenX and ScreenY
// operation for operation; bit 0 of *unsure for x, bit 1 for y.
inline void ProjectLanes(const FaceBatch& batch, int16_t* __restrict sx, int16_t* __restrict sy,
                         uint8_t* __restrict unsure, int16_t from, int16_t n) {
  const double scale = focal;
  const double eye = viewerZ;
  const double bias = 0.5f;
  const double cx = centreX;
  const double cy = centreY;
  const double spanX = 2.0 * std::abs(centreX);
  const double spanY = 2.0 * std::abs(centreY);
  for (int16_t k = from; k < n; ++k) {
    const double d = (static_cast<double>(batch.z[k]) - eye) + bias;
    const double x = scale * batch.x[k] / d + cx;
    const double y = scale * batch.y[k] / d + cy;
    uint8_t unsureX, unsureY;
    // ProjectionMargin, spelt out so that the loop needs no call.
    sx[k] = static_cast<int16_t>(LaneTruncate(x, (std::fabs(x) + spanX + 1.0) * 0x1p-50, &unsureX));
    sy[k] = static_cast<int16_t>(LaneTruncate(y, (std::fabs(y) + spanY + 1.0) * 0x1p-50, &unsureY));
    unsure[k] = static_cast<uint8_t>(unsureX | unsureY << 1);
  }
}
#endif

// A group of lanes of an in-place turn unsure of their truncation (bits of
// `lanes` from lane k on), with their values before the turn.
struct TurnRedo {
  int16_t k;
  int16_t lanes;
  int32_t a[4], b[4];
};

// The end of an in-place turn: the unsure lanes turned face by face from
// their old values, then lanes from..n-1.
void FinishTurn(const TurnRedo* redo, int16_t redos, int32_t* a, int32_t* b, int16_t from, int16_t n, double c,
                double s) {
  for (int16_t i = 0; i < redos; ++i) {
    const TurnRedo& r = redo[i];
    for (int j = 0; j < 4; ++j) {
      if ((r.lanes >> j & 1) == 0) continue;
      a[r.k + j] = TurnedCoordinate(c, static_cast<int16_t>(r.a[j]), s, static_cast<int16_t>(r.b[j]));
      b[r.k + j] = TurnedCoordinate(c, static_cast<int16_t>(r.b[j]), -s, static_cast<int16_t>(r.a[j]));
    }
  }
  for (int16_t k = from; k < n; ++k) {
    const int16_t oldA = static_cast<int16_t>(a[k]);
    const int16_t oldB = static_cast<int16_t>(b[k]);
    a[k] = TurnedCoordinate(c, oldA, s, oldB);
    b[k] = TurnedCoordinate(c, oldB, -s, oldA);
  }
}

// A group of lanes of a projection unsure of their truncation: its first
// lane, and bits of the unsure x and y from it on.
inline uint32_t ProjectionRedo(int16_t k, int unsureX, int unsureY) {
  return static_cast<uint32_t>(k | unsureX << 10 | unsureY << 14);
}

// The end of a projection by lanes: the unsure coordinates formed by
// ScreenX and ScreenY, then lanes from..n-1.
void FinishProjection(const FaceBatch& batch, int16_t* sx, int16_t* sy, const uint32_t* redo, int16_t redos,
                      int16_t from, int16_t n) {
  for (int16_t i = 0; i < redos; ++i) {
    const int16_t first = static_cast<int16_t>(redo[i] & 0x3FF);
    for (int j = 0; j < 4; ++j) {
      const int16_t z = static_cast<int16_t>(batch.z[first + j]);
      if ((redo[i] >> (10 + j) & 1) != 0) sx[first + j] = ScreenX(static_cast<int16_t>(batch.x[first + j]), z);
      if ((redo[i] >> (14 + j) & 1) != 0) sy[first + j] = ScreenY(static_cast<int16_t>(batch.y[first + j]), z);
    }
  }
  for (int16_t k = from; k < n; ++k) {
    const int16_t z = static_cast<int16_t>(batch.z[k]);
    sx[k] = ScreenX(static_cast<int16_t>(batch.x[k]), z);
    sy[k] = ScreenY(static_cast<int16_t>(batch.y[k]), z);
  }
}

#if defined(__wasm_simd128__)
// Two lanes of LaneTruncate in WebAssembly's vectors, as TruncatePair.
inline v128_t TruncatePairSimd128(v128_t value, v128_t margin, int* unsure) {
  const v128_t magic = wasm_f64x2_splat(0x1.8p52);
  const v128_t nearest = wasm_f64x2_sub(wasm_f64x2_add(value, magic), magic);
  const v128_t inside = wasm_f64x2_lt(wasm_f64x2_abs(value), wasm_f64x2_splat(2147483648.0));  // false for NaN
  const v128_t near = wasm_v128_and(wasm_f64x2_ne(nearest, wasm_f64x2_splat(0.0)),
                                    wasm_f64x2_le(wasm_f64x2_abs(wasm_f64x2_sub(value, nearest)), margin));
  const v128_t sure = wasm_v128_andnot(inside, near);
  *unsure = static_cast<int>(wasm_i64x2_bitmask(sure)) ^ 3;
  const v128_t whole = wasm_i32x4_trunc_sat_f64x2_zero(wasm_v128_and(value, sure));  // unsure lanes convert 0
  return wasm_i32x4_shr(wasm_i32x4_shl(whole, 16), 16);                              // the low 16 bits, with their sign
}

// One turn of n lanes in place, two at a time, in WebAssembly's vectors; as
// TurnInPlaceAvx2.
void TurnInPlaceSimd128(int32_t* a, int32_t* b, int16_t n, double c, double s) {
  const v128_t cc = wasm_f64x2_splat(c);
  const v128_t ss = wasm_f64x2_splat(s);
  const v128_t ms = wasm_f64x2_splat(-s);
  const v128_t margin = wasm_f64x2_splat(kTurnMargin);
  TurnRedo redo[kBatchVertices / 2];
  int16_t redos = 0;
  int16_t k = 0;
  for (; k + 2 <= n; k += 2) {
    const v128_t rawA = wasm_v128_load64_zero(a + k);
    const v128_t rawB = wasm_v128_load64_zero(b + k);
    const v128_t oldA = wasm_f64x2_convert_low_i32x4(rawA);
    const v128_t oldB = wasm_f64x2_convert_low_i32x4(rawB);
    int unsureA, unsureB;
    const v128_t newA =
        TruncatePairSimd128(wasm_f64x2_add(wasm_f64x2_mul(cc, oldA), wasm_f64x2_mul(ss, oldB)), margin, &unsureA);
    const v128_t newB =
        TruncatePairSimd128(wasm_f64x2_add(wasm_f64x2_mul(cc, oldB), wasm_f64x2_mul(ms, oldA)), margin, &unsureB);
    wasm_v128_store64_lane(a + k, newA, 0);
    wasm_v128_store64_lane(b + k, newB, 0);
    if ((unsureA | unsureB) != 0) {
      TurnRedo& r = redo[redos++];
      r.k = k;
      r.lanes = static_cast<int16_t>(unsureA | unsureB);
      wasm_v128_store64_lane(r.a, rawA, 0);
      wasm_v128_store64_lane(r.b, rawB, 0);
    }
  }
  FinishTurn(redo, redos, a, b, k, n, c, s);
}

// The projection of n lanes, two at a time, in WebAssembly's vectors; as
// ProjectAvx2.
void ProjectSimd128(const FaceBatch& batch, int16_t* sx, int16_t* sy, int16_t n) {
  const v128_t scales = wasm_f64x2_splat(focal);
  const v128_t eyes = wasm_f64x2_splat(viewerZ);
  const v128_t biases = wasm_f64x2_splat(0.5f);
  const v128_t cxs = wasm_f64x2_splat(centreX);
  const v128_t cys = wasm_f64x2_splat(centreY);
  const v128_t one = wasm_f64x2_splat(1.0);
  const v128_t ulp = wasm_f64x2_splat(0x1p-50);
  const v128_t spanX = wasm_f64x2_splat(2.0 * std::abs(centreX));
  const v128_t spanY = wasm_f64x2_splat(2.0 * std::abs(centreY));
  uint32_t redo[kBatchVertices / 2];
  int16_t redos = 0;
  int16_t k = 0;
  for (; k + 2 <= n; k += 2) {
    const v128_t d =
        wasm_f64x2_add(wasm_f64x2_sub(wasm_f64x2_convert_low_i32x4(wasm_v128_load64_zero(batch.z + k)), eyes), biases);
    const v128_t x = wasm_f64x2_add(
        wasm_f64x2_div(wasm_f64x2_mul(scales, wasm_f64x2_convert_low_i32x4(wasm_v128_load64_zero(batch.x + k))), d),
        cxs);
    const v128_t y = wasm_f64x2_add(
        wasm_f64x2_div(wasm_f64x2_mul(scales, wasm_f64x2_convert_low_i32x4(wasm_v128_load64_zero(batch.y + k))), d),
        cys);
    // ProjectionMargin
    const v128_t marginX = wasm_f64x2_mul(wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_abs(x), spanX), one), ulp);
    const v128_t marginY = wasm_f64x2_mul(wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_abs(y), spanY), one), ulp);
    int unsureX, unsureY;
    const v128_t wx = TruncatePairSimd128(x, marginX, &unsureX);
    const v128_t wy = TruncatePairSimd128(y, marginY, &unsureY);
    sx[k] = static_cast<int16_t>(wasm_i32x4_extract_lane(wx, 0));
    sx[k + 1] = static_cast<int16_t>(wasm_i32x4_extract_lane(wx, 1));
    sy[k] = static_cast<int16_t>(wasm_i32x4_extract_lane(wy, 0));
    sy[k + 1] = static_cast<int16_t>(wasm_i32x4_extract_lane(wy, 1));
    if ((unsureX | unsureY) != 0) redo[redos++] = ProjectionRedo(k, unsureX, unsureY);
  }
  FinishProjection(batch, sx, sy, redo, redos, k, n);
}
#endif

#if FIREDEMO_FACE_BATCH_AVX2
// Four lanes of LaneTruncate, as TruncatePair does two.
__attribute__((target("avx2"))) inline __m128i TruncateQuad(__m256d value, __m256d margin, int* unsure) {
  const __m256d magic = _mm256_set1_pd(0x1.8p52);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(value, magic), magic);
  const __m256d inside = _mm256_cmp_pd(_mm256_and_pd(value, absMask), _mm256_set1_pd(2147483648.0), _CMP_LT_OQ);
  const __m256d near =
      _mm256_and_pd(_mm256_cmp_pd(nearest, _mm256_setzero_pd(), _CMP_NEQ_UQ),
                    _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(value, nearest), absMask), margin, _CMP_LE_OQ));
  const __m256d sure = _mm256_andnot_pd(near, inside);
  *unsure = _mm256_movemask_pd(sure) ^ 15;
  const __m128i whole = _mm256_cvttpd_epi32(_mm256_and_pd(value, sure));  // unsure lanes convert 0
  return _mm_srai_epi32(_mm_slli_epi32(whole, 16), 16);                   // the low 16 bits, with their sign
}

__attribute__((target("avx2"))) inline __m256d LoadQuad(const int32_t* p) {
  return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// One turn of n lanes in place, four at a time, for processors with AVX2.
// A lane unsure of its truncation is turned face by face after the loop
// (from its old values, kept aside), as are the lanes past the last four:
// no call in the loop, so its constants stay in registers.
__attribute__((target("avx2"))) void TurnInPlaceAvx2(int32_t* a, int32_t* b, int16_t n, double c, double s) {
  const __m256d cc = _mm256_set1_pd(c);
  const __m256d ss = _mm256_set1_pd(s);
  const __m256d ms = _mm256_set1_pd(-s);
  const __m256d margin = _mm256_set1_pd(kTurnMargin);
  TurnRedo redo[kBatchVertices / 4];
  int16_t redos = 0;
  int16_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m128i rawA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i rawB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    const __m256d oldA = _mm256_cvtepi32_pd(rawA);
    const __m256d oldB = _mm256_cvtepi32_pd(rawB);
    int unsureA, unsureB;
    const __m128i newA =
        TruncateQuad(_mm256_add_pd(_mm256_mul_pd(cc, oldA), _mm256_mul_pd(ss, oldB)), margin, &unsureA);
    const __m128i newB =
        TruncateQuad(_mm256_add_pd(_mm256_mul_pd(cc, oldB), _mm256_mul_pd(ms, oldA)), margin, &unsureB);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + k), newA);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + k), newB);
    if ((unsureA | unsureB) != 0) {
      TurnRedo& r = redo[redos++];
      r.k = k;
      r.lanes = static_cast<int16_t>(unsureA | unsureB);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.a), rawA);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.b), rawB);
    }
  }
  FinishTurn(redo, redos, a, b, k, n, c, s);
}

// The projection of n lanes, four at a time, for processors with AVX2: the
// arithmetic of ScreenX and ScreenY operation for operation; a coordinate
// unsure of its truncation is formed by them after the loop, as are the
// lanes past the last four.
__attribute__((target("avx2"))) void ProjectAvx2(const FaceBatch& batch, int16_t* sx, int16_t* sy, int16_t n) {
  const __m256d scales = _mm256_set1_pd(focal);
  const __m256d eyes = _mm256_set1_pd(viewerZ);
  const __m256d biases = _mm256_set1_pd(0.5f);
  const __m256d cxs = _mm256_set1_pd(centreX);
  const __m256d cys = _mm256_set1_pd(centreY);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d ulp = _mm256_set1_pd(0x1p-50);
  const __m256d spanX = _mm256_set1_pd(2.0 * std::abs(centreX));
  const __m256d spanY = _mm256_set1_pd(2.0 * std::abs(centreY));
  uint32_t redo[kBatchVertices / 4];
  int16_t redos = 0;
  int16_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256d d = _mm256_add_pd(_mm256_sub_pd(LoadQuad(batch.z + k), eyes), biases);
    const __m256d x = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(scales, LoadQuad(batch.x + k)), d), cxs);
    const __m256d y = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(scales, LoadQuad(batch.y + k)), d), cys);
    // ProjectionMargin
    const __m256d marginX = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_and_pd(x, absMask), spanX), one), ulp);
    const __m256d marginY = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_and_pd(y, absMask), spanY), one), ulp);
    int unsureX, unsureY;
    const __m128i wx = TruncateQuad(x, marginX, &unsureX);
    const __m128i wy = TruncateQuad(y, marginY, &unsureY);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(sx + k), _mm_packs_epi32(wx, wx));  // 16-bit values: no saturation
    _mm_storel_epi64(reinterpret_cast<__m128i*>(sy + k), _mm_packs_epi32(wy, wy));
    if ((unsureX | unsureY) != 0) redo[redos++] = ProjectionRedo(k, unsureX, unsureY);
  }
  FinishProjection(batch, sx, sy, redo, redos, k, n);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// One turn of the pairs (a, b) of n vertices: a <- T(c*a + s*b),
// b <- T(c*b - s*a). The unsure lanes are turned again face by face.
void TurnBatch(int32_t* __restrict a, int32_t* __restrict b, int16_t n, int16_t angle) {
  const double c = cosTable[angle];
  const double s = sinTable[angle];
#if FIREDEMO_FACE_BATCH_AVX2
  if (faceBatchAvx2 && HasAvx2()) {
    TurnInPlaceAvx2(a, b, n, c, s);
    return;
  }
#endif
#if defined(__wasm_simd128__)
  TurnInPlaceSimd128(a, b, n, c, s);
#else
  int32_t newA[kBatchVertices];
  int32_t newB[kBatchVertices];
  uint8_t unsure[kBatchVertices];
  auto again = [&](int16_t k) {
    const int16_t oldA = static_cast<int16_t>(a[k]);
    const int16_t oldB = static_cast<int16_t>(b[k]);
    newA[k] = TurnedCoordinate(c, oldA, s, oldB);
    newB[k] = TurnedCoordinate(c, oldB, -s, oldA);
  };
  int16_t k = 0;  // lanes before k are done, from k on they are marked
  {
#if defined(__SSE2__)
    const __m128d cc = _mm_set1_pd(c);
    const __m128d ss = _mm_set1_pd(s);
    const __m128d ms = _mm_set1_pd(-s);
    const __m128d margin = _mm_set1_pd(kTurnMargin);
    for (; k + 2 <= n; k += 2) {
      const __m128d oldA = LoadPair(a + k);
      const __m128d oldB = LoadPair(b + k);
      int unsureA, unsureB;
      StorePair(newA + k, TruncatePair(_mm_add_pd(_mm_mul_pd(cc, oldA), _mm_mul_pd(ss, oldB)), margin, &unsureA));
      StorePair(newB + k, TruncatePair(_mm_add_pd(_mm_mul_pd(cc, oldB), _mm_mul_pd(ms, oldA)), margin, &unsureB));
      const int pair = unsureA | unsureB;
      if (pair != 0) {
        if ((pair & 1) != 0) again(k);
        if ((pair & 2) != 0) again(static_cast<int16_t>(k + 1));
      }
    }
#endif
    TurnLanes(a, b, newA, newB, unsure, k, n, c, s);
  }
  for (int16_t j = k; j < n; ++j) {
    if (unsure[j] != 0) again(j);
  }
  std::memcpy(a, newA, sizeof(int32_t) * n);
  std::memcpy(b, newB, sizeof(int32_t) * n);
#endif
}

}  // namespace

void RotateBatch(FaceBatch* batch, const Object3D& object) {
  const int16_t n = static_cast<int16_t>(3 * batch->faces);
  // The order and the pairs of RotateFace.
  if (object.angleZ != 0) TurnBatch(batch->x, batch->y, n, object.angleZ);
  if (object.angleY != 0) TurnBatch(batch->z, batch->x, n, object.angleY);
  if (object.angleX != 0) TurnBatch(batch->y, batch->z, n, object.angleX);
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
  if (faceBatchAvx2 && HasAvx2()) {
    ProjectAvx2(batch, sx, sy, n);
    return;
  }
#endif
#if defined(__wasm_simd128__)
  ProjectSimd128(batch, sx, sy, n);
#else
  uint8_t unsure[kBatchVertices];
  auto again = [&](int16_t k, int which) {
    if ((which & 1) != 0) sx[k] = ScreenX(static_cast<int16_t>(batch.x[k]), static_cast<int16_t>(batch.z[k]));
    if ((which & 2) != 0) sy[k] = ScreenY(static_cast<int16_t>(batch.y[k]), static_cast<int16_t>(batch.z[k]));
  };
  int16_t k = 0;  // lanes before k are done, from k on they are marked
  {
#if defined(__SSE2__)
    // The arithmetic of ScreenX and ScreenY, operation for operation.
    const __m128d scales = _mm_set1_pd(focal);
    const __m128d eyes = _mm_set1_pd(viewerZ);
    const __m128d biases = _mm_set1_pd(0.5f);
    const __m128d cxs = _mm_set1_pd(centreX);
    const __m128d cys = _mm_set1_pd(centreY);
    const __m128d absMask = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d ulp = _mm_set1_pd(0x1p-50);
    const __m128d spanX = _mm_set1_pd(2.0 * std::abs(centreX));
    const __m128d spanY = _mm_set1_pd(2.0 * std::abs(centreY));
    auto margin = [&](__m128d v, __m128d span) {  // ProjectionMargin
      return _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_and_pd(v, absMask), span), one), ulp);
    };
    for (; k + 2 <= n; k += 2) {
      const __m128d d = _mm_add_pd(_mm_sub_pd(LoadPair(batch.z + k), eyes), biases);
      const __m128d x = _mm_add_pd(_mm_div_pd(_mm_mul_pd(scales, LoadPair(batch.x + k)), d), cxs);
      const __m128d y = _mm_add_pd(_mm_div_pd(_mm_mul_pd(scales, LoadPair(batch.y + k)), d), cys);
      int unsureX, unsureY;
      const __m128i wx = TruncatePair(x, margin(x, spanX), &unsureX);
      const __m128i wy = TruncatePair(y, margin(y, spanY), &unsureY);
      sx[k] = static_cast<int16_t>(_mm_cvtsi128_si32(wx));
      sx[k + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(wx, 4)));
      sy[k] = static_cast<int16_t>(_mm_cvtsi128_si32(wy));
      sy[k + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(wy, 4)));
      if ((unsureX | unsureY) != 0) {
        again(k, (unsureX & 1) | (unsureY & 1) << 1);
        again(static_cast<int16_t>(k + 1), (unsureX >> 1) | (unsureY & 2));
      }
    }
#endif
    ProjectLanes(batch, sx, sy, unsure, k, n);
  }
  for (int16_t j = k; j < n; ++j) {
    if (unsure[j] != 0) again(j, unsure[j]);
  }
#endif
}

}  // namespace firedemo
