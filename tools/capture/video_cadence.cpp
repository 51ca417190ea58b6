// Output frames of a video mapped onto the demo's refreshes.
#include "video_cadence.h"

namespace firedemo::capture {

CadencePicture PictureForOutputFrame(options::Sync sync, int64_t rateNum, int64_t rateDen, int64_t frame) {
  if (sync == options::Sync::kEvery) return {frame, 0};
  // Refresh n is on the screen from n / R to (n + 1) / R, so frame k's
  // moment k / rate lies in refresh k * R * rateDen / rateNum.
  const __int128 num = static_cast<__int128>(frame) * kDemoRateNum * rateDen;
  const __int128 den = static_cast<__int128>(kDemoRateDen) * rateNum;
  const int64_t refresh = static_cast<int64_t>(num / den);
  if (sync != options::Sync::kBlend) return {refresh, 0};
  const int weight = static_cast<int>((num % den * 512 + den) / (2 * den));  // rounded 256ths
  if (weight == 256) return {refresh + 1, 0};
  return {refresh, weight};
}

}  // namespace firedemo::capture
