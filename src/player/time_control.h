// Pause, single step and slow motion for a host on a real clock: the
// emulated PC's clock is the real one, held still while paused and slowed
// to 1/2, 1/4 or 1/8 in slow motion, so the emulated program keeps its
// pace whatever the viewer does.
#pragma once
#include <cstdint>

namespace firedemo {

class TimeControl {
 public:
  static constexpr int kSlowest = 3;  // 1/8 speed

  // The emulated time at real time `real`. It starts equal to the real
  // clock, and only pausing and slow motion ever make them differ.
  int64_t Now(int64_t real) const;
  // The real time at which the emulated clock reaches `deadline` (when not
  // paused; the speed may change before then).
  int64_t RealTimeOf(int64_t deadline) const;

  bool Paused() const { return paused_; }
  void SetPaused(bool paused, int64_t real);
  // Runs until a refresh shows a picture after `picture` (the one shown),
  // then pauses; asked again before that, one picture further each time.
  void Step(int64_t picture, int64_t real);
  bool Stepping() const { return stepping_; }
  // A refresh shows this picture; true when that ends a step (the clock
  // is paused from here).
  bool PictureShown(int64_t picture, int64_t real);

  int Slowdown() const { return slowdown_; }  // speed is 1 / 2^Slowdown
  void SetSlowdown(int slowdown, int64_t real);

 private:
  void Rebase(int64_t real);
  int64_t emulatedBase_ = 0;  // emulated time at realBase_
  int64_t realBase_ = 0;
  bool paused_ = false;
  bool stepping_ = false;
  int64_t stepTo_ = 0;  // the picture a step ends on
  int slowdown_ = 0;
};

}  // namespace firedemo
