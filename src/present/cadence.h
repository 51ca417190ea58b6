// Which of the emulated VGA's pictures (70.086 a second) each refresh of a
// real display shows. A pure rule over times, so the window, the page and a
// video of a given rate all show the same pictures for the same refreshes,
// and a table of simulated displays can check it.
#pragma once
#include <cstdint>
#include <string>

namespace firedemo::present {

enum class Sync {
  kAuto,   // exact on a multiple of the VGA's rate or any rate, otherwise every or exact (ChooseCadence)
  kExact,  // each refresh shows the picture current at its moment
  kEvery,  // each picture shown for the same number of refreshes; the demo at the display's pace
  kBlend,  // the two pictures around the refresh's moment, mixed by time
};

// The VGA's refresh: 449 lines of 800 dots at 25.175 MHz.
constexpr double kVgaHz = 25175000.0 / (800.0 * 449.0);

struct NamedSync {
  Sync sync;
  const char* name;
};
inline constexpr NamedSync kSyncNames[] = {
    {Sync::kAuto, "auto"}, {Sync::kExact, "exact"}, {Sync::kEvery, "every"}, {Sync::kBlend, "blend"}};

// "auto", "exact", "every", "blend"; false for any other name.
inline bool ParseSync(const std::string& name, Sync& sync) {
  for (const NamedSync& entry : kSyncNames) {
    if (name == entry.name) {
      sync = entry.sync;
      return true;
    }
  }
  return false;
}

inline const char* SyncName(Sync sync) {
  for (const NamedSync& entry : kSyncNames) {
    if (entry.sync == sync) return entry.name;
  }
  return "auto";
}

struct Cadence {
  Sync mode = Sync::kExact;   // as chosen, never kAuto
  double refreshHz = kVgaHz;  // the display's; kVgaHz on a display that takes any rate
  int repeats = 1;            // every: refreshes each picture is shown for
  double speed = 1;           // of the demo against the VGA's own: below 1 is slower
};

// The cadence for a display of refreshHz (0: it takes any rate, as a
// variable-refresh screen does) in the mode asked for. Auto picks exact
// where the rate is a whole multiple of the VGA's within 0.5% or any rate
// goes (the display then refreshes with the VGA); elsewhere every, where
// its speed stays within 15% below twice the VGA's rate (a coarse grain at
// which exact holds and drops pictures visibly) or within 3% at any rate,
// and exact otherwise.
Cadence ChooseCadence(Sync asked, double refreshHz);

// What one refresh of the display shows, as VGA refreshes counted from the
// switch into mode 13h (0: the cleared picture of start-up).
struct Shown {
  int64_t picture = 0;
  int64_t next = 0;   // blend: the picture mixed in (picture + 1), else picture
  double weight = 0;  // blend: next's share, from 0 up to below 1
};

// The refresh of the display at `time`, in nanoseconds of the emulated
// clock since the switch into mode 13h (for every, the clock that runs at
// the cadence's speed). Exact and every show the VGA refresh begun at or
// before `time`; blend shows the moment one VGA refresh earlier, so that
// the later picture of the two is already made.
Shown ShownAt(const Cadence& cadence, int64_t time);

// every's phase lock. Each refresh of the display is to show the next of
// the pictures' shares (repeats x 2^slowdown refreshes a picture, slowdown
// the viewer's slow motion). After a refresh at `time` (as for ShownAt), the
// emulated clock runs at the cadence's speed times `pace` until the next,
// which draws each refresh towards the middle of its share: so a small error
// between the display's rate as measured and its true one, or refreshes a
// little early or late, never repeat or pass over a picture. It stands still
// at `holdAt`, the last moment of the next refresh's share, until that
// refresh comes: one the system misses delays the pictures rather than
// passing one over. `shown` is the VGA refresh whose picture the display's
// refresh shows: one earlier than `time`'s, when the demo was late to hand
// it over, counts as shown at its last moment, so the next is not passed over.
struct Lock {
  double pace = 1;
  int64_t holdAt = 0;
};
Lock LockAfterRefresh(const Cadence& cadence, int slowdown, int64_t time, int64_t shown);

// The VGA refresh that begins at or before `time` (the emulated PC's own
// timing, machine::LineStart).
int64_t VgaRefreshAt(int64_t time);

}  // namespace firedemo::present
