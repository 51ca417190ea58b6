// Which VGA picture each refresh of a simulated display shows, per mode and
// rate: refresh times in, pictures out, held against what each mode promises.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "player/player.h"
#include "present/cadence.h"

namespace firedemo::present {
namespace {

// Ten seconds of a display whose refreshes come exactly on time, the first
// some way into the VGA's first refresh (a display's phase is its own); the
// emulated clock runs at the cadence's speed.
std::vector<Shown> Simulate(const Cadence& cadence, double phase = 0.37) {
  std::vector<Shown> shown;
  const int refreshes = static_cast<int>(cadence.refreshHz * 10);
  for (int j = 0; j < refreshes; ++j) {
    const double real = (j + phase) * 1e9 / cadence.refreshHz;
    shown.push_back(ShownAt(cadence, static_cast<int64_t>(std::llround(real * cadence.speed))));
  }
  return shown;
}

// How many refreshes showed each picture, from the first to the last shown.
std::map<int64_t, int> TimesShown(const std::vector<Shown>& shown) {
  std::map<int64_t, int> times;
  for (int64_t p = shown.front().picture; p <= shown.back().picture; ++p) times[p] = 0;
  for (const Shown& s : shown) ++times[s.picture];
  return times;
}

TEST(CadenceTest, AutoPicksExactOnMultiplesAndAnyRateEverySomewhereAndExactElsewhere) {
  const struct {
    double hz;
    Sync mode;
    int repeats;
  } cases[] = {
      {0, Sync::kExact, 1},      {50, Sync::kExact, 1},  {59.94, Sync::kEvery, 1}, {60, Sync::kEvery, 1},
      {70, Sync::kExact, 1},     {75, Sync::kEvery, 1},  {100, Sync::kExact, 1},   {120, Sync::kEvery, 2},
      {140.17, Sync::kExact, 2}, {144, Sync::kEvery, 2}, {165, Sync::kExact, 2},   {210.26, Sync::kExact, 3},
      {240, Sync::kExact, 3},
  };
  for (const auto& c : cases) {
    const Cadence cadence = ChooseCadence(Sync::kAuto, c.hz);
    EXPECT_EQ(cadence.mode, c.mode) << c.hz;
    EXPECT_EQ(cadence.repeats, c.repeats) << c.hz;
    const double expectedSpeed = c.mode == Sync::kEvery ? c.hz / (c.repeats * kVgaHz) : 1;
    EXPECT_DOUBLE_EQ(cadence.speed, expectedSpeed) << c.hz;
  }
  EXPECT_DOUBLE_EQ(ChooseCadence(Sync::kAuto, 0).refreshHz, kVgaHz);  // any rate: the VGA's own
  EXPECT_NEAR(ChooseCadence(Sync::kEvery, 60).speed, 0.856, 0.001);
}

TEST(CadenceTest, ExactShowsEachPictureAlikeOnMultiplesAndDropsTheRestAt60Hz) {
  for (const double hz : {0.0, kVgaHz * 2, kVgaHz * 3}) {
    const std::map<int64_t, int> times = TimesShown(Simulate(ChooseCadence(Sync::kExact, hz)));
    const int each = hz == 0 ? 1 : static_cast<int>(std::lround(hz / kVgaHz));
    for (auto it = times.begin(); it != std::prev(times.end()); ++it) {  // the last is cut by the end
      EXPECT_EQ(it->second, each) << hz << " picture " << it->first;
    }
  }
  int dropped = 0;
  for (const auto& [picture, count] : TimesShown(Simulate(ChooseCadence(Sync::kExact, 60)))) {
    EXPECT_LE(count, 1);
    dropped += count == 0;
  }
  EXPECT_NEAR(dropped, 100, 1);  // 10 s of 70.086 pictures on 60 refreshes a second
}

TEST(CadenceTest, EveryShowsEachPictureForTheSameNumberOfRefreshes) {
  for (const double hz : {50.0, 59.94, 60.0, 75.0, 100.0, 120.0, 144.0, 165.0, 240.0}) {
    const Cadence cadence = ChooseCadence(Sync::kEvery, hz);
    const std::vector<Shown> shown = Simulate(cadence);
    const std::map<int64_t, int> times = TimesShown(shown);
    // The first and last may be cut by the simulation's ends.
    for (auto it = std::next(times.begin()); it != std::prev(times.end()); ++it) {
      EXPECT_EQ(it->second, cadence.repeats) << hz << " picture " << it->first;
    }
  }
}

TEST(CadenceTest, BlendMixesTheTwoPicturesAroundEachMomentAPictureLate) {
  const Cadence cadence = ChooseCadence(Sync::kBlend, 60);
  EXPECT_EQ(cadence.mode, Sync::kBlend);
  EXPECT_DOUBLE_EQ(cadence.speed, 1);
  const std::vector<Shown> shown = Simulate(cadence);
  for (size_t j = 1; j < shown.size(); ++j) {
    const Shown& s = shown[j];
    ASSERT_EQ(s.next, s.picture + 1) << j;
    ASSERT_GE(s.weight, 0) << j;
    ASSERT_LT(s.weight, 1) << j;
    // Where between pictures the refresh falls: its moment less one picture.
    EXPECT_NEAR(s.picture + s.weight, (j + 0.37) / 60.0 * kVgaHz - 1, 1e-6) << j;
  }
  EXPECT_EQ(shown[0].picture, 0);  // before the second picture: the first alone
  EXPECT_EQ(shown[0].weight, 0);
}

// A display locked by every: at each refresh (real times, from the switch
// into mode 13h) the picture current on the emulated clock, which then runs
// as the lock says until the next. `change`, when given, is the display
// changing to another rate before that refresh.
struct LockedDisplay {
  Cadence cadence;
  int slowdown = 0;
  TimeControl time;

