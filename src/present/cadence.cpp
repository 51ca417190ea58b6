// The cadence of a display: which VGA picture each of its refreshes shows.
#include "present/cadence.h"

#include <algorithm>
#include <cmath>

#include "pc/machine.h"

namespace firedemo::present {

namespace {

constexpr double kWholeMultiple = 0.005;   // of the VGA's rate: exact shows each picture alike
constexpr double kSlowGrainSpread = 0.15;  // speed every may take below twice the VGA's rate
constexpr double kFineGrainSpread = 0.03;  // and at any rate
// How much of a refresh's distance from the middle of its share the lock
// takes back each refresh: a tenth leaves a 0.3% rate error 3% of a share
// from the middle and moves the clock's pace by 5% at most.
constexpr double kLockGain = 0.1;

// The frame line at `time` and how far into it, as the VGA counts them.
void LineAt(int64_t time, int64_t& line, double& fraction) {
  const int64_t q = time / machine::kLineNsNumerator;
  const int64_t r = time % machine::kLineNsNumerator;
  line = q * machine::kLineNsDenominator + r * machine::kLineNsDenominator / machine::kLineNsNumerator;
  fraction = static_cast<double>(r * machine::kLineNsDenominator % machine::kLineNsNumerator) /
             static_cast<double>(machine::kLineNsNumerator);
}

// The first nanosecond of `picture`, as the VGA counts it (machine::LineStart
// from the switch into mode 13h).
int64_t PictureStart(int64_t picture) {
  const int64_t line = picture * machine::kLinesPerFrame;
  const int64_t q = line / machine::kLineNsDenominator;
  const int64_t r = line % machine::kLineNsDenominator;
  return q * machine::kLineNsNumerator +
         (r * machine::kLineNsNumerator + machine::kLineNsDenominator - 1) / machine::kLineNsDenominator;
}

}  // namespace

Cadence ChooseCadence(Sync asked, double refreshHz) {
  Cadence cadence;
  const bool anyRate = !(refreshHz > 0);
  cadence.refreshHz = anyRate ? kVgaHz : refreshHz;
  const double multiple = cadence.refreshHz / kVgaHz;
  cadence.repeats = std::max(1, static_cast<int>(std::lround(multiple)));
  const double everySpeed = multiple / cadence.repeats;
  if (asked == Sync::kAuto) {
    const double spread = std::fabs(everySpeed - 1);
    if (anyRate || spread <= kWholeMultiple) {
      asked = Sync::kExact;
    } else if ((multiple < 2 && spread <= kSlowGrainSpread) || spread <= kFineGrainSpread) {
      asked = Sync::kEvery;
    } else {
      asked = Sync::kExact;
    }
  }
  cadence.mode = asked;
  cadence.speed = asked == Sync::kEvery ? everySpeed : 1;
  return cadence;
}

int64_t VgaRefreshAt(int64_t time) {
  if (time < 0) return 0;
  int64_t line = 0;
  double fraction = 0;
  LineAt(time, line, fraction);
  return line / machine::kLinesPerFrame;
}

Lock LockAfterRefresh(const Cadence& cadence, int slowdown, int64_t time, int64_t shown) {
  Lock lock;
  time = std::max<int64_t>(0, std::min(time, PictureStart(shown + 1) - 1));
  const int64_t shares = static_cast<int64_t>(cadence.repeats) << slowdown;
  int64_t line = 0;
  double fraction = 0;
  LineAt(time, line, fraction);
  const int64_t picture = line / machine::kLinesPerFrame;
  const double within =
      (static_cast<double>(line % machine::kLinesPerFrame) + fraction) / static_cast<double>(machine::kLinesPerFrame);
  const int64_t share = std::min(shares - 1, static_cast<int64_t>(within * static_cast<double>(shares)));
  lock.pace = 1 - kLockGain * (within * static_cast<double>(shares) - static_cast<double>(share) - 0.5);
  // The share after the next begins at the start of its picture (exactly as
  // the VGA counts it) and so many shares on.
  const int64_t after = picture * shares + share + 2;
  const double frameNs = static_cast<double>(machine::kLinesPerFrame * machine::kLineNsNumerator) /
                         static_cast<double>(machine::kLineNsDenominator);
  lock.holdAt = PictureStart(after / shares) +
                static_cast<int64_t>(static_cast<double>(after % shares) * frameNs / static_cast<double>(shares)) - 1;
  return lock;
}

Shown ShownAt(const Cadence& cadence, int64_t time) {
  Shown shown;
  if (time < 0) return shown;
  int64_t line = 0;
  double fraction = 0;
  LineAt(time, line, fraction);
  shown.picture = line / machine::kLinesPerFrame;
  shown.next = shown.picture;
  if (cadence.mode != Sync::kBlend) return shown;
  if (shown.picture == 0) return shown;  // nothing earlier to mix with
  shown.weight =
      (static_cast<double>(line % machine::kLinesPerFrame) + fraction) / static_cast<double>(machine::kLinesPerFrame);
  shown.picture -= 1;
  shown.next = shown.picture + 1;
  return shown;
}

}  // namespace firedemo::present
