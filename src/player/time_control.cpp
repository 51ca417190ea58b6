// Pausing, stepping and slowing down the clock a host shows the demo on.
#include "player/time_control.h"

#include <algorithm>

namespace firedemo {

// Keeps an emulated clock that follows real time from a pair of matching times, stands still while
// paused and runs slower by a power of two. Each change rebases that pair first, so the clock
// never jumps.
int64_t TimeControl::Now(int64_t real) const {
  if (paused_) return emulatedBase_;
  return emulatedBase_ + ((real - realBase_) >> slowdown_);
}

// At slowdown 3 a deadline 10 ns ahead is 80 ns of real time away.
int64_t TimeControl::RealTimeOf(int64_t deadline) const {
  if (deadline <= emulatedBase_) return realBase_;
  return realBase_ + ((deadline - emulatedBase_) << slowdown_);
}

void TimeControl::Rebase(int64_t real) {
  emulatedBase_ = Now(real);
  realBase_ = real;
}

void TimeControl::SetPaused(bool paused, int64_t real) {
  Rebase(real);
  paused_ = paused;
  stepping_ = false;
}

void TimeControl::Step(int64_t picture, int64_t real) {
  stepTo_ = stepping_ ? stepTo_ + 1 : picture + 1;
  Rebase(real);
  paused_ = false;
  stepping_ = true;
}

bool TimeControl::PictureShown(int64_t picture, int64_t real) {
  // A picture past the target also ends the step.
  if (!stepping_ || picture < stepTo_) return false;
  SetPaused(true, real);
  return true;
}

void TimeControl::SetSlowdown(int slowdown, int64_t real) {
  Rebase(real);
  slowdown_ = std::clamp(slowdown, 0, kSlowest);
}

}  // namespace firedemo