  LockedDisplay(double hz, int slowdown_ = 0) : cadence(ChooseCadence(Sync::kEvery, hz)), slowdown(slowdown_) {
    time.SetSlowdown(slowdown, 0);
    time.SetRate(cadence.speed, 0);
  }
  int64_t Refresh(int64_t real) {
    const int64_t now = time.Now(real);
    const int64_t shown = ShownAt(cadence, now).picture;
    const Lock lock = LockAfterRefresh(cadence, slowdown, now, shown);
    time.Lock(cadence.speed * lock.pace, lock.holdAt, real);
    return shown;
  }
};

// Refresh times of a display whose true rate is `error` off the one
// measured, each up to `jitter` early or late (a fixed pseudo-random walk).
std::vector<int64_t> RefreshTimes(double hz, double error, double jitterMs, double seconds, double from = 0) {
  std::vector<int64_t> times;
  uint32_t seed = 12345;
  const double period = 1e9 / (hz * (1 + error));
  for (int j = 0; j < static_cast<int>(hz * seconds); ++j) {
    seed = seed * 1664525 + 1013904223;
    const double wobble = (static_cast<double>(seed >> 8) / (1 << 24) * 2 - 1) * jitterMs * 1e6;
    times.push_back(static_cast<int64_t>(from + (j + 0.37) * period + wobble));
  }
  return times;
}

// How many refreshes showed each picture after the one refresh `from`
// shows, but the last (the ends may be cut); one never shown counts 0.
std::map<int64_t, int> Counts(const std::vector<int64_t>& shown, size_t from = 0) {
  std::map<int64_t, int> counts;
  for (int64_t p = shown[from] + 1; p < shown.back(); ++p) counts[p] = 0;
  for (size_t j = from; j < shown.size(); ++j) {
    if (shown[j] > shown[from] && shown[j] < shown.back()) ++counts[shown[j]];
  }
  return counts;
}

void ExpectEachShown(const std::map<int64_t, int>& counts, int times, const std::string& what) {
  int wrong = 0;
  for (const auto& [picture, count] : counts) {
    if (count != times && ++wrong <= 3) ADD_FAILURE() << what << ": picture " << picture << " shown " << count;
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(CadenceTest, EveryLockedShowsEachPictureAlikeWhateverTheRateErrorAndJitter) {
  const struct {
    double hz, error, jitterMs;
    int slowdown;
  } cases[] = {
      {60, 0.003, 2, 0},  {60, -0.003, 2, 0},  {59.94, 0.001, 1, 0}, {75, 0.003, 1, 0}, {120, -0.003, 1, 0},
      {144, 0.003, 1, 0}, {144, -0.003, 1, 0}, {165, 0.002, 0.5, 0}, {60, 0.003, 2, 2},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.hz) + " Hz, " + std::to_string(c.error * 100) + "% off, slowdown " +
                             std::to_string(c.slowdown);
    LockedDisplay display(c.hz, c.slowdown);
    std::vector<int64_t> shown;
    for (const int64_t real : RefreshTimes(c.hz, c.error, c.jitterMs, 20)) shown.push_back(display.Refresh(real));
    // The lock draws in within a second from wherever the display's phase began.
    ExpectEachShown(Counts(shown, static_cast<size_t>(c.hz)), display.cadence.repeats << c.slowdown, what);
  }
}

TEST(CadenceTest, EveryLockedDelaysThePicturesForARefreshTheSystemMissed) {
  for (const double hz : {60.0, 144.0}) {
    LockedDisplay display(hz);
    std::vector<int64_t> times = RefreshTimes(hz, 0.003, 1, 10);
    // Three missed in a row, then two alone (10 s at 60 Hz is 600 refreshes).
    for (const size_t missed : {300, 300, 300, 450, 550}) times.erase(times.begin() + static_cast<long>(missed));
    std::vector<int64_t> shown;
    for (const int64_t real : times) shown.push_back(display.Refresh(real));
    ExpectEachShown(Counts(shown, static_cast<size_t>(hz)), display.cadence.repeats, std::to_string(hz) + " Hz");
  }
}

TEST(CadenceTest, EveryLockedPassesOverNoPictureWhenTheDisplayChanges) {
  LockedDisplay display(60);
  std::vector<int64_t> shown;
  for (const int64_t real : RefreshTimes(60, -0.002, 1, 5)) shown.push_back(display.Refresh(real));
  const size_t before = shown.size();
  // Moved to a 144 Hz display: the host takes its cadence, the clock its speed.
  const int64_t moved = 5'000'000'000;
  display.cadence = ChooseCadence(Sync::kEvery, 144);
  display.time.SetRate(display.cadence.speed, moved);
  for (const int64_t real : RefreshTimes(144, 0.003, 1, 10, static_cast<double>(moved))) {
    shown.push_back(display.Refresh(real));
  }
  const std::map<int64_t, int> counts = Counts(shown, 60);
  for (const auto& [picture, count] : counts) EXPECT_GT(count, 0) << "picture " << picture;
  ExpectEachShown(Counts(shown, before + 144), 2, "after the change");
}

TEST(CadenceTest, NamesTheModes) {
  for (const Sync sync : {Sync::kAuto, Sync::kExact, Sync::kEvery, Sync::kBlend}) {
    Sync read = Sync::kAuto;
    ASSERT_TRUE(ParseSync(SyncName(sync), read));
    EXPECT_EQ(read, sync);
  }
  Sync read = Sync::kExact;
  EXPECT_FALSE(ParseSync("vsync", read));
  EXPECT_FALSE(ParseSync("", read));
  EXPECT_EQ(read, Sync::kExact);
}

}  // namespace
}  // namespace firedemo::present
